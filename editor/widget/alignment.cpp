// Alignment features, their matching and merging, and the snap corrections
// of drags and resizes.

#include "editor/widget/alignment.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "base/log.hpp"
#include "editor/model/block_shape.hpp"
#include "editor/model/port_shape.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::widget {

using doc::Pin;
using doc::PinId;
using drawing::Drawing;
using drawing::DrawingView;
using model::ShapeId;
using model::ShapeKind;
using model::ShapeRef;

namespace {

// A pin's stub is 15 long: its middle lies 7.5 outside the shape's side.
constexpr float STUB_MIDDLE = model::PIN_STUB_LENGTH / 2.0f;
// The first pin row lies 30 below a block's top; rows are 45 apart.
constexpr float FIRST_ROW = 30.0f;
constexpr float ROW_STEP = 45.0f;

float f(std::int64_t v) noexcept { return static_cast<float>(v); }

AlignmentGuide point(float position, float at, std::uint8_t kind, std::uint8_t axis) noexcept {
  return AlignmentGuide{position, at, at, kind, axis};
}

void push_centres(float x0, float y0, float x1, float y1, std::vector<AlignmentGuide>& out) {
  out.push_back(AlignmentGuide{(x0 + x1) / 2.0f, y0, y1, CENTRE, VERTICAL});
  out.push_back(AlignmentGuide{(y0 + y1) / 2.0f, x0, x1, CENTRE, HORIZONTAL});
}

void push_side_edges(float x0, float y0, float x1, float y1, std::vector<AlignmentGuide>& out) {
  out.push_back(AlignmentGuide{x0, y0, y1, EDGE, VERTICAL});
  out.push_back(AlignmentGuide{x1, y0, y1, EDGE, VERTICAL});
}

// The row of a pin on a block: a point at the middle of its stub.
AlignmentGuide block_pin_row(const doc::Block& block, const Pin& pin, float dx, float dy) {
  const geom::GridRect& r = block.rect;
  const float row = model::to_canvas(r.top_left.y) + FIRST_ROW + ROW_STEP * f(pin.slot.offset);
  // The far side scales the summed grid units; x·15 + w·15 can round
  // differently far from the origin.
  const float x = pin.slot.side == doc::PinSide::West
                      ? model::to_canvas(r.top_left.x) - STUB_MIDDLE
                      : model::GRID * (f(r.top_left.x) + f(r.size.w)) + STUB_MIDDLE;
  return point(row + dy, x + dx, PIN_ROW, HORIZONTAL);
}

// The row of a pin shown as a port: the middle of its own rectangle's
// height, the stub on the side the port faces.
AlignmentGuide port_pin_row(const Pin& pin, float dx, float dy) {
  const geom::GridRect& r = pin.rect;
  const float row = model::to_canvas(r.top_left.y) + model::to_canvas(r.size.h) / 2.0f;
  const float x = model::faces_right(pin) ? model::GRID * (f(r.top_left.x) + f(r.size.w)) + STUB_MIDDLE
                                                : model::to_canvas(r.top_left.x) - STUB_MIDDLE;
  return point(row + dy, x + dx, PIN_ROW, HORIZONTAL);
}

bool listed(std::span<const ShapeId> shapes, ShapeId id) noexcept {
  return std::find(shapes.begin(), shapes.end(), id) != shapes.end();
}

std::vector<AlignmentGuide> moving_features(const DrawingView& d, std::span<const ShapeId> dragged, float dx, float dy) {
  std::vector<AlignmentGuide> out;
  for (ShapeId id : dragged) {
    if (const auto found = d.shape(id)) shape_candidates(id.kind, *found, out, dx, dy);
  }
  return out;
}

// Keeps the first correction within the snap reach and replaces it only by
// a strictly nearer one.
void consider(std::optional<float>& kept, float d) noexcept {
  if (!(std::fabs(d) <= SNAP_REACH)) return;
  if (!kept || std::fabs(d) < std::fabs(*kept)) kept = d;
}

}  // namespace

