#pragma once
// The lines of a lattice that has been built, read back from its graph: a
// LineSource for a window search over a lattice at hand, and the reference
// that window searches are checked against.
//
// A line's edges, in order, are joined into one piece across a node only
// where both sides weigh the same and a run across meets the node there, so
// that it stays a node as a crossing; a piece end where a run across meets
// it is a crossing too. So the lattice these lines make is the built one,
// whichever way such pieces were cut. Read before any wire cost is added:
// the pieces carry the edges' weights as they are.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "router/closed_router.hpp"
#include "router/line_source.hpp"

namespace tavrendol::router {

class BuiltLines final : public LineSource {
 public:
  // The router must outlive the lines; its blocks answer the straight-leg
  // tests and the channel a further endpoint would light.
  explicit BuiltLines(const ClosedRouter& router);

  std::span<const ChannelSpan> pieces(LineAxis axis, std::int32_t line) override;
  std::optional<ChannelSpan> channel_through(LineAxis axis, std::int32_t line, std::int32_t at) override;
  std::optional<std::int32_t> next_lit(LineAxis axis, std::int64_t from, bool ascending) override;
  bool blocked(Point from, Point to) override { return router_.is_wire_blocked(from, to); }
  bool hugs(Point from, Point to) override { return router_.wire_hugs_block(from, to); }
  std::size_t inputs() override { return router_.channels().inputs(); }
  bool oversized() override { return router_.channels().oversized(); }
  std::size_t free_crossings() override { return router_.channels().crossings_free(); }
  std::size_t lit_bound(LineAxis axis) override { return lines_[static_cast<std::size_t>(axis)].size(); }

 private:
  const ClosedRouter& router_;
  std::map<std::int32_t, std::vector<ChannelSpan>> lines_[2];  // rows, columns
};

}  // namespace tavrendol::router
