#pragma once
// The lattice router: the obstacles of one routing job, the channels seeded
// around them, and the graph that a rebuild makes of those channels.
//
// A channel is a straight run along a row or a column, extended from its seed
// until it meets a block or the region's edge. Overlapping channels on one
// line are cut into disjoint pieces that carry the sum of their costs; where
// a row piece and a column piece meet, both are split and a node is made.
// The graph's nodes are the ends of all pieces, indexed in ascending (x, y)
// order; its edges are the pieces, each node having at most one edge in each
// of the four directions.
//
// Seeding marks the router dirty; `update` rebuilds the graph from the
// channel tables when it is dirty. Wire costs added after a rebuild change
// edge weights only and last for the router's life.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "router/axis_index.hpp"
#include "router/block.hpp"
#include "router/cost.hpp"
#include "router/debug_mark.hpp"
#include "router/heading.hpp"
#include "router/point.hpp"

namespace tavrendol::router {

// A request for a channel: along column x through row y when vertical,
// along row y through column x otherwise.
struct ChannelSeed {
  std::int32_t x = 0;
  std::int32_t y = 0;
  Cost cost;
  bool vertical = false;
  friend constexpr bool operator==(const ChannelSeed&, const ChannelSeed&) = default;
};

// A cost over the closed interval lo … hi of one line: a channel as seeded,
// or a piece after normalising.
struct ChannelSpan {
  Cost cost;
  std::int32_t lo = 0;
  std::int32_t hi = 0;
  friend constexpr bool operator==(const ChannelSpan&, const ChannelSpan&) = default;
};

// The channels of one axis, by line (rows for the horizontal table, columns
// for the vertical one). After a rebuild `lines` lists every line with
// pieces in ascending order and `pieces` holds them line after line, sorted
// and disjoint; channels seeded since wait in `added`.
struct ChannelTable {
  struct Added {
    std::int32_t line = 0;
    ChannelSpan span;
  };
  std::vector<std::int32_t> lines;
  std::vector<std::uint32_t> offsets;  // pieces of lines[k]: [offsets[k], offsets[k + 1])
  std::vector<ChannelSpan> pieces;
  std::vector<Added> added;

  // The pieces of one line as of the last rebuild.
  std::span<const ChannelSpan> on(std::int32_t line) const noexcept;
};

namespace detail {

// Where a block stops channels along a line: along a row, from one step
// before its west side to one step beyond its east side, where pin anchors
// lie; along a column, its top and bottom rows as they are. In 64 bits: a
// side may lie on the 32-bit bound.
inline std::pair<std::int64_t, std::int64_t> extent_along(const Block& b, bool row) noexcept {
  if (row) return {std::int64_t{b.x0} - 1, std::int64_t{b.x1} + 1};
  return {b.y0, b.y1};
}

// The channel through `at` along a line, from lo to hi cut short by the
// blocks on the line: `begins` lists where each of them begins along it,
// ascending, and `reach` the furthest that any block up to each one ends.
// None where a block covers `at` or nothing is left. Seeding a channel and
// reading a line's pieces unbuilt (lattice_lines.hpp) both ask it; internal
// to the router's sources.
std::optional<ChannelSpan> channel_between(std::span<const std::int64_t> begins, std::span<const std::int64_t> reach,
                                           std::int64_t at, std::int64_t lo, std::int64_t hi, Cost cost);

}  // namespace detail

// What a built router keeps of its builder's inputs.
struct Requests {
  std::vector<ChannelSeed> seeds;
  std::vector<Point> endpoints;
};

inline constexpr std::uint32_t NO_EDGE = 0xFFFFFFFFu;

// An undirected edge: a piece between two nodes, `a` the west or north end.
struct Edge {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  Cost weight;
};

// The graph of a rebuilt router. Edges are numbered horizontal pieces first
// (rows ascending, pieces in order), then vertical ones; `links` holds each
// node's edge in every direction, indexed by Heading, or NO_EDGE.
struct Lattice {
  std::vector<Point> nodes;
  std::vector<std::array<std::uint32_t, 4>> links;
  std::vector<Edge> edges;
  // The distinct xs of the nodes, ascending, and where each one's nodes
  // begin, with nodes.size() last: a lookup searches the few columns, then
  // one column, instead of every node.
  std::vector<std::int32_t> columns;
  std::vector<std::uint32_t> column_starts;
  // Ascending keys (the xs of the columns, the ys of one column) cut into
  // equal slices a power of two wide, each naming the first key in it or
  // after: a lookup reads the few keys of one slice instead of halving the
  // whole list, whose unforeseeable branches cost more than the reads.
  // Keys bunched so that a slice would hold many are not sliced (`count`
  // 0) and are searched as before.
  struct Slicing {
    std::int32_t lo = 0;       // the first key
    std::uint32_t shift = 0;   // a slice is 2^shift wide
    std::uint32_t first = 0;   // its slices' starts, count + 1 of them
    std::uint32_t count = 0;
  };
  Slicing column_slicing;
  std::vector<Slicing> column_slices;  // by column, over its nodes' ys
  std::vector<std::uint32_t> slice_starts;

