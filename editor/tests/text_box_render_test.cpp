/*
 * Checks how text boxes, areas, images and the shape dispatch draw themselves onto a recording
 * canvas, with fixed test metrics: a grid cell is 15 units, a glyph 7.5 wide and a row 18.75 high.
 * Each case makes a fresh Canvas, draws one shape in one render mode and compares the logged calls
 * in order: box, then text, then decorations such as handles or guide lines. The size cases trace
 * the same arithmetic used elsewhere: text extent plus an 8-unit margin, rounded up to whole
 * cells.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/model/shape_ref.hpp"
#include "editor/render/box_shapes.hpp"
#include "editor/render/shape_render.hpp"
#include "editor/render/text_box.hpp"
#include "editor/tests/call_log.hpp"
#include "editor/tests/records.hpp"

namespace tavrendol::editor::model {
namespace text_box_render_cases {

using namespace call_log;
using testing::grid_rect;
namespace rm = render_mode;

// With the test metrics, "0" in the title font is 7.5 wide: 132 columns are
// 990 units.
constexpr float WIDEST = 990.0f;

// Each of the n lines ends in a line break, so the text holds n + 1 rows when laid out, the last
// one empty.
std::string lines(int n, std::string_view line) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += line;
    out += '\n';
  }
  return out;
}

// measure_box_size adds the 8-unit margin to the laid-out text and rounds each side up to whole
// 15-unit cells.
TEST(MeasureBoxSize, ColumnsFromTheTextOrTheWidthSettingRowsFromTheHeight) {
  struct Case {
    std::string text;
    std::uint32_t width;
    geom::GridSize size;
  };
  // The empty text still has one row of height: ceil(8 / 15) = 1 column and ceil(26.75 / 15) = 2
  // rows.
  const Case cases[] = {
      // "abc" is 22.5 × 18.75: ceil(30.5 / 15) columns, ceil(26.75 / 15) rows.
      {"abc", 0, {3, 2}},
      {"", 0, {1, 2}},
      // A width setting decides the columns whatever the text.
      {"abc", 10, {10, 2}},
      // 18 glyphs a row within 142 units: 17 rows of 18.75.
      {std::string(300, 'x'), 10, {10, 22}},
      // At most as wide as 132 columns of "0" plus the margin: 67.
      {"abc", 100, {67, 2}},
      // Width 1 wraps at 15 − 8 = 7 units: one glyph a row.
      {"abc", 1, {1, 5}},
  };
  // A fresh Canvas per case keeps one case's logged calls out of the next.
  for (const Case& k : cases) {
    Canvas c;
    EXPECT_EQ(render::measure_box_size(c.style, k.text, BoxWidth{k.width}), k.size) << k.text.size() << " " << k.width;
  }
}

// The wrap width is columns × 15 − 8 and is capped at WIDEST: width 10 gives 142, and width 100
// would give 1492, so it takes 990.
TEST(ShownText, WrapWidthIsTheSettingLessTheMarginAtMostTheWidestWrap) {
  struct Case {
    std::uint32_t width;
    float wrap;
  };
  // Width 0 means no setting, so the text wraps at the widest allowed width.
  for (Case k : {Case{0, WIDEST}, Case{1, 7.0f}, Case{10, 142.0f}, Case{100, WIDEST}}) {
    Canvas c;
    render::ShownText shown = render::ShownText::lay_out(c.style, "abc", BoxWidth{k.width});
    EXPECT_EQ(shown.width, k.wrap);
    EXPECT_EQ(shown.text(), "abc");
    EXPECT_FALSE(shown.shortened);
  }
}

// Cut after 511 rows and the part of row 512 that ends within the limit; a
// row's consumed line break counts as a character, and characters are
// scalar values.
TEST(Elided, CountsGlyphsAndBreaksThenCutsAtTheLimit) {
  // Each glyph is 10 wide and starts at 10 × i, so glyph i ends at 10 × (i + 1); that end is what
  // the limit is compared against.
  auto row = [](int glyphs, bool hard) {
    paint::Row r;
    for (int i = 0; i < glyphs; ++i) r.glyphs.push_back(paint::Glyph{U'x', 1, 10.0f * i, 0, 10.0f, 0});
    r.hard_break = hard;
    return r;
  };
  // 511 one-glyph rows that each consume a line break, matching the 511 "é\n" lines of the text
  // below.
  std::vector<paint::Row> rows(511, row(1, true));
  rows.push_back(row(5, false));
  EXPECT_EQ(render::elided("anything", rows, 0.0f), std::nullopt);  // 512 rows: whole

  // A 513th row makes the text too long, so it is cut inside row 512, whose glyphs end at 10, 20,
  // 30, 40 and 50.
  rows.push_back(row(1, false));
  std::string text = lines(511, "é") + "abcde";
  // Limit 30 keeps the glyphs ending at 10, 20 and 30; limit 29.9 keeps only two; "é" counts as
  // one character although it is two bytes.
  EXPECT_EQ(render::elided(text, rows, 30.0f), lines(511, "é") + "abc…");
  EXPECT_EQ(render::elided(text, rows, 29.9f), lines(511, "é") + "ab…");
  EXPECT_EQ(render::elided(text, rows, 1000.0f), text + "…");
  // A text shorter than the rows claim is taken whole.
  EXPECT_EQ(render::elided("é", rows, 0.0f), "é…");
}

TEST(ShownText, ATextOfSixHundredRowsIsShortenedAndMeasuredAgain) {
  Canvas c;
  std::string text = lines(600, "ab");
  render::ShownText shown = render::ShownText::lay_out(c.style, text, BoxWidth{});
  ASSERT_TRUE(shown.shortened);
  // The 512th row "ab" fits under the 990 wrap width, so it is kept whole before the ellipsis.
  EXPECT_EQ(*shown.shortened, lines(511, "ab") + "ab…");
  // 512 rows of 18.75.
  EXPECT_EQ(shown.size, (geom::Vec2{22.5f, 9600.0f}));
  // The box size comes from the shortened text: 22.5 + 8 gives 3 columns, and 9600 + 8 = 9608
  // gives ceil(640.5) = 641 rows.
  EXPECT_EQ(render::measure_box_size(c.style, text, BoxWidth{}), (geom::GridSize{3, 641}));
}

// A renderer without a row layout measures the text whole and never cuts it.
TEST(ShownText, WithoutRowsTheTextIsMeasuredWhole) {
  Canvas c;
  // Turning off the log's row support makes the canvas report no row layout.
  c.log.rows = false;
  std::string text = lines(600, "ab");
  render::ShownText shown = render::ShownText::lay_out(c.style, text, BoxWidth{});
  EXPECT_FALSE(shown.shortened);
  // Two glyphs give 15 wide, and 600 line breaks give 601 rows, the last one empty.
  EXPECT_EQ(shown.size, (geom::Vec2{15.0f, 601.0f * 18.75f}));
}

// Empty text logs no call at all; otherwise one text call 4 units inside the corner, wrapped at
// columns × 15 − 8.
TEST(DrawText, WrappedFromFourInsideTheCornerNothingWhenEmpty) {
  Canvas c;
  render::draw_text("", BoxWidth{}, c.style, {30.0f, 45.0f});
  EXPECT_TRUE(c.log.calls.empty());
  render::draw_text("hello", BoxWidth{3}, c.style, {30.0f, 45.0f});
  ASSERT_EQ(c.log.calls.size(), 1u);
  // The final 37 is the wrap width for 3 columns: 45 − 8.
  EXPECT_EQ(std::get<TextCall>(c.log.calls[0]), (TextCall{{34.0f, 49.0f}, Anchor{HAlign::Start, VAlign::Top}, "hello",
                                                           15.0f, ink(c.theme, Role::PinText), 37.0f}));
}

struct TextFixture {
  doc::Text record;
  TextFixture() {
    record.text = "ab";
    record.pos = {2, 3};  // (30, 45)
  }
  // A size of 4 × 2 cells is 60 × 30 units, so the box spans (30, 45)–(90, 75).
  model::TextShape shape(std::optional<geom::GridSize> size = geom::GridSize{4, 2}) const {
    return model::TextShape{&record, size};
  }
};

// Every text box is filled with TextBoxFill, rounded by 3, and stroked 1 wide; only the stroke
// role varies.
RectCall box(const Canvas& c, Rect at, Role stroke = Role::TextBoxStroke) {
  return RectCall{at, 3.0f, ink(c.theme, Role::TextBoxFill), line(c.theme, stroke, 1.0f)};
}

// Hidden draws nothing; the plain modes draw only the box and the text; Moved and Selected add
// decorations after them.
TEST(TextShapeRender, ModesDrawTheBoxTextAndDecorations) {
  TextFixture f;
  const Rect r{{30.0f, 45.0f}, {90.0f, 75.0f}};
  {
    Canvas c;
    render::render_ng(f.shape(), rm::Hidden{}, c.style);
    EXPECT_TRUE(c.log.calls.empty());
  }
  for (model::RenderMode mode : {model::RenderMode{rm::Normal{}}, model::RenderMode{rm::PinDrag{}},
                                 model::RenderMode{rm::TitleMoved{}}, model::RenderMode{rm::TypeMoved{}}}) {
    Canvas c;
    render::render_ng(f.shape(), mode, c.style);
    ASSERT_EQ(c.log.calls.size(), 2u);
    EXPECT_EQ(std::get<RectCall>(c.log.calls[0]), box(c, r));
    EXPECT_EQ(std::get<TextCall>(c.log.calls[1]).pos, (Pos2{34.0f, 49.0f}));
  }
  {
    Canvas c;
    // Moved shifts both the box and the text by (5, −5) and then marks the moved corner with a
    // 4.5-radius dot.
    render::render_ng(f.shape(), rm::Moved{{5.0f, -5.0f}}, c.style);
    ASSERT_EQ(c.log.calls.size(), 3u);
    EXPECT_EQ(std::get<RectCall>(c.log.calls[0]), box(c, {{35.0f, 40.0f}, {95.0f, 70.0f}}));
    EXPECT_EQ(std::get<TextCall>(c.log.calls[1]).pos, (Pos2{39.0f, 44.0f}));
    EXPECT_EQ(std::get<CircleCall>(c.log.calls[2]), (CircleCall{{35.0f, 40.0f}, 4.5f, ink(c.theme, Role::SelectionFrame),
                                                                 line(c.theme, Role::Transparent, 0.0f)}));
  }
  {
    Canvas c;
    // Selected logs four calls after the box and the text; the first of them sits on the box's
    // top-left corner.
    render::render_ng(f.shape(), rm::Selected{true}, c.style);
    ASSERT_EQ(c.log.calls.size(), 6u);
    EXPECT_EQ(std::get<CircleCall>(c.log.calls[2]).centre, r.min);
  }
}

// The record accent strokes the box.
TEST(TextShapeRender, AccentStrokesTheBox) {
  TextFixture f;
  f.record.role = doc::Role::Accent4;
  Canvas c;
  render::render_ng(f.shape(), rm::Normal{}, c.style);
  // Record accents map one step down: Accent4 strokes with the theme's Accent3.
  EXPECT_EQ(std::get<RectCall>(c.log.calls[0]).stroke, line(c.theme, Role::Accent3, 1.0f));
}

// Dragging the top-left corner past the right edge swaps the edges: the
// box is measured again for the new width setting.
TEST(TextShapeRender, ResizingSnapsRemeasuresAndShowsTheActiveHandle) {
  TextFixture f;
  Canvas c;
  // The box (30, 45)–(90, 75); its top-left corner dragged 92 right and 1
  // down: the edges become 90 and 122, snapped to 90 and 120; width 2.
  render::render_ng(f.shape(), rm::Resizing{{92.0f, 1.0f}, 0}, c.style);
  ASSERT_EQ(c.log.calls.size(), 6u);
  // The top edge moves by 1 to 46 and snaps back to 45; the bottom edge stays at 75.
  EXPECT_EQ(std::get<RectCall>(c.log.calls[0]), box(c, {{90.0f, 45.0f}, {120.0f, 75.0f}}));
  // Two columns wrap at 2 × 15 − 8 = 22.
  EXPECT_EQ(std::get<TextCall>(c.log.calls[1]).max_width, 22.0f);
  EXPECT_EQ(std::get<TextCall>(c.log.calls[1]).pos, (Pos2{94.0f, 49.0f}));
  // The sixth call is the handle being dragged, drawn at the snapped corner with the active fill.
  EXPECT_EQ(std::get<CircleCall>(c.log.calls[5]).centre, (Pos2{90.0f, 45.0f}));
  EXPECT_EQ(std::get<CircleCall>(c.log.calls[5]).fill, ink(c.theme, Role::ResizeCornerActiveFill));
}

// A 10 × 6 cell area is (0, 0)–(150, 90), titled "Group".
doc::Area framed() {
  doc::Area a;
  a.rect = grid_rect(0, 0, 10, 6);
  a.title.name = "Group";
  return a;
}

TEST(AreaRender, AccentTable) {
  struct Case {
    doc::Role role;
    Role accent;
  };
  // Accent0 keeps the plain area stroke; each higher accent maps to the theme accent one below it.
  for (Case k : {Case{doc::Role::Accent0, Role::AreaStroke}, Case{doc::Role::Accent1, Role::Accent0},
                 Case{doc::Role::Accent8, Role::Accent7}}) {
    doc::Area a = framed();
    a.role = k.role;
    EXPECT_EQ(render::accent(a), k.accent);
  }
}

// Unlike a text box, an area draws its frame and title even when Hidden and when its type is
// moved.
TEST(AreaRender, FrameAndTitleInEveryModeHiddenIncluded) {
  doc::Area a = framed();
  for (model::RenderMode mode : {model::RenderMode{rm::Normal{}}, model::RenderMode{rm::Hidden{}},
                                 model::RenderMode{rm::TypeMoved{{4.0f, 4.0f}}}}) {
    Canvas c;
    render::render_ng(a, mode, c.style);
    ASSERT_EQ(c.log.calls.size(), 2u);
    EXPECT_EQ(std::get<RectCall>(c.log.calls[0]),
              (RectCall{{{0.0f, 0.0f}, {150.0f, 90.0f}}, 1.875f, ink(c.theme, Role::Transparent),
                        line(c.theme, Role::AreaStroke, 1.0f)}));
    // The title sits centred on the top edge and hangs above it, anchored at its bottom.
    EXPECT_EQ(std::get<TextCall>(c.log.calls[1]), (TextCall{{75.0f, 0.0f}, Anchor{HAlign::Centre, VAlign::Bottom},
                                                             "Group", 15.0f, ink(c.theme, Role::ShapeTitle)}));
  }
}

// An area resized by its bottom-right corner snaps all four edges; an image
// resized the same way does not.
TEST(AreaRender, ResizedAreasSnapImagesDoNot) {
  const std::string svg = "<svg width='4' height='3'/>";
  doc::Asset asset = doc::Asset::svg({svg.begin(), svg.end()});
  model::Artwork art{{{0.0f, 0.0f}, {150.0f, 90.0f}}, &asset};
  doc::Area a = framed();
  // Handle 3 is the bottom-right corner, dragged 7 right and 8 down.
  rm::Resizing mode{{7.0f, 8.0f}, 3};

  Canvas c;
  render::render_ng(a, mode, c.style);
  // The area's corner moves to (157, 98) and snaps to the nearest cell lines, 150 and 105.
  EXPECT_EQ(std::get<RectCall>(c.log.calls[0]).rect, (Rect{{0.0f, 0.0f}, {150.0f, 105.0f}}));
  EXPECT_EQ(std::get<CircleCall>(c.log.calls.back()).centre, (Pos2{150.0f, 105.0f}));

  Canvas d;
  render::render_ng(art, mode, d.style);
  ASSERT_EQ(d.log.calls.size(), 5u);
  // The image follows the drag exactly; its five calls are the image and four handles.
  EXPECT_EQ(std::get<ImageCall>(d.log.calls[0]).rect, (Rect{{0.0f, 0.0f}, {157.0f, 98.0f}}));
  EXPECT_EQ(std::get<CircleCall>(d.log.calls.back()).centre, (Pos2{157.0f, 98.0f}));
}

// Dragging the title picks the side by which third of the height the drag reaches, and slides it
// along that side only within the frame.
TEST(AreaRender, TitleMovedTakesTheSideOfTheThirdAndKeepsItsOffsetInside) {
  struct Case {
    float dx, dy;
    Pos2 at;
    VAlign anchor;
  };
  // "Group" is 37.5 wide: its offset stays within ±56.25.
  const Case cases[] = {
      {0.0f, 30.0f, {75.0f, 45.0f}, VAlign::Middle},  // exactly one third: the middle
      {0.0f, 29.0f, {75.0f, 0.0f}, VAlign::Bottom},
      {10.0f, 61.0f, {85.0f, 90.0f}, VAlign::Top},
      {500.0f, 0.0f, {131.25f, 0.0f}, VAlign::Bottom},
  };
  for (const Case& k : cases) {
    Canvas c;
    render::render_ng(framed(), rm::TitleMoved{{k.dx, k.dy}}, c.style);
    ASSERT_EQ(c.log.calls.size(), 3u);
    const TextCall& t = std::get<TextCall>(c.log.calls[1]);
    EXPECT_EQ(t.pos, k.at) << k.dy;
    EXPECT_EQ(t.anchor.vertical, k.anchor) << k.dy;
    EXPECT_EQ(std::get<SegmentCall>(c.log.calls[2]),
              (SegmentCall{{0.0f, 45.0f}, {150.0f, 45.0f}, line(c.theme, Role::PinDragIndicator, 2.0f)}));
  }
}

// Only an asset that reads as an SVG produces an image call; handles depend on the mode alone.
TEST(ImageRender, OnlyReadableImagesAreDrawn) {
  const std::string good = "<svg width='4' height='3'/>";
  const std::string bad = "<html/>";
  doc::Asset readable = doc::Asset::svg({good.begin(), good.end()});
  doc::Asset unreadable = doc::Asset::svg({bad.begin(), bad.end()});
  const Rect r{{0.0f, 0.0f}, {40.0f, 30.0f}};
  struct Case {
    const doc::Asset* asset;
    model::RenderMode mode;
    std::size_t images;
    std::size_t handles;
  };
  // An unreadable asset still shows its four selection handles, while a missing asset draws
  // nothing at all.
  const Case cases[] = {
      {&readable, rm::Normal{}, 1, 0},   {&readable, rm::Hidden{}, 1, 0},
      {&readable, rm::Selected{}, 1, 4}, {&unreadable, rm::Selected{}, 0, 4},
      {nullptr, rm::Normal{}, 0, 0},     {&readable, rm::Moved{{1.0f, 2.0f}}, 1, 0},
  };
  for (const Case& k : cases) {
    Canvas c;
    render::render_ng(model::Artwork{r, k.asset}, k.mode, c.style);
    EXPECT_EQ(c.log.only<ImageCall>().size(), k.images);
    EXPECT_EQ(c.log.only<CircleCall>().size(), k.handles);
  }
  Canvas c;
  render::render_ng(model::Artwork{r, &readable}, rm::Moved{{1.0f, 2.0f}}, c.style);
  // Moved offsets the whole image rectangle by (1, 2).
  EXPECT_EQ(std::get<ImageCall>(c.log.calls[0]).rect, (Rect{{1.0f, 2.0f}, {41.0f, 32.0f}}));
}

// The dispatch draws each kind through its own drawing; only a block has a
// pins pass.
TEST(ShapeRender, DispatchByKind) {
  doc::Block block = testing::block_at(grid_rect(0, 0, 10, 6));
  doc::Pin pin = testing::pin_on(doc::PinSide::West, 0);
  pin.rect = grid_rect(0, 0, 4, 2);
  doc::Area area = framed();
  TextFixture text;
  model::BlockShape b{&block, {model::BlockPin{doc::PinId(1), &pin}}, false};
  struct Case {
    model::ShapeRef shape;
    // The value 99 stands for no call logged, as for an artwork with no asset.
    std::size_t first;  // the variant index of the first call
    std::size_t pins;   // calls of the pins pass
  };
  const Case cases[] = {
      {{b}, 0, 2},
      {{model::PortShape{&pin, doc::PinId(1)}}, 4, 0},
      {{text.shape()}, 0, 0},
      {{&area}, 0, 0},
      {{model::Artwork{}}, 99, 0},
  };
  for (const Case& k : cases) {
    Canvas c;
    render::render_ng(k.shape, {}, rm::Normal{}, c.style);
    // The first call's variant index identifies which drawing ran; an empty log maps to 99.
    EXPECT_EQ(c.log.calls.empty() ? 99 : c.log.calls[0].index(), k.first);
    Canvas p;
    // Of the cases, only the block's pin pass logs calls: two for its single pin.
    render::render_pins_ng(k.shape, {}, rm::Normal{}, p.style);
    EXPECT_EQ(p.log.calls.size(), k.pins);
  }
}

}  // namespace
}  // namespace tavrendol::editor::model
