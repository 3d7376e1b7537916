#pragma once
// A routing job's lattice as lines, read unbuilt from the job's blocks and
// seeds (router/lattice_lines.hpp), for a window search: nothing of the
// graph is laid out, and a leg across a corner of a large lattice reads the
// few dozen lines near it. Every answer is the one a lattice that a fresh
// ChannelLatticeBuilder builds from the same inputs gives, the oversized
// rule included.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "router/block.hpp"
#include "router/channel_lattice.hpp"
#include "router/lattice_lines.hpp"
#include "router/line_source.hpp"
#include "router/point.hpp"

namespace tavrendol::router {

class JobLines final : public LineSource {
 public:
  // The lines of the lattice a builder over `region` with these blocks,
  // seeds and endpoints, and `free_crossings` as its free part of
  // crossings, would build.
  JobLines(std::vector<Block> blocks, std::span<const ChannelSeed> seeds, std::span<const Point> endpoints,
           Region region, std::size_t free_crossings = LATTICE_CROSSINGS_FREE);
  // The same, from a builder's inputs (its blocks, seeds, endpoints, region
  // and free part).
  explicit JobLines(const ChannelLatticeBuilder& builder);

  std::span<const ChannelSpan> pieces(LineAxis axis, std::int32_t line) override {
    return lines_.pieces(axis, line);
  }
  std::optional<ChannelSpan> channel_through(LineAxis axis, std::int32_t line, std::int32_t at) override {
    return lines_.channel_through(axis, line, at);
  }
  std::optional<std::int32_t> next_lit(LineAxis axis, std::int64_t from, bool ascending) override {
    return lines_.next_lit(axis, from, ascending);
  }
  bool blocked(Point from, Point to) override;
  bool hugs(Point from, Point to) override;
  std::size_t inputs() override { return lines_.inputs(); }
  // Settled once, when first asked: by the product of the seeded lines
  // where that is within the allowance, else by counting the crossings
  // over every lit line (far less than building the graph).
  bool oversized() override;
  std::size_t free_crossings() override { return free_crossings_; }
  std::size_t lit_bound(LineAxis axis) override { return lines_.seeded_lines(axis); }

 private:
  LatticeLines lines_;
  std::size_t free_crossings_;
  std::optional<bool> oversized_;
};

}  // namespace tavrendol::router
