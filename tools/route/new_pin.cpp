/*
 * Builds, picks and draws slot markers, and adds a pin at one. `markers_on` places a block's
 * markers beside its free pin rows, and `offered_markers` drops blocks whose edits are withheld.
 * `markers_in_scope` and `markers_near` choose which blocks to ask. `active_marker` picks by plain
 * distance, and `marker_at` and `nearest_block_markers` build on it. The drawing functions ease
 * each marker's hover amount through an animation in the recording, keyed by `anim_key`, so the
 * state lives beyond the rebuilt lists. `add_pin` turns an accepted marker into a pin and a next
 * tool.
 */
#include "tools/route/new_pin.hpp"

#include <cmath>

#include "base/sat.hpp"
#include "editor/model/block_shape.hpp"
#include "editor/model/measure.hpp"
#include "editor/model/units.hpp"
#include "paint/canvas.hpp"
#include "paint/theme.hpp"
#include "tools/create/text_edit.hpp"
#include "tools/tool_frame.hpp"
#include "tools/transition.hpp"
#include "tools/route/marks.hpp"

namespace tavrendol::tools::route {

using editor::drawing::Drawing;

using editor::drawing::DrawingView;
using doc::BlockId;
using doc::PinSide;
using editor::model::ShapeId;
using editor::model::ShapeKind;
using paint::Fill;
using paint::Stroke;
using paint::Role;

namespace {

// A marker stands at the end of the stub a pin there would have.
constexpr float STUB = editor::model::PIN_STUB_LENGTH;

// A fill with no colour, so the ring is drawn as an outline only.
const Fill NO_FILL{std::nullopt, 0.0f};

Stroke stroke_of(Fill colour, float opacity_factor) {
  return Stroke{STROKE_WIDTH, colour.opacity * opacity_factor, colour.base};
}

// Each arm reaches PLUS_ARM from the centre, so each bar is 5.4 across.
void plus(const editor::model::Style& style, geom::Pos2 at, const Stroke& stroke) {
  style.renderer.line_segment({at.x - PLUS_ARM, at.y}, {at.x + PLUS_ARM, at.y}, stroke);
  style.renderer.line_segment({at.x, at.y - PLUS_ARM}, {at.x, at.y + PLUS_ARM}, stroke);
}

// The hover amount of the marker eased toward `target`; a moving animation
// asks for the next frame at once.
float eased(const Frame& frame, std::string_view name, const SlotMarker& marker, float target) {
  const paint::Animated t = frame.recording.animate(anim_key(name, marker), ANIMATION, target);
  // A repaint with zero delay keeps the animation stepping until it reaches its target.
  if (t.moving) frame.recording.request_repaint(paint::Duration::zero());
  return t.value;
}

}  // namespace

std::vector<SlotMarker> markers_on(const DrawingView& drawing, BlockId block) {
  std::vector<SlotMarker> out;
  const std::optional<editor::model::BlockShape> shape = drawing.block_shape(block);
  // A block the scope does not show gives no markers.
  if (!shape) return out;
  const geom::Rect rect = shape->rect();
  const float height = editor::model::to_canvas(shape->block->rect.size.h);
  for (const editor::model::PinLocation& at : shape->new_pin_locations()) {
    // Offsets outside the block's height, in canvas units, are skipped; the negated test also
    // skips NaN.
    if (!(at.offset >= 0.0f && at.offset <= height)) continue;
    // An east marker stands STUB beyond the right edge and a west one STUB before the left; e.g.
    // for a rect spanning x 100..200 with a STUB of 15, these are 215 and 85.
    const float x = at.side == PinSide::East ? rect.min.x + (rect.max.x - rect.min.x) + STUB : rect.min.x - STUB;
    out.push_back(SlotMarker{{x, rect.min.y + editor::model::FIRST_PIN_ROW + at.offset}, block, at.offset, at.side});
  }
  return out;
}

std::vector<SlotMarker> offered_markers(const DrawingView& drawing, std::span<const BlockId> blocks) {
  std::vector<SlotMarker> out;
  for (BlockId block : blocks) {
    // Blocks whose edits are withheld offer no markers at all.
    if (drawing.edit_withheld(ShapeId{ShapeKind::Block, block.value})) continue;
    std::vector<SlotMarker> own = markers_on(drawing, block);
    out.insert(out.end(), own.begin(), own.end());
  }
  return out;
}

std::vector<SlotMarker> markers_in_scope(const DrawingView& drawing) {
  std::vector<BlockId> blocks;
  // Every block of the current scope is offered, in the order the scope gives them.
  drawing.current_blocks([&](BlockId id, const auto&) { blocks.push_back(id); });
  return offered_markers(drawing, blocks);
}

std::vector<SlotMarker> markers_near(const DrawingView& drawing, geom::Pos2 point) {
  // A marker stands 15 outside its block's side, at most 30 below its bottom
  // edge; the block's box holds its rectangle. Candidates come ascending, as
  // the scope's blocks do. A point that is no finite number is near nothing.
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return {};
  // Any block with a marker within SEARCH_RADIUS has its box inside this square. Markers sit at
  // most FIRST_PIN_ROW below their block, which is why the square is widened by that much.
  const float reach = SEARCH_RADIUS + editor::model::FIRST_PIN_ROW;
  const geom::Rect near{{point.x - reach, point.y - reach}, {point.x + reach, point.y + reach}};
  std::vector<BlockId> blocks;
  for (const auto& [id, shape] : drawing.shape_candidates(near)) {
    // Only block shapes can carry markers; other shape kinds are passed over.
    if (id.kind == ShapeKind::Block) blocks.push_back(BlockId{id.id});
  }
  return offered_markers(drawing, blocks);
}

std::optional<std::size_t> active_marker(std::span<const SlotMarker> markers, geom::Pos2 point) {
  std::optional<std::size_t> best;
  // The bound is strict, and so is the comparison, so a marker exactly 45 away is never picked,
  // and among equally near markers the earlier one is kept.
  float best_distance = SEARCH_RADIUS;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const float d = distance(markers[i].position, point);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

std::optional<SlotMarker> marker_at(std::span<const SlotMarker> markers, geom::Pos2 point) {
  const std::optional<std::size_t> i = active_marker(markers, point);
  // Being nearest is not enough: a marker 20 away can be active yet not accepted.
  if (!i || !(distance(markers[*i].position, point) < ACCEPT_RADIUS)) return std::nullopt;
  return markers[*i];
}

std::vector<SlotMarker> nearest_block_markers(std::span<const SlotMarker> markers, geom::Pos2 point) {
  std::vector<SlotMarker> out;
  const std::optional<std::size_t> i = active_marker(markers, point);
  if (!i) return out;
  const BlockId block = markers[*i].block;
  for (const SlotMarker& m : markers)
    if (m.block == block) out.push_back(m);
  return out;
}

std::uint64_t anim_key(std::string_view name, const SlotMarker& marker) {
  // The side is the one byte it is; the row counts in whole slots.
  return paint::hash_of(name, marker.block.value, static_cast<std::uint8_t>(marker.side),
                                base::sat_i32(std::round(marker.offset / editor::model::PIN_ROW_PITCH)));
}

void draw_marker(const editor::model::Style& style, geom::Pos2 position, float t) {
  const Fill colour = style.color(Role::NewPinPreviewFill);
  // Between 0 and 1 both are drawn, the dot fading as the ring grows. The ring's radius runs from
  // 0.49 × 4.5 = 2.205 (the dot's size) at t 0 up to 4.5 at t 1. The ring keeps full opacity while
  // the plus fades in with t.
  if (t < 1.0f) {
    Fill faded = colour;
    faded.opacity *= 1.0f - t;
    style.renderer.circle(position, DOT_RADIUS, faded, NO_STROKE);
  }
  if (t > 0.0f) {
    style.renderer.circle(position, (0.51f * t + 0.49f) * MARKER_RADIUS, NO_FILL, stroke_of(colour, 1.0f));
    plus(style, position, stroke_of(colour, t));
  }
}

void draw_markers(std::span<const SlotMarker> markers, const Frame& frame) {
  const paint::Interaction& in = frame.interaction;
  // A held press within ACCEPT_RADIUS of its nearest marker draws that marker pressed and eases
  // every other one back to 0. The pressed one's animation is not stepped in that frame.
  if (in.press) {
    if (const std::optional<std::size_t> pressed = active_marker(markers, *in.press);
        pressed && distance(markers[*pressed].position, *in.press) < ACCEPT_RADIUS) {
      for (std::size_t i = 0; i < markers.size(); ++i) {
        if (i == *pressed) {
          const geom::Pos2 at = markers[i].position;
          frame.style.renderer.circle(at, MARKER_RADIUS, frame.style.color(Role::NewPinPreviewFill), NO_STROKE);
          plus(frame.style, at, stroke_of(frame.style.color(Role::NewPinPreviewStroke), 1.0f));
        } else {
          draw_marker(frame.style, markers[i].position, eased(frame, MARKER_KEY, markers[i], 0.0f));
        }
      }
      return;
    }
  }
  std::optional<std::size_t> active;
  // Only hover frames open a marker; any other frame eases every marker back to 0.
  if (in.kind == paint::PointerKind::Hover) active = active_marker(markers, in.pos());
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const float t = eased(frame, MARKER_KEY, markers[i], active == i ? 1.0f : 0.0f);
    draw_marker(frame.style, markers[i].position, t);
  }
}

void draw_route_markers(std::span<const SlotMarker> markers, const Frame& frame, geom::Pos2 pointer) {
  const std::optional<std::size_t> active = active_marker(markers, pointer);
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const float d = distance(markers[i].position, pointer);
    // Every marker's animation is stepped, but only markers within SEARCH_RADIUS are drawn. A
    // marker must be both the nearest and within ACCEPT_RADIUS to open.
    const bool near = d < SEARCH_RADIUS;
    const bool open = active == i && d < ACCEPT_RADIUS;
    const float t = eased(frame, ROUTE_MARKER_KEY, markers[i], open ? 1.0f : 0.0f);
    if (near) draw_marker(frame.style, markers[i].position, t);
  }
}

std::optional<Transition> add_pin(Drawing& drawing, const SlotMarker& marker) {
  const std::optional<doc::PinId> pin = drawing.add_named_pin(marker.block, marker.offset, marker.side);
  // When no pin could be added, there is no transition and the current tool stays.
  if (!pin) return std::nullopt;
  if (std::optional<create::RenamePin> naming = create::RenamePin::new_with_anchor(drawing, *pin, false))
    return Transition{Tool{std::move(*naming)}};
  // When naming cannot start, the new pin is selected instead.
  return Transition{select_tool_for_anchor(drawing, *pin)};
}

}  // namespace tavrendol::tools::route
