/*
 * Turns seeded channels into the router's lattice graph. seed_vert_channel and seed_horiz_channel
 * clip a line through a point against the blocks on that column or row, queue the span in the
 * table's added list and mark the router dirty. update does nothing while clean; otherwise it
 * merges each table's pieces and added spans, normalises each line's overlaps into disjoint pieces
 * with summed costs, finds where row and column pieces meet, and splits pieces there. It then
 * takes the sorted, unique piece ends as nodes and links each piece as one edge, East along rows
 * and South down columns. debug_marks needs a clean graph; ChannelTable::on and Lattice::node_at
 * binary-search the sorted lines and nodes.
 */
#include "router/router_ng.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "base/fatal.hpp"
#include "base/log.hpp"

namespace tavrendol::router {

namespace {

constexpr std::string_view TARGET = "tavrendol_router";
constexpr auto INFO = base::Level::Info;

// ---------------------------------------------------------------------------
// Normalising: overlapping spans of a line become disjoint pieces, each
// carrying the sum of the costs over it.

struct SweepEvent {
  // Where one end of a span lies on the line; closing is set for the span's hi end.
  std::int32_t pos;
  bool closing;
  Cost cost;
};

// Appends the pieces of one line's spans to `out`.
void normalize_line(std::span<const ChannelTable::Added> spans, std::vector<SweepEvent>& events,
                    std::vector<ChannelSpan>& out) {
  // The event vector is passed in and cleared, so its room is reused line after line.
  events.clear();
  for (const ChannelTable::Added& s : spans) {
    events.push_back({s.span.lo, false, s.span.cost});
    events.push_back({s.span.hi, true, s.span.cost});
  }
  // Ties on position put openings before closings, and the cost in the key fixes the order of
  // equal events.
  std::sort(events.begin(), events.end(), [](const SweepEvent& a, const SweepEvent& b) {
    return std::tie(a.pos, a.closing, a.cost.raw) < std::tie(b.pos, b.closing, b.cost.raw);
  });
  std::int64_t count = 0;
  Cost sum;
  // Needs at least one span; normalized only calls this with a non-empty group.
  std::int32_t prev = events.front().pos;
  for (const SweepEvent& e : events) {
    // Spans [0,10] at cost 1 and [5,15] at cost 2 give events 0, 5, 10, 15 and pieces [0,5]=1,
    // [5,10]=3, [10,15]=2; gaps where count is 0 and zero-length stretches give no piece.
    if (count != 0 && e.pos > prev) out.push_back({sum, prev, e.pos});
    if (e.closing) {
      --count;
      sum = wrapping_sub(sum, e.cost);
    } else {
      ++count;
      sum = wrapping_add(sum, e.cost);
    }
    prev = e.pos;
  }
}

// Every span of a table, pieces and added channels alike, by line.
std::vector<ChannelTable::Added> take_all(ChannelTable& table) {
  std::vector<ChannelTable::Added> all;
  all.reserve(table.pieces.size() + table.added.size());
  for (std::size_t k = 0; k < table.lines.size(); ++k) {
    // The last line's pieces run to the end of pieces; the others end at the next line's offset.
    const std::uint32_t end = k + 1 < table.lines.size() ? table.offsets[k + 1] : static_cast<std::uint32_t>(table.pieces.size());
    for (std::uint32_t i = table.offsets[k]; i < end; ++i) all.push_back({table.lines[k], table.pieces[i]});
  }
  all.insert(all.end(), table.added.begin(), table.added.end());
  // The table is reset, so its added list is empty once update has taken it.
  table = ChannelTable{};
  // Only the line matters here: normalize_line sorts the events of each line itself.
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
  return all;
}

std::size_t distinct_lines(std::span<const ChannelTable::Added> sorted) {
  std::size_t n = 0;
  // Counts changes of line in the sorted spans; update uses it only for logging.
  for (std::size_t i = 0; i < sorted.size(); ++i) n += i == 0 || sorted[i].line != sorted[i - 1].line;
  return n;
}

ChannelTable normalized(std::span<const ChannelTable::Added> sorted) {
  ChannelTable table;
  table.pieces.reserve(sorted.size());
  std::vector<SweepEvent> events;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j < sorted.size() && sorted[j].line == sorted[i].line) ++j;
    const auto first = static_cast<std::uint32_t>(table.pieces.size());
    normalize_line(sorted.subspan(i, j - i), events, table.pieces);
    // A line whose spans all have zero length yields no piece and is left out, so lines and
    // offsets stay parallel and list only lines with pieces.
    if (table.pieces.size() > first) {
      table.lines.push_back(sorted[i].line);
      table.offsets.push_back(first);
    }
    i = j;
  }
  return table;
}

