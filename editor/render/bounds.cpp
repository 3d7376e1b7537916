#include "editor/render/bounds.hpp"

#include <cmath>
#include <limits>
#include <variant>

#include "base/utf8.hpp"
#include "editor/model/measure.hpp"
#include "editor/model/units.hpp"
#include "editor/render/pin.hpp"
#include "editor/render/pin_labels.hpp"

namespace tavrendol::editor::render {
namespace {

constexpr float INF = std::numeric_limits<float>::infinity();

void grow(geom::Rect& r, float dx, float dy) noexcept {
  r.min.x -= dx;
  r.min.y -= dy;
  r.max.x += dx;
  r.max.y += dy;
}

// fminf and fmaxf keep the number when the other side is NaN.
void include(geom::Rect& r, geom::Pos2 p) noexcept {
  r.min.x = std::fmin(r.min.x, p.x);
  r.min.y = std::fmin(r.min.y, p.y);
  r.max.x = std::fmax(r.max.x, p.x);
  r.max.y = std::fmax(r.max.y, p.y);
}

float chars(std::string_view text) noexcept { return static_cast<float>(base::char_count(text)); }

// The captions a shape's bounds make room for: a block's title and type
// label, an area's title; other shapes have none.
struct Captions {
  const doc::Label* title = nullptr;
  const doc::Label* type = nullptr;
};

Captions captions_of(const model::ShapeRef& shape) noexcept {
  if (const auto* b = std::get_if<model::BlockShape>(&shape.value)) {
    if (b->block != nullptr) return {&b->block->title, &b->block->type_label};
  } else if (const auto* a = std::get_if<const doc::Area*>(&shape.value)) {
    if (*a != nullptr) return {&(*a)->title, nullptr};
  }
  return {};
}

// The room a pin text takes: its width, and its height above and below its
// line; a missing line shows its placeholder.
geom::Vec2 pin_text_room(std::string_view text, std::string_view placeholder, float size) noexcept {
  std::string_view line = model::first_line(text);
  if (line.empty()) line = placeholder;
  return {static_cast<float>(line.size()) * PIN_TEXT_EMS_PER_BYTE * size, size};
}

geom::Vec2 tag_room(const doc::Pin& pin) noexcept {
  const std::string_view tag = pin.tag.empty() ? render::ADD_TAG : std::string_view(pin.tag);
  return {static_cast<float>(tag.size()) * PIN_TEXT_EMS_PER_BYTE * PIN_TAG_SIZE, PIN_TAG_SIZE};
}

// The stub and the shown tag outside `edge` (`out` is +1 rightward, −1
// leftward) on the pin line `row`.
void include_outside(geom::Rect& r, const doc::Pin& pin, float edge, float out, float row) noexcept {
  include(r, {edge + out * render::STUB_LENGTH, row});
  if (pin.tag_hidden) return;
  const geom::Vec2 tag = tag_room(pin);
  include(r, {edge + out * (render::TAG_OUTSET + tag.x), row - render::TAG_RISE - tag.y});
}

// A block's pin at its slot's line: its labels inside its edge, the type a
// line lower, its stub and tag outside.
void include_block_pin(geom::Rect& r, const geom::Rect& rect, const doc::Pin& pin) noexcept {
  const float row = model::pin_line(rect.min.y, pin.slot.offset);
  const bool east = pin.slot.side == doc::PinSide::East;
  const float edge = east ? rect.max.x : rect.min.x;
  const float out = east ? 1.0f : -1.0f;
  const geom::Vec2 name = pin_text_room(pin.name, render::ADD_NAME, PIN_NAME_SIZE);
  const geom::Vec2 type = pin_text_room(pin.type_name, render::ADD_TYPE, PIN_TYPE_SIZE);
  include(r, {edge - out * (render::LABEL_INSET + std::fmax(name.x, type.x)), row - name.y});
  include(r, {edge, row + render::TYPE_LINE_BELOW + type.y});
  include_outside(r, pin, edge, out, row);
}

// A port's pin: its labels centred on the label point, its stub and tag on
// the side it faces.
void include_port_pin(geom::Rect& r, const model::PortShape& port, const geom::Rect& rect) noexcept {
  const doc::Pin& pin = *port.pin;
  const geom::Pos2 at = port.label_point_in(rect);
  const geom::Vec2 name = pin_text_room(pin.name, render::ADD_NAME, PIN_NAME_SIZE);
  const geom::Vec2 type = pin_text_room(pin.type_name, render::ADD_TYPE, PIN_TYPE_SIZE);
  const float half = std::fmax(name.x, type.x) / 2.0f;
  include(r, {at.x - half, at.y - name.y});
  include(r, {at.x + half, at.y + render::TYPE_LINE_BELOW + type.y});
  const bool right = port.faces_right();
  include_outside(r, pin, right ? rect.max.x : rect.min.x, right ? 1.0f : -1.0f, (rect.min.y + rect.max.y) / 2.0f);
}

void include_pins(geom::Rect& r, const model::ShapeRef& shape, const geom::Rect& rect) noexcept {
  if (const auto* b = std::get_if<model::BlockShape>(&shape.value)) {
    for (const model::BlockPin& entry : b->pins) {
      if (entry.pin != nullptr) include_block_pin(r, rect, *entry.pin);
    }
  } else if (const auto* p = std::get_if<model::PortShape>(&shape.value)) {
    if (p->pin != nullptr) include_port_pin(r, *p, rect);
  }
}

}  // namespace

geom::Rect route_bounds(const model::Wire& wire, const model::RouteGeometry& geometry) {
  // Walks the course itself rather than its point list: the index builds
  // the bounds of every route of the scope at once.
  geom::Rect box{{INF, INF}, {-INF, -INF}};
  include(box, model::to_canvas(geometry.start));
  for (const auto& [id, edge] : geometry.edges) include(box, model::to_canvas(edge.to));
  if (!wire.labels.empty()) grow(box, chars(wire.route->name) * ROUTE_LABEL_CHAR, ROUTE_LABEL_HEIGHT);
  grow(box, BOUNDS_MARGIN, BOUNDS_MARGIN);
  return box;
}

geom::Rect shape_bounds_at(const model::ShapeRef& shape, const geom::Rect& rect) {
  geom::Rect r = rect;
  Captions captions = captions_of(shape);
  const doc::Label* title = captions.title;
  if (title != nullptr && !title->hidden) {
    float w = chars(title->name) * TITLE_CHAR;
    float f = std::fmax((w - (r.max.x - r.min.x)) / 2.0f, 0.0f);
    grow(r, f, TITLE_HEIGHT);
  }
  const doc::Label* type = captions.type;
  if (type != nullptr && !type->hidden && !type->name.empty()) {
    float w = chars(type->name) * TYPE_CHAR;
    float f = std::fmax(w - (r.max.x - r.min.x), 0.0f);
    r.min.y -= TYPE_HEIGHT;
    r.max.x += f;
  }
  include_pins(r, shape, rect);
  grow(r, BOUNDS_MARGIN, BOUNDS_MARGIN);
  return r;
}

}  // namespace tavrendol::editor::render
