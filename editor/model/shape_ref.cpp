/*
 * Answers the shape questions by matching on the variant: gui_rect visits all five kinds. The pin
 * geometry rests on pin_place, which gives a pin's line and side for blocks and ports only. Tag
 * and stub rectangles are then placed against the left or right edge of gui_rect, while label
 * rectangles and drop candidates are handed to the block or port shape itself.
 */
#include "editor/model/shape_ref.hpp"

#include "base/overloaded.hpp"
#include "editor/model/layout.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::model {

namespace {

using doc::PinSide;

constexpr float TAG_GAP = 3.75f;
constexpr float TAG_RISE = 9.45f;
// Half the stub's height, so every stub is 10 tall, centred on the pin line.
constexpr float STUB_HALF_HEIGHT = 5.0f;

// Where a pin meets its shape: its line, and whether its stub and tag are on
// the right edge.
struct PinPlace {
  float y = 0.0f;
  bool right = false;
};

// A block pin's line comes from pin_line on the block's top edge and the slot offset, and any side
// other than East puts it on the left. A port shows one pin, matched by its own id, at the port's
// vertical centre, with its side from faces_right.
std::optional<PinPlace> pin_place(const ShapeRef& shape, doc::PinId pin) noexcept {
  if (const auto* b = std::get_if<BlockShape>(&shape.value)) {
    const doc::Pin* p = b->pin(pin);
    if (p == nullptr) return std::nullopt;
    return PinPlace{model::pin_line(b->rect().min.y, p->slot.offset), p->slot.side == PinSide::East};
  }
  if (const auto* port = std::get_if<PortShape>(&shape.value)) {
    if (port->id != pin) return std::nullopt;
    const geom::Rect r = port->rect();
    return PinPlace{(r.min.y + r.max.y) / 2.0f, port->faces_right()};
  }
  return std::nullopt;
}

}  // namespace

geom::Rect ShapeRef::gui_rect() const noexcept {
  return std::visit(base::Overloaded{
                        [](const BlockShape& b) { return b.rect(); },
                        [](const PortShape& p) { return p.rect(); },
                        [](const TextShape& t) { return t.gui_rect(); },
                        [](const doc::Area* a) { return model::to_canvas(a->rect); },
                        [](const Artwork& a) { return a.rect; },
                    },
                    value);
}

std::optional<geom::Pos2> ShapeRef::title_anchor() const noexcept {
  const doc::Label* title = nullptr;
  if (const auto* b = std::get_if<BlockShape>(&value)) {
    title = &b->block->title;
  } else if (const auto* a = std::get_if<const doc::Area*>(&value)) {
    // The area case holds a pointer to the record, so the title is reached through it.
    title = &(*a)->title;
  } else {
    return std::nullopt;
  }
  return model::block_title_position(gui_rect(), LabelView::of(*title)).pos;
}

std::optional<geom::Rect> ShapeRef::pin_text_rect(doc::PinId pin, const Style& style) const {
  if (const auto* b = std::get_if<BlockShape>(&value)) return b->pin_text_rect(pin, style);
  if (const auto* p = std::get_if<PortShape>(&value)) return p->pin_text_rect(pin, style);
  return std::nullopt;
}

std::optional<geom::Rect> ShapeRef::pin_type_rect(doc::PinId pin, const Style& style) const {
  if (const auto* b = std::get_if<BlockShape>(&value)) return b->pin_type_rect(pin, style);
  if (const auto* p = std::get_if<PortShape>(&value)) return p->pin_type_rect(pin, style);
  return std::nullopt;
}

std::optional<geom::Rect> ShapeRef::tag_text_rect_for(doc::PinId pin, std::string_view tag,
                                                      const Style& style) const {
  const std::optional<PinPlace> place = pin_place(*this, pin);
  if (!place) return std::nullopt;
  const geom::Vec2 size = style.renderer.text_size(tag, style.theme.tag);
  const geom::Rect r = gui_rect();
  const float left = place->right ? r.max.x + TAG_GAP : r.min.x - TAG_GAP - size.x;
  const float centre = place->y - TAG_RISE;
  return geom::Rect{{left, centre - size.y / 2.0f}, {left + size.x, centre + size.y / 2.0f}};
}

std::optional<geom::Rect> ShapeRef::pin_stub_rect(doc::PinId pin) const noexcept {
  const std::optional<PinPlace> place = pin_place(*this, pin);
  if (!place) return std::nullopt;
  const geom::Rect r = gui_rect();
  const float x0 = place->right ? r.max.x : r.min.x - PIN_STUB_LENGTH;
  const float x1 = place->right ? r.max.x + PIN_STUB_LENGTH : r.min.x;
  return geom::Rect{{x0, place->y - STUB_HALF_HEIGHT}, {x1, place->y + STUB_HALF_HEIGHT}};
}

std::optional<std::uint32_t> ShapeRef::pin_drop_candidate(doc::PinId pin, PinSide side,
                                                          float offset) const noexcept {
  // Ports also answer none here, although they show a pin.
  if (const auto* b = std::get_if<BlockShape>(&value)) return b->pin_drop_candidate(pin, side, offset);
  return std::nullopt;
}

}  // namespace tavrendol::editor::model