// ---------------------------------------------------------------------------
// Intersections: where a column piece meets a row piece, touching included.

std::vector<Point> intersections(const ChannelTable& rows, const ChannelTable& cols) {
  // Kinds sort start before query before end at one column.
  enum Kind : std::uint8_t { Start, Query, End };
  // Row pieces become a Start at lo and an End at hi on their row; each column piece becomes a
  // Query at its column over rows lo..hi.
  struct Event {
    std::int32_t x;
    Kind kind;
    std::int32_t lo;  // the row of a start or end; the first row of a query
    std::int32_t hi;
  };
  std::vector<Event> events;
  events.reserve(2 * rows.pieces.size() + cols.pieces.size());
  for (std::size_t k = 0; k < rows.lines.size(); ++k) {
    for (const ChannelSpan& p : rows.on(rows.lines[k])) {
      events.push_back({p.lo, Start, rows.lines[k], 0});
      events.push_back({p.hi, End, rows.lines[k], 0});
    }
  }
  for (std::size_t k = 0; k < cols.lines.size(); ++k) {
    for (const ChannelSpan& p : cols.on(cols.lines[k])) events.push_back({cols.lines[k], Query, p.lo, p.hi});
  }
  std::sort(events.begin(), events.end(),
            [](const Event& a, const Event& b) { return std::tie(a.x, a.kind) < std::tie(b.x, b.kind); });

  // Row → how many row pieces cover the current x. A count is needed because two pieces of one row
  // can meet at an x, one ending where the next starts.
  std::map<std::int32_t, std::uint32_t> active;
  std::vector<Point> points;
  for (const Event& e : events) {
    switch (e.kind) {
      case Start: ++active[e.lo]; break;
      case End: {
        auto it = active.find(e.lo);
        if (--it->second == 0) active.erase(it);
        break;
      }
      case Query:
        // Inclusive on both ends: a column piece touching a row at its tip still yields a
        // crossing.
        for (auto it = active.lower_bound(e.lo); it != active.end() && it->first <= e.hi; ++it) {
          points.push_back({e.x, it->first});
        }
        break;
    }
  }
  // A point can be found twice when two pieces of a column meet on a row; sorting and dropping
  // repeats gives each crossing once.
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

// ---------------------------------------------------------------------------
// Resegmenting: every piece split at the intersections strictly inside it.
// This is what normalising again with a zero-cost, zero-length span at every
// intersection gives: such a span leaves nothing of its own, and at a piece's
// end or in a gap it changes nothing.

// `cuts` holds (line, position) pairs sorted by line, then position.
ChannelTable resegmented(const ChannelTable& table, std::span<const std::pair<std::int32_t, std::int32_t>> cuts) {
  // Every line keeps at least one piece after splitting, so the line list carries over unchanged.
  ChannelTable out;
  out.lines = table.lines;
  out.offsets.reserve(table.lines.size());
  out.pieces.reserve(table.pieces.size() + cuts.size());
  std::size_t c = 0;
  for (std::int32_t line : table.lines) {
    out.offsets.push_back(static_cast<std::uint32_t>(out.pieces.size()));
    while (c < cuts.size() && cuts[c].first < line) ++c;
    std::size_t cut = c;
    for (const ChannelSpan& p : table.on(line)) {
      while (cut < cuts.size() && cuts[cut].first == line && cuts[cut].second <= p.lo) ++cut;
      std::int32_t from = p.lo;
      // Strictly inside only: a piece [0,10] with cuts at 0, 4 and 10 becomes [0,4] and [4,10].
      // The cursor carries over between pieces, since a line's pieces ascend and do not overlap.
      while (cut < cuts.size() && cuts[cut].first == line && cuts[cut].second < p.hi) {
        out.pieces.push_back({p.cost, from, cuts[cut].second});
        from = cuts[cut].second;
        ++cut;
      }
      out.pieces.push_back({p.cost, from, p.hi});
    }
  }
  return out;
}

// Turns a piece end with no node, which update's endpoint pass should rule out, into a fatal
// error.
[[noreturn]] void missing_key() { base::fatal("no entry found for key"); }

}  // namespace

