#pragma once
// What a text weighs as glyph outlines: the most bytes of SVG the paths of
// its glyphs can take, known without laying the text out or tracing a
// glyph. Every glyph of each compiled-in face is measured once, the first
// time its face is asked about: its outline's commands and points, each
// coordinate counted at COORDINATE_CHARS. A text then costs one look-up per
// character, so that an export can know what its texts will write before it
// draws them.
//
// A character is counted as the glyph the face's character map names for it;
// a character the map lacks, as the glyphs the face draws it with when it is
// shaped alone (the stand-in glyph, or the letter and marks it decomposes
// into), shaped once. Shaping in context may draw a glyph the map does not
// name (a ligature, a contextual form); in the compiled-in faces those are
// of the size of the glyphs they stand in for.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/borrow_cell.hpp"
#include "export/svg/element_weight.hpp"
#include "paint/font.hpp"
#include "text/outline.hpp"
#include "text/shaper.hpp"

namespace tavrendol::export_::svg {

// The most bytes one glyph's path element takes at any size and place,
// by glyph identifier, for one face.
class GlyphWeights {
 public:
  // Measured on first use and kept for the process.
  static const GlyphWeights& of(paint::FaceIndex face);

  // The path element of the glyph the character map names for `ch`, or the
  // path elements of what the face draws in its place; 0 for a glyph
  // without contours.
  std::size_t of_char(char32_t ch) const;

  // The most bytes a path element takes for an outline: the element and its
  // fill, and the commands with every coordinate at COORDINATE_CHARS; 0 for
  // an outline without commands, which draws nothing.
  static std::size_t of_outline(const text::Path& outline);

 private:
  explicit GlyphWeights(paint::FaceIndex face);
  std::size_t looked_up(char32_t ch) const;

  std::size_t of_glyph(std::size_t glyph) const;

  text::Outlines outlines_;
  text::Shaper shaper_;
  std::vector<std::uint32_t> by_glyph_;
  std::size_t largest_ = 0;
  // The characters of most texts, looked up once.
  std::array<std::uint32_t, 128> ascii_{};
  // The characters the map lacks, shaped once each.
  mutable base::BorrowCell<std::unordered_map<char32_t, std::uint32_t>> unmapped_;
};

// Weighs texts drawn in one face, or in whichever compiled-in face the text
// layout shapes with when the caller does not know it.
class TextWeigher {
 public:
  explicit TextWeigher(std::optional<paint::FaceIndex> face);

  // The most bytes of the glyph paths one text call writes for `text`: every
  // character of the text as it is laid out (cut short with an ellipsis past
  // paint::MAX_LAID_OUT_CHARS), line breaks apart, which draw nothing.
  // Saturates.
  std::size_t text(std::string_view text) const;
  // The weight of one character.
  std::size_t of_char(char32_t ch) const;

 private:
  std::vector<const GlyphWeights*> faces_;
};

}  // namespace tavrendol::export_::svg
