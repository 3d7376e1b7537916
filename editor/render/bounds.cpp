#include "editor/render/bounds.hpp"

#include <cmath>
#include <limits>
#include <variant>

#include "base/utf8.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::render::bounds {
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

float chars(std::string_view text) noexcept { return static_cast<float>(base::utf8::char_count(text)); }

// The captions a shape's bounds make room for: a block's title and type
// label, an area's title; other shapes have none.
struct Captions {
  const doc::block_model::Label* title = nullptr;
  const doc::block_model::Label* type = nullptr;
};

Captions captions_of(const shape::ShapeRef& shape) noexcept {
  if (const auto* b = std::get_if<shape::BlockShape>(&shape.value)) {
    if (b->block != nullptr) return {&b->block->title, &b->block->type_label};
  } else if (const auto* a = std::get_if<const doc::block_model::Area*>(&shape.value)) {
    if (*a != nullptr) return {&(*a)->title, nullptr};
  }
  return {};
}

}  // namespace

geom::Rect route_bounds(const widget::auto_route::Wire& wire, const presentation::route::RouteGeometry& geometry) {
  // Walks the course itself rather than its point list: the index builds
  // the bounds of every route of the scope at once.
  geom::Rect box{{INF, INF}, {-INF, -INF}};
  include(box, units::to_canvas(geometry.start));
  for (const auto& [id, edge] : geometry.edges) include(box, units::to_canvas(edge.to));
  if (!wire.labels.empty()) grow(box, chars(wire.route->name) * ROUTE_LABEL_CHAR, ROUTE_LABEL_HEIGHT);
  grow(box, MARGIN, MARGIN);
  return box;
}

geom::Rect shape_bounds_at(const shape::ShapeRef& shape, const geom::Rect& rect) {
  geom::Rect r = rect;
  Captions captions = captions_of(shape);
  const doc::block_model::Label* title = captions.title;
  if (title != nullptr && !title->hidden) {
    float w = chars(title->name) * TITLE_CHAR;
    float f = std::fmax((w - (r.max.x - r.min.x)) / 2.0f, 0.0f);
    grow(r, f, TITLE_HEIGHT);
  }
  const doc::block_model::Label* type = captions.type;
  if (type != nullptr && !type->hidden && !type->name.empty()) {
    float w = chars(type->name) * TYPE_CHAR;
    float f = std::fmax(w - (r.max.x - r.min.x), 0.0f);
    r.min.y -= TYPE_HEIGHT;
    r.max.x += f;
  }
  grow(r, MARGIN, MARGIN);
  return r;
}

}  // namespace tavrendol::editor::render::bounds
