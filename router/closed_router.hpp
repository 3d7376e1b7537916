#pragma once
// A built lattice router whose channels are fixed: it answers leg searches
// and accumulates the costs of the wires placed on it during one routing job.
//
// A leg search finds the cheapest orthogonal path between two lattice nodes:
// one step costs 1.0 plus the weight of the run it is on, a quarter turn
// 25.0 and doubling back 2500.0 (see router/cost.hpp). When the lattice
// cannot connect the two points, or the job has searched all it may (see
// JOB_STATES_FREE), the leg falls back to an L-shaped one, so routing never
// fails; callers report the fallback flag upward.
//
// Searching is A* ordered by cost plus a lower bound of the rest. Until the
// router has prepared its search tables (a pass over every node), a leg is
// searched on the lattice's own graph, bounded by its bare steps and the
// quarter turns still to take (router/plain_search.cpp); one that grows
// large, or legs that together have searched as much as the lattice has
// nodes, have the tables prepared. Three bounds then come into play in
// turn, each once a search grows too large for the ones before it (when,
// router/search_tuning.hpp says):
//   1. From the start of every search: along each axis, the cheapest way
//      any run of the lattice crosses every column or row between a node
//      and the goal, plus the quarter turns that any way from the state's
//      heading to the goal must take (router/search_bounds.cpp).
//   2. Landmarks: the router measures the least cost from a few landmark
//      nodes at the rim of the lattice to every node; the difference of two
//      such costs bounds the rest as well, and stays a bound while wires
//      make runs dearer (router/landmarks.cpp).
//   3. The line table: for a search still large with landmarks, the router
//      measures, quarter turns counted, the least cost from every node and
//      axis of arrival to the goal or the other wire ends on the goal's row
//      (or column), each end counted from a lead that grows with its
//      distance along the line from the goal, which bounds the legs ending
//      at any of them, alone; a search still large with that table measures
//      it anew (router/line_table.cpp).
// A leg without a heading costs the same searched from either end: one that
// grows large enough for a table is searched from its end back to its
// start, the table measured on the start's line, and so is a later one
// whose start (and not its end) the table serves. The bound never exceeds
// the true rest, so the cost found is the least cost, as plain Dijkstra
// would find it; which of several equally cheap paths is returned is not
// part of the contract.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/large_pages.hpp"
#include "router/cost.hpp"
#include "router/debug_mark.hpp"
#include "router/heading.hpp"
#include "router/point.hpp"
#include "router/radix_queue.hpp"
#include "router/channel_lattice.hpp"
#include "router/lattice_lines.hpp"
#include "router/state_map.hpp"

namespace tavrendol::router {

namespace detail {

// The buffers of the leg search, kept between searches so that a search
// allocates nothing once they have grown; and the per-axis lower bounds.
struct LegSearch {
  struct Queued {
    Cost key;  // cost so far plus the lower bound of the rest
    std::uint32_t state;
    // For a move that doubles back, priced only when taken: the state it
    // leaves, and the key counts the move without the crossing runs'
    // weight. NO_STATE for every other entry.
    std::uint32_t reversing = NO_STATE;
    static constexpr std::uint32_t NO_STATE = 0xFFFFFFFFu;
  };
  // Everything the search keeps of one state, together in 12 bytes: one
  // cache line touched per state reached, and a quarter less room than a
  // slot with a whole parent state would take.
  //
  // The mark holds the search's generation (a multiple of GENERATION), with
  // TAKEN added once the state was taken from the queue at its final cost,
  // and the way it was reached: the heading of the state it was reached
  // from, which lies at the node behind it, or FROM_START for the start
  // without a heading, or NO_PARENT for the first state itself.
  struct StateSlot {
    static constexpr std::uint32_t GENERATION = 16;
    static constexpr std::uint32_t TAKEN = 8;
    static constexpr std::uint32_t FROM_START = 4;
    static constexpr std::uint32_t NO_PARENT = 5;
    static constexpr std::uint32_t WAY = 7;

    std::uint32_t mark = 0;
    // The cost so far, in two halves so that the slot packs in 12 bytes.
    std::uint32_t best_low = 0;
    std::uint32_t best_high = 0;

