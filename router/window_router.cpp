// Window searches: a box around the leg made into a graph from the lines
// that cross it, its exits priced in full, searched by A* with a bound that
// holds on the whole lattice, and grown until the goal is taken before any
// exit. See router/window_router.hpp for why that answer is the whole
// lattice's.

#include "router/window_router.hpp"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <queue>
#include <utility>

#include "router/move_cost.hpp"

namespace tavrendol::router {

using namespace detail;

namespace {

// How far the first window reaches past the leg's ends on every side: far
// enough that most legs round a block or two find their way inside it.
constexpr std::int64_t FIRST_MARGIN = 16;
constexpr std::int64_t LEAST = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t MOST = std::numeric_limits<std::int32_t>::max();

// The fewest quarter turns (doubling back counts two) any way from p,
// arriving along `heading`, to g must take: exact on an open plane, so it
// never falls by more along a move than the move's own turns.
std::int64_t turns_left(Point p, Point g, std::optional<Heading> heading) {
  const std::int64_t dx = std::int64_t{g.x} - p.x;
  const std::int64_t dy = std::int64_t{g.y} - p.y;
  if (!heading) return dx != 0 && dy != 0 ? 1 : 0;
  std::int64_t along = 0;   // towards the heading
  std::int64_t across = 0;
  switch (*heading) {
    case Heading::East: along = dx, across = dy; break;
    case Heading::West: along = -dx, across = dy; break;
    case Heading::South: along = dy, across = dx; break;
    case Heading::North: along = -dy, across = dx; break;
  }
  if (along < 0) return 2;
  if (across == 0) return 0;
  return 1;
}

// A lower bound of the rest from p, arriving along `heading`, to g on any
// lattice: every step costs at least STEP, every quarter turn TURN and
// doubling back more than two.
Cost rest_bound(Point p, Point g, std::optional<Heading> heading) {
  const std::int64_t steps = std::llabs(std::int64_t{g.x} - p.x) + std::llabs(std::int64_t{g.y} - p.y);
  return saturating_add(Cost{times_length(steps, costs::STEP.raw)},
                        Cost{costs::TURN.raw * turns_left(p, g, heading)});
}

constexpr std::uint32_t code_of(std::optional<Heading> h) { return h ? static_cast<std::uint32_t>(*h) : 4; }
constexpr std::uint32_t STATES = 5;

bool ascending_heading(Heading h) { return h == Heading::East || h == Heading::South; }

std::span<const ChannelSpan> line_of(const std::vector<ChannelSpan>& store, const std::vector<std::uint32_t>& starts,
                                     std::size_t k) {
  return std::span<const ChannelSpan>(store).subspan(starts[k], starts[k + 1] - starts[k]);
}

}  // namespace

WindowRouter::WindowRouter(LineSource& lines, WireSource* wires, WholeLattice* whole, std::size_t most_nodes)
    : lines_(lines), wires_(wires), whole_(whole), most_nodes_(most_nodes) {
  start_job();
}

namespace {

std::uint64_t less_spent(std::uint64_t job, std::uint64_t spent) noexcept { return job > spent ? job - spent : 0; }

}  // namespace

void WindowRouter::start_job(std::uint64_t free, std::uint64_t spent) {
  if (built_) {
    // A built lattice takes its allowance whole.
    allow_states(less_spent(job_states(lines_.inputs(), free), spent));
    return;
  }
  allow_states(less_spent(job_states(lines_.inputs_at_least(), free), spent));
  unsettled_ = Unsettled{stats_.taken, free, spent};
}

std::uint64_t WindowRouter::states_taken() const noexcept {
  return stats_.taken + (built_ ? built_->search_buffers().taken_total - built_from_ : 0);
}

void WindowRouter::allow_states(std::uint64_t states) noexcept {
  unsettled_.reset();
  allowance_ = stats_.taken + states;
  if (built_) built_->allow_states(states);
}

bool WindowRouter::settle_allowance() {
  if (!unsettled_) return false;
  const Unsettled job = *std::exchange(unsettled_, std::nullopt);
  const std::uint64_t whole = job.from + less_spent(job_states(lines_.inputs(), job.free), job.spent);
  if (whole <= allowance_) return false;
  allowance_ = whole;
  return true;
}

ClosedRouter& WindowRouter::hand_over() {
  if (!built_) {
    stats_.handed_over = true;
    settle_allowance();
    built_.emplace(whole_->build());
    built_from_ = built_->search_buffers().taken_total;
    for (const auto& [run, amount] : asked_) built_->add_wire_cost(run.first, run.second, amount);
    asked_ = {};
    built_->allow_states(allowance_ > stats_.taken ? allowance_ - stats_.taken : 0);
  }
  return *built_;
}

std::optional<WindowRouter::Weighed> WindowRouter::weighed(Point from, Point to, Cost amount) {
  if (from == to || !is_node(lines_, from) || !is_node(lines_, to)) return std::nullopt;
  const Heading towards = heading_of_move(from, to);
  const bool row = towards == Heading::East || towards == Heading::West;
  const LineAxis axis = row ? LineAxis::Row : LineAxis::Column;
  const std::int32_t line = row ? from.y : from.x;
  const std::int32_t at = row ? from.x : from.y;
  // The walk stops at `to` when it lies on the line ahead; else where the
  // lit run ends.
  std::optional<std::int32_t> target;
  if (row ? to.y == from.y : to.x == from.x) target = row ? to.x : to.y;
  const std::span<const ChannelSpan> pieces = lines_.pieces(axis, line);
  auto it = std::lower_bound(pieces.begin(), pieces.end(), at,
                             [](const ChannelSpan& p, std::int32_t v) { return p.hi < v; });
  if (ascending_heading(towards)) {
    // The piece leading on from `at`: the one covering it, or the next
    // when the two touch there.
    if (it != pieces.end() && it->hi == at) ++it;
    if (it == pieces.end() || it->lo > at || it->hi == at) return std::nullopt;
    std::int32_t end = it->hi;
    for (++it; it != pieces.end() && it->lo == end; ++it) end = it->hi;
    return Weighed{axis, line, at, target ? std::min(*target, end) : end, amount};
  }
  if (it == pieces.end() || it->lo >= at) return std::nullopt;
  std::int32_t end = it->lo;
  while (it != pieces.begin() && std::prev(it)->hi == end) {
    --it;
    end = it->lo;
  }
  return Weighed{axis, line, target ? std::max(*target, end) : end, at, amount};
}

void WindowRouter::add_wire_cost(Point from, Point to, Cost amount) {
  if (built_) return built_->add_wire_cost(from, to, amount);
  if (const std::optional<Weighed> w = weighed(from, to, amount)) {
    placed_.push_back(*w);
    if (whole_ != nullptr) asked_.push_back({{from, to}, amount});
  }
}

void WindowRouter::bump_leg(std::span<const Point> points, Cost amount) {
  for (std::size_t i = 1; i < points.size(); ++i) add_wire_cost(points[i - 1], points[i], amount);
}

std::optional<std::uint32_t> WindowRouter::node_index(Point p) const {
  const auto it = std::lower_bound(nodes_.begin(), nodes_.end(), p);
  if (it == nodes_.end() || *it != p) return std::nullopt;
  return static_cast<std::uint32_t>(it - nodes_.begin());
}

void WindowRouter::build_window(const Box& box) {
  ++stats_.windows;
  // The lit lines crossing the box, and their pieces, copied: a source's
  // answer lasts only until it is asked again.
  auto gather = [&](LineAxis axis, std::int64_t lo, std::int64_t hi, std::vector<std::int32_t>& lines,
                    std::vector<ChannelSpan>& store, std::vector<std::uint32_t>& starts) {
    lines.clear();
    store.clear();
    starts.assign(1, 0);
    for (std::optional<std::int32_t> l = lines_.next_lit(axis, lo, true); l && *l <= hi;
         l = lines_.next_lit(axis, std::int64_t{*l} + 1, true)) {
      const std::span<const ChannelSpan> pieces = lines_.pieces(axis, *l);
      lines.push_back(*l);
      store.insert(store.end(), pieces.begin(), pieces.end());
      starts.push_back(static_cast<std::uint32_t>(store.size()));
    }
  };
  gather(LineAxis::Row, box.y0, box.y1, rows_, row_pieces_, row_starts_);
  gather(LineAxis::Column, box.x0, box.x1, cols_, col_pieces_, col_starts_);

  // The nodes: the pieces' ends in the box, and where a row's piece meets a
  // column's.
  nodes_.clear();
  auto inside = [](std::int64_t v, std::int64_t lo, std::int64_t hi) { return lo <= v && v <= hi; };
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    const std::int32_t y = rows_[k];
    for (const ChannelSpan& p : line_of(row_pieces_, row_starts_, k)) {
      if (p.hi < box.x0 || p.lo > box.x1) continue;
      if (inside(p.lo, box.x0, box.x1)) nodes_.push_back({p.lo, y});
      if (inside(p.hi, box.x0, box.x1)) nodes_.push_back({p.hi, y});
      const auto first = std::lower_bound(cols_.begin(), cols_.end(), std::max<std::int64_t>(p.lo, box.x0));
      const auto last = std::upper_bound(cols_.begin(), cols_.end(), std::min<std::int64_t>(p.hi, box.x1));
      for (auto c = first; c < last; ++c) {
        if (covers(line_of(col_pieces_, col_starts_, static_cast<std::size_t>(c - cols_.begin())), y)) {
          nodes_.push_back({*c, y});
        }
      }
    }
  }
  for (std::size_t k = 0; k < cols_.size(); ++k) {
    for (const ChannelSpan& p : line_of(col_pieces_, col_starts_, k)) {
      if (inside(p.lo, box.y0, box.y1)) nodes_.push_back({cols_[k], p.lo});
      if (inside(p.hi, box.y0, box.y1)) nodes_.push_back({cols_[k], p.hi});
    }
  }
  std::sort(nodes_.begin(), nodes_.end());
  nodes_.erase(std::unique(nodes_.begin(), nodes_.end()), nodes_.end());
  stats_.last_nodes = nodes_.size();
  stats_.most_nodes = std::max(stats_.most_nodes, nodes_.size());

