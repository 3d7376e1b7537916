#pragma once
// Line breaking: the placed glyphs of each line become the rows of a layout,
// each line wrapped greedily to a maximum width.

#include <vector>

#include "paint/font.hpp"
#include "paint/text.hpp"
#include "text/metrics.hpp"

namespace tavrendol::text {

// `lines` holds one array of placed glyphs per newline-separated line, x
// running from 0 at the line's start. A maximum width of +infinity never
// wraps.
paint::Layout rows_of(std::vector<std::vector<paint::Glyph>> lines, const Metrics& metrics,
                            const paint::Font& font, float max_width);

}  // namespace tavrendol::text