    Cost best() const noexcept {
      return Cost{static_cast<std::int64_t>(std::uint64_t{best_high} << 32 | best_low)};
    }
    void reach(std::uint32_t generation, std::uint32_t way, Cost cost) noexcept {
      mark = generation | way;
      best_low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(cost.raw));
      best_high = static_cast<std::uint32_t>(static_cast<std::uint64_t>(cost.raw) >> 32);
    }
    // Given a cost in the search of `generation`, taken or not.
    bool priced(std::uint32_t generation) const noexcept { return (mark & ~(TAKEN | WAY)) == generation; }
    bool taken(std::uint32_t generation) const noexcept { return (mark & ~WAY) == (generation | TAKEN); }
  };
  static_assert(sizeof(StateSlot) == 12);
  // What the search reads of a node when it moves on from there, together
  // in half a cache line: the prices of its east and south edges, its
  // neighbours west and east, and where it stands among the distinct xs and
  // ys. Its north and south neighbours need no room: nodes are numbered
  // column by column, top down, so they are the nodes just before and just
  // after it, and the north edge's price is the south price of the node
  // before. The lattice's own tables would take a read of the node's edges
  // and one of each edge, the east and west ones far apart.
  struct alignas(32) NodeSlot {
    // What a move along the node's edge towards the east (the south) costs
    // before any turn; 0 without one.
    std::int64_t east_step = 0;
    std::int64_t south_step = 0;
    std::uint32_t column = 0;
    // Ranks fit in 28 bits: a lattice with more distinct ys would need more
    // than 8 GB for these slots alone.
    std::uint32_t row : 28 = 0;
    // The directions in which the node has an edge: bit h for Heading h.
    std::uint32_t ways : 4 = 0;
    // The nodes at the far ends of its west and east edges, when it has them.
    std::uint32_t west = 0;
    std::uint32_t east = 0;
  };
  static_assert(sizeof(NodeSlot) == 32);
  // The search's key: cost so far plus the bound of the rest, never below 0.
  struct QueuedKey {
    std::uint64_t operator()(const Queued& q) const noexcept {
      return static_cast<std::uint64_t>(std::max<std::int64_t>(q.key.raw, 0));
    }
  };
  using Queue = RadixQueue<Queued, QueuedKey, 64>;
  base::LargeVector<StateSlot> states;
  // Lent to each search's queue, so that they keep their room from search
  // to search.
  Queue::Buckets queue_buckets;
  std::uint32_t generation = 0;

  // The states of a plain search, one that runs before the tables below
  // are prepared: by state number, only those it reaches.
  StateMap<StateSlot> plain_states;

  bool bounds_ready = false;
  // By node; the edges' prices kept in step with the wire costs added since
  // the bounds were prepared.
  base::LargeVector<NodeSlot> nodes;
  std::vector<Cost> across_columns;  // cheapest cost from the first distinct x to each
  std::vector<Cost> across_rows;
  // What each axis's sums add up, gap by gap between consecutive distinct
  // coordinates: its width and the least weight counted over it. A run made
  // lighter lowers only the gaps it spans, and the sums from the first of
  // them on, instead of the bounds being prepared again over the lattice.
  struct AxisGaps {
    std::vector<std::int64_t> width;
    std::vector<std::int64_t> cheapest;
  };
  AxisGaps column_gaps;
  AxisGaps row_gaps;

  // The least cost of the steps (no turns) from each landmark to every node
  // when they were measured, in sixteenths of a unit, each step rounded
  // down, all ones where it cannot get; node after node, the landmarks of
  // one node side by side.
  std::size_t landmark_count = 0;
  std::vector<std::uint32_t> landmark_costs;
  bool landmarks_ready = false;
  // The landmarks one search asks, those that bound its start best, each
  // with its cost to the search's goal.
  struct Active {
    std::uint32_t landmark;
    std::uint32_t to_goal;
  };
  std::vector<Active> active;

