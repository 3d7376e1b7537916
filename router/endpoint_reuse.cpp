#include "router/endpoint_reuse.hpp"

#include <optional>

#include "router/cost.hpp"
#include "router/heading.hpp"

namespace tavrendol::router {

namespace {

// The test rests on an endpoint's channels adding nothing to the pieces
// they run along.
static_assert(costs::SEED.raw == 0);

// Whether edges lead without a gap from the node at `from` to the node at
// `to`, moving towards `towards` (East or South) all the way: from the edge
// leaving the first node to the one entering the last, unbroken.
bool runs_unbroken(const Lattice& g, Point from, Point to, Heading towards) {
  const std::optional<std::uint32_t> first = g.node_at(from);
  const std::optional<std::uint32_t> last = g.node_at(to);
  if (!first || !last) return false;
  if (*first == *last) return true;
  const std::uint32_t leaving = g.edge_towards(*first, towards);
  const std::uint32_t entering = g.edge_towards(*last, opposite(towards));
  if (leaving == NO_EDGE || entering == NO_EDGE || leaving > entering) return false;
  return g.unbroken_until(leaving, entering) == entering;
}

}  // namespace

bool holds_endpoint(const ChannelLattice& channels, Point p) {
  if (channels.dirty()) return false;
  const Lattice& g = channels.lattice();
  if (const std::optional<ChannelSpan> row = channels.horiz_channel_through(p.x, p.y, costs::SEED)) {
    if (!runs_unbroken(g, {row->lo, p.y}, {row->hi, p.y}, Heading::East)) return false;
  }
  if (const std::optional<ChannelSpan> column = channels.vert_channel_through(p.x, p.y, costs::SEED)) {
    if (!runs_unbroken(g, {p.x, column->lo}, {p.x, column->hi}, Heading::South)) return false;
  }
  return true;
}

}  // namespace tavrendol::router