void push_rect_edges(float x0, float y0, float x1, float y1, std::vector<AlignmentGuide>& out) {
  push_side_edges(x0, y0, x1, y1, out);
  out.push_back(AlignmentGuide{y0, x0, x1, EDGE, HORIZONTAL});
  out.push_back(AlignmentGuide{y1, x0, x1, EDGE, HORIZONTAL});
}

void shape_candidates(ShapeKind kind, const ShapeRef& shape, std::vector<AlignmentGuide>& out, float dx, float dy) {
  const geom::Rect r = shape.gui_rect();
  const float x0 = r.min.x + dx, y0 = r.min.y + dy, x1 = r.max.x + dx, y1 = r.max.y + dy;
  switch (kind) {
    case ShapeKind::Block: {
      push_rect_edges(x0, y0, x1, y1, out);
      push_centres(x0, y0, x1, y1, out);
      if (const auto* b = std::get_if<model::BlockShape>(&shape.value); b != nullptr && b->block != nullptr) {
        for (const model::BlockPin& entry : b->pins) {
          if (entry.pin != nullptr) out.push_back(block_pin_row(*b->block, *entry.pin, dx, dy));
        }
      }
      return;
    }
    case ShapeKind::Port: {
      if (const auto* p = std::get_if<model::PortShape>(&shape.value); p != nullptr && p->pin != nullptr) {
        out.push_back(port_pin_row(*p->pin, dx, dy));
      }
      push_side_edges(x0, y0, x1, y1, out);
      return;
    }
    case ShapeKind::Text:
      out.push_back(point(x0, y0, EDGE, VERTICAL));
      out.push_back(point(y0, x0, EDGE, HORIZONTAL));
      return;
    case ShapeKind::Area:
      push_rect_edges(x0, y0, x1, y1, out);
      push_centres(x0, y0, x1, y1, out);
      return;
    case ShapeKind::Image:
    case ShapeKind::Icon:
      out.push_back(point((x0 + x1) / 2.0f, (y0 + y1) / 2.0f, CENTRE, VERTICAL));
      out.push_back(point((y0 + y1) / 2.0f, (x0 + x1) / 2.0f, CENTRE, HORIZONTAL));
      return;
  }
}

std::vector<GuideSegment> match_guides(std::span<const AlignmentGuide> moving,
                                       std::span<const AlignmentGuide> others) {
  std::vector<GuideSegment> out;
  if (moving.empty() || others.empty()) return out;
  std::vector<AlignmentGuide> guides;
  for (const AlignmentGuide& m : moving) {
    for (const AlignmentGuide& o : others) {
      if (m.axis != o.axis || m.kind != o.kind || !(std::fabs(m.position - o.position) < MATCH_TOLERANCE)) continue;
      const float low = std::fmin(m.low, o.low);
      const float high = std::fmax(m.high, o.high);
      // Merged with a guide of the same axis at nearly the same place,
      // whatever its kind; the first moving feature fixes the position.
      auto near = std::find_if(guides.begin(), guides.end(), [&](const AlignmentGuide& g) {
        return g.axis == m.axis && std::fabs(g.position - m.position) < MERGE_TOLERANCE;
      });
      if (near != guides.end()) {
        near->low = std::fmin(near->low, low);
        near->high = std::fmax(near->high, high);
      } else {
        guides.push_back(AlignmentGuide{m.position, low, high, m.kind, m.axis});
      }
    }
  }
  out.reserve(guides.size());
  for (const AlignmentGuide& g : guides) {
    if (g.axis == VERTICAL) {
      out.push_back(GuideSegment{{g.position, g.low}, {g.position, g.high}});
    } else {
      out.push_back(GuideSegment{{g.low, g.position}, {g.high, g.position}});
    }
  }
  return out;
}

