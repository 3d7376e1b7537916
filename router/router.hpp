#pragma once
// The wire router: a sparse orthogonal lattice over rectangular obstacles,
// and leg searches on it. Pure: lattice coordinates, costs and rectangles
// in, lattice paths out; it knows nothing of documents or scenes.
//
// Index:
//   router/point.hpp            Point, CoordX, CoordY, Region, to_lattice (canvas → lattice)
//   router/cost.hpp             Cost and the table of every cost and penalty
//   router/block.hpp            Block, the obstacle, with edge_crossing and hugs_wire
//   router/axis_index.hpp       BlockAxisIndex: the blocks on each row and column
//   router/channel_lattice.hpp  ChannelLattice: channel seeding, the rebuild into a graph, debug marks
//   router/builder.hpp          ChannelLatticeBuilder: blocks with their moats, seeds, endpoints → ClosedRouter
//   router/heading.hpp          Heading, SearchState, Move, RoutedLeg
//   router/closed_router.hpp    ClosedRouter: route_leg, wire costs, the straight-leg shortcut
//   router/debug_mark.hpp       RouterDebugMark
//   router/lattice_lines.hpp    LatticeLines, line_pieces: a lattice's pieces and nodes line by line, unbuilt
//   router/job_lines.hpp        JobLines: a job's lattice as lines read unbuilt, for window searches
//   router/line_source.hpp      LineSource: a lattice as lines, the node test, SeededLines (endpoints laid over)
//   router/built_lines.hpp      BuiltLines: the lines of a built lattice, read back from its graph
//   router/window_router.hpp    WindowRouter: legs searched on windows of a lattice given as lines
//
// Inside the leg search (the router's sources include these; no caller needs them):
//   router/search_tuning.hpp    when a search measures its stronger bounds, and how finely they count
//   router/move_cost.hpp        the price of one move: its step and its turn
//   router/search_state.hpp     how the search numbers its states and walks its node table
//   router/search_bounds.hpp    the first bound: the axis sums and the turn table
//   router/measuring_pass.hpp   what the landmark and line-table passes share
//   router/radix_queue.hpp      RadixQueue, the search's queue, on buckets the router lends it
//   router/state_map.hpp        StateMap: the states of a search run before the tables are prepared
//   router/unit_queue.hpp       UnitQueue, the measuring passes' queue
//
// Use: fill a ChannelLatticeBuilder (region, add_block per obstacle, seeds beside
// pins, endpoints), call build_closed once, then route legs with
// route_leg_preferring_straight and add every placed leg back with bump_leg
// at costs::WIRE, so that later wires of the job avoid it.

#include "router/axis_index.hpp"
#include "router/block.hpp"
#include "router/builder.hpp"
#include "router/built_lines.hpp"
#include "router/closed_router.hpp"
#include "router/cost.hpp"
#include "router/debug_mark.hpp"
#include "router/lattice_lines.hpp"
#include "router/heading.hpp"
#include "router/job_lines.hpp"
#include "router/line_source.hpp"
#include "router/point.hpp"
#include "router/channel_lattice.hpp"
#include "router/window_router.hpp"
