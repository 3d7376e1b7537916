#pragma once
// A port as drawn: a pentagon 33 units tall with rounded corners, its point
// on the side its stub leaves from; the stub with its arrowhead (mirrored,
// since a port is the pin seen from inside its block); its two labels in the
// middle of the rectangular part; and its tag beside the stub.

#include <array>
#include <string_view>

#include "doc/block_model.hpp"
#include "doc/values.hpp"
#include "editor/model/style.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/theme.hpp"

namespace tavrendol::editor::render {

// The outline is this far above and below the rectangle's centre, whatever
// its height, and its point this deep.
inline constexpr float HALF_HEIGHT = 16.5f;
inline constexpr float POINT_DEPTH = 15.0f;
// Each corner is rounded with at most this radius, sampled this many times.
inline constexpr float PORT_CORNER_RADIUS = 3.0f;
inline constexpr int CORNER_SAMPLES = 4;
inline constexpr std::size_t OUTLINE_POINTS = 25;
// The labels' centre moves this far from the rectangle's centre, away from
// the point, and the name stands this far above it.
inline constexpr float LABEL_SHIFT = 7.5f;

// The 25 points of the outline, in drawing order.
std::array<geom::Pos2, OUTLINE_POINTS> outline_points(const geom::Rect& rect, bool faces_right) noexcept;

// The outline as a convex polygon: filled in `fill`, stroked in `stroke` at
// max(width, 0).
void draw_port_outline(const geom::Rect& rect, bool faces_right, paint::Role fill, paint::Role stroke,
                       const model::Style& style, float width);

// Where the two label lines of a port at `rect` centre: 7.5 above its centre
// and 7.5 towards its square end.
geom::Pos2 label_point(const geom::Rect& rect, bool faces_right) noexcept;

// A whole port: outline, stub, labels, tag (unless hidden or empty).
void draw_port(const geom::Rect& rect, bool faces_right, std::string_view name, std::string_view type_name,
               float width, std::string_view tag, bool tag_hidden, doc::PinDir dir, paint::Role fill,
               paint::Role stroke, const model::Style& style, paint::Role stem);

// What draw_port records for the pin's port, counted without drawing it:
// the outline's polygon, then as a pin's stub, labels and tag (pin_room).
paint::Room port_room(const doc::Pin& pin) noexcept;

// The direction a port's stub shows for its pin's direction: the port looks
// at the pin from inside its block, so Input and Output trade places.
constexpr doc::PinDir mirrored(doc::PinDir dir) noexcept {
  switch (dir) {
    case doc::PinDir::Input: return doc::PinDir::Output;
    case doc::PinDir::Output: return doc::PinDir::Input;
    case doc::PinDir::InOut: return doc::PinDir::InOut;
  }
  return dir;
}

}  // namespace tavrendol::editor::render