namespace {

// The indices of the scope's features within `reach` of some moving
// feature, of its axis and kind: ascending (scope order), each once.
std::vector<std::uint32_t> near_indices(const ScopeFeatures& scope, std::span<const AlignmentGuide> moving,
                                        float reach) {
  std::vector<std::uint32_t> found;
  for (const AlignmentGuide& m : moving) scope.near(m, reach, found);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

// Those features, but the left-out shapes'. Matching or snapping against
// these answers as against the whole scope, since no other feature passes
// the exact test within that reach.
std::vector<AlignmentGuide> near_features(const ScopeFeatures& scope, std::span<const AlignmentGuide> moving,
                                          std::span<const ShapeId> left_out, float reach) {
  const std::vector<std::uint32_t> found = near_indices(scope, moving, reach);
  std::vector<AlignmentGuide> out;
  out.reserve(found.size());
  for (std::uint32_t i : found) {
    if (!listed(left_out, scope.owners[i])) out.push_back(scope.features[i]);
  }
  return out;
}

}  // namespace

std::shared_ptr<const ScopeFeatures> scope_features_of(const DrawingView& drawing) {
  auto& cached = drawing.presentation().alignment_features;
  if (cached == nullptr || cached->stamp != drawing.view().document.stamp() ||
      cached->scope != drawing.current_scope()) {
    cached = std::make_shared<const ScopeFeatures>(ScopeFeatures::of(drawing));
  }
  return cached;
}

ScopeFeatures ScopeFeatures::of(const DrawingView& drawing) {
  ScopeFeatures s;
  s.stamp = drawing.view().document.stamp();
  s.scope = drawing.current_scope();
  auto add = [&](ShapeId id, const ShapeRef& ref) {
    const std::size_t first = s.features.size();
    shape_candidates(id.kind, ref, s.features, 0.0f, 0.0f);
    s.owners.resize(s.features.size(), id);
    s.pins.resize(s.features.size(), PinId{});
    // A block's pin rows close its features, in pin-list order; a port's
    // pin row opens them.
    if (const auto* b = std::get_if<model::BlockShape>(&ref.value); b != nullptr && id.kind == ShapeKind::Block) {
      std::size_t row = s.features.size();
      for (auto it = b->pins.rbegin(); it != b->pins.rend(); ++it) {
        if (it->pin != nullptr && b->block != nullptr) s.pins[--row] = it->id;
      }
    } else if (const auto* p = std::get_if<model::PortShape>(&ref.value);
               p != nullptr && id.kind == ShapeKind::Port && p->pin != nullptr) {
      s.pins[first] = p->id;
    }
  };
  drawing.shapes(add);
  drawing.areas(add);
  for (std::uint32_t i = 0; i < s.features.size(); ++i) {
    const AlignmentGuide& g = s.features[i];
    if (std::isnan(g.position) || g.axis > 1 || g.kind > 2) continue;
    s.lines[g.axis * 3u + g.kind].emplace_back(g.position, i);
  }
  for (auto& line : s.lines) std::sort(line.begin(), line.end());
  return s;
}

void ScopeFeatures::near(const AlignmentGuide& moving, float reach, std::vector<std::uint32_t>& out) const {
  if (std::isnan(moving.position) || moving.axis > 1 || moving.kind > 2) return;
  const auto& line = lines[moving.axis * 3u + moving.kind];
  // Wider than asked: the callers apply their own exact test.
  const float lo = moving.position - 2.0f * reach;
  const float hi = moving.position + 2.0f * reach;
  auto it = std::lower_bound(line.begin(), line.end(), lo, [](const auto& e, float v) { return e.first < v; });
  for (; it != line.end() && !(it->first > hi); ++it) out.push_back(it->second);
}

std::vector<GuideSegment> shape_drag_guides(const DrawingView& drawing, std::span<const ShapeId> dragged, float dx,
                                            float dy) {
  base::Span span(base::Level::Info, ALIGNMENT_TARGET, "shape_drag_guides");
  const std::vector<AlignmentGuide> moving = moving_features(drawing, dragged, dx, dy);
  if (moving.empty()) return {};
  const std::vector<AlignmentGuide> others =
      near_features(*scope_features_of(drawing), moving, dragged, MATCH_TOLERANCE);
  return match_guides(moving, others);
}

geom::Vec2 snap_drag_offset(const DrawingView& drawing, std::span<const ShapeId> dragged, float dx, float dy) {
  const std::vector<AlignmentGuide> moving = moving_features(drawing, dragged, dx, dy);
  if (moving.empty()) return {dx, dy};
  const std::vector<AlignmentGuide> others = near_features(*scope_features_of(drawing), moving, dragged, SNAP_REACH);
  std::optional<float> on_x, on_y;
  for (const AlignmentGuide& m : moving) {
    for (const AlignmentGuide& o : others) {
      if (m.axis != o.axis || m.kind != o.kind) continue;
      consider(m.axis == VERTICAL ? on_x : on_y, o.position - m.position);
    }
  }
  return {dx + on_x.value_or(0.0f), dy + on_y.value_or(0.0f)};
}

std::vector<GuideSegment> resize_guides(const DrawingView& drawing, ShapeKind kind, std::uint32_t id,
                                        const geom::Rect& rect) {
  std::vector<AlignmentGuide> moving;
  const float x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y;
  switch (kind) {
    case ShapeKind::Block:
    case ShapeKind::Area:
      push_rect_edges(x0, y0, x1, y1, moving);
      push_centres(x0, y0, x1, y1, moving);
      break;
    case ShapeKind::Port: push_side_edges(x0, y0, x1, y1, moving); break;
    case ShapeKind::Image:
    case ShapeKind::Icon: push_rect_edges(x0, y0, x1, y1, moving); break;
    case ShapeKind::Text: break;
  }
  if (moving.empty()) return {};
  const ShapeId resized{kind, id};
  return match_guides(moving,
                      near_features(*scope_features_of(drawing), moving, std::span(&resized, 1), MATCH_TOLERANCE));
}

geom::Pos2 snap_resize_corner(const DrawingView& drawing, ShapeKind kind, std::uint32_t id, float x, float y) {
  const ShapeId resized{kind, id};
  std::optional<float> on_x, on_y;
  const AlignmentGuide corner[] = {point(x, y, EDGE, VERTICAL), point(y, x, EDGE, HORIZONTAL)};
  for (const AlignmentGuide& o : near_features(*scope_features_of(drawing), corner, std::span(&resized, 1), SNAP_REACH)) {
    if (o.kind != EDGE) continue;
    if (o.axis == VERTICAL) {
      consider(on_x, o.position - x);
    } else {
      consider(on_y, o.position - y);
    }
  }
  return {x + on_x.value_or(0.0f), y + on_y.value_or(0.0f)};
}

std::vector<GuideSegment> pin_drag_guides(const DrawingView& drawing, std::span<const PinDragRequest> requests,
                                          std::span<const PinId> left_out) {
  std::vector<AlignmentGuide> moving;
  for (const PinDragRequest& request : requests) {
    const auto found = drawing.pin_on_shape(request.pin);
    if (!found) continue;
    const auto& [ref, pin] = *found;
    const auto stub = ref.pin_stub_rect(request.pin);
    if (!stub) continue;
    const geom::Rect r = ref.gui_rect();
    const float half = (stub->max.x - stub->min.x) / 2.0f;
    const float x = request.side == doc::PinSide::West ? r.min.x - half : r.max.x + half;
    const std::int64_t slots = static_cast<std::int64_t>(request.slot) - static_cast<std::int64_t>(pin->slot.offset);
    const float y = (stub->min.y + stub->max.y) / 2.0f + ROW_STEP * f(slots);
    moving.push_back(point(y, x, PIN_ROW, HORIZONTAL));
  }
  if (moving.empty()) return {};

  // The pin rows of the scope's blocks and ports are among its features,
  // in the same order: those near a moving row, but the left-out pins.
  const std::shared_ptr<const ScopeFeatures> scope = scope_features_of(drawing);
  std::vector<AlignmentGuide> others;
  for (std::uint32_t i : near_indices(*scope, moving, MATCH_TOLERANCE)) {
    const PinId pin = scope->pins[i];
    if (pin == PinId{} || std::find(left_out.begin(), left_out.end(), pin) != left_out.end()) continue;
    others.push_back(scope->features[i]);
  }
  return match_guides(moving, others);
}

}  // namespace tavrendol::editor::widget
