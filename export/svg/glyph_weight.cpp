/*
 * Bounds, face by face, the SVG bytes each glyph's path element can take, and sums those bounds
 * over a text. GlyphWeights::of builds one table per face on its first request: every glyph
 * outline is traced and weighed through of_outline, and then the ASCII characters are resolved
 * into a fixed table. Characters outside ASCII are resolved on demand. Those the character map
 * lacks are shaped alone once and cached. TextWeigher takes the heaviest weight over one face or
 * over all faces.
 */
#include "export/svg/glyph_weight.hpp"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <variant>

#include "base/sat.hpp"
#include "base/utf8.hpp"
#include "export/svg/element_weight.hpp"
#include "paint/text.hpp"

namespace tavrendol::export_::svg {

namespace {

// A weight beyond 32 bits is stored as the 32-bit maximum instead of wrapping.
std::uint32_t narrowed(std::size_t bytes) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(bytes, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::size_t GlyphWeights::of_outline(const text::Path& outline) {
  if (outline.empty()) return 0;
  // One blank between commands; a point is "x,y" and the points of a curve
  // are joined by commas.
  std::size_t data = outline.size() - 1;
  for (const text::PathCmd& command : outline) {
    const std::size_t points = std::visit(
        [](const auto& c) -> std::size_t {
          using C = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<C, text::Quad>) return 2;
          if constexpr (std::is_same_v<C, text::Curve>) return 3;
          if constexpr (std::is_same_v<C, text::Close>) return 0;
          return 1;
        },
        command);
    // A command is its letter plus, for each point, x, a comma and y at full width, plus the
    // commas between points. A cubic takes 1 + 3 × 25 + 2 = 78 bytes and a close takes 1. So Move,
    // Line, Close with 2 blanks and GLYPH_PATH's 56 come to 56 + 2 + 26 + 26 + 1 = 111.
    data += 1 + points * (2 * COORDINATE_CHARS + 1) + (points > 0 ? points - 1 : 0);
  }
  return weight::GLYPH_PATH + data;
}

GlyphWeights::GlyphWeights(paint::FaceIndex face) : outlines_(face), shaper_(face) {
  // Each traced afresh and let go once measured: none is kept.
  by_glyph_.resize(outlines_.glyph_count());
  for (std::size_t g = 0; g < by_glyph_.size(); ++g) {
    by_glyph_[g] = narrowed(of_outline(outlines_.trace(static_cast<std::uint16_t>(g))));
    largest_ = std::max<std::size_t>(largest_, by_glyph_[g]);
  }
  for (char32_t ch = 0; ch < ascii_.size(); ++ch) ascii_[ch] = narrowed(looked_up(ch));
}

const GlyphWeights& GlyphWeights::of(paint::FaceIndex face) {
  // Each face's table is a function-local static, built on its first request and shared from then
  // on. Roboto, and any value outside the listed cases, falls through to the Roboto table.
  switch (face) {
    case paint::FaceIndex::Forum: {
      static const GlyphWeights forum(paint::FaceIndex::Forum);
      return forum;
    }
    case paint::FaceIndex::Iosevka: {
      static const GlyphWeights iosevka(paint::FaceIndex::Iosevka);
      return iosevka;
    }
    case paint::FaceIndex::Excalifont: {
      static const GlyphWeights excalifont(paint::FaceIndex::Excalifont);
      return excalifont;
    }
    case paint::FaceIndex::Roboto:
      break;
  }
  static const GlyphWeights roboto(paint::FaceIndex::Roboto);
  return roboto;
}

std::size_t GlyphWeights::of_char(char32_t ch) const {
  return ch < ascii_.size() ? ascii_[ch] : looked_up(ch);
}

std::size_t GlyphWeights::of_glyph(std::size_t glyph) const {
  // An identifier past the face's glyph count is weighed as the face's largest glyph, so the
  // result stays an upper bound.
  return glyph < by_glyph_.size() ? by_glyph_[glyph] : largest_;
}

std::size_t GlyphWeights::looked_up(char32_t ch) const {
  if (const std::optional<std::uint16_t> glyph = outlines_.glyph_index(ch)) return of_glyph(*glyph);
  // The borrow taken in the condition ends with this if statement, so it is released before
  // borrow_mut below.
  if (auto known = unmapped_.borrow(); known->contains(ch)) return known->at(ch);
  std::size_t bytes = 0;
  // The character is shaped on its own, and the weights of the glyphs it yields are summed with
  // saturation.
  for (const std::uint16_t glyph : shaper_.glyph_ids(base::encode(ch))) bytes = base::sat_add(bytes, of_glyph(glyph));
  unmapped_.borrow_mut()->emplace(ch, narrowed(bytes));
  return bytes;
}

TextWeigher::TextWeigher(std::optional<paint::FaceIndex> face) {
  if (face) {
    faces_.push_back(&GlyphWeights::of(*face));
    return;
  }
  // With no face given, every compiled-in face is kept, so that of_char can take the heaviest.
  for (int f = 0; f < paint::FACE_COUNT; ++f) faces_.push_back(&GlyphWeights::of(static_cast<paint::FaceIndex>(f)));
}

std::size_t TextWeigher::of_char(char32_t ch) const {
  std::size_t most = 0;
  for (const GlyphWeights* face : faces_) most = std::max(most, face->of_char(ch));
  return most;
}

std::size_t TextWeigher::text(std::string_view text) const {
  // Only the part that layout keeps before eliding is counted, followed by the ellipsis's own
  // characters.
  const std::optional<std::size_t> cut = paint::elision_point(text);
  const std::string_view laid = cut ? text.substr(0, *cut) : text;
  std::size_t bytes = 0;
  for (std::size_t at = 0; at < laid.size();) {
    const base::Decoded d = base::decode(laid, at);
    at += d.length;
    // Lines are laid out apart: the break itself is no glyph.
    if (d.ch != U'\n') bytes = base::sat_add(bytes, of_char(d.ch));
  }
  if (cut) {
    base::for_each_char(paint::ELLIPSIS, [&](char32_t ch, std::size_t) { bytes = base::sat_add(bytes, of_char(ch)); });
  }
  return bytes;
}

}  // namespace tavrendol::export_::svg
