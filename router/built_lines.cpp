// A built lattice's lines, read back from its graph's edges.

#include "router/built_lines.hpp"

#include <iterator>
#include <limits>

namespace tavrendol::router {

BuiltLines::BuiltLines(const ClosedRouter& router) : router_(router) {
  const Lattice& g = router.channels().lattice();
  // Edges come rows first, then columns, each line's in order along it.
  for (std::size_t e = 0; e < g.edges.size(); ++e) {
    const Point a = g.nodes[g.edges[e].a];
    const Point b = g.nodes[g.edges[e].b];
    const bool row = a.y == b.y;
    // Rows are keyed by y and hold x ranges; columns are keyed by x and hold y ranges, with each
    // map entry collecting its line's pieces.
    std::vector<ChannelSpan>& pieces = lines_[row ? 0 : 1][row ? a.y : a.x];
    const std::int32_t lo = row ? a.x : a.y;
    const std::int32_t hi = row ? b.x : b.y;
    const std::uint32_t joint = g.edges[e].a;
    // The joint is the edge's first node; a piece extends across it only if it has an edge leading
    // across the line.
    const bool across = row ? g.edge_towards(joint, Heading::North) != NO_EDGE ||
                                  g.edge_towards(joint, Heading::South) != NO_EDGE
                            : g.edge_towards(joint, Heading::East) != NO_EDGE ||
                                  g.edge_towards(joint, Heading::West) != NO_EDGE;
    // Edges 0–3 and 3–7 of equal weight on a row merge into one piece 0–7 when node 3 has a north
    // or south edge; otherwise they stay as two pieces.
    if (!pieces.empty() && pieces.back().hi == lo && pieces.back().cost == g.edges[e].weight && across) {
      pieces.back().hi = hi;
    } else {
      pieces.push_back({g.edges[e].weight, lo, hi});
    }
  }
}

std::span<const ChannelSpan> BuiltLines::pieces(LineAxis axis, std::int32_t line) {
  const auto& lines = lines_[axis == LineAxis::Row ? 0 : 1];
  const auto it = lines.find(line);
  if (it == lines.end()) return {};
  return it->second;
}

std::optional<ChannelSpan> BuiltLines::channel_through(LineAxis axis, std::int32_t line, std::int32_t at) {
  const ChannelLattice& c = router_.channels();
  // Rows pass (at, line) as x and y, and columns pass (line, at), with the seed cost that the
  // builder gives endpoint channels.
  return axis == LineAxis::Row ? c.horiz_channel_through(at, line, costs::SEED) : c.vert_channel_through(line, at, costs::SEED);
}

std::optional<std::int32_t> BuiltLines::next_lit(LineAxis axis, std::int64_t from, bool ascending) {
  const auto& lines = lines_[axis == LineAxis::Row ? 0 : 1];
  if (lines.empty()) return std::nullopt;
  // A start beyond the 32-bit range lies past every line, so ascending finds none and descending
  // finds the highest line.
  if (from > std::numeric_limits<std::int32_t>::max()) {
    return ascending ? std::nullopt : std::optional(lines.rbegin()->first);
  }
  if (from < std::numeric_limits<std::int32_t>::min()) {
    return ascending ? std::optional(lines.begin()->first) : std::nullopt;
  }
  const auto at = static_cast<std::int32_t>(from);
  if (ascending) {
    const auto it = lines.lower_bound(at);
    return it == lines.end() ? std::nullopt : std::optional(it->first);
  }
  // Descending takes the last line at or below from, so it uses upper_bound and then steps back
  // one.
  const auto it = lines.upper_bound(at);
  return it == lines.begin() ? std::nullopt : std::optional(std::prev(it)->first);
}

}  // namespace tavrendol::router
