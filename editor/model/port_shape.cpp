/*
 * Derives a port's label rectangles from its stored pin rectangle. label_point_in places the label
 * centre, and centred measures a label's first line with the style's renderer and centres the box
 * on a point. Both rectangle queries answer only for the port's own pin id.
 */
#include "editor/model/port_shape.hpp"

#include <string_view>

#include "editor/model/measure.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::model {

namespace {

constexpr float LABEL_SHIFT = 7.5f;
constexpr float PORT_TYPE_LINE_DROP = 15.0f;

geom::Rect centred(geom::Pos2 at, std::string_view text, std::string_view placeholder, const paint::Font& font,
                   const Style& style) {
  std::string_view line = model::first_line(text);
  if (line.empty()) line = placeholder;
  const geom::Vec2 size = style.renderer.text_size(line, font);
  return {{at.x - size.x / 2.0f, at.y - size.y / 2.0f}, {at.x + size.x / 2.0f, at.y + size.y / 2.0f}};
}

}  // namespace

geom::Rect PortShape::rect() const noexcept { return model::to_canvas(pin->rect); }

bool PortShape::faces_right() const noexcept { return model::faces_right(*pin); }

geom::Pos2 PortShape::label_point_in(const geom::Rect& r) const noexcept {
  const float cx = (r.min.x + r.max.x) / 2.0f;
  const float cy = (r.min.y + r.max.y) / 2.0f;
  // For example, a rectangle centred at (100, 50) gives (92.5, 42.5) when the port faces right and
  // (107.5, 42.5) when it faces left.
  return {faces_right() ? cx - LABEL_SHIFT : cx + LABEL_SHIFT, cy - LABEL_SHIFT};
}

std::optional<geom::Rect> PortShape::pin_text_rect(doc::PinId asked, const Style& style) const {
  if (asked != id) return std::nullopt;
  return centred(label_point(), pin->name, "Add name", style.theme.pin, style);
}

std::optional<geom::Rect> PortShape::pin_type_rect(doc::PinId asked, const Style& style) const {
  if (asked != id) return std::nullopt;
  const geom::Pos2 p = label_point();
  // The type label's centre is 15 below the name's, so the two lines stack one above the other.
  return centred({p.x, p.y + PORT_TYPE_LINE_DROP}, pin->type_name, "Add type", style.theme.pin_subtitle, style);
}

}  // namespace tavrendol::editor::model