// An absent line gives an empty span.
std::span<const ChannelSpan> ChannelTable::on(std::int32_t line) const noexcept {
  const auto it = std::lower_bound(lines.begin(), lines.end(), line);
  if (it == lines.end() || *it != line) return {};
  const auto k = static_cast<std::size_t>(it - lines.begin());
  const std::uint32_t end = k + 1 < lines.size() ? offsets[k + 1] : static_cast<std::uint32_t>(pieces.size());
  return std::span<const ChannelSpan>(pieces).subspan(offsets[k], end - offsets[k]);
}

// The index found in the sorted nodes is the node's id in links and edges.
std::optional<std::uint32_t> Lattice::node_at(Point p) const noexcept {
  const auto it = std::lower_bound(nodes.begin(), nodes.end(), p);
  if (it == nodes.end() || *it != p) return std::nullopt;
  return static_cast<std::uint32_t>(it - nodes.begin());
}

RouterNG::RouterNG(std::vector<Block> blocks, Region region, Requests requests)
    : blocks_(std::move(blocks)),
      region_(region),
      index_(BlockAxisIndex::build(blocks_)),
      requests_(std::move(requests)) {}

// The column channel starts as the region's full height and is cut back to the nearest block sides
// above and below y; a block that covers y leaves no channel. Its ends lie on the blocks' sides.
void RouterNG::seed_vert_channel(std::int32_t x, std::int32_t y, Cost cost) {
  if (!region_.contains(x, y)) return;
  std::int32_t lo = region_.y0;
  std::int32_t hi = region_.y1;
  for (std::uint32_t i : index_.cols.at(x)) {
    const Block& b = blocks_[i];
    if (b.y0 <= y && y <= b.y1) return;
    if (b.y1 < y) {
      lo = std::max(lo, b.y1);
    } else {
      hi = std::min(hi, b.y0);
    }
  }
  // Clipping can close the channel entirely, or leave a single point; neither is queued.
  if (lo >= hi) return;
  vertical_.added.push_back({x, {cost, lo, hi}});
  dirty_ = true;
}

void RouterNG::seed_horiz_channel(std::int32_t x, std::int32_t y, Cost cost) {
  if (!region_.contains(x, y)) return;
  // One step beyond the block's sides, in 64 bits: a side may lie on the
  // 32-bit bound. The clipped ends always fit, since x lies strictly beyond.
  std::int64_t lo = region_.x0;
  std::int64_t hi = region_.x1;
  for (std::uint32_t i : index_.rows.at(y)) {
    const Block& b = blocks_[i];
    const std::int64_t left = std::int64_t{b.x0} - 1;
    const std::int64_t right = std::int64_t{b.x1} + 1;
    // A seed on a block or right beside it yields nothing. With a block over x 5..8 and a seed at
    // x=2, hi becomes 4.
    if (left <= x && x <= right) return;
    if (right < x) {
      lo = std::max(lo, right);
    } else {
      hi = std::min(hi, left);
    }
  }
  if (lo >= hi) return;
  horizontal_.added.push_back({y, {cost, static_cast<std::int32_t>(lo), static_cast<std::int32_t>(hi)}});
  dirty_ = true;
}