  // The line table: the least of an end's lead plus the cost, quarter
  // turns counted, from each state entered by a move along an axis (node ×
  // 2 + axis, y first) to that end, over the line ends, when it was
  // measured, in sixteenths of a unit, each move's price rounded down. The
  // line ends are a goal and the other wire ends on its row or column; a
  // leg that ends at one of them takes the table less that end's lead as a
  // bound. Long legs need it: where runs beside their way are lightly
  // loaded, the cheapest way that ignores turns zig-zags far below the real
  // cost, and no bound that ignores turns can prove that cost.
  //
  // An end's lead is the least cost of crossing the columns (or rows)
  // between it and the goal the table was measured for, so that an end far
  // along the line, reached cheaply around the routed area, counts at least
  // what getting back from it along the line costs; without leads, such an
  // end would hold the bound low for every leg far from it.
  struct LineEnd {
    std::uint32_t node;
    std::uint32_t lead;
  };
  std::vector<std::uint32_t> line_units;
  std::vector<LineEnd> line_ends;  // by node
  bool line_ready = false;
  // The points of the leg last found by a search and their nodes, which
  // placing that leg's wire cost reads instead of looking each point up.
  std::vector<Point> leg_points;
  std::vector<std::uint32_t> leg_nodes;
  // States taken by searches since the line table was last measured (or,
  // before any, since the bounds were prepared): measuring waits until they
  // outnumber the search's states, four a node, twice the table's, so that
  // a table never costs more than the searching that earned it (waiting
  // for half as many measures more tables and takes more states in the
  // grid job). Landmarks wait likewise for the nodes' number.
  std::uint64_t taken_since_line = 0;
  // States taken by every search so far, and line tables measured, for
  // diagnostics and benchmarks.
  std::uint64_t taken_total = 0;
  std::uint64_t lines_measured = 0;
  // Counts the states a search took.
  void took(std::uint64_t states) noexcept {
    taken_since_line += states;
    taken_total += states;
  }
  // Legs that a plain search answered, without the tables prepared.
  std::uint64_t plain_legs = 0;
};

}  // namespace detail

// A straight stretch of a wire, from its first point towards its second.
using WireRun = std::pair<Point, Point>;

// The most states the searches of one routing job take: a free part, and
// JOB_STATES_PER_INPUT more for each input of its lattice (see
// ChannelLattice::inputs). On a lattice where every leg must go round the
// whole of it, a few hundred legs would otherwise take minutes. Once they
// are taken, the job lays every leg left that needs a search as its
// fallback. JOB_STATES_FREE is the whole free part: a job alone has it,
// and the scopes of a document share it, each in proportion to its part of
// the document (free_share), so that a scope of a few hundred scattered
// blocks searches as much as it did alone while a document of many small
// scopes, each of whose wires must go round all of its blocks, pays the
// free part once in all rather than once per scope. The grid of 100 × 100
// adders takes under a tenth of what it may.
inline constexpr std::uint64_t JOB_STATES_FREE = std::uint64_t{1} << 20;
inline constexpr std::uint64_t JOB_STATES_PER_INPUT = 256;

// The free parts of a job's allowances: the states its searches may take
// and the crossings its lattice may hold beyond those its inputs earn.
struct FreeParts {
  std::uint64_t states = JOB_STATES_FREE;
  std::size_t crossings = LATTICE_CROSSINGS_FREE;

  friend constexpr bool operator==(const FreeParts&, const FreeParts&) = default;
};

// The free parts of a job that is `part` of a `whole` whose jobs share one
// pool: that fraction of each, rounded down; all of each when the part is
// the whole (or the whole is nothing). A share depends on the part and the
// whole alone, never on which jobs ran before.
constexpr FreeParts free_share(std::uint64_t part, std::uint64_t whole) noexcept {
  if (whole == 0 || part >= whole) return {};
  // Both halved alike until the products fit in 64 bits; the share moves
  // by less than a part in a million.
  while (whole > (std::uint64_t{1} << 40)) {
    part >>= 1;
    whole >>= 1;
  }
  return {JOB_STATES_FREE * part / whole, static_cast<std::size_t>(LATTICE_CROSSINGS_FREE * part / whole)};
}

// The allowance of a job on a lattice of `inputs` inputs with a free part
// of `free` states.
constexpr std::uint64_t job_states(std::size_t inputs, std::uint64_t free = JOB_STATES_FREE) noexcept {
  return free + JOB_STATES_PER_INPUT * inputs;
}

