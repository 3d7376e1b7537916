#pragma once
// Laid-out text: the interface through which the canvas, the bounds measurer
// and export lay texts out, and the rows of placed glyphs it answers with.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paint/font.hpp"

namespace tavrendol::paint {

// One placed entry of a row. Every char of a left-to-right text has an entry;
// the chars of a multi-char cluster after the first k (k = the cluster's glyph
// count) are fillers with no glyph id and zero advance.
struct Glyph {
  char32_t ch = 0;
  std::optional<std::uint16_t> glyph;
  float x = 0.0f;        // pen position from the start of the row
  float y = 0.0f;        // baseline below the row's top: the scaled ascent
  float advance = 0.0f;  // scaled advance, 0 for fillers
  float ascent = 0.0f;   // the scaled ascent (same as y)
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

struct Row {
  std::vector<Glyph> glyphs;
  float x = 0.0f;       // always 0
  float y = 0.0f;       // top of the row from the top of the layout
  float height = 0.0f;  // the line height
  bool hard_break = false;  // the row ends a line that a newline ends
  friend bool operator==(const Row&, const Row&) = default;
};

struct Layout {
  std::vector<Row> rows;
  float width = 0.0f;   // widest row
  float height = 0.0f;  // sum of row heights
  friend bool operator==(const Layout&, const Layout&) = default;
};

// A layout never changes once made, so it is handed out shared: a cache gives
// every caller the same one instead of a copy of its rows.
using SharedLayout = std::shared_ptr<const Layout>;

// The width and height of a layout, for callers that only place its box.
struct LayoutSize {
  float width = 0.0f;
  float height = 0.0f;
  friend bool operator==(const LayoutSize&, const LayoutSize&) = default;
};

// The most characters of one text that are laid out. A longer text is laid
// out, drawn and exported as its first MAX_LAID_OUT_CHARS characters
// followed by ELLIPSIS; the document keeps it whole. No label shows that much
// of itself, and a text box shows at most 512 rows, but a document written
// elsewhere may hold a title of millions of characters, and shaping and
// drawing all of them would hold up every frame that shows it.
inline constexpr std::size_t MAX_LAID_OUT_CHARS = 10'000;
inline constexpr std::string_view ELLIPSIS = "…";

// Where a text too long to lay out whole is cut: the byte length of its
// first MAX_LAID_OUT_CHARS characters; none for a text laid out whole. Every
// byte that does not continue a UTF-8 sequence counts as a character, as
// decoding reads a malformed byte as one U+FFFD.
constexpr std::optional<std::size_t> elision_point(std::string_view text) noexcept {
  if (text.size() <= MAX_LAID_OUT_CHARS) return std::nullopt;
  std::size_t chars = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u) continue;
    if (chars == MAX_LAID_OUT_CHARS) return at;
    ++chars;
  }
  return std::nullopt;
}

// The text as it is laid out: the text itself, or its start and ELLIPSIS,
// written into `elided`, which must outlive the answer.
inline std::string_view laid_out_view(std::string_view text, std::string& elided) {
  const std::optional<std::size_t> cut = elision_point(text);
  if (!cut) return text;
  elided.assign(text.substr(0, *cut));
  elided += ELLIPSIS;
  return elided;
}

// The same as a string of its own.
inline std::string laid_out_text(std::string_view text) {
  std::string elided;
  return std::string(laid_out_view(text, elided));
}

class TextLayout {
 public:
  virtual ~TextLayout() = default;
  // The face the layout shapes with.
  virtual FaceIndex typeface() const = 0;
  // Lays a text out in the pixels of the font size; max_width +infinity
  // means no wrapping. Never null. A text longer than MAX_LAID_OUT_CHARS is
  // laid out as `laid_out_text` shows it.
  virtual SharedLayout layout(std::string_view text, const Font& font, float max_width) = 0;
  // The size of that layout.
  virtual LayoutSize size(std::string_view text, const Font& font, float max_width) {
    const SharedLayout laid = layout(text, font, max_width);
    return {laid->width, laid->height};
  }
};

}  // namespace tavrendol::paint
