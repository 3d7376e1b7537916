#pragma once
// The text-edit field as the shell receives it, and what the shell answers
// for it.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "geom/rect.hpp"
#include "paint/canvas.hpp"
#include "paint/draw_op.hpp"
#include "paint/font.hpp"
#include "paint/renderer.hpp"
#include "paint/theme.hpp"

namespace tavrendol::paint::edit {

// Every value of the tool's EditText, with its own copies of the texts, and
// its rectangle in screen pixels.
struct EditField {
  std::uint64_t key = 0;
  std::string text;
  std::optional<std::string> hint;
  font::Font font;  // shares the request's family string
  std::optional<float> max_width;
  geom::Rect rect;  // screen pixels
  renderer::Anchor anchor;
  bool multiline = false;
  theme::EditorColors colors;
  std::optional<std::size_t> max_len;
  canvas::ToolValues extra;

  static EditField of(const canvas::EditText& edit, const geom::Rect& screen_rect);

  // True for a Text or WrappedText operation lying wholly inside the field,
  // borders included: the shell draws the field over it.
  bool covers(const DrawOp& op) const noexcept;
};

// The shell's answer for an edit field.
namespace text_outcome {
struct Commit {
  std::string text;
  friend bool operator==(const Commit&, const Commit&) = default;
};
struct Cancel {
  friend bool operator==(const Cancel&, const Cancel&) = default;
};
// The edited text; the user asked for the next field.
struct Advance {
  std::string text;
  friend bool operator==(const Advance&, const Advance&) = default;
};
}  // namespace text_outcome

using TextOutcome = std::variant<text_outcome::Commit, text_outcome::Cancel, text_outcome::Advance>;

}  // namespace tavrendol::paint::edit
