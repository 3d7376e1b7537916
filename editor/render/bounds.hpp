#pragma once
// Estimated bounds of routes and shapes with their labels, as the spatial
// index stores them and the drawing's candidate queries search them. They
// are estimates from character counts, not measured text: cheap enough to
// compute for every route and shape of a scope whenever the index is built,
// and generous by a fixed margin so that a hit or a repaint near an edge is
// never missed.

#include "editor/model/route_geometry.hpp"
#include "editor/model/shape_ref.hpp"
#include "editor/model/wire.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::render {

// Around every route and shape, px.
inline constexpr float BOUNDS_MARGIN = 30.0f;
// A route label: its height above and below the wire, and its width on each
// side per character of the route's name (the route font's 12 px × 0.75 per
// character, half on each side).
inline constexpr float ROUTE_LABEL_HEIGHT = 12.0f;
inline constexpr float ROUTE_LABEL_CHAR = 12.0f * 0.75f * 0.5f;
// A title: room above and below the shape, width per character.
inline constexpr float TITLE_HEIGHT = 15.0f;
inline constexpr float TITLE_CHAR = 15.0f * 0.75f;
// A block's type label: room above the body, width per character.
inline constexpr float TYPE_HEIGHT = 12.75f;
inline constexpr float TYPE_CHAR = 12.75f * 0.75f;
// A pin's texts, which hit testing measures where the index only estimates:
// the compiled-in sizes of the pin, pin subtitle and tag fonts; room across
// per byte of a text, in ems (no character of the compiled-in faces is
// wider than 1.07 em per byte of its UTF-8 form); and room above and below
// its line, one em (no face's line is taller than 1.5 em).
inline constexpr float PIN_NAME_SIZE = 13.5f;
inline constexpr float PIN_TYPE_SIZE = 9.0f;
inline constexpr float PIN_TAG_SIZE = 11.25f;
inline constexpr float PIN_TEXT_EMS_PER_BYTE = 1.25f;

// The box of the route's points, widened for its labels when it has any,
// then by the margin. A geometry without points gives an inverted box.
geom::Rect route_bounds(const model::Wire& wire, const model::RouteGeometry& geometry);

// The shape's pixel rectangle widened for a visible title (blocks and
// areas) and type label (blocks), then for its pins (blocks and ports: every
// stub, name and type label and shown tag, placeholders included, on the
// pin's own line even below a block too short for it), then by the margin,
// which also covers the slack of hit testing's label boxes and the reach of
// a wire's anchor. A hit test through the index therefore finds every pin
// part that a scan of the whole scope finds.
geom::Rect shape_bounds_at(const model::ShapeRef& shape, const geom::Rect& rect);

}  // namespace tavrendol::editor::render
