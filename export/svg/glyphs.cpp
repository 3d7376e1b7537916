/*
 * Draws laid-out text as filled SVG paths, one per glyph outline, for SvgRenderer's text calls.
 * Each call lays the text out through layout_. draw_glyphs then places the glyphs, resolves their
 * identifiers line by line through identify, and appends one path per outline to text_. The fill
 * attributes are written only once and shared by every path. append_glyph_path turns font-unit
 * commands into path data through Mapper's scale and y flip. A rotated text is wrapped afterwards
 * in a group inserted before its paths.
 */
#include "export/svg/glyphs.hpp"

#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

#include "base/log.hpp"
#include "base/utf8.hpp"
#include "export/svg/number.hpp"
#include "export/svg/renderer.hpp"

namespace tavrendol::export_::svg {
namespace {

using paint::Anchor;
using paint::Fill;

// This is the maximum width for the calls that do not wrap, so no row is wider than it.
constexpr float UNWRAPPED = std::numeric_limits<float>::infinity();
// Radians to degrees, as the rotate() transform takes them.
constexpr float DEGREES_PER_RADIAN = 57.29578f;

struct Mapper {
  std::string& out;
  float scale;
  geom::Pos2 origin;

  // Scales font units to the font size and flips y about the baseline. At size 16 and 1000 units
  // per em the scale is 0.016, so (500, 700) from origin (10, 40) maps to 18 and 40 − 11.2 = 28.8.
  void point(float x, float y) {
    append_number(out, x * scale + origin.x);
    out += ',';
    append_number(out, origin.y - y * scale);
  }
};

}  // namespace

void append_glyph_path(std::string& out, const text::Path& commands, float units_per_em,
                       const paint::Font& font, geom::Pos2 origin) {
  Mapper map{out, font.size / units_per_em, origin};
  bool first = true;
  for (const text::PathCmd& command : commands) {
    // No blank is written before the first command.
    if (!first) out += ' ';
    first = false;
    std::visit(
        [&](const auto& c) {
          using C = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<C, text::Move>) {
            out += 'M';
            map.point(c.x, c.y);
          } else if constexpr (std::is_same_v<C, text::Line>) {
            out += 'L';
            map.point(c.x, c.y);
          } else if constexpr (std::is_same_v<C, text::Quad>) {
            out += 'Q';
            map.point(c.x1, c.y1);
            out += ',';
            map.point(c.x, c.y);
          } else if constexpr (std::is_same_v<C, text::Curve>) {
            out += 'C';
            map.point(c.x1, c.y1);
            out += ',';
            map.point(c.x2, c.y2);
            out += ',';
            map.point(c.x, c.y);
          } else {
            // Any other command, Close among them, writes z with no point.
            out += 'z';
          }
        },
        command);
  }
}

std::string glyph_path(const text::Path& commands, float units_per_em, const paint::Font& font,
                       geom::Pos2 origin) {
  std::string out;
  append_glyph_path(out, commands, units_per_em, font, origin);
  return out;
}

geom::Rect SvgRenderer::text(geom::Pos2 pos, Anchor anchor, std::string_view text, const paint::Font& font,
                             Fill color) {
  return draw_glyphs(*layout_.layout(text, font, UNWRAPPED), anchor, font, color, pos, 0.0f);
}

geom::Rect SvgRenderer::text_wrapped(geom::Pos2 pos, Anchor anchor, std::string_view text,
                                     const paint::Font& font, float max_width, Fill color) {
  return draw_glyphs(*layout_.layout(text, font, max_width), anchor, font, color, pos, 0.0f);
}

void SvgRenderer::rotated_text(geom::Pos2 pos, Anchor anchor, std::string_view text, const paint::Font& font,
                               Fill color, float angle) {
  draw_glyphs(*layout_.layout(text, font, UNWRAPPED), anchor, font, color, pos, angle);
}

geom::Vec2 SvgRenderer::text_size(std::string_view text, const paint::Font& font) {
  const paint::LayoutSize layout = layout_.size(text, font, UNWRAPPED);
  return {layout.width, layout.height};
}

geom::Vec2 SvgRenderer::text_size_wrapped(std::string_view text, const paint::Font& font, float max_width) {
  const paint::LayoutSize layout = layout_.size(text, font, max_width);
  return {layout.width, layout.height};
}

std::optional<paint::Layout> SvgRenderer::text_rows(std::string_view text, const paint::Font& font,
                                                          float max_width) {
  // Returns a copy of the layout that text_wrapped would draw for the same arguments.
  return *layout_.layout(text, font, max_width);
}

