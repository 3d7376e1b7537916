#include "tools/spotlight.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <variant>

#include "base/sat.hpp"
#include "doc/block_model.hpp"
#include "editor/model/units.hpp"
#include "store/worked/step.hpp"
#include "tools/history/undoer.hpp"

namespace tavrendol::tools {

namespace {

using doc::Document;
using editor::model::GRID;
using geom::GridPoint;
using geom::GridRect;
using store::worked::Step;

inline constexpr Duration FULL_STRENGTH = std::chrono::seconds{1};
inline constexpr Duration FADE_END = std::chrono::milliseconds{1500};
inline constexpr float RING_MARGIN = 9.0f;
inline constexpr float RING_STROKE = 2.0f;
inline constexpr float RING_RADIUS = 7.5f;

GridRect at_point(GridPoint p) noexcept { return GridRect{p, {0, 0}}; }

// The smallest rectangle holding both. Far corners are summed in 64 bits, so
// records beyond the document extent stay defined (clamped to 32 bits).
GridRect joined(const GridRect& a, const GridRect& b) noexcept {
  auto far = [](std::int32_t origin, std::uint32_t size) { return std::int64_t{origin} + size; };
  return GridRect::from_two_pos(std::min(a.top_left.x, b.top_left.x), std::min(a.top_left.y, b.top_left.y),
                                base::clamp_i32(std::max(far(a.top_left.x, a.size.w), far(b.top_left.x, b.size.w))),
                                base::clamp_i32(std::max(far(a.top_left.y, a.size.h), far(b.top_left.y, b.size.h))));
}

void fold(std::optional<GridRect>& region, const GridRect& more) noexcept {
  region = region ? joined(*region, more) : more;
}

// Where a pin meets its owner's outline: the owner's west or east edge, at
// the middle of its slot row (slot × 45 + 30 canvas units down, which is
// 3 × slot + 2 grid units). A pin whose owner is gone in both documents
// rings the centre of its own rectangle.
GridPoint pin_anchor(const Step& step, const doc::Pin& pin) noexcept {
  if (const auto* owner = step.block(pin.owner)) {
    const GridRect& r = owner->rect;
    const std::int64_t x = std::int64_t{r.top_left.x} + (pin.slot.side == doc::PinSide::East ? r.size.w : 0);
    const std::int64_t y = std::int64_t{r.top_left.y} + 3 * std::int64_t{pin.slot.offset} + 2;
    return {base::clamp_i32(x), base::clamp_i32(y)};
  }
  const GridRect& r = pin.rect;
  return {base::clamp_i32(std::int64_t{r.top_left.x} + r.size.w / 2), base::clamp_i32(std::int64_t{r.top_left.y} + r.size.h / 2)};
}

// An image's canvas rectangle on the grid: the left and top edges rounded
// down, the far edges up.
GridRect image_region(const doc::Image& image) noexcept {
  const geom::Rect r = editor::model::to_rect(image.rect);
  return GridRect::from_two_pos(base::sat_i32(std::floor(r.min.x / GRID)), base::sat_i32(std::floor(r.min.y / GRID)),
                                base::sat_i32(std::ceil(r.max.x / GRID)), base::sat_i32(std::ceil(r.max.y / GRID)));
}

std::optional<GridRect> route_region_in(const Step& step, const editor::present::Presentation& presentation,
                                        doc::RouteId id) {
  if (const auto* course = presentation.route_geometry.find(id)) {
    std::optional<GridRect> region = at_point(course->start);
    for (const auto& [_, edge] : course->edges) fold(region, at_point(edge.to));
    return region;
  }
  const auto* route = step.route(id);
  if (route == nullptr) return std::nullopt;
  std::optional<GridRect> region;
  const auto* from = step.pin(route->from);
  const auto* to = step.pin(route->to);
  if (from != nullptr) fold(region, at_point(pin_anchor(step, *from)));
  if (to != nullptr) fold(region, at_point(pin_anchor(step, *to)));
  for (const auto& waypoint : route->waypoints) fold(region, at_point(waypoint.pos));
  return region;
}

std::optional<GridRect> entity_region(const Step& step, const editor::present::Presentation& presentation,
                                      const doc::EntityRef& entity) {
  using Region = std::optional<GridRect>;
  struct Visitor {
    const Step& step;
    const editor::present::Presentation& presentation;
    Region operator()(const doc::DocumentRef&) const { return std::nullopt; }
    Region operator()(const doc::AssetHash&) const { return std::nullopt; }
    Region operator()(doc::BlockId id) const {
      const auto* block = step.block(id);
      return block ? Region{block->rect} : std::nullopt;
    }
    Region operator()(doc::PinId id) const {
      const auto* pin = step.pin(id);
      return pin ? Region{at_point(pin_anchor(step, *pin))} : std::nullopt;
    }
    Region operator()(doc::RouteId id) const { return route_region_in(step, presentation, id); }
    Region operator()(doc::RouteLabelId id) const {
      const auto* label = step.route_label(id);
      return label ? route_region_in(step, presentation, label->owner) : std::nullopt;
    }
    Region operator()(doc::TextId id) const {
      const auto* text = step.text(id);
      return text ? Region{at_point(text->pos)} : std::nullopt;
    }
    Region operator()(doc::AreaId id) const {
      const auto* area = step.area(id);
      return area ? Region{area->rect} : std::nullopt;
    }
    Region operator()(doc::ImageId id) const {
      const auto* image = step.image(id);
      return image ? Region{image_region(*image)} : std::nullopt;
    }
  };
  return std::visit(Visitor{step, presentation}, entity);
}

}  // namespace

Strength strength(Duration elapsed) noexcept {
  if (elapsed < FULL_STRENGTH) return {true, 1.0f};
  if (elapsed < FADE_END) return {true, 1.0f - 2.0f * paint::secs_f32(elapsed - FULL_STRENGTH)};
  return {false, 0.0f};
}

std::optional<GridRect> route_region(const Document& before, const Document& after,
                                     const editor::present::Presentation& presentation, doc::RouteId route) {
  // Step looks in its first document first: the one before the step.
  return route_region_in(Step{before, after}, presentation, route);
}

Spotlighter worked(const Document& before, const Document& after,
                   const editor::present::Presentation& presentation, const store::worked::Worked& worked) {
  const Step step{before, after};
  std::optional<GridRect> region;
  for (const doc::EntityRef& entity : worked.touched) {
    // Work in another scope stays dark; an entity whose scope is unknown
    // still counts.
    if (auto scope = store::worked::scope_of(before, after, entity); scope && *scope != worked.scope) continue;
    if (auto more = entity_region(step, presentation, entity)) fold(region, *more);
  }
  if (!region) return Spotlighter{};
  std::optional<doc::BlockId> scope;
  if (!worked.scope.is_none()) scope = worked.scope;
  return Spotlighter{Lit{scope, *region, Duration{0}}};
}

void Spotlighter::ring(const std::optional<doc::BlockId>& shown, const FrameStyle& style) {
  if (!lit) return;
  paint::Recording& recording = style.renderer;
  const Duration now = recording.tick().instant;
  const Duration elapsed = history::since(now, lit->start);
  const Strength s = strength(elapsed);
  if (!s.active) {
    lit.reset();
    return;
  }
  // At full strength the next frame that matters is the one where the fade
  // begins; while fading, every frame does.
  recording.request_repaint(elapsed < FULL_STRENGTH ? FULL_STRENGTH - elapsed : Duration{0});
  // Block 0 names no block: either way it is the top level.
  const auto top_if_none = [](const std::optional<doc::BlockId>& b) {
    return b && b->is_none() ? std::nullopt : b;
  };
  if (top_if_none(lit->scope) != top_if_none(shown)) return;
  const GridRect& r = lit->region;
  const float x0 = static_cast<float>(r.top_left.x);
  const float y0 = static_cast<float>(r.top_left.y);
  const float x1 = static_cast<float>(std::int64_t{r.top_left.x} + r.size.w);
  const float y1 = static_cast<float>(std::int64_t{r.top_left.y} + r.size.h);
  const geom::Rect ring{{x0 * GRID - RING_MARGIN, y0 * GRID - RING_MARGIN},
                        {x1 * GRID + RING_MARGIN, y1 * GRID + RING_MARGIN}};
  const paint::Fill color = style.theme.color(paint::Role::ChangeRing);
  recording.rect(ring, RING_RADIUS, paint::Fill{},
                 paint::Stroke{RING_STROKE, color.opacity * s.strength * style.opacity, color.base});
}

}  // namespace tavrendol::tools
