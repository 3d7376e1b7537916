#pragma once
// A channel lattice read line by line, without building its graph: the
// pieces of any one row or column and whether a point is one of its nodes,
// answered from the blocks and seeds on that line alone.
//
// A seed's channel runs between the blocks of its line (rows see a block's
// sides widened by one step, columns its top and bottom rows as they are),
// clipped to the region: it depends only on which free interval of the line
// the seed lies in. So once normalised, the pieces of a line are exactly
// its free intervals that hold a seed, each carrying the wrapping sum of
// the costs of the seeds in it; an interval with no room between its ends
// holds none. Two such pieces of one line never share a point, except on a
// column across a block of height 0, where they meet end to end. The graph's
// nodes are the ends of the pieces and the points where a row's piece meets
// a column's, touching included. A moved block changes a few dozen lines,
// whatever the size of the lattice; a search that only needs the lattice
// near a leg reads those lines instead of building every one.
//
// None of this knows whether the built lattice would hold more crossings
// than it may (LATTICE_CROSSINGS_FREE): a caller that must answer exactly
// as the built router builds it before trusting a node there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "router/axis_index.hpp"
#include "router/block.hpp"
#include "router/channel_lattice.hpp"
#include "router/cost.hpp"
#include "router/point.hpp"

namespace tavrendol::router {

class ClosedRouter;

enum class LineAxis : std::uint8_t { Row, Column };

// A seed on a known line: its position along the line and its cost.
struct LineSeed {
  std::int32_t at = 0;
  Cost cost;
  friend constexpr bool operator==(const LineSeed&, const LineSeed&) = default;
};

// The pieces of line `line` of `axis`, ascending: each free interval of the
// line between the `blocks` that lie on it (the others are skipped) that
// holds one of `seeds` inside the region, with the wrapping sum of their
// costs. Nothing for a line outside the region. `out` is cleared first.
void line_pieces(LineAxis axis, std::int32_t line, std::span<const Block> blocks, std::span<const LineSeed> seeds,
                 Region region, std::vector<ChannelSpan>& out);

// Whether `p` is a node of the lattice whose row p.y holds `row` and whose
// column p.x holds `column` (pieces as line_pieces gives them).
bool node_on_lines(Point p, std::span<const ChannelSpan> row, std::span<const ChannelSpan> column) noexcept;

// The lines of one routing job's lattice, from the inputs a
// ChannelLatticeBuilder would be given (every moat seed included): the
// blocks indexed by the rows and columns they stop channels on, the seeds
// sorted by line. Each line's pieces are found when first asked for and
// kept. What a windowed search reads: which lines of an area are lit, their
// pieces, and the node test.
class LatticeLines {
 public:
  LatticeLines(std::vector<Block> blocks, std::span<const ChannelSeed> seeds, std::span<const Point> endpoints,
               Region region);

  // The pieces of a row or a column; kept apart, so each stays valid while
  // others are read.
  std::span<const ChannelSpan> pieces(LineAxis axis, std::int32_t line);
  std::span<const ChannelSpan> row(std::int32_t y);
  std::span<const ChannelSpan> column(std::int32_t x);
  // Whether the built lattice would have a node at p (unless oversized).
  bool is_node(Point p);

  // The rows y0 … y1 (ascending) that hold a piece meeting x0 … x1; and the
  // columns likewise. Only a line holding a seed can hold a piece.
  std::vector<std::int32_t> lit_rows(const Region& area);
  std::vector<std::int32_t> lit_columns(const Region& area);

  // The first line of the axis at or beyond `from` (upwards when
  // `ascending`, else downwards) that holds a piece; none past the last.
  std::optional<std::int32_t> next_lit(LineAxis axis, std::int64_t from, bool ascending);
  // The piece a cost-0 seed at `at` would light on the line: its free
  // interval, clipped to the region; none where a block covers `at` or the
  // line lies outside the region.
  std::optional<ChannelSpan> channel_through(LineAxis axis, std::int32_t line, std::int32_t at);
  // The blocks on a line, widened as a channel there stops at them.
  std::span<const std::uint32_t> blocks_on(LineAxis axis, std::int32_t line) const noexcept {
    return axis == LineAxis::Row ? index_.rows.at(line) : index_.cols.at(line);
  }
  // How many lines of the axis hold a seed: no fewer than hold a piece.
  std::size_t seeded_lines(LineAxis axis) const noexcept {
    return axis == LineAxis::Row ? rows_.distinct : columns_.distinct;
  }

  // What the built lattice would count as its inputs (ChannelLattice::inputs).
  std::size_t inputs() const noexcept { return inputs_; }
  Region region() const noexcept { return region_; }
  const std::vector<Block>& blocks() const noexcept { return blocks_; }

 private:
  struct Seeded {
    std::int32_t line;
    LineSeed seed;
  };
  struct Axis {
    std::vector<Seeded> seeds;  // by line, then position
    std::size_t distinct = 0;   // lines among them
    std::unordered_map<std::int32_t, std::vector<ChannelSpan>> pieces;
  };
  std::vector<std::int32_t> lit(LineAxis axis, std::int32_t lo, std::int32_t hi, std::int32_t from, std::int32_t to);

  std::vector<Block> blocks_;
  BlockAxisIndex index_;
  Region region_;
  Axis rows_;
  Axis columns_;
  std::size_t inputs_ = 0;
  std::vector<Block> scratch_blocks_;
  std::vector<LineSeed> scratch_seeds_;
};

// A routing job's lattice before it is built, as a router whose building
// waits asks about it (ClosedRouter::deferred): most legs of a pass over a
// whole scope end beside a block where no channel can end, so the pass
// decides them from two lines each and never builds. Answers must be those
// of the lattice `build` would give.
class PendingLattice {
 public:
  virtual ~PendingLattice() = default;
  // The pieces of a row or a column, as line_pieces gives them; valid until
  // build.
  virtual std::span<const ChannelSpan> row(std::int32_t y) = 0;
  virtual std::span<const ChannelSpan> column(std::int32_t x) = 0;
  // Appends every block of the lattice that meets `area` (edges included),
  // and perhaps others of it.
  virtual void blocks_near(const Region& area, std::vector<Block>& out) = 0;
  // The lattice, built and weighed, its searches allowed what the job may.
  virtual ClosedRouter build() = 0;
};

}  // namespace tavrendol::router