  links_.assign(nodes_.size(), {NO_EDGE, NO_EDGE, NO_EDGE, NO_EDGE});
  edges_.clear();
  line_edges_.clear();
  // Rows: their nodes in x order.
  std::vector<std::uint32_t> order(nodes_.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return nodes_[a].y < nodes_[b].y; });
  for (std::size_t i = 0; i < order.size();) {
    const std::int32_t y = nodes_[order[i]].y;
    std::size_t j = i;
    while (j < order.size() && nodes_[order[j]].y == y) ++j;
    const auto k = std::lower_bound(rows_.begin(), rows_.end(), y);
    if (k != rows_.end() && *k == y) {
      link_line(LineAxis::Row, y, line_of(row_pieces_, row_starts_, static_cast<std::size_t>(k - rows_.begin())),
                std::span<const std::uint32_t>(order).subspan(i, j - i), box);
    }
    i = j;
  }
  // Columns: their nodes are consecutive already.
  for (std::uint32_t i = 0; i < nodes_.size();) {
    const std::int32_t x = nodes_[i].x;
    std::uint32_t j = i;
    while (j < nodes_.size() && nodes_[j].x == x) ++j;
    const auto k = std::lower_bound(cols_.begin(), cols_.end(), x);
    if (k != cols_.end() && *k == x) {
      for (std::uint32_t n = i; n < j; ++n) order[n - i] = n;
      link_line(LineAxis::Column, x, line_of(col_pieces_, col_starts_, static_cast<std::size_t>(k - cols_.begin())),
                std::span<const std::uint32_t>(order).subspan(0, j - i), box);
    }
    i = j;
  }
  weigh_window(box);
}

