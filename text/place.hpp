#pragma once
// Placing the shaped glyphs of one line along the pen, with an entry for every
// char: line breaking counts on it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "paint/font.hpp"
#include "paint/text.hpp"
#include "text/metrics.hpp"
#include "text/shaper.hpp"

namespace tavrendol::text {

// The state of placing one line.
struct Placing {
  std::string_view text;
  float ascent = 0.0f;  // scaled
  float pen = 0.0f;
  std::vector<paint::Glyph> glyphs;
  std::optional<std::uint64_t> cluster;  // of the latest shape
  std::size_t cluster_glyphs = 0;        // glyphs appended for it

  // Gives the chars of the latest cluster, up to byte offset `end`, that got
  // no glyph of their own a filler entry: no glyph id, zero advance. Nothing
  // happens before the first cluster or when `end` lies before the cluster.
  void pad(std::uint64_t end);
};

// One line, unwrapped: a glyph entry per shape, then fillers so that a
// cluster of k glyphs over m chars has max(k, m) entries.
std::vector<paint::Glyph> place(std::span<const Shape> shapes, std::string_view text,
                                      const Metrics& metrics, const paint::Font& font);

}  // namespace tavrendol::text