void RouterNG::update() {
  if (!dirty_) return;
  base::Span rebuild(INFO, TARGET, "router_rebuild");

  // The order matters: crossings need disjoint pieces, nodes need every crossing to be a piece
  // end, and edges need the finished node list.
  auto rows_in = take_all(horizontal_);
  auto cols_in = take_all(vertical_);
  {
    base::Span span(INFO, TARGET, "normalize", "h={} v={}", distinct_lines(rows_in), distinct_lines(cols_in));
    horizontal_ = normalized(rows_in);
    vertical_ = normalized(cols_in);
  }
  // The merged inputs are released before the later steps allocate.
  rows_in = {};
  cols_in = {};

  std::vector<Point> crossings;
  {
    base::Span span(INFO, TARGET, "intersections");
    crossings = intersections(horizontal_, vertical_);
  }
  {
    base::Span span(INFO, TARGET, "resegment", "nodes={}", crossings.size());
    std::vector<std::pair<std::int32_t, std::int32_t>> cuts(crossings.size());
    // Columns: the crossings are already in (x, y) order.
    for (std::size_t i = 0; i < crossings.size(); ++i) cuts[i] = {crossings[i].x, crossings[i].y};
    vertical_ = resegmented(vertical_, cuts);
    // Row cuts need (y, x) pairs, which the crossings' order does not give, hence the sort.
    for (std::size_t i = 0; i < crossings.size(); ++i) cuts[i] = {crossings[i].y, crossings[i].x};
    std::sort(cuts.begin(), cuts.end());
    horizontal_ = resegmented(horizontal_, cuts);
  }
  crossings = {};

  std::vector<Point> nodes;
  {
    base::Span span(INFO, TARGET, "endpoints");
    // Two ends per piece is the most there can be before repeats are dropped.
    nodes.reserve(2 * (horizontal_.pieces.size() + vertical_.pieces.size()));
    for (std::size_t k = 0; k < horizontal_.lines.size(); ++k) {
      for (const ChannelSpan& p : horizontal_.on(horizontal_.lines[k])) {
        nodes.push_back({p.lo, horizontal_.lines[k]});
        nodes.push_back({p.hi, horizontal_.lines[k]});
      }
    }
    for (std::size_t k = 0; k < vertical_.lines.size(); ++k) {
      for (const ChannelSpan& p : vertical_.on(vertical_.lines[k])) {
        nodes.push_back({vertical_.lines[k], p.lo});
        nodes.push_back({vertical_.lines[k], p.hi});
      }
    }
    // The sorted, unique list fixes each node's id; node_at and find_in_column both rely on this
    // order.
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  }

  {
    base::Span span(INFO, TARGET, "rebuild_graph", "nodes={}", nodes.size());
    Lattice graph;
    {
      base::Span add_nodes(INFO, TARGET, "add_nodes");
      graph.nodes = std::move(nodes);
      // Four link slots per node, indexed by Heading; NO_EDGE marks a side with no edge.
      graph.links.assign(graph.nodes.size(), {NO_EDGE, NO_EDGE, NO_EDGE, NO_EDGE});
    }
    {
      base::Span add_edges(INFO, TARGET, "add_edges", "edges={}",
                                horizontal_.pieces.size() + vertical_.pieces.size());
      graph.edges.reserve(horizontal_.pieces.size() + vertical_.pieces.size());
      // Each piece gives one edge from its lo node to its hi node; the lo node holds it on the
      // forward side and the hi node on the opposite side.
      auto link = [&](std::uint32_t a, std::uint32_t b, Cost weight, Heading forward) {
        const auto e = static_cast<std::uint32_t>(graph.edges.size());
        graph.edges.push_back({a, b, weight});
        graph.links[a][static_cast<std::size_t>(forward)] = e;
        graph.links[b][static_cast<std::size_t>(opposite(forward))] = e;
      };

      // The nodes of a row are scattered in (x, y) order: walk them in
      // (y, x) order instead, beside the row's pieces.
      std::vector<std::uint32_t> by_row(graph.nodes.size());
      for (std::uint32_t i = 0; i < by_row.size(); ++i) by_row[i] = i;
      std::sort(by_row.begin(), by_row.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::tie(graph.nodes[a].y, graph.nodes[a].x) < std::tie(graph.nodes[b].y, graph.nodes[b].x);
      });
      // The cursor is shared by every lookup: rows ascend, a row's pieces ascend and a piece's hi
      // is at least its lo, so it never has to move back.
      std::size_t at = 0;
      auto find_in_row = [&](std::int32_t y, std::int32_t x) {
        while (at < by_row.size() && std::tie(graph.nodes[by_row[at]].y, graph.nodes[by_row[at]].x) < std::tie(y, x)) ++at;
        if (at == by_row.size() || graph.nodes[by_row[at]] != Point{x, y}) missing_key();
        return by_row[at];
      };
      for (std::int32_t y : horizontal_.lines) {
        for (const ChannelSpan& p : horizontal_.on(y)) {
          const std::uint32_t a = find_in_row(y, p.lo);
          const std::uint32_t b = find_in_row(y, p.hi);
          link(a, b, p.cost, Heading::East);
        }
      }
      // Nodes are already in (x, y) order, so the node id itself serves as the cursor for columns.
      std::uint32_t node = 0;
      auto find_in_column = [&](std::int32_t x, std::int32_t y) {
        while (node < graph.nodes.size() && graph.nodes[node] < Point{x, y}) ++node;
        if (node == graph.nodes.size() || graph.nodes[node] != Point{x, y}) missing_key();
        return node;
      };
      for (std::int32_t x : vertical_.lines) {
        for (const ChannelSpan& p : vertical_.on(x)) {
          const std::uint32_t a = find_in_column(x, p.lo);
          const std::uint32_t b = find_in_column(x, p.hi);
          link(a, b, p.cost, Heading::South);
        }
      }
    }
    lattice_ = std::move(graph);
  }
  dirty_ = false;
}

