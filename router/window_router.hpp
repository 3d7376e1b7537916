#pragma once
// Leg searches on windows of a lattice given as lines (router/line_source.hpp):
// the graph of a box around the leg, with every edge that leaves the box kept
// as a move to the node at its far end outside, searched by A*; the answer
// is the whole lattice's least cost without the whole lattice being built.
//
// Why the window's answer is the whole lattice's: the box's nodes, edges and
// weights are exactly the whole lattice's inside it, and each edge leaving it
// is priced in full up to its far node (the "exit" move). A path of the whole
// lattice either stays in the box, and A* over the box finds none cheaper,
// or leaves it along one of those exit moves, at a cost at least that exit's
// queued key: the cost to its far node plus a lower bound of the rest that
// holds on the whole lattice (steps by Manhattan distance, and the quarter
// turns any way to the goal must take). So when the goal is taken from the
// queue before any exit, no path beyond the box is cheaper; when an exit is
// taken first, the box was too small, and the search starts again on a
// larger one, unless the goal's side of the box has no exit and not the
// start: then no path of the whole lattice reaches the goal either. Which
// of several equally cheap paths is found is not part of the contract, as
// for ClosedRouter.
//
// Wire costs are kept as the stretches of line they weigh, worked out as
// ClosedRouter::add_wire_cost walks the whole lattice (both ends must be
// nodes; from the first end towards the second, as far as the lit run goes),
// and laid on the window's edges when one is built. The wires that stay put
// in a job (the courses of the scope) come from a WireSource, asked only for
// those near a window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "router/closed_router.hpp"
#include "router/cost.hpp"
#include "router/heading.hpp"
#include "router/line_source.hpp"
#include "router/point.hpp"

namespace tavrendol::router {

// The wires that weigh a lattice besides those a job places: the courses
// that stay where they are.
class WireSource {
 public:
  virtual ~WireSource() = default;
  // Appends every run that may weigh an edge with a point inside `box`,
  // each weighing `amount()` as add_wire_cost would: a straight run weighs
  // only edges between its ends, so those meeting the box are enough; a
  // run whose ends share neither row nor column weighs along its first
  // end's row as far as the lit run goes, and must be listed for every box
  // that row may reach. More runs than that do no harm.
  virtual void runs_meeting(const Region& box, std::vector<WireRun>& out) = 0;
  virtual Cost amount() const noexcept = 0;
};

// What builds the whole lattice of a job, for the legs whose windows grow
// too large: its lines and every course of the job's WireSource laid on it
// as wire cost, as a fresh ChannelLatticeBuilder and add_wire_cost give it.
class WholeLattice {
 public:
  virtual ~WholeLattice() = default;
  virtual ClosedRouter build() = 0;
};

// What the searches of a window router have done, for tests and benchmarks.
struct WindowStats {
  std::uint64_t searches = 0;        // legs searched (not straight, not fallen back before searching)
  std::uint64_t windows = 0;         // window graphs built
  std::uint64_t grown = 0;           // searches started again on a larger window
  std::uint64_t taken = 0;           // states taken, every search
  std::size_t last_nodes = 0;        // nodes of the last window built
  std::size_t most_nodes = 0;        // nodes of the largest window built
  bool handed_over = false;          // the whole lattice was built
};

// A window of more nodes than this hands its leg to the whole lattice: a
// leg that crosses most of a large lattice searches it faster with the
// bounds a built router measures than a window, which knows no more than
// the distance and the turns, and rebuilds itself as it grows.
inline constexpr std::size_t WINDOW_NODES_MOST = std::size_t{1} << 14;

class WindowRouter {
 public:
  // A router for one job over the lines, with the courses of `wires` (may
  // be null) laid as wire cost; a window that grows past `most_nodes` hands
  // its leg, and every later one, to the lattice `whole` builds, with the
  // wire costs placed so far laid on it (without `whole`, windows grow as
  // far as they must). The sources must outlive it.
  explicit WindowRouter(LineSource& lines, WireSource* wires = nullptr, WholeLattice* whole = nullptr,
                        std::size_t most_nodes = WINDOW_NODES_MOST);

  // As ClosedRouter::route_leg on a fresh lattice of the same lines with
  // the same wire costs: the same fallback, and otherwise a path of that
  // lattice at its least cost.
  RoutedLeg route_leg(Point from, Point to, std::optional<Heading> heading);

  bool is_wire_blocked(Point from, Point to) const { return lines_.blocked(from, to); }
  bool wire_hugs_block(Point from, Point to) const { return lines_.hugs(from, to); }

  // As ClosedRouter::add_wire_cost and bump_leg.
  void add_wire_cost(Point from, Point to, Cost amount);
  void bump_leg(std::span<const Point> points, Cost amount);

