#pragma once
// The editor's value types: what a shape, a route's course, a render mode or a
// tool kind is, and the arithmetic every higher tier shares (units, measures,
// label layout, scope paths). Nothing here draws or edits; it includes no
// other tier.
//
// Index:
//   editor/model/units.hpp           stored grid and fixed-point numbers meet canvas geometry
//   editor/model/style.hpp           Style, the drawing context every shape and measure takes
//   editor/model/shape_ref.hpp       ShapeRef, ShapeId, ShapeKind: one shape of the scope, borrowed
//   editor/model/block_shape.hpp     BlockShape: a block's rectangle, pin rows, title and type label
//   editor/model/port_shape.hpp      PortShape: a pin shown on its own, as a port
//   editor/model/text_shape.hpp      TextShape: a free text box with its measured size
//   editor/model/artwork.hpp         Artwork: a free image or a block's icon
//   editor/model/measure.hpp         where a shape's texts stand before they are drawn
//   editor/model/layout.hpp          where a block's or area's title and type label stand
//   editor/model/deletable.hpp       Deletable: what a selection hands to delete, copy and cut
//   editor/model/render_mode.hpp     RenderMode: how the scene draws one shape in one frame
//   editor/model/route_geometry.hpp  RouteGeometry: a route's course as the presentation keeps it
//   editor/model/route_reach.hpp     RouteReach: which routes a rebuild of route geometry covers
//   editor/model/cell_filing.hpp     CellFiling: items filed by the lattice cells, in levels, that their boxes cover
//   editor/model/spatial_entry.hpp   Entry: one entry of the scene's spatial index
//   editor/model/wire.hpp            Wire: what the drawing hands out for one route
//   editor/model/path.hpp            block paths and the scope queries
//   editor/model/content_path.hpp    the names of the blocks on a path
//   editor/model/title_block.hpp     the title block printed on every exported page
//   editor/model/tool_kind.hpp       ToolKind, the kinds of tool
//   editor/model/names.hpp           the status line's hints by tool kind
//   editor/model/import.hpp          imported file names as history words

#include "editor/model/artwork.hpp"
#include "editor/model/block_shape.hpp"
#include "editor/model/cell_filing.hpp"
#include "editor/model/content_path.hpp"
#include "editor/model/deletable.hpp"
#include "editor/model/import.hpp"
#include "editor/model/layout.hpp"
#include "editor/model/measure.hpp"
#include "editor/model/names.hpp"
#include "editor/model/path.hpp"
#include "editor/model/port_shape.hpp"
#include "editor/model/render_mode.hpp"
#include "editor/model/route_geometry.hpp"
#include "editor/model/route_reach.hpp"
#include "editor/model/shape_ref.hpp"
#include "editor/model/spatial_entry.hpp"
#include "editor/model/style.hpp"
#include "editor/model/text_shape.hpp"
#include "editor/model/title_block.hpp"
#include "editor/model/tool_kind.hpp"
#include "editor/model/units.hpp"
#include "editor/model/wire.hpp"