void WindowRouter::link_line(LineAxis axis, std::int32_t line, std::span<const ChannelSpan> pieces,
                             std::span<const std::uint32_t> on_line, const Box& box) {
  const bool row = axis == LineAxis::Row;
  const Heading up = row ? Heading::East : Heading::South;
  const Heading down = row ? Heading::West : Heading::North;
  const LineAxis across = row ? LineAxis::Column : LineAxis::Row;
  const std::int64_t box_lo = row ? box.x0 : box.y0;
  const std::int64_t box_hi = row ? box.x1 : box.y1;
  auto pos = [&](std::uint32_t n) { return row ? nodes_[n].x : nodes_[n].y; };
  auto point = [&](std::int32_t at) { return row ? Point{at, line} : Point{line, at}; };
  // The node beyond the box along a piece, and whether a path there can
  // only double back: the first line across whose pieces meet it, else the
  // piece's end.
  auto far_node = [&](std::span<const ChannelSpan>::iterator piece, bool ascending, bool& dead_end) {
    const std::int32_t end = ascending ? piece->hi : piece->lo;
    for (std::optional<std::int32_t> l = lines_.next_lit(across, ascending ? box_hi + 1 : box_lo - 1, ascending);
         l && (ascending ? *l <= end : *l >= end);
         l = lines_.next_lit(across, std::int64_t{*l} + (ascending ? 1 : -1), ascending)) {
      if (covers(lines_.pieces(across, *l), line)) {
        dead_end = false;
        return *l;
      }
    }
    // The piece's end: the line leads on only where another piece touches it.
    const bool leads_on = ascending ? piece + 1 != pieces.end() && (piece + 1)->lo == end
                                    : piece != pieces.begin() && (piece - 1)->hi == end;
    dead_end = !leads_on;
    return end;
  };
  const auto first_edge = static_cast<std::uint32_t>(edges_.size());
  for (std::size_t i = 0; i < on_line.size(); ++i) {
    const std::uint32_t n = on_line[i];
    const std::int32_t at = pos(n);
    auto it = std::lower_bound(pieces.begin(), pieces.end(), at,
                               [](const ChannelSpan& p, std::int32_t v) { return p.hi < v; });
    // An exit backwards from the first node of a piece that begins beyond
    // the box.
    if (it != pieces.end() && it->lo < at && (i == 0 || pos(on_line[i - 1]) < it->lo)) {
      bool dead_end = false;
      const std::int32_t far = far_node(it, false, dead_end);
      links_[n][static_cast<std::size_t>(down)] = static_cast<std::uint32_t>(edges_.size());
      edges_.push_back({n, NO_NODE, point(far), far, at, it->cost, dead_end});
    }
    // The piece leading on from the node.
    if (it != pieces.end() && it->hi == at) ++it;
    if (it == pieces.end() || it->lo > at || it->hi == at) continue;
    if (i + 1 < on_line.size() && pos(on_line[i + 1]) <= it->hi) {
      const std::uint32_t m = on_line[i + 1];
      links_[n][static_cast<std::size_t>(up)] = static_cast<std::uint32_t>(edges_.size());
      links_[m][static_cast<std::size_t>(down)] = static_cast<std::uint32_t>(edges_.size());
      edges_.push_back({n, m, nodes_[m], at, pos(m), it->cost, false});
    } else {
      bool dead_end = false;
      const std::int32_t far = far_node(it, true, dead_end);
      links_[n][static_cast<std::size_t>(up)] = static_cast<std::uint32_t>(edges_.size());
      edges_.push_back({n, NO_NODE, point(far), at, far, it->cost, dead_end});
    }
  }
  line_edges_[{axis, line}] = {first_edge, static_cast<std::uint32_t>(edges_.size())};
}

