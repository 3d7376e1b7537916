#pragma once
// Text as glyph outlines. The renderer's text calls lay the text out with the
// caller's text layout, exactly as the live canvas does, and write one filled
// path per glyph traced from the face's outline, so an exported picture looks
// the same without the fonts. The text members of SvgRenderer live in
// glyphs.cpp; this header holds the outline transform they share.

#include <string>

#include "geom/pos2.hpp"
#include "paint/font.hpp"
#include "text/outline.hpp"

namespace tavrendol::export_::svg {

// Appends the path data of a glyph outline (font units, y up) scaled to the
// font size, flipped so that y grows downward and placed with its origin on
// the baseline point `origin`: "M x,y", "L x,y", "Q cx,cy,x,y",
// "C c1x,c1y,c2x,c2y,x,y" and "z", separated by single spaces.
void append_glyph_path(std::string& out, const text::Path& commands, float units_per_em,
                       const paint::Font& font, geom::Pos2 origin);
std::string glyph_path(const text::Path& commands, float units_per_em, const paint::Font& font,
                       geom::Pos2 origin);

}  // namespace tavrendol::export_::svg