geom::Rect SvgRenderer::draw_glyphs(const paint::Layout& layout, Anchor anchor, const paint::Font& font,
                                    Fill color, geom::Pos2 pos, float angle) {
  const geom::Rect box = paint::anchored_box(pos, anchor, layout.width, layout.height);
  // With no rows nothing is written and the bounds are left unchanged; only the box is returned.
  if (layout.rows.empty()) return box;

  const float units_per_em = outlines_.metrics().units_per_em;
  // Every path of the text has the same fill; its attributes sort after "d".
  writer_.begin("path");
  fill_attributes(color);
  scratch_.clear();
  // scratch_ now holds the sorted fill attributes, which are appended after each path's d.
  writer_.write_attributes(scratch_);
  // Marks where this text's paths begin, so that a rotation group can be inserted in front of
  // them.
  const std::size_t start = text_.size();
  // A line runs up to and including the next row that a line break ends;
  // each line is identified on its own.
  for (std::size_t first = 0; first < layout.rows.size();) {
    std::size_t end = first;
    while (end < layout.rows.size() && !layout.rows[end++].hard_break) {
    }
    line_.clear();
    for (std::size_t r = first; r < end; ++r) {
      const paint::Row& row = layout.rows[r];
      for (const paint::Glyph& g : row.glyphs)
        line_.push_back(PlacedGlyph{g.ch, g.glyph, {g.x + row.x + box.min.x, g.y + row.y + box.min.y}, g.advance});
    }
    first = end;
    // Identification is done per line, so re-shaping sees context across soft wraps but never
    // across a hard break.
    const std::vector<std::optional<std::uint16_t>> ids = identify(line_);
    for (std::size_t i = 0; i < line_.size(); ++i) {
      if (!ids[i]) continue;
      const std::shared_ptr<const text::Path> outline = outlines_.outline(*ids[i]);
      // A space has no contours and draws nothing.
      if (!outline || outline->empty()) continue;
      // Path data is numbers, commas, spaces and command letters: nothing to
      // escape.
      text_ += "\n<path d=\"";
      append_glyph_path(text_, *outline, units_per_em, font, line_[i].origin);
      text_ += '"';
      text_ += scratch_;
      text_ += "/>";
    }
  }
  // When every glyph lacked an identifier or contours, nothing was written, so there is no group,
  // no bounds and no end_child.
  if (text_.size() == start) return box;

  // -0 is exactly 0 as well; NaN is not, and is written as it is.
  const bool rotated = !(angle == 0.0f);
  if (rotated) {
    writer_.begin("g");
    std::string& transform = writer_.raw("transform");
    transform += "rotate(";
    append_number(transform, angle * DEGREES_PER_RADIAN);
    transform += ' ';
    append_number(transform, pos.x);
    transform += ' ';
    append_number(transform, pos.y);
    transform += ')';
    // The group's start tag, preceded by its line feed, goes in front of this text's paths, and
    // its closing tag is appended after them.
    scratch_.assign(1, '\n');
    writer_.write_open(scratch_);
    text_.insert(start, scratch_);
    ElementWriter::close(text_, "g");
    // The rotation centre counts toward the bounds as well as the box.
    bounds_.point(pos.x, pos.y);
  }
  // The unrotated box: a rotated text's true extent is left to the margin.
  bounds_.point(box.min.x, box.min.y);
  bounds_.point(box.max.x, box.max.y);
  end_child();
  return box;
}

std::vector<std::optional<std::uint16_t>> SvgRenderer::identify(std::span<const PlacedGlyph> line) {
  std::vector<std::optional<std::uint16_t>> ids;
  ids.reserve(line.size());
  bool carried = false;
  // If any glyph of the line carries an identifier, the layout's identifiers are used as they are,
  // absent ones included.
  for (const PlacedGlyph& g : line) carried = carried || g.glyph.has_value();
  if (carried) {
    for (const PlacedGlyph& g : line) ids.push_back(g.glyph);
    return ids;
  }

  // A layout without glyphs (not our shaper's): shape the line again and
  // give the glyphs to the cluster starts; a glyph of no advance continues a
  // cluster.
  std::string text;
  std::size_t starts = 0;
  for (const PlacedGlyph& g : line) {
    base::append(text, g.ch);
    // A glyph whose advance is not at most zero, NaN included, starts a cluster.
    if (!(g.advance <= 0.0f)) ++starts;
  }
  // The shaper is built from the layout's typeface when first needed, and then kept.
  if (!shaper_) shaper_.emplace(layout_.typeface());
  const std::vector<std::uint16_t> shaped = shaper_->glyph_ids(text);
  // Take "ffi" laid out as an f with advance 10 followed by two glyphs of advance 0. That is one
  // start, so one shaped ligature goes to the first f, and the other two get none and draw
  // nothing.
  if (shaped.size() == starts) {
    std::size_t next = 0;
    for (const PlacedGlyph& g : line)
      ids.push_back(g.advance <= 0.0f ? std::nullopt : std::optional<std::uint16_t>(shaped[next++]));
    return ids;
  }
  // The warning is logged once per renderer; later mismatches fall back without a log.
  if (!warned_) {
    warned_ = true;
    base::event_with_fields(base::Level::Warn, LOG_TARGET,
                                 "export: re-shaping disagreed with the layout; glyph identity falls back to the "
                                 "character map, which draws ligature clusters stacked",
                                 "text={}", text);
  }
  for (const PlacedGlyph& g : line) ids.push_back(outlines_.glyph_index(g.ch));
  return ids;
}

}  // namespace tavrendol::export_::svg