void WindowRouter::weigh_window(const Box& box) {
  auto lay = [&](const Weighed& w) {
    const auto found = line_edges_.find({w.axis, w.line});
    if (found == line_edges_.end()) return;
    // An edge lies wholly inside a weighed stretch or not at all: both
    // are cut at nodes.
    for (std::uint32_t e = found->second.first; e < found->second.second; ++e) {
      if (w.lo <= edges_[e].lo && edges_[e].hi <= w.hi) edges_[e].weight = saturating_add(edges_[e].weight, w.amount);
    }
  };
  if (wires_ != nullptr) {
    runs_.clear();
    const Region region{static_cast<std::int32_t>(box.x0), static_cast<std::int32_t>(box.x1),
                        static_cast<std::int32_t>(box.y0), static_cast<std::int32_t>(box.y1)};
    wires_->runs_meeting(region, runs_);
    const Cost amount = wires_->amount();
    for (const WireRun& r : runs_) {
      if (const std::optional<Weighed> w = weighed(r.first, r.second, amount)) lay(*w);
    }
  }
  for (const Weighed& w : placed_) lay(w);
}

std::optional<std::uint32_t> WindowRouter::search(std::uint32_t start, std::uint32_t goal,
                                                  std::optional<Heading> heading, std::optional<Point>& exit,
                                                  bool& spent) {
  exit.reset();
  spent = false;
  const Point target = nodes_[goal];
  constexpr Cost UNSET{std::numeric_limits<std::int64_t>::max()};
  best_.assign(nodes_.size() * STATES, UNSET);
  parent_.assign(nodes_.size() * STATES, NO_NODE);
  closed_.assign(nodes_.size() * STATES, 0);
  exit_best_.assign(edges_.size(), UNSET);
  // Ordered by key, then by when queued, so that ties go the same way
  // every time. An exit is queued as its edge's number past the states.
  struct Entry {
    Cost key;
    std::uint64_t seq;
    Cost cost;
    std::uint32_t id;
    bool operator>(const Entry& o) const noexcept { return key != o.key ? key > o.key : seq > o.seq; }
  };
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  std::uint64_t seq = 0;
  const auto exits_from = static_cast<std::uint32_t>(nodes_.size() * STATES);
  const std::uint32_t first = start * STATES + code_of(heading);
  best_[first] = Cost{};
  queue.push({rest_bound(nodes_[start], target, heading), seq++, Cost{}, first});

  std::uint64_t budget = allowance_ > stats_.taken ? allowance_ - stats_.taken : 0;
  std::uint64_t taken = 0;
  auto weight_towards = [&](std::uint32_t n, Heading h) -> std::optional<std::int64_t> {
    const std::uint32_t e = links_[n][static_cast<std::size_t>(h)];
    if (e == NO_EDGE) return std::nullopt;
    return priced_weight(edges_[e].weight);
  };
  auto crossing = [&](std::uint32_t n, Heading a, Heading b) -> std::int64_t {
    const auto wa = weight_towards(n, a);
    const auto wb = weight_towards(n, b);
    return wa && wb ? std::max(*wa, *wb) : 0;
  };
  while (!queue.empty()) {
    const Entry top = queue.top();
    queue.pop();
    if (top.id >= exits_from) {
      // An exit before the goal: a cheaper way may lead beyond the box.
      if (exit_best_[top.id - exits_from] != top.cost) continue;
      exit = edges_[top.id - exits_from].far;
      stats_.taken += taken;
      return std::nullopt;
    }
    if (closed_[top.id] != 0 || best_[top.id] != top.cost) continue;
    closed_[top.id] = 1;
    const std::uint32_t node = top.id / STATES;
    const std::uint32_t code = top.id % STATES;
    if (node == goal) {
      stats_.taken += taken;
      return top.id;
    }
    if (++taken > budget) {
      // A bound's allowance is spent: the job's own may leave room.
      if (settle_allowance()) budget = allowance_ > stats_.taken ? allowance_ - stats_.taken : 0;
      if (taken > budget) {
        stats_.taken += taken;
        spent = true;
        return std::nullopt;
      }
    }
    // From the start without a heading no move turns.
    const bool headed = code != 4;
    const auto arriving = static_cast<Heading>(headed ? code : 0);
    for (const Heading d : EDGE_ORDER) {
      const std::uint32_t e = links_[node][static_cast<std::size_t>(d)];
      if (e == NO_EDGE) continue;
      const WindowEdge& edge = edges_[e];
      const Cost turn = !headed ? Cost{} : turn_price_at(std::optional(arriving), d, [&](bool vertical) {
        return vertical ? crossing(node, Heading::East, Heading::West) : crossing(node, Heading::North, Heading::South);
      });
      const Cost cost = saturating_add(top.cost, saturating_add(Cost{step_price(std::int64_t{edge.hi} - edge.lo, edge.weight)}, turn));
      if (edge.b == NO_NODE) {
        if (!(cost < exit_best_[e])) continue;
        exit_best_[e] = cost;
        // Past a dead end, the only way on is back: a reversal, then the
        // rest from there heading the other way.
        const Cost rest = edge.dead_end ? saturating_add(costs::REVERSAL, rest_bound(edge.far, target, opposite(d)))
                                        : rest_bound(edge.far, target, d);
        queue.push({saturating_add(cost, rest), seq++, cost, exits_from + e});
        continue;
      }
      const std::uint32_t to = edge.a == node ? edge.b : edge.a;
      const std::uint32_t next = to * STATES + static_cast<std::uint32_t>(d);
      if (!(cost < best_[next])) continue;
      best_[next] = cost;
      parent_[next] = top.id;
      queue.push({saturating_add(cost, rest_bound(nodes_[to], target, d)), seq++, cost, next});
    }
  }
  stats_.taken += taken;
  return std::nullopt;
}