  // As ClosedRouter's: the job's allowance of states taken, with a free
  // part of `free` states, less `spent` states the job took before on
  // another lattice (none left when that is all of it). It is first that
  // of the lines' inputs_at_least, and the inputs are counted only once
  // that is spent.
  void start_job(std::uint64_t free = JOB_STATES_FREE, std::uint64_t spent = 0);
  void allow_states(std::uint64_t states) noexcept;

  const WindowStats& stats() const noexcept { return stats_; }
  // The states taken by every search, on windows and on the whole lattice
  // once handed over.
  std::uint64_t states_taken() const noexcept;

 private:
  // A stretch of one line that a wire weighs, lo ≤ hi along the line.
  struct Weighed {
    LineAxis axis;
    std::int32_t line;
    std::int32_t lo;
    std::int32_t hi;
    Cost amount;
  };
  // A box of lattice points, inclusive, in 64 bits so that growing it
  // cannot overflow.
  struct Box {
    std::int64_t x0, x1, y0, y1;
  };
  // An edge of the window: between two of its nodes, or, for an exit, from
  // node `a` to the point `far` outside the box (b is NO_NODE).
  struct WindowEdge {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    Point far;
    std::int32_t lo = 0;  // the edge's ends along its line
    std::int32_t hi = 0;
    Cost weight;
    // An exit onto a node with no other edge: a path there must double back.
    bool dead_end = false;
  };
  static constexpr std::uint32_t NO_NODE = 0xFFFFFFFFu;

  // Where the wire from `from` towards `to` weighs, if anywhere.
  std::optional<Weighed> weighed(Point from, Point to, Cost amount);
  void build_window(const Box& box);
  // Links the nodes of one line and its exits; `on_line` are the line's
  // nodes in order along it.
  void link_line(LineAxis axis, std::int32_t line, std::span<const ChannelSpan> pieces,
                 std::span<const std::uint32_t> on_line, const Box& box);
  void weigh_window(const Box& box);
  // A* on the window from `start` to `goal`: the goal state, or an exit
  // taken first (its far point in `exit`), or none when the goal cannot be
  // reached or the allowance ran out (`spent`).
  std::optional<std::uint32_t> search(std::uint32_t start, std::uint32_t goal, std::optional<Heading> heading,
                                      std::optional<Point>& exit, bool& spent);
  std::optional<std::uint32_t> node_index(Point p) const;
  // Whether every node the window's edges join to `goal` lies inside the
  // window, none of them `start`: then no path of the whole lattice reaches
  // the goal, however large the window grew.
  bool sealed_from(std::uint32_t goal, std::uint32_t start);

  // Builds the whole lattice, lays the wires placed so far on it and hands
  // it what is left of the allowance.
  ClosedRouter& hand_over();
  // Where the job's allowance is still that of a bound below its inputs,
  // raises it to the inputs' own; whether it rose.
  bool settle_allowance();

  LineSource& lines_;
  WireSource* wires_;
  WholeLattice* whole_;
  std::size_t most_nodes_;
  std::optional<ClosedRouter> built_;
  // What the whole lattice had taken when it was handed over.
  std::uint64_t built_from_ = 0;
  // The wire costs placed, as asked, for the whole lattice once built.
  std::vector<std::pair<WireRun, Cost>> asked_;
  std::uint64_t allowance_ = 0;
  // The job's start and free part, while its allowance is a bound's.
  struct Unsettled {
    std::uint64_t from;
    std::uint64_t free;
    std::uint64_t spent;
  };
  std::optional<Unsettled> unsettled_;
  WindowStats stats_;
  // The wire costs the job has placed, in order.
  std::vector<Weighed> placed_;

  // The window last built.
  std::vector<std::int32_t> rows_;
  std::vector<std::int32_t> cols_;
  std::vector<ChannelSpan> row_pieces_;  // rows_[k]'s: [row_starts_[k], row_starts_[k + 1])
  std::vector<std::uint32_t> row_starts_;
  std::vector<ChannelSpan> col_pieces_;
  std::vector<std::uint32_t> col_starts_;
  std::vector<Point> nodes_;  // ascending (x, y)
  std::vector<std::array<std::uint32_t, 4>> links_;
  std::vector<WindowEdge> edges_;
  // The edges of each line, in order along it: (axis, line) → [first, last).
  std::map<std::pair<LineAxis, std::int32_t>, std::pair<std::uint32_t, std::uint32_t>> line_edges_;

  // The search's tables.
  std::vector<Cost> best_;
  std::vector<std::uint32_t> parent_;
  std::vector<std::uint8_t> closed_;
  std::vector<Cost> exit_best_;
  std::vector<WireRun> runs_;
  // The flood of sealed_from.
  std::vector<std::uint8_t> seen_;
  std::vector<std::uint32_t> flood_;
};

// A straight two-point leg when the points are distinct, share a row or a
// column, and the segment neither crosses nor hugs a block; otherwise
// WindowRouter::route_leg. As the ClosedRouter one.
RoutedLeg route_leg_preferring_straight(WindowRouter& router, Point from, Point to, std::optional<Heading> heading);

}  // namespace tavrendol::router
