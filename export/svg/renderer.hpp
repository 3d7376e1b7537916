#pragma once
// The export renderer: every drawing call appends one SVG element, in call
// order, with the coordinates as given (canvas units, no transform). Texts
// become one filled outline path per glyph (see glyphs.hpp), so the picture
// needs none of the compiled-in fonts where it is opened. The renderer keeps
// the box of everything drawn; finishing frames the picture with a viewBox
// 15 canvas units larger than that box on every side.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/resident.hpp"
#include "export/svg/element.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/extent.hpp"
#include "paint/palette.hpp"
#include "paint/renderer.hpp"
#include "paint/text.hpp"
#include "text/outline.hpp"
#include "text/shaper.hpp"

namespace tavrendol::export_::svg {

inline constexpr std::string_view SVG_NAMESPACE = "http://www.w3.org/2000/svg";
// How far the viewBox reaches beyond the drawing on every side.
inline constexpr float FRAME_MARGIN = 15.0f;
inline constexpr std::string_view LOG_TARGET = "tavrendol_export::svg";

// The SVG text and the box its viewBox frames.
struct Finished {
  std::string svg;
  geom::Rect extent;
};

// An outline glyph of a laid-out line, at its absolute origin.
struct PlacedGlyph {
  char32_t ch = 0;
  std::optional<std::uint16_t> glyph;
  geom::Pos2 origin;
  float advance = 0.0f;
};

class SvgRenderer final : public paint::Renderer {
 public:
  // Opens the layout's face for outlines; the palette is copied. The layout
  // must outlive the renderer.
  SvgRenderer(const paint::Palette& palette, paint::TextLayout& layout);
  ~SvgRenderer() override;

  void rect(const geom::Rect& rect, float radius, paint::Fill fill,
            const paint::Stroke& stroke) override;
  void line_segment(geom::Pos2 a, geom::Pos2 b, const paint::Stroke& stroke) override;
  void line(std::span<const geom::Pos2> points, const paint::Stroke& stroke) override;
  void circle(geom::Pos2 centre, float radius, paint::Fill fill,
              const paint::Stroke& stroke) override;
  void add_convex_polygon(std::span<const geom::Pos2> points, paint::Fill fill,
                          const paint::Stroke& stroke) override;

  geom::Rect text(geom::Pos2 pos, paint::Anchor anchor, std::string_view text,
                  const paint::Font& font, paint::Fill color) override;
  geom::Rect text_wrapped(geom::Pos2 pos, paint::Anchor anchor, std::string_view text,
                          const paint::Font& font, float max_width, paint::Fill color) override;
  void rotated_text(geom::Pos2 pos, paint::Anchor anchor, std::string_view text,
                    const paint::Font& font, paint::Fill color, float angle) override;
  // Measuring draws nothing and leaves the extent alone.
  geom::Vec2 text_size(std::string_view text, const paint::Font& font) override;
  geom::Vec2 text_size_wrapped(std::string_view text, const paint::Font& font, float max_width) override;
  // The layout the text calls draw, so that callers cut texts short exactly
  // where the picture would.
  std::optional<paint::Layout> text_rows(std::string_view text, const paint::Font& font,
                                               float max_width) override;

  // Embeds the asset's bytes unchecked as a data URL over the given box.
  void draw_image(const geom::Rect& rect, const doc::Asset& asset) override;

  // Room for a drawing of about this many bytes of SVG text (a bound weighed
  // on the records, as level_weight gives it, and the hops of the crossings
  // known before drawing), so that the text is written
  // in one piece and finishing need not copy it into another. A drawing that
  // outgrows it is set aside in pieces as without the hint.
  void expect(std::size_t bytes);
  // The drawn box so far, absent before the first drawing call.
  std::optional<geom::Rect> extent() const noexcept { return bounds_.rect(); }

  // The whole SVG text; the renderer is spent.
  Finished finish() &&;

  // Lays the glyphs of a layout out as paths, anchored at pos and rotated
  // about pos by angle (radians) unless it is exactly 0. Answers the anchored,
  // unrotated box, also when nothing is drawn.
  geom::Rect draw_glyphs(const paint::Layout& layout, paint::Anchor anchor,
                         const paint::Font& font, paint::Fill color, geom::Pos2 pos, float angle);
  // The glyph of each glyph of one line: the layout's own when any carries
  // one, else those of shaping the line again, else the character map's.
  std::vector<std::optional<std::uint16_t>> identify(std::span<const PlacedGlyph> line);

 private:
  void fill_attributes(paint::Fill fill);
  void stroke_attributes(const paint::Stroke& stroke);
  // Writes the element begun in writer_ as the next child of the root.
  void append_element();
  // Called between children: sets a full piece of the text aside.
  void end_child();

  text::Outlines outlines_;
  // Shaping again is rare (layouts carry their glyphs): opened on first use.
  std::optional<text::Shaper> shaper_;
  paint::TextLayout& layout_;
  paint::Palette palette_;
  paint::Bounds bounds_;
  bool warned_ = false;
  // The root's children as text, each after its line feed: full pieces set
  // aside, then the piece being written. Pieces of a fixed size come from
  // (and go back to) the allocator's heap, so a large export touches fresh
  // memory once, for the finished text, instead of at every doubling of one
  // growing string.
  static constexpr std::size_t PIECE = std::size_t{1} << 16;
  // The size of the piece being written: PIECE, or what expect() asked for.
  std::size_t piece_ = PIECE;
  std::vector<std::string> pieces_;
  std::string text_;
  // The text of a large drawing fills one reserved piece of a generous
  // bound: its pages come resident a stretch ahead of the writing, not one
  // fault at a time, and the bound's untouched tail stays unmapped.
  base::ResidentAhead resident_;
  ElementWriter writer_;
  // Scratch of the text calls.
  std::string scratch_;
  std::vector<PlacedGlyph> line_;
};

}  // namespace tavrendol::export_::svg