bool WindowRouter::sealed_from(std::uint32_t goal, std::uint32_t start) {
  // Every lattice edge can be walked either way, so the goal's side of the
  // window is what a flood from it over the window's edges meets.
  seen_.assign(nodes_.size(), 0);
  flood_.assign(1, goal);
  seen_[goal] = 1;
  while (!flood_.empty()) {
    const std::uint32_t node = flood_.back();
    flood_.pop_back();
    if (node == start) return false;
    for (const std::uint32_t e : links_[node]) {
      if (e == NO_EDGE) continue;
      const WindowEdge& edge = edges_[e];
      if (edge.b == NO_NODE) return false;
      const std::uint32_t to = edge.a == node ? edge.b : edge.a;
      if (seen_[to] != 0) continue;
      seen_[to] = 1;
      flood_.push_back(to);
    }
  }
  return true;
}

RoutedLeg WindowRouter::route_leg(Point from, Point to, std::optional<Heading> heading) {
  if (stats_.taken >= allowance_) settle_allowance();
  if (lines_.oversized() || !is_node(lines_, from) || !is_node(lines_, to) || stats_.taken >= allowance_) {
    return fallback_leg(from, to, heading);
  }
  ++stats_.searches;
  if (built_) return built_->route_leg(from, to, heading);
  std::int64_t margin = FIRST_MARGIN;
  Box box{std::min(from.x, to.x) - margin, std::max(from.x, to.x) + margin, std::min(from.y, to.y) - margin,
          std::max(from.y, to.y) + margin};
  for (;;) {
    box = {std::max(box.x0, LEAST), std::min(box.x1, MOST), std::max(box.y0, LEAST), std::min(box.y1, MOST)};
    build_window(box);
    if (whole_ != nullptr && nodes_.size() > most_nodes_) return hand_over().route_leg(from, to, heading);
    const std::optional<std::uint32_t> start = node_index(from);
    const std::optional<std::uint32_t> goal = node_index(to);
    if (!start || !goal) return fallback_leg(from, to, heading);  // cannot be: both are nodes inside the box
    std::optional<Point> exit;
    bool spent = false;
    const std::optional<std::uint32_t> reached = search(*start, *goal, heading, exit, spent);
    if (exit) {
      // A goal in a pocket that no edge leaves is answered here: growing
      // the window would only search the rest of the scope for it.
      if (sealed_from(*goal, *start)) return fallback_leg(from, to, heading);
      // Larger on every side, and past the exit's far node.
      ++stats_.grown;
      margin *= 2;
      box = {std::min({box.x0, std::int64_t{exit->x}}) - margin, std::max({box.x1, std::int64_t{exit->x}}) + margin,
             std::min({box.y0, std::int64_t{exit->y}}) - margin, std::max({box.y1, std::int64_t{exit->y}}) + margin};
      continue;
    }
    if (!reached) return fallback_leg(from, to, heading);
    RoutedLeg leg;
    for (std::uint32_t s = *reached; s != NO_NODE; s = parent_[s]) leg.points.push_back(nodes_[s / STATES]);
    std::reverse(leg.points.begin(), leg.points.end());
    const std::uint32_t code = *reached % STATES;
    leg.heading = code == 4 ? std::nullopt : std::optional(static_cast<Heading>(code));
    return leg;
  }
}

RoutedLeg route_leg_preferring_straight(WindowRouter& router, Point from, Point to, std::optional<Heading> heading) {
  const bool straight = (from.x == to.x) != (from.y == to.y);
  if (straight && !router.is_wire_blocked(from, to) && !router.wire_hugs_block(from, to)) {
    return RoutedLeg{{from, to}, false, heading_of_move(from, to)};
  }
  return router.route_leg(from, to, heading);
}

}  // namespace tavrendol::router
