// The title block of exported PDF pages: shortening values from the front,
// fitting the scope path by dropping leading segments, the columns, the
// placement in the page's corner, the path links and the frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/pdf/font.hpp"
#include "export/pdf/surface.hpp"
#include "export/pdf/title_block.hpp"
#include "paint/text.hpp"
#include "paint/theme.hpp"

namespace tavrendol::export_::pdf {
namespace pdf_title_block_cases {

using editor::model::Cell;
using editor::model::TitleBlock;
using editor::model::Value;

// Every code point is 10 wide (the ellipsis too), every line 12 high with its
// baseline 9 below its top; the text "nan" measures as not a number.
class MonoLayout final : public paint::TextLayout {
 public:
  paint::FaceIndex typeface() const override { return paint::FaceIndex::Roboto; }
  paint::SharedLayout layout(std::string_view text, const paint::Font&, float) override {
    paint::Layout laid;
    paint::Row row;
    row.height = 12.0f;
    float x = 0.0f;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if ((static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u) continue;
      row.glyphs.push_back(paint::Glyph{static_cast<char32_t>(text[i]), 1, x, 9.0f, 10.0f, 9.0f});
      x += 10.0f;
    }
    laid.rows.push_back(std::move(row));
    laid.width = text == "nan" ? std::numeric_limits<float>::quiet_NaN() : x;
    laid.height = 12.0f;
    return std::make_shared<const paint::Layout>(std::move(laid));
  }
};

struct Mono {
  MonoLayout layout;
  Measuring measuring{layout, paint::Font::canvas(11.25f)};
};

TEST(TitleBlockShortening, KeepsTheLongestTailThatFitsBehindAnEllipsis) {
  struct Case {
    std::string_view text;
    float max;
    std::string_view shown;
  };
  const Case cases[] = {
      {"abc", 30.0f, "abc"},         // fits as it is
      {"abcdef", 40.0f, "…def"},     // "…" and three characters
      {"abcdef", 45.0f, "…def"},     // a part of a character does not count
      {"abcdef", 10.0f, "…"},        // only the ellipsis fits
      {"abcdef", 5.0f, "…"},         // not even the ellipsis: still the ellipsis
      {"äöüß", 30.0f, "…üß"},        // code points, not bytes, are dropped
      {"日本語の名前", 30.0f, "…名前"},  // three bytes each
      {"", 0.0f, ""},
      {"abc", std::numeric_limits<float>::quiet_NaN(), "…"},
  };
  Mono mono;
  for (const Case& c : cases)
    EXPECT_EQ(shortened(mono.measuring, c.text, c.max), c.shown) << c.text << " within " << c.max;
}

TEST(TitleBlockShortening, PathsDropWholeLeadingSegmentsAndKeepTheLastWhole) {
  using Segments = std::vector<std::string>;
  struct Case {
    Segments segments;
    float max;
    Kept kept;
  };
  const Case cases[] = {
      {{}, 100.0f, Kept{}},
      {{"Root"}, 0.0f, Kept{{"Root"}, "", 0}},  // a single segment is never elided
      {{"ab", "cd"}, 50.0f, Kept{{"ab", "cd"}, "", 0}},
      {{"alpha", "beta"}, 30.0f, Kept{{"beta"}, "…/", 1}},
      // "alpha/beta/gamma" is 160 wide, "…/beta/gamma" 120.
      {{"alpha", "beta", "gamma"}, 160.0f, Kept{{"alpha", "beta", "gamma"}, "", 0}},
      {{"alpha", "beta", "gamma"}, 120.0f, Kept{{"beta", "gamma"}, "…/", 1}},
      {{"alpha", "beta", "gamma"}, 80.0f, Kept{{"gamma"}, "…/", 2}},
      {{"alpha", "beta", "gamma"}, 1.0f, Kept{{"gamma"}, "…/", 2}},
      {{"a", "b", "c", "d"}, 50.0f, Kept{{"c", "d"}, "…/", 2}},
  };
  Mono mono;
  for (const Case& c : cases) {
    const Kept kept = fit_segments(mono.measuring, c.segments, c.max);
    EXPECT_EQ(kept, c.kept) << c.segments.size() << " segments within " << c.max;
  }
}

// The mono layout, counting what it is asked to measure.
class CountingLayout final : public paint::TextLayout {
 public:
  paint::FaceIndex typeface() const override { return mono_.typeface(); }
  paint::SharedLayout layout(std::string_view text, const paint::Font& font, float w) override {
    ++calls;
    longest = std::max(longest, text.size());
    return mono_.layout(text, font, w);
  }
  std::size_t calls = 0;
  std::size_t longest = 0;

