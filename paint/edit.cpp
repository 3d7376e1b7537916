/*
 * Turns a tool's edit request into the field the shell receives, copying the hint into an owned
 * string and taking a rectangle the caller has already put in screen pixels. It also decides which
 * recorded text operations the field hides.
 */
#include "paint/edit.hpp"

namespace tavrendol::paint {
namespace {

// Written as plain comparisons so that any NaN makes the answer false.
bool inside(const geom::Rect& inner, const geom::Rect& outer) noexcept {
  // All eight bounds are checked, so on each axis both edges must fall within outer: a min.x of 5
  // with a max.x of 12 fails against 0..10.
  return inner.min.x >= outer.min.x && inner.min.x <= outer.max.x && inner.max.x >= outer.min.x &&
         inner.max.x <= outer.max.x && inner.min.y >= outer.min.y && inner.min.y <= outer.max.y &&
         inner.max.y >= outer.min.y && inner.max.y <= outer.max.y;
}

}  // namespace

EditField EditField::of(const EditText& edit, const geom::Rect& screen_rect) {
  EditField field{
      .key = edit.key,
      .text = edit.text,
      .hint = std::nullopt,
      .font = edit.font,
      .max_width = edit.max_width,
      .rect = screen_rect,
      .anchor = edit.anchor,
      .multiline = edit.multiline,
      .colors = edit.colors,
      .max_len = edit.max_len,
      .extra = edit.extra,
  };
  // The request's hint is only a view, so it is copied here.
  if (edit.hint) field.hint = std::string(*edit.hint);
  return field;
}

bool EditField::covers(const DrawOp& op) const noexcept {
  // Only plain and wrapped text carry a laid-out box, so every other operation is left visible.
  if (const auto* text = std::get_if<Text>(&op)) return inside(text->rect, rect);
  if (const auto* text = std::get_if<WrappedText>(&op)) return inside(text->rect, rect);
  return false;
}

}  // namespace tavrendol::paint
