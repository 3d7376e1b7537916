// A job's lattice read as lines: the straight-leg tests over the blocks on
// a segment's line, and the oversized rule counted from the lines.

#include "router/job_lines.hpp"

#include <algorithm>
#include <utility>

namespace tavrendol::router {

JobLines::JobLines(std::vector<Block> blocks, std::span<const ChannelSeed> seeds, std::span<const Point> endpoints,
                   Region region, std::size_t free_crossings)
    : lines_(std::move(blocks), seeds, endpoints, region), free_crossings_(free_crossings) {}

JobLines::JobLines(const ChannelLatticeBuilder& builder)
    : JobLines(builder.blocks, builder.seeds, builder.endpoints, builder.region, builder.free.crossings) {}

// The blocks listed on a line are those within one step of it (the axis
// index widens every block so), which are all a segment along it can meet
// or hug, as the built router asks them.
bool JobLines::blocked(Point from, Point to) {
  // A segment that is not horizontal is taken as vertical, as Block::blocks
  // takes it.
  const bool vertical = from.y != to.y;
  const std::span<const std::uint32_t> on =
      lines_.blocks_on(vertical ? LineAxis::Column : LineAxis::Row, vertical ? from.x : from.y);
  return std::any_of(on.begin(), on.end(), [&](std::uint32_t i) { return lines_.blocks()[i].blocks(from, to); });
}

bool JobLines::hugs(Point from, Point to) {
  if (from.x != to.x && from.y != to.y) return false;
  const bool vertical = from.x == to.x;
  const std::span<const std::uint32_t> on =
      lines_.blocks_on(vertical ? LineAxis::Column : LineAxis::Row, vertical ? from.x : from.y);
  return std::any_of(on.begin(), on.end(),
                     [&](std::uint32_t i) { return lines_.blocks()[i].hugs_wire(from, to, 1); });
}

bool JobLines::oversized() {
  if (!oversized_) oversized_ = oversized_by_count(*this);
  return *oversized_;
}

}  // namespace tavrendol::router
