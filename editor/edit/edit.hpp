#pragma once
// Pure edit functions: each reads a document and its index and appends
// operations to a commit builder; none changes the document. The gesture
// and the drawing call them under their edit names.
//
// Index:
//   editor/edit/create.hpp         new blocks, ports, pins and wires
//   editor/edit/delete.hpp         deleting a selection with everything that must go with it
//   editor/edit/naming.hpp         the words and colours of a diagram
//   editor/edit/geometry.hpp       the geometry edits in one include: move, conflicts,
//                                  pin_slots, resize, route_riders
//   editor/edit/move.hpp           moving one shape or a selection
//   editor/edit/conflicts.hpp      overlaps a move would make, and those that stand
//   editor/edit/pin_slots.hpp      pins on the sides of their block
//   editor/edit/resize.hpp         giving one shape a new extent
//   editor/edit/route_riders.hpp   the stored bends of wires
//   editor/edit/assets.hpp         placing images and icons
//   editor/edit/artwork_limit.hpp  the size check of every picked image or icon
//   editor/edit/clipboard.hpp      Clipboard, Snapshot: what copy and cut hand to the shell
//   editor/edit/paste.hpp          pasting a clipboard back into a diagram
//   editor/edit/describe.hpp       the history label of a commit

#include "editor/edit/assets.hpp"
#include "editor/edit/clipboard.hpp"
#include "editor/edit/create.hpp"
#include "editor/edit/delete.hpp"
#include "editor/edit/describe.hpp"
#include "editor/edit/geometry.hpp"
#include "editor/edit/artwork_limit.hpp"
#include "editor/edit/naming.hpp"
#include "editor/edit/paste.hpp"
