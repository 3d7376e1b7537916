#pragma once
// The world rectangle a selection occupies, which the kernel hands the shell
// each frame and the pin selections frame. Whatever is not in the current
// scope is skipped; nothing found is none.

#include <optional>
#include <span>

#include "doc/id.hpp"
#include "editor/model/deletable.hpp"
#include "editor/model/style.hpp"
#include "geom/rect.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools {

// A route's points are grown by this much on every side.
inline constexpr float ROUTE_MARGIN = 7.5f;

// The smaller minimum and the larger maximum; a NaN never wins against a
// number.
geom::Rect unite(const geom::Rect& a, const geom::Rect& b) noexcept;

// `measure` measures the pins' label texts.
std::optional<geom::Rect> selection_world_bounds(const editor::model::Deletable& selection,
                                                 const editor::drawing::DrawingView& drawing,
                                                 const editor::model::Style& measure);
std::optional<geom::Rect> shapes_bounds(const editor::drawing::DrawingView& drawing,
                                        std::span<const editor::model::ShapeId> shapes);
std::optional<geom::Rect> route_bounds(const editor::drawing::DrawingView& drawing, doc::RouteId route);
std::optional<geom::Rect> pins_bounds(const editor::drawing::DrawingView& drawing, const editor::model::Style& measure,
                                      std::span<const doc::PinId> pins);

}  // namespace tavrendol::tools
