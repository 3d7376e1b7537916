/*
 * Lays each shaped glyph at the pen in scaled units, then advances the pen. Placing tracks the
 * current cluster so that pad can give zero-advance fillers to the chars beyond that cluster's
 * glyphs, whenever the cluster changes and at the line's end.
 */
#include "text/place.hpp"

#include <algorithm>

#include "base/utf8.hpp"

namespace tavrendol::text {

constexpr char32_t REPLACEMENT = U'\uFFFD';

void Placing::pad(std::uint64_t end) {
  if (!cluster || end < *cluster) return;
  const std::uint64_t size = text.size();
  std::uint64_t at = std::min(*cluster, size);
  const std::uint64_t stop = std::min(end, size);
  // Invalid bytes, and a char that runs past `end`, decode as U+FFFD, one
  // byte each.
  const std::string_view part = text.substr(0, static_cast<std::size_t>(stop));
  // skip passes over as many chars as the cluster got glyphs: text "fi" shaped as one glyph at
  // cluster 0 gives pad(2) a skip of 1, so 'f' is passed and 'i' gets a filler.
  std::size_t skip = cluster_glyphs;
  while (at < stop) {
    const base::Decoded d = base::decode(part, static_cast<std::size_t>(at));
    at += d.length;
    if (skip > 0) {
      --skip;
      continue;
    }
    glyphs.push_back(paint::Glyph{d.ch, std::nullopt, pen, ascent, 0.0f, ascent});
  }
}

std::vector<paint::Glyph> place(std::span<const Shape> shapes, std::string_view text,
                                      const Metrics& metrics, const paint::Font& font) {
  // At size 16 and 2048 units per em the scale is 1/128, so an advance of 1024 units becomes 8.
  const float scale = font.size / metrics.units_per_em;
  Placing p{text, metrics.ascent * scale, 0.0f, {}, std::nullopt, 0};
  p.glyphs.reserve(std::max(shapes.size(), base::char_count(text)));
  for (const Shape& shape : shapes) {
    if (p.cluster != shape.cluster) {
      p.pad(shape.cluster);
      p.cluster = shape.cluster;
      p.cluster_glyphs = 0;
    }
    char32_t ch = REPLACEMENT;
    if (shape.cluster < text.size() && base::is_char_boundary(text, static_cast<std::size_t>(shape.cluster)))
      ch = base::decode(text, static_cast<std::size_t>(shape.cluster)).ch;
    const float advance = shape.advance * scale;
    p.glyphs.push_back(paint::Glyph{ch, shape.glyph, p.pen, p.ascent, advance, p.ascent});
    p.pen += advance;
    ++p.cluster_glyphs;
  }
  p.pad(text.size());
  return std::move(p.glyphs);
}

}  // namespace tavrendol::text