std::vector<RouterDebugMark> RouterNG::debug_marks() const {
  // A dirty router's lattice_ no longer matches its channel tables.
  if (dirty_) base::fatal("Cannot generate debug marks when the graph is dirty");
  auto canvas = [](Point p) {
    // Lattice units become canvas units at 15 per unit.
    return geom::Pos2{static_cast<float>(p.x) * 15.0f, static_cast<float>(p.y) * 15.0f};
  };
  std::vector<RouterDebugMark> marks;
  marks.reserve(lattice_.nodes.size() + 4 * lattice_.edges.size());
  for (std::uint32_t n = 0; n < lattice_.nodes.size(); ++n) {
    const geom::Pos2 e = canvas(lattice_.nodes[n]);
    marks.emplace_back(debug_mark::Dot{e, 3.0f});
    // Each edge is seen from both its ends, so its line and number are added twice; this is why
    // the reserve allows four marks per edge.
    for (Heading h : EDGE_ORDER) {
      const std::uint32_t edge = lattice_.edge_towards(n, h);
      if (edge == NO_EDGE) continue;
      const geom::Pos2 m = canvas(lattice_.nodes[lattice_.other_end(edge, n)]);
      const float dx = m.x - e.x;
      const float dy = m.y - e.y;
      const float length = std::sqrt(dx * dx + dy * dy);
      // Edges under 8 canvas units are skipped, and the rest are pulled in 4 units at each end:
      // nodes one unit apart (15) give a line from 4 to 11.
      if (length < 8.0f) continue;
      const float ux = dx * 4.0f / length;
      const float uy = dy * 4.0f / length;
      const geom::Pos2 from{e.x + ux, e.y + uy};
      const geom::Pos2 to{m.x - ux, m.y - uy};
      marks.emplace_back(debug_mark::Line{from, to});
      // Weights are fixed point with 24 fraction bits; dividing by 2^24 shows them as plain
      // numbers.
      const float value = static_cast<float>(lattice_.edges[edge].weight.raw) / 16777216.0f;
      marks.emplace_back(debug_mark::Number{value, geom::Pos2{(from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f}});
    }
  }
  return marks;
}

}  // namespace tavrendol::router
