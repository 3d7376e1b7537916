#pragma once
// The geometry edits, in one include. Each reads a document and its index
// and appends operations to the gesture's commit builder; none changes the
// document, and one that finds nothing to change appends nothing.
//
//   move.hpp          moving one shape or a group; the fit-inside rule of
//                     icons; fixed-point rectangle arithmetic
//   conflicts.hpp     overlaps a move would make, overlaps that stand,
//                     placements and icons for the scene painter
//   pin_slots.hpp     moving, nudging, relocating and flipping pins
//   resize.hpp        giving a shape a new extent
//   route_riders.hpp  waypoints that follow moved pins, rerouting, storing
//                     route edits, approach trims and doubling back

#include "editor/edit/conflicts.hpp"
#include "editor/edit/move.hpp"
#include "editor/edit/pin_slots.hpp"
#include "editor/edit/resize.hpp"
#include "editor/edit/route_riders.hpp"
