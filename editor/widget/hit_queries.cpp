// The hit queries of the scope on view: pin places and anchors, the point
// queries over ports, route labels, routes and shapes, and the rubber band's
// pins.

#include "editor/widget/hit_queries.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "editor/model/block_shape.hpp"
#include "editor/model/measure.hpp"
#include "editor/model/port_shape.hpp"
#include "editor/render/route.hpp"
#include "editor/widget/spatial.hpp"

namespace tavrendol::editor::widget {

namespace {

using doc::PinSide;
using hit_detail::grown;
using hit_detail::holds;
using hit_detail::point_rect;
using hit_detail::usable;

// How far past a pin's stub a wire end still snaps to it, and the stub's
// half height.
constexpr float ANCHOR_REACH = 13.5f;
constexpr float STUB_HALF_HEIGHT = 5.0f;
// Within this of a title anchor the pointer grabs the title.
constexpr float TITLE_GRAB = 12.0f;
// Half the width of an area's frame band.
constexpr float AREA_BAND = 3.75f;
// A port's wire meets it this far below its top.
constexpr float PORT_ANCHOR_DROP = 15.0f;

float distance(geom::Pos2 a, geom::Pos2 b) noexcept {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

bool meets(const geom::Rect& a, const geom::Rect& b) noexcept {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

// The rectangle spanned by two corners in any order.
geom::Rect normalised(const geom::Rect& r) noexcept {
  return {{std::fmin(r.min.x, r.max.x), std::fmin(r.min.y, r.max.y)},
          {std::fmax(r.min.x, r.max.x), std::fmax(r.min.y, r.max.y)}};
}

bool title_grabbed(const model::ShapeRef& shape, geom::Pos2 p) noexcept {
  const std::optional<geom::Pos2> at = shape.title_anchor();
  return at && distance(*at, p) < TITLE_GRAB;
}

// The pin hit when the point lies within reach of its anchor or of its stub.
std::optional<doc::PinId> first_anchor_hit(const model::ShapeRef& shape, geom::Pos2 p) {
  const geom::Rect rect = shape.gui_rect();
  std::optional<doc::PinId> hit;
  shape.with_pins([&](doc::PinId id, const doc::Pin& pin) {
    if (hit) return;
    if (const std::optional<geom::Pos2> at = pin_anchor(shape, rect, id); at && distance(*at, p) < ANCHOR_REACH) {
      hit = id;
      return;
    }
    const std::optional<PinPlace> place = pin_place(shape, rect, pin);
    if (!place) return;
    const float reach = STUB_HALF_HEIGHT + ANCHOR_REACH;
    const geom::Rect box{{place->stub_x0 - ANCHOR_REACH, place->row - reach},
                         {place->stub_x1 + ANCHOR_REACH, place->row + reach}};
    if (holds(box, p)) hit = id;
  });
  return hit;
}

// The highest id among the shapes of one kind in the scope whose rectangle
// holds the point. Without a spatial index, `layer` scans the kind's layer
// by ascending id and the last hit wins. With one, a shape's box holds its
// rectangle, so the index names every shape that can; highest id first, the
// first hit wins.
template <class Id, class Layer>
std::optional<Id> highest_holding(const drawing::DrawingView& drawing, model::ShapeKind kind, geom::Pos2 p, Layer layer) {
  if (!usable(p)) return std::nullopt;
  // Where the index does not describe the shapes on view, the layer is
  // scanned.
  const widget::SpatialIndex* spatial = drawing.spatial_of_view();
  if (spatial == nullptr) {
    std::optional<Id> hit;
    layer([&](model::ShapeId id, const model::ShapeRef& shape) {
      if (holds(shape.gui_rect(), p)) hit = Id{id.id};
    });
    return hit;
  }
  std::vector<model::Entry> near;
  spatial->query(point_rect(p), near);
  std::vector<std::uint32_t> ids;
  for (const model::Entry& e : near) {
    if (e.kind == static_cast<std::uint32_t>(kind)) ids.push_back(e.id);
  }
  std::sort(ids.begin(), ids.end(), std::greater<>());
  for (std::uint32_t id : ids) {
    const std::optional<model::ShapeRef> found = drawing.shape(model::ShapeId{kind, id});
    if (found && holds(found->gui_rect(), p)) return Id{id};
  }
  return std::nullopt;
}

}  // namespace

namespace hit_detail {

bool usable(geom::Pos2 p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace hit_detail

// --- pin places and anchors ------------------------------------------------------

std::optional<PinPlace> pin_place(const model::ShapeRef& shape, const geom::Rect& rect,
                                  const doc::Pin& pin) noexcept {
  if (std::holds_alternative<model::BlockShape>(shape.value)) {
    const bool east = pin.slot.side == PinSide::East;
    const float row = model::pin_line(rect.min.y, pin.slot.offset);
    if (east) return PinPlace{row, rect.max.x, rect.max.x + model::PIN_STUB_LENGTH, true};
    return PinPlace{row, rect.min.x - model::PIN_STUB_LENGTH, rect.min.x, false};
  }
  if (std::holds_alternative<model::PortShape>(shape.value)) {
    const float row = (rect.min.y + rect.max.y) / 2.0f;
    if (model::faces_right(pin)) {
      return PinPlace{row, rect.max.x, rect.max.x + model::PIN_STUB_LENGTH, true};
    }
    return PinPlace{row, rect.min.x - model::PIN_STUB_LENGTH, rect.min.x, false};
  }
  return std::nullopt;
}

std::optional<geom::Pos2> pin_anchor(const model::ShapeRef& shape, const geom::Rect& rect, doc::PinId pin) noexcept {
  if (const auto* block = std::get_if<model::BlockShape>(&shape.value)) {
    return block->anchor_point_with_rect(rect, pin);
  }
  if (const auto* port = std::get_if<model::PortShape>(&shape.value)) {
    if (port->id != pin) return std::nullopt;
    const float x = port->faces_right() ? rect.max.x + model::PIN_STUB_LENGTH
                                        : rect.min.x - model::PIN_STUB_LENGTH;
    return geom::Pos2{x, rect.min.y + PORT_ANCHOR_DROP};
  }
  return std::nullopt;
}

std::optional<geom::Pos2> anchor(const drawing::DrawingView& drawing, doc::PinId pin) {
  const auto found = drawing.pin_on_shape(pin);
  if (!found) return std::nullopt;
  const model::ShapeRef& shape = found->first;
  return pin_anchor(shape, shape.gui_rect(), pin);
}

namespace {

void collect_anchors(const model::ShapeRef& shape, std::vector<AnchorTarget>& out) {
  const geom::Rect rect = shape.gui_rect();
  shape.with_pins([&](doc::PinId id, const doc::Pin&) {
    if (const std::optional<geom::Pos2> at = pin_anchor(shape, rect, id)) out.push_back(AnchorTarget{id, *at});
  });
}

}  // namespace

std::vector<AnchorTarget> anchor_targets(const drawing::DrawingView& drawing) {
  std::vector<AnchorTarget> out;
  auto collect = [&](model::ShapeId, const model::ShapeRef& shape) { collect_anchors(shape, out); };
  // Text boxes and images show no pins.
  drawing.blocks_layer(collect);
  drawing.ports_layer(collect);
  return out;
}

std::vector<AnchorTarget> anchor_targets_near(const drawing::DrawingView& drawing, geom::Pos2 p, float reach) {
  std::vector<AnchorTarget> out;
  // An anchor lies within its shape's box (the stub's end, on a row the box
  // spans), so a box that holds one within reach meets the grown point.
  // Candidates come blocks first, then ports, each ascending: the order of
  // the layers.
  if (!usable(p)) return out;
  for (const auto& [id, shape] : drawing.shape_candidates(grown(point_rect(p), reach))) {
    if (id.kind == model::ShapeKind::Block || id.kind == model::ShapeKind::Port) collect_anchors(shape, out);
  }
  return out;
}

std::optional<doc::PinId> anchor_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p) {
  if (!usable(p)) return std::nullopt;
  for (const auto& [id, shape] : drawing.hit_candidates(point_rect(p))) {
    if (const auto hit = first_anchor_hit(shape, p)) return hit;
  }
  return std::nullopt;
}

// --- point queries -------------------------------------------------------------------

std::optional<doc::PinId> port_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p) {
  return highest_holding<doc::PinId>(drawing, model::ShapeKind::Port, p,
                                         [&](const auto& f) { drawing.ports_layer(f); });
}

std::optional<RouteLabelHit> route_label_at_pos(const drawing::DrawingView& drawing, const model::Style& style, geom::Pos2 p) {
  if (!usable(p)) return std::nullopt;
  return hit_detail::route_label_at(drawing, drawing.route_candidates(point_rect(p)), style, p);
}

std::optional<doc::RouteId> route_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p) {
  if (!usable(p)) return std::nullopt;
  return hit_detail::route_at(drawing, drawing.route_candidates(point_rect(p)), p);
}

std::optional<doc::BlockId> icon_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p) {
  return highest_holding<doc::BlockId>(drawing, model::ShapeKind::Icon, p,
                                           [&](const auto& f) { drawing.icons(f); });
}

std::optional<doc::AreaId> area_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p) {
  if (!usable(p)) return std::nullopt;
  std::optional<doc::AreaId> hit;
  drawing.areas([&](model::ShapeId id, const model::ShapeRef& shape) {
    const geom::Rect r = shape.gui_rect();
    // A shrunk rectangle that turns inside out holds nothing: a thin area is
    // all band.
    const bool band = holds(grown(r, AREA_BAND), p) && !holds(grown(r, -AREA_BAND), p);
    if (band || title_grabbed(shape, p)) hit = doc::AreaId{id.id};
  });
  return hit;
}

