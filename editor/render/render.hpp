#pragma once
// Pure render functions: each draws one shape, wire or decoration through the
// style's renderer, or estimates the box it would paint into. They read value
// types and records, never a drawing or a presentation.
//
// Index:
//   editor/render/ink.hpp           theme roles into the renderer's fills and strokes
//   editor/render/shape_render.hpp  the scene painter's one entry for drawing any shape
//   editor/render/block.hpp         a block's frame and its two labels
//   editor/render/block_render.hpp  a block in each render mode, with its decorations
//   editor/render/pin.hpp           a block's pin: stub, arrowhead, labels and tag
//   editor/render/pin_labels.hpp    the two label lines of a pin or port
//   editor/render/pin_accents.hpp   where pin and port drawing finds a pin's accent
//   editor/render/pin_extent.hpp    the rectangle one pin of a block takes
//   editor/render/port.hpp          a port's pentagon, stub and labels
//   editor/render/port_render.hpp   a port in each render mode
//   editor/render/box_shapes.hpp    text boxes, areas and pictures in each render mode
//   editor/render/text_box.hpp      a text box's wrapped, elided text
//   editor/render/selection.hpp     resize handles and the padlock of a selected shape
//   editor/render/route.hpp         painting one wire: RouteMode, LabelFilter
//   editor/render/path.hpp          a wire's chamfered polyline with jumps
//   editor/render/crossings.hpp     where wires cross, for the jumps
//   editor/render/bounds.hpp        estimated bounds of routes and shapes for the spatial index

#include "editor/render/block.hpp"
#include "editor/render/block_render.hpp"
#include "editor/render/bounds.hpp"
#include "editor/render/box_shapes.hpp"
#include "editor/render/crossings.hpp"
#include "editor/render/ink.hpp"
#include "editor/render/path.hpp"
#include "editor/render/pin.hpp"
#include "editor/render/pin_accents.hpp"
#include "editor/render/pin_extent.hpp"
#include "editor/render/pin_labels.hpp"
#include "editor/render/port.hpp"
#include "editor/render/port_render.hpp"
#include "editor/render/route.hpp"
#include "editor/render/selection.hpp"
#include "editor/render/shape_render.hpp"
#include "editor/render/text_box.hpp"