class ClosedRouter {
 public:
  // A router built for a job: its searches may take the job's allowance,
  // with a free part of `states_free` states.
  explicit ClosedRouter(ChannelLattice channels, std::uint64_t states_free = JOB_STATES_FREE)
      : channels_(std::move(channels)), states_free_(states_free) {
    start_job();
  }

  // A router whose lattice is built only when a leg needs a search: until
  // then a leg with an end that is no node of the pending lattice falls
  // back, straight tests ask its blocks, and wire costs are kept to be laid
  // on it once built, in the order they came. Every answer is the one the
  // built lattice would give. Until it is built, channels() is empty and
  // search_buffers() counts nothing taken.
  static ClosedRouter deferred(std::unique_ptr<PendingLattice> pending);
  // Whether the lattice waits to be built.
  bool pending() const noexcept { return pending_ != nullptr; }

  // The cheapest leg from `from` to `to`. The heading is the direction in
  // which the wire arrives at `from` (none where it starts there); it only
  // prices the first move. Never fails: without a lattice path, or once the
  // job's searches have taken their allowance, the result is the L-shaped
  // fallback, along the row of `from`, then the column of `to`.
  RoutedLeg route_leg(Point from, Point to, std::optional<Heading> heading);

  // Whether the straight segment runs through any block.
  bool is_wire_blocked(Point from, Point to) const noexcept;
  // Whether the straight segment runs alongside a block side within one step.
  bool wire_hugs_block(Point from, Point to) const noexcept;
  // Whether a point lies inside a block, edges included.
  bool inside_block(Point p) const;

  // Adds `amount` to every lattice edge along the straight segment, walking
  // from the node of `from` towards `to`; ignores segments whose ends are
  // not nodes and stops where the lattice ends.
  void add_wire_cost(Point from, Point to, Cost amount);
  // add_wire_cost for each consecutive pair of points.
  void bump_leg(std::span<const Point> points, Cost amount);

  // Contract: not pending.
  std::vector<RouterDebugMark> debug_marks() const { return channels_.debug_marks(); }

  // Lets go of what only building read: the channel seeds and the channel
  // tables that the graph was made from, which a whole scope's lattice
  // holds megabytes of. The graph, the blocks, the endpoints and every
  // cost added stay, so every leg, cost and lookup answers as before;
  // requests().seeds and the channel tables are empty afterwards. A routing
  // job calls it once its lattice is built and weighed, before its
  // searches grow their own buffers. Rebuilds the graph first when it is
  // dirty.
  void drop_build_inputs() {
    build_pending();
    rebuild_if_dirty();
    // Replaced by empty ones, not cleared: clearing keeps the room.
    channels_.requests_.seeds = std::vector<ChannelSeed>();
    channels_.horizontal_ = ChannelTable();
    channels_.vertical_ = ChannelTable();
  }

  // Prepares the search's tables now, over the lattice as it is: its node
  // table, its state slots and the axis sums that bound every search.
  // Searches prepare them on their own once one grows large, or once small
  // ones have searched as much as the lattice has nodes; this is for
  // callers (and tests) that want them from the start. Rebuilds the graph
  // first when it is dirty.
  void prepare_bounds();
  // Measures the landmark costs now, from the lattice as it is. Searches
  // measure them on their own once one grows large; this is for callers
  // (and tests) that want them from the start. Rebuilds the graph first
  // when it is dirty.
  void prepare_landmarks();
  // Measures a line table now for legs ending at `to`, its line the row
  // of `to` (else its column), from the lattice as it is. Searches measure
  // one on their own once one grows large even with landmarks; this is
  // for callers (and tests) that want it from the start. Nothing when `to`
  // is not a node.
  void prepare_line_bound(Point to, bool row);

  // Starts a new job: from now on its searches may take the allowance of a
  // job again. A router kept from job to job starts each one so.
  void start_job() noexcept { allow_states(job_states(channels_.inputs(), states_free_)); }
  // From now on the searches may take `states` more states, instead of a
  // job's allowance; for tests, which reach it with a small lattice.
  void allow_states(std::uint64_t states) noexcept { allowance_ = search_.taken_total + states; }

