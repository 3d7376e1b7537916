#pragma once
// What a selected shape shows: a round resize handle at each corner of its
// rectangle, swelling as the pointer comes near on the live canvas, one of
// them marked while it is dragged; the padlock inside the top-right corner of
// a locked block; and which handle lies under the pointer for the resize tool.
//
// Corners are numbered 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/canvas.hpp"
#include "paint/easing.hpp"
#include "editor/model/style.hpp"

namespace tavrendol::editor::render {

// A corner index, 0 to 3.
using Corner = std::uint8_t;

inline constexpr float HANDLE_RADIUS = 6.75f;
// A handle at rest is a dot of this radius, 0.637 of the full one; hovering
// grows it by the other 0.363.
inline constexpr float HANDLE_REST_RADIUS = 4.29975f;
inline constexpr float HANDLE_REST = 0.637f;
inline constexpr float HANDLE_GROWTH = 0.363f;
inline constexpr float HANDLE_STROKE = 0.5f;
inline constexpr float ACTIVE_HANDLE_STROKE = 1.0f;
// The pointer swells a handle when closer than this to its corner.
inline constexpr float HOVER_DISTANCE = 15.0f;
inline constexpr paint::Duration HOVER_EASE = std::chrono::milliseconds(120);
// The resize tool picks a handle when closer than this to its corner.
inline constexpr float PICK_DISTANCE = 13.5f;

// The padlock: only on blocks at least this wide and high, this far in from
// the top and right edges, this large.
inline constexpr float LOCK_MIN_SIZE = 21.75f;
inline constexpr float LOCK_INSET = 9.75f;
inline constexpr float LOCK_SIZE = 12.0f;

// The padlock icon as drawn white; draw_lock_hint recolours its stroke.
inline constexpr std::string_view PADLOCK_SVG =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#ffffff\" "
    "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
    "<rect x=\"5\" y=\"11\" width=\"14\" height=\"10\" rx=\"2\"/>"
    "<path d=\"M8 11V7a4 4 0 0 1 8 0v4\"/></svg>\n";

// The corner points in index order.
std::array<geom::Pos2, 4> corner_points(const geom::Rect& rect) noexcept;

// The four handles; the active corner, the one being dragged, is drawn last
// and never swells.
void draw_selection_frame(const geom::Rect& rect, std::optional<Corner> active, const model::Style& style);

// The hover amount of one handle from the canvas's animator: moving while it
// eases. The key follows the corner's grid position, so a handle that moves to
// another grid point starts afresh.
paint::Animated grown(Corner corner, std::optional<geom::Pos2> pointer, paint::Animator& animator,
                       geom::Pos2 corner_point);

// The animation key of a handle: the corner (64-bit) and the corner point's
// grid line in canvas units, x then y (signed 32-bit).
std::uint64_t hover_key(Corner corner, geom::Pos2 corner_point) noexcept;

// The padlock's text in a colour given as red, green, blue and alpha bytes.
std::string padlock_svg(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// The padlock of a locked block, in the theme's own colour for it: the
// style's factor does not fade it.
void draw_lock_hint(const geom::Rect& rect, const model::Style& style);

// The rectangle the padlock is drawn into, none for a block too small for it.
std::optional<geom::Rect> lock_hint_rect(const geom::Rect& rect) noexcept;

// The first corner, by index, whose handle holds the point.
std::optional<Corner> resize_handle_at(const geom::Rect& rect, geom::Pos2 point) noexcept;

}  // namespace tavrendol::editor::render
