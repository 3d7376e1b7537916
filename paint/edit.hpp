#pragma once
// The text-edit field as the shell receives it.

#include <cstdint>
#include <optional>
#include <string>

#include "geom/rect.hpp"
#include "paint/canvas.hpp"
#include "paint/draw_op.hpp"
#include "paint/font.hpp"
#include "paint/renderer.hpp"
#include "paint/theme.hpp"

namespace tavrendol::paint {

// Every value of the tool's EditText, with its own copies of the texts, and
// its rectangle in screen pixels.
struct EditField {
  std::uint64_t key = 0;
  std::string text;
  std::optional<std::string> hint;
  Font font;  // shares the request's family string
  std::optional<float> max_width;
  geom::Rect rect;  // screen pixels
  Anchor anchor;
  bool multiline = false;
  EditorColors colors;
  std::optional<std::size_t> max_len;
  ToolValues extra;

  static EditField of(const EditText& edit, const geom::Rect& screen_rect);

  // True for a Text or WrappedText operation lying wholly inside the field,
  // borders included: the shell draws the field over it.
  bool covers(const DrawOp& op) const noexcept;
};

}  // namespace tavrendol::paint