  // Cuts the columns and their nodes into slices; the nodes, columns and
  // column_starts set. Without it, node_at halves them.
  void slice_columns();
  // The node at a point.
  std::optional<std::uint32_t> node_at(Point p) const noexcept;
  // The edge leaving `node` towards `h`, or NO_EDGE.
  std::uint32_t edge_towards(std::uint32_t node, Heading h) const noexcept {
    return links[node][static_cast<std::size_t>(h)];
  }
  std::uint32_t other_end(std::uint32_t edge, std::uint32_t node) const noexcept {
    return edges[edge].a == node ? edges[edge].b : edges[edge].a;
  }
};

// The order in which a node's edges are visited, by edge number: the row's
// piece ending at the node, the one starting there, then the column's.
inline constexpr std::array<Heading, 4> EDGE_ORDER{Heading::West, Heading::East, Heading::North, Heading::South};

// Channels that cross freely make a lattice grow as the square of what it
// is built from: along a diagonal of blocks, none in another's way, every
// channel crosses every other, and a few hundred such blocks would cost
// gigabytes and minutes. So a lattice may hold a free part of crossings,
// and LATTICE_CROSSINGS_PER_INPUT more for each of its inputs
// (ChannelLattice::inputs); one with more is not built, and every leg on it
// falls back. LATTICE_CROSSINGS_FREE is the whole free part: a lattice
// alone has it, and the scopes of a document share it, each in proportion
// to its part of the document (FreeParts, free_share), so that a scope of
// a few hundred scattered blocks still gets a lattice while a document of
// many small scopes pays the free part once in all. The grid of 100 × 100
// adders holds fewer crossings than it has inputs.
inline constexpr std::size_t LATTICE_CROSSINGS_FREE = std::size_t{1} << 18;
inline constexpr std::size_t LATTICE_CROSSINGS_PER_INPUT = 16;

class ClosedRouter;
struct ChannelLatticeBuilder;

class ChannelLattice {
 public:
  // A dirty router with empty tables and an empty graph.
  ChannelLattice(std::vector<Block> blocks, Region region, Requests requests);

  // One channel through (x, y), or nothing when the seed lies outside the
  // region, beside or on a block, or would be empty. A vertical channel
  // stops on a block's top or bottom row; a horizontal one stops on the
  // column one step outside the block's side, where pin anchors lie.
  void seed_vert_channel(std::int32_t x, std::int32_t y, Cost cost);
  void seed_horiz_channel(std::int32_t x, std::int32_t y, Cost cost);
  // The span along its line that the seed above would add, or none where
  // it adds nothing.
  std::optional<ChannelSpan> vert_channel_through(std::int32_t x, std::int32_t y, Cost cost) const;
  std::optional<ChannelSpan> horiz_channel_through(std::int32_t x, std::int32_t y, Cost cost) const;

  // Rebuilds the graph from the channel tables when dirty; otherwise nothing.
  void update();

  // The moves out of a state with their costs, in edge order. Contract: the
  // router is clean and the state's node exists.
  std::vector<Move> successors(SearchState state) const;
  // The same into a caller's buffer, returning how many were written.
  std::size_t successors(SearchState state, std::span<Move, 4> out) const noexcept;

  // Fatal when dirty: "Cannot generate debug marks when the graph is dirty".
  std::vector<RouterDebugMark> debug_marks() const;

  const std::vector<Block>& blocks() const noexcept { return blocks_; }
  Region region() const noexcept { return region_; }
  const BlockAxisIndex& index() const noexcept { return index_; }
  const Requests& requests() const noexcept { return requests_; }
  const ChannelTable& horizontal() const noexcept { return horizontal_; }
  const ChannelTable& vertical() const noexcept { return vertical_; }
  const Lattice& lattice() const noexcept { return lattice_; }
  bool dirty() const noexcept { return dirty_; }
  // The blocks and every channel seed offered, laid or not: what bounds
  // the lattice and the searching on it.
  std::size_t inputs() const noexcept { return blocks_.size() + seeds_offered_; }
  // Whether the last rebuild found more crossings than the input allows,
  // and left the lattice empty.
  bool oversized() const noexcept { return oversized_; }
  // The free part of the crossings the lattice may hold (see
  // LATTICE_CROSSINGS_FREE): all of it unless its builder was given a share.
  std::size_t crossings_free() const noexcept { return crossings_free_; }

 private:
  friend class ClosedRouter;
  friend struct ChannelLatticeBuilder;

  // Per entry of one axis of index_, in the same layout: each run's blocks
  // ordered by where they begin along the line, and the furthest the first
  // of them reach, so that a seed finds the blocks before and after it by a
  // binary search instead of visiting every block on its line. Where the
  // runs span few lines, `run_of_line` names the run of every line from
  // `first_line` on, so that a seed finds its run without a search.
  struct RunOrder {
    std::vector<std::int64_t> begins;
    std::vector<std::int64_t> reach;
    std::int64_t first_line = 0;
    std::vector<std::uint32_t> run_of_line;
  };

  std::vector<Block> blocks_;
  Region region_;
  BlockAxisIndex index_;
  RunOrder row_order_;
  RunOrder col_order_;
  // The last channel seeded along each axis: its line and its ends. Empty
  // (lo = hi) before any.
  struct LastChannel {
    std::int32_t line = 0;
    std::int32_t lo = 0;
    std::int32_t hi = 0;
  };
  LastChannel last_vert_;
  LastChannel last_horiz_;
  Requests requests_;
  ChannelTable horizontal_;
  ChannelTable vertical_;
  Lattice lattice_;
  std::size_t seeds_offered_ = 0;
  std::size_t crossings_free_ = LATTICE_CROSSINGS_FREE;
  bool dirty_ = true;
  bool oversized_ = false;
};

}  // namespace tavrendol::router