  const ChannelLattice& channels() const noexcept { return channels_; }
  // The search's buffers and bounds as they stand: the landmark costs and
  // the line table measured, for tests and diagnostics.
  const detail::LegSearch& search_buffers() const noexcept { return search_; }

 private:
  void rebuild_if_dirty();
  // Builds a pending lattice and lays the wire costs kept for it.
  void build_pending();
  // Whether the pending lattice has a node at p.
  bool pending_node(Point p) const;
  // The pending lattice's blocks that meet the area.
  const std::vector<Block>& pending_blocks(const Region& area) const;
  // Whether `test` holds for one of the blocks that may lie within `by`
  // steps (0 or 1) across the straight segment, along its column when
  // `vertical`, else its row: those of the axis index's widened line, or
  // the pending lattice's blocks near it.
  template <class Test>
  bool any_block_beside(Point from, Point to, bool vertical, std::int32_t by, Test test) const;
  // add_wire_cost with the nodes of `from` and `to` looked up already.
  void add_wire_cost(std::optional<std::uint32_t> start, std::optional<std::uint32_t> end, Point from, Point to,
                     Cost amount);
  // A* over the lattice's own graph, before the tables above are prepared:
  // none when the goal cannot be reached, and `restart` when it gives up
  // past `budget` states taken. Its states are plain_states.
  std::optional<std::uint32_t> plain_search(std::uint32_t start, std::uint32_t goal, std::optional<Heading> heading,
                                            std::uint64_t budget, bool& restart);
  // The leg of the state `reached` that the last search answered with
  // (searched `backwards` from the leg's end, or not), traced back through
  // its states to `start`: those of the prepared search once the tables
  // are prepared, else the plain search's. Its nodes and points are kept
  // for placing its wire cost.
  RoutedLeg traced_leg(std::uint32_t reached, std::uint32_t start, std::optional<Heading> heading, bool backwards);
  // Forgets the landmarks and the line table, measured over dearer runs
  // than some are now; searches earn them again.
  void forget_measured_bounds();
  // Lowers the axis sums over the gaps that `edge` spans to its weight now,
  // where that is below what they counted.
  void lower_axis_bounds(std::uint32_t edge);
  // Picks the landmarks whose bounds are highest between start and goal.
  void choose_landmarks(std::uint32_t start, std::uint32_t goal);
  // A* over the lattice; none when the goal cannot be reached. Gives up
  // early (answering `restart`) when the search grows past `budget` states
  // taken from the queue.
  // With a lead, the line table bounds the leg, less that lead.
  std::optional<std::uint32_t> search(std::uint32_t start, std::uint32_t goal, std::optional<Heading> heading,
                                      std::optional<std::uint32_t> line_lead, std::uint64_t budget, bool& restart);
  // Measures the line table for legs ending at `goal`, with the wire ends
  // on its row (or column) as the other line ends.
  void prepare_line(std::uint32_t goal, bool row);
  // Whether the line table bounds legs ending at `node`.
  bool serves(std::uint32_t node) const noexcept;

  ChannelLattice channels_;
  // The free part of every job's allowance (see JOB_STATES_FREE).
  std::uint64_t states_free_ = JOB_STATES_FREE;
  detail::LegSearch search_;
  // The count of states taken at which the job's searches stop.
  std::uint64_t allowance_ = 0;
  // The lattice still to build, and the wire costs laid on it meanwhile.
  struct KeptCost {
    Point from;
    Point to;
    Cost amount;
  };
  // Shared by copies, each of which builds its own lattice when it must.
  std::shared_ptr<PendingLattice> pending_;
  std::vector<KeptCost> kept_costs_;
  mutable std::vector<Block> pending_scratch_;
};

// The L-shaped substitute for a leg: [from, (to.x, from.y), to], its heading
// the direction of the column part (else of the row part, else the given
// one). Repeated points are kept.
RoutedLeg fallback_leg(Point from, Point to, std::optional<Heading> heading);

// A straight two-point leg when the two points are distinct, share a row or
// a column, and the segment neither crosses nor hugs a block (even where no
// channel runs); otherwise ClosedRouter::route_leg.
RoutedLeg route_leg_preferring_straight(ClosedRouter& router, Point from, Point to, std::optional<Heading> heading);

}  // namespace tavrendol::router