 private:
  MonoLayout mono_;
};

// A long diagram name and a deep path: the widths only shrink as the front
// is cut, so halving finds what trying one cut after another finds, with a
// few measurements of bounded texts instead of one per character or segment.
TEST(TitleBlockShortening, LongValuesAndDeepPathsTakeAFewMeasurementsEach) {
  CountingLayout layout;
  const Measuring measuring{layout, paint::Font::canvas(11.25f)};
  const std::string name(3'000, 'n');
  EXPECT_EQ(shortened(measuring, name, 100.0f), "…" + std::string(9, 'n'));
  EXPECT_LE(layout.calls, 16u);

  layout.calls = 0;
  std::vector<std::string> path;
  for (int i = 0; i < 20'000; ++i) path.push_back("s" + std::to_string(i % 10));
  // "…/s8/s9" is 70 wide; one more segment makes 100.
  const Kept kept = fit_segments(measuring, path, 95.0f);
  EXPECT_EQ(kept, (Kept{{"s8", "s9"}, "…/", 19'998}));
  EXPECT_LE(layout.calls, 20u);
  // No try copies more of the path than is laid out.
  EXPECT_LE(layout.longest, 4 * paint::MAX_LAID_OUT_CHARS + 8);
}

TEST(TitleBlockColumns, ValuesStartAfterTheWidestLabelAndNaNWidthsNeverWin) {
  Mono mono;
  const std::vector<Cell> cells{
      Cell{{Value::Text{"abcdefghij"}}, "Diagram:", false},  // label 80
      Cell{{Value::Text{"xy"}}, "nan", true},                  // a label that measures NaN
      Cell{{Value::Text{"nan"}}, "Rev:", true},                // a value that measures NaN
  };
  // Values get 150 − 80 − 4 = 66: six code points, the first an ellipsis.
  const Column column = Column::lay_out(mono.measuring, cells, false, 150.0f);
  EXPECT_EQ(column.label_width, 80.0f);
  ASSERT_EQ(column.cells.size(), 3u);
  EXPECT_EQ(column.cells[0].shown, "…fghij");
  EXPECT_EQ(column.cells[0].label, "Diagram:");
  EXPECT_FALSE(column.cells[0].muted);
  EXPECT_EQ(column.cells[1].shown, "xy");
  EXPECT_EQ(column.cells[2].shown, "…an");
  EXPECT_EQ(column.width, 4.0f + 80.0f + 60.0f);

  // Too narrow for any value: each shows the ellipsis; nothing is negative.
  const Column narrow = Column::lay_out(mono.measuring, cells, false, 50.0f);
  EXPECT_EQ(narrow.cells[0].shown, "…");
  EXPECT_EQ(Column::lay_out(mono.measuring, {}, true, 100.0f).width, 0.0f);
}

TEST(TitleBlockColumns, OnlyAFittedPathCarriesItsKeptSegments) {
  Mono mono;
  const std::vector<std::string> segments{"alpha", "beta", "gamma"};
  const std::vector<Cell> cells{
      Cell{{Value::Path{segments}}, "Path:", true},  // label 50
      Cell{{Value::Text{"Rev 3 of plant"}}, "From:", true},
  };
  // Values get 180 − 50 − 4 = 126, twelve code points: "…/beta/gamma" fits.
  const Column fitted = Column::lay_out(mono.measuring, cells, true, 180.0f);
  ASSERT_TRUE(fitted.cells[0].kept.has_value());
  EXPECT_EQ(fitted.cells[0].shown, "…/beta/gamma");
  EXPECT_EQ(fitted.cells[0].kept->dropped, 1u);
  EXPECT_FALSE(fitted.cells[1].kept.has_value());
  EXPECT_EQ(fitted.cells[1].shown, "… 3 of plant");
  // Without fitting, the joined path is shortened like any text.
  const Column plain = Column::lay_out(mono.measuring, cells, false, 170.0f);
  EXPECT_FALSE(plain.cells[0].kept.has_value());
  EXPECT_EQ(plain.cells[0].shown, "…beta/gamma");  // 170 − 54 = 116: eleven code points
}

// A page surface with the title block of the given path drawn on it.
struct Page {
  Mono mono;
  paint::Theme theme;
  PdfFontRef font = *PdfFont::load(paint::FaceIndex::Roboto);
  PdfSurface surface;
  Printed printed;

  Page(float w, float h, TitleBlock block, std::vector<std::string> segments, std::vector<std::uint32_t> ancestors)
      : surface(w, h) {
    printed = draw_title_block(surface, theme, font, mono.measuring, TitleBlockSizes::of(theme), block, segments,
                               ancestors);
  }
};

TEST(TitleBlockPlacement, TheFrameEndsThirtySixPointsInsideThePageWhateverItHolds) {
  struct Case {
    float w, h;
    TitleBlock block;
  };
  const Case cases[] = {
      {288.0f, 216.0f, TitleBlock{}},
      {1000.0f, 700.0f, TitleBlock{"A plant", "Ann", std::string("2026-12-12"), std::nullopt, 12}},
      {14400.0f, 400.0f, TitleBlock{std::string(300, 'x'), "Bo", std::nullopt, store::stamp::Provenance{"p", "q", {}, 3}, 7}},
  };
  for (const Case& c : cases) {
    const Page page(c.w, c.h, c.block, {"Outer", "Inner"}, {1});
    EXPECT_EQ(page.printed.frame.max.x, c.w - 36.0f);
    EXPECT_EQ(page.printed.frame.max.y, c.h - 36.0f);
    EXPECT_LT(page.printed.frame.min.x, page.printed.frame.max.x);
    EXPECT_LT(page.printed.frame.min.y, page.printed.frame.max.y);
  }
}

TEST(TitleBlockPlacement, RowsStepByThePitchFromTheHeightOfTheMetrics) {
  // Default text size: s = 11.25, pitch 15.25. No date and no provenance:
  // two head rows and one path row, so the block is 2 × 15.25 + 12 high and
  // its frame starts 3 above that.
  const Page page(600.0f, 400.0f, TitleBlock{"Plant", "Ann", std::nullopt, std::nullopt, 4}, {}, {});
  EXPECT_EQ(TitleBlockSizes::of(page.theme).text, 11.25f);
  EXPECT_EQ(TitleBlockSizes::of(page.theme).pitch, 15.25f);
  EXPECT_EQ(TitleBlockSizes::of(page.theme).band(), 67.0f);
  EXPECT_FLOAT_EQ(page.printed.frame.min.y, 400.0f - 39.0f - (2.0f * 15.25f + 12.0f) - 3.0f);
  // Each optional cell adds a row.
  const Page more(600.0f, 400.0f,
                  TitleBlock{"Plant", "Ann", std::string("today"), store::stamp::Provenance{"p", "q", {}, 3}, 4}, {},
                  {});
  EXPECT_FLOAT_EQ(more.printed.frame.min.y, 400.0f - 39.0f - (3.0f * 15.25f + 12.0f) - 3.0f);
}

TEST(TitleBlockLinks, AncestorsInTheFittedPathLinkToTheirPagesButThePageItselfNever) {
  // 260 wide: the path's values get 260 − 78 − 50 − 4 = 128 points, so
  // three segments show as "…/beta/gamma". The head is 84 + 12 + 54 = 150
  // wide, the path column 4 + 50 + 120 = 174: the block starts at
  // 260 − 39 − 174 = 47 and the path's value at 47 + 54 = 101.
  const Page three(260.0f, 300.0f, TitleBlock{}, {"alpha", "beta", "gamma"}, {0, 1});
  ASSERT_EQ(three.printed.links.size(), 1u);
  const PathLink& beta = three.printed.links[0];
  EXPECT_EQ(beta.name, "beta");
  EXPECT_EQ(beta.page, 1u);
  // Three rows: the path's row top is 300 − 39 − (2 × 15.25 + 12) + 2 × 15.25.
  EXPECT_EQ(beta.rect, (geom::Rect{{121.0f, 249.0f}, {161.0f, 261.0f}}));

  // Two segments that do not fit: "…/beta", and beta is the page's own scope.
  const Page two(200.0f, 300.0f, TitleBlock{}, {"alphabet", "beta"}, {0});
  EXPECT_TRUE(two.printed.links.empty());
  // When everything fits, every ancestor links.
  const Page wide(1000.0f, 300.0f, TitleBlock{}, {"alpha", "beta", "gamma"}, {0, 1});
  ASSERT_EQ(wide.printed.links.size(), 2u);
  EXPECT_EQ(wide.printed.links[0].page, 0u);
  EXPECT_EQ(wide.printed.links[1].page, 1u);
  EXPECT_EQ(wide.printed.links[1].rect.min.x - wide.printed.links[0].rect.min.x, 60.0f);  // "alpha/"
  // The top-level page without a top block shows "Root", which links nowhere.
  const Page root(1000.0f, 300.0f, TitleBlock{}, {}, {});
  EXPECT_TRUE(root.printed.links.empty());
}

TEST(TitleBlockDrawing, TheDiagramNameAloneIsDrawnInTheTitleColour) {
  paint::Theme theme;
  theme.entry(paint::Role::ShapeTitle) = {1.0f, paint::Base::B08};
  theme.entry(paint::Role::ShapeType) = {1.0f, paint::Base::B0D};
  theme.entry(paint::Role::TitleBlockBorder) = {1.0f, paint::Base::B0B};
  theme.palette.colors[8] = {255, 0, 0, 255};
  theme.palette.colors[13] = {0, 0, 255, 255};
  theme.palette.colors[11] = {0, 255, 0, 255};
  auto count = [](const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  Mono mono;
  const PdfFontRef font = *PdfFont::load(paint::FaceIndex::Roboto);
  for (const std::string name : {"Plant", ""}) {
    PdfSurface surface(600.0f, 400.0f);
    draw_title_block(surface, theme, font, mono.measuring, TitleBlockSizes::of(theme),
                     TitleBlock{name, "Ann", std::string("today"), std::nullopt, 4}, std::vector<std::string>{"a", "b"}, {});
    surface.finish();
    const std::string& content = surface.content();
    EXPECT_EQ(count(content, "1 0 0 rg"), name.empty() ? 0u : 1u) << content;
    // The labels and the other values switch back to the label colour.
    EXPECT_EQ(count(content, "0 0 1 rg"), name.empty() ? 1u : 2u) << content;
    // The frame: four curves, stroked once, 0.6 wide, in the border colour.
    EXPECT_EQ(count(content, " c\n"), 4u) << content;
    EXPECT_EQ(count(content, "0 1 0 RG"), 1u) << content;
    EXPECT_EQ(count(content, "0.6 w"), 1u) << content;
    EXPECT_EQ(count(content, "\nS\n"), 1u) << content;
  }
}

}  // namespace
}  // namespace tavrendol::export_::pdf