std::optional<model::ShapeId> shape_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p) {
  if (!usable(p)) return std::nullopt;
  return hit_detail::shape_at(drawing, drawing.hit_candidates(point_rect(p)), p);
}

std::optional<model::ShapeId> title_anchor_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p) {
  if (!usable(p)) return std::nullopt;
  std::optional<model::ShapeId> hit;
  drawing.areas([&](model::ShapeId id, const model::ShapeRef& shape) {
    if (!hit && title_grabbed(shape, p)) hit = id;
  });
  if (hit) return hit;
  for (const auto& [id, shape] : drawing.hit_candidates(point_rect(p))) {
    if (title_grabbed(shape, p)) return id;
  }
  return std::nullopt;
}

namespace hit_detail {

std::optional<model::ShapeId> shape_at(const drawing::DrawingView& drawing, std::span<const std::pair<model::ShapeId, model::ShapeRef>> topmost,
                                 geom::Pos2 p) {
  if (const auto icon = icon_at_pos(drawing, p)) return model::ShapeId{model::ShapeKind::Icon, icon->value};
  if (const auto area = area_at_pos(drawing, p)) return model::ShapeId{model::ShapeKind::Area, area->value};
  std::optional<model::ShapeId> image;
  drawing.images_layer([&](model::ShapeId id, const model::ShapeRef& shape) {
    if (holds(shape.gui_rect(), p)) image = id;
  });
  if (image) return image;
  for (const auto& [id, shape] : topmost) {
    if (id.kind == model::ShapeKind::Image) continue;
    if (holds(shape.gui_rect(), p)) return id;
  }
  return std::nullopt;
}

std::optional<RouteLabelHit> route_label_at(const drawing::DrawingView& drawing, std::span<const std::pair<doc::RouteId, model::Wire>> routes,
                                            const model::Style& style, geom::Pos2 p) {
  for (const auto& [route, wire] : routes) {
    if (wire.labels.empty()) continue;
    const std::shared_ptr<const model::RouteGeometry> geometry = drawing.route_geometry(route);
    if (!geometry) continue;
    const std::string_view text = wire.route->name.empty() ? render::LABEL_PLACEHOLDER
                                                           : std::string_view(wire.route->name);
    const geom::Vec2 size = style.renderer.text_size(text, style.theme.route);
    const float w = size.x;
    const float h = size.y;
    for (const auto& placement : wire.labels) {
      const model::CoursePoint at = geometry->map_linear_distance_to_position(placement.pos);
      geom::Pos2 centre;
      geom::Vec2 half;
      if (at.vertical) {
        centre = {at.point.x + h / 2.0f + render::LABEL_GAP, at.point.y};
        half = {h / 2.0f, w / 2.0f};
      } else {
        centre = {at.point.x, at.point.y - render::LABEL_GAP - h / 2.0f};
        half = {w / 2.0f, h / 2.0f};
      }
      const geom::Rect box{{centre.x - half.x, centre.y - half.y}, {centre.x + half.x, centre.y + half.y}};
      if (holds(box, p)) return RouteLabelHit{route, placement.label};
    }
  }
  return std::nullopt;
}

std::optional<doc::RouteId> route_at(const drawing::DrawingView& drawing, std::span<const std::pair<doc::RouteId, model::Wire>> routes,
                                geom::Pos2 p) {
  std::optional<doc::RouteId> best;
  float best_distance = 0.0f;
  for (const auto& [route, wire] : routes) {
    const std::shared_ptr<const model::RouteGeometry> geometry = drawing.route_geometry(route);
    if (!geometry) continue;
    const std::optional<float> d = geometry->hovered_edge_distance(p);
    if (!d) continue;
    // Strictly nearer only: of equal distances the earlier route stays.
    if (!best || *d < best_distance) {
      best = route;
      best_distance = *d;
    }
  }
  return best;
}

}  // namespace hit_detail

// --- rectangle queries ---------------------------------------------------------------

std::vector<doc::PinId> pins_in_rect(const drawing::DrawingView& drawing, const geom::Rect& rect) {
  std::vector<doc::PinId> out;
  const geom::Rect band = normalised(rect);
  for (const auto& [id, shape] : drawing.shape_candidates(band)) {
    if (id.kind != model::ShapeKind::Block) continue;
    const geom::Rect r = shape.gui_rect();
    shape.with_pins([&](doc::PinId pin, const doc::Pin& record) {
      const std::optional<PinPlace> place = pin_place(shape, r, record);
      if (!place) return;
      const geom::Rect stub{{place->stub_x0, place->row - STUB_HALF_HEIGHT},
                            {place->stub_x1, place->row + STUB_HALF_HEIGHT}};
      if (meets(stub, band)) out.push_back(pin);
    });
  }
  return out;
}

}  // namespace tavrendol::editor::widget
