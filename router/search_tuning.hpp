#pragma once
// The leg search's tuning: when a search that grows large has the router
// measure a stronger bound, how many landmarks it keeps and asks, and how
// finely the measured bounds count. Each value says what it buys and what
// it costs; the figures are those of the grid job (the 100 × 100 adders of
// the headless driver), which is what they were chosen on. None of them
// changes a leg's cost: every bound stays below the true rest, so they
// trade only time and memory.
//
// The order in which the bounds come into play is told in
// router/closed_router.hpp. Besides these triggers, the measuring waits
// until it is earned (LegSearch::taken_since_line): the landmarks until the
// searches since the bounds were prepared have taken more states than the
// lattice has nodes, a line table until they have taken more than the
// search has states, so that no measuring costs more than the searching
// that asked for it. The job's allowance of states, a limit rather than a
// tuning, stands beside ClosedRouter (JOB_STATES_FREE).

#include <cstddef>
#include <cstdint>

#include "router/cost.hpp"

namespace tavrendol::router {

namespace tuning {

// States a plain search takes from its queue before the router gives up on
// it, prepares its tables over the whole lattice and searches afresh. A leg
// on a lattice whose tables are not prepared yet is first searched on the
// lattice's own graph, bounded by its steps and the turns still to take,
// which needs no preparing: preparing costs a pass over every node (tens of
// milliseconds on the lattice of a whole scope of the 100 × 100 grid, some
// 400 000 nodes) where the first legs drawn on it take a few dozen states.
// Past this many, a plain search has cost about what preparing a lattice
// of a few ten thousand nodes does, and searches that large gain from the
// prepared tables' stronger bounds.
inline constexpr std::uint64_t PLAIN_BUDGET = 4096;

// Plain searches on a graph stop once the states they took reach this
// fraction of its nodes: the tables are then prepared for the legs that
// follow. A plain state costs more than a prepared one (its bounds are
// weaker and it is found in a map rather than an array), so a job of many
// legs on a small lattice, the grid's of 10 × 10 adders, pays less for
// preparing early than for searching half its legs plainly; on a large
// lattice the first legs of a tool still search plainly for tens of
// thousands of states.
inline constexpr std::uint64_t PLAIN_SHARE = 4;

// States a search takes from its queue before the router measures its
// landmarks and starts again. Below it, a search's axis and turn bounds are
// cheaper than a pass over every node.
inline constexpr std::uint64_t LANDMARK_TRIGGER = 2000;

// Landmarks per side of the rim, evenly spaced along it, and how many of
// them one search asks. Corners make poor landmarks for the grid job: its
// long legs run along rows and columns, and the cost from the middle of a
// side they cross bounds them better. One amid each side bounds its searches
// better than those four together with the corners did, at half the
// measuring and half the room per node.
inline constexpr int LANDMARKS_PER_SIDE = 1;
inline constexpr std::size_t ACTIVE_LANDMARKS = 4;

// States a landmark-bounded search takes from its queue, at the least,
// before the router measures a line table for its goal and starts again.
inline constexpr std::uint64_t LINE_TRIGGER = 20000;

// Landmark costs are kept in sixteenths of a unit, in 32 bits: half the
// room of raw costs, and measured with the small queue of the line table.
// The cap reads "at least this much".
inline constexpr int LANDMARK_SHIFT = 20;
static_assert(costs::STEP.raw >> LANDMARK_SHIFT == 16);
inline constexpr std::uint32_t LANDMARK_UNREACHED = 0xFFFFFFFFu;
inline constexpr std::uint32_t LANDMARK_CAP = LANDMARK_UNREACHED - 1;

// The line table counts sixteenths of a unit, as the landmarks do. Its cap
// reads "at least this much", also where no line end can be reached.
inline constexpr int LINE_SHIFT = LANDMARK_SHIFT;
inline constexpr std::uint32_t LINE_FAR = 0xFFFFFFFFu;

// A move's price in the measuring passes, held at this many sixteenths so
// that it takes 16 bits: the dearer moves are the runs out to the region's
// rim, which the legs that the passes bound have no reason to take, and a
// move priced lower only makes the bound lower.
inline constexpr std::uint32_t MOVE_PRICE_CAP = 0xFFFF;

}  // namespace tuning

}  // namespace tavrendol::router
