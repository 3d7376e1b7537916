#pragma once
// The title block in the bottom-right corner of every exported PDF page: the
// diagram's name and author, revision and date, the path of the scope on the
// page and where the export comes from, as label and value pairs in three
// columns inside a thin frame with rounded corners.
//
// Values too wide for their column lose their front behind an ellipsis; the
// path drops whole leading segments first, so that the innermost scopes stay
// readable, and every ancestor it still names links to that ancestor's page.
// Texts are measured with the same text layout the canvas uses, so the
// widths here are the widths the embedded font draws.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/title_block.hpp"
#include "export/pdf/font.hpp"
#include "export/pdf/surface.hpp"
#include "geom/rect.hpp"
#include "paint/font.hpp"
#include "paint/text.hpp"
#include "paint/theme.hpp"

namespace tavrendol::export_::pdf {

// The theme's colour for a role, as the PDF writer takes it.
Rgb rgb_of(const paint::Theme& theme, paint::Role role);

// Measures unwrapped texts in one font through a text layout.
struct Measuring {
  paint::TextLayout& layout;
  paint::Font font;

  paint::LayoutSize size(std::string_view text) const;
  float width(std::string_view text) const { return size(text).width; }
};

// The ellipsis that stands for what was cut off (paint::ELLIPSIS), and the
// path's form of it.
using paint::ELLIPSIS;
inline constexpr std::string_view ELIDED_PATH = "…/";

// The text when it fits the width; otherwise "…" and the longest tail that
// fits, cutting one code point at a time from the front ("…" when even the
// ellipsis alone is too wide).
std::string shortened(const Measuring& measuring, std::string_view text, float max_width);

// The segments of a path that are shown, the last ones in order.
struct Kept {
  std::vector<std::string> segments;
  std::string_view prefix;  // empty, or ELIDED_PATH when leading segments were dropped
  std::size_t dropped = 0;  // how many leading segments were dropped
  friend bool operator==(const Kept&, const Kept&) = default;
};

// The path fitted to the width by dropping leading segments. The last
// segment is always kept whole, even when it alone does not fit. Only the
// kept segments are copied: a page costs what its title block shows, not
// the depth of its path.
Kept fit_segments(const Measuring& measuring, std::span<const std::string> segments, float max_width);

// One cell ready to draw.
struct Laid {
  std::string shown;
  std::optional<Kept> kept;  // for a fitted path
  std::string_view label;
  bool muted = true;  // the value in the label's colour; else in the title's

  // Draws the label at (x, baseline y) and the value after the column's
  // labels, both in the font at the size; returns the value's x, whether or
  // not there was a value to draw.
  float draw(PdfSurface& surface, const paint::Theme& theme, const PdfFontRef& font, float x, float y,
             float label_width, float size) const;
};

// One column of cells: labels left-aligned, values after the widest label.
struct Column {
  std::vector<Laid> cells;
  float label_width = 0.0f;  // the widest label
  float width = 0.0f;        // what the column takes: 0 without cells

  // With `fit`, path values drop leading segments to fit; every other value
  // is shortened from the front.
  static Column lay_out(const Measuring& measuring, const std::vector<editor::model::Cell>& cells, bool fit,
                        float column_width);
};

// A path segment of the title block that leads to an ancestor's page.
struct PathLink {
  geom::Rect rect;  // page points, top-left origin
  std::uint32_t page = 0;
  std::string name;
  friend bool operator==(const PathLink&, const PathLink&) = default;
};

// What the title block leaves for the page.
struct Printed {
  geom::Rect frame;
  std::vector<PathLink> links;
};

// Sizes of the title block derived from its text size s.
struct TitleBlockSizes {
  float text = 0.0f;   // s
  float pitch = 0.0f;  // s + 4: from one baseline to the next

  // The "title" font size of the theme in points (× 0.75).
  static TitleBlockSizes of(const paint::Theme& theme);
  // The band kept free for the title block at the bottom of a page.
  float band() const { return pitch * 4.0f + 6.0f; }
};

// Radius of the frame's corners and the distance of a quarter circle's
// control points from its ends, per unit of radius.
inline constexpr float FRAME_RADIUS = 3.0f;
inline constexpr float KAPPA = 0.5522848f;

// The title block of one page of the given size: laid out, drawn and framed.
// `ancestors` are the pages of the path's leading segments, outermost first;
// the segment at index i links to ancestors[i] when there is one.
Printed draw_title_block(PdfSurface& surface, const paint::Theme& theme, const PdfFontRef& font,
                         const Measuring& measuring, const TitleBlockSizes& sizes,
                         const editor::model::TitleBlock& title_block, std::span<const std::string> segments,
                         std::span<const std::uint32_t> ancestors);

}  // namespace tavrendol::export_::pdf
