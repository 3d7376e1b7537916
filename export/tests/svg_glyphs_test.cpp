/*
 * Tests how SvgRenderer turns laid-out text into one SVG path per inked glyph. The layout is
 * either a ScriptedLayout handing back a prepared Layout, or a real Roboto shaper. A text call
 * asks the layout for rows and places the box by its anchor. It then identifies each glyph's
 * outline id, which is kept, reshaped or taken from the character map, and writes that outline
 * through glyph_path with the fill's colour. Expected paths are rebuilt from the same Roboto
 * outlines, so they follow the face rather than fixed strings.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "export/svg/glyphs.hpp"
#include "export/svg/renderer.hpp"
#include "export/tests/svg_fakes.hpp"
#include "export/tests/svg_rsvg.hpp"
#include "text/outline.hpp"
#include "text/shaper.hpp"

namespace tavrendol::export_::svg {
namespace svg_glyphs_cases {

using geom::Pos2;
using geom::Rect;
using paint::Base;
using paint::Anchor;
using paint::Fill;
using paint::HAlign;
using paint::VAlign;
using paint::Glyph;
using paint::Layout;
using paint::Row;
using testing::Element;
using testing::ScriptedLayout;
using testing::test_palette;
using Ids = std::vector<std::optional<std::uint16_t>>;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
// A function-local static, so the Roboto outlines are built once, on first use, and shared by
// every test here.
const text::Outlines& roboto() {
  static const text::Outlines outlines(paint::FaceIndex::Roboto);
  return outlines;
}
// The glyph index the face's character map gives ch, dereferenced directly, so only characters
// Roboto maps are passed here.
std::uint16_t id_of(char32_t ch) { return *roboto().glyph_index(ch); }

Glyph glyph(char32_t ch, std::optional<std::uint16_t> id, float x, float advance = 8.0f) {
  return Glyph{ch, id, x, 16.0f, advance, 16.0f};
}

// One row "ab" of size (40, 20) with the face's glyphs.
Layout two_glyphs() {
  // The box comes from the layout's width and height, 40 by 20, not from the glyphs, which span
  // only 16; the anchor cases place exactly these numbers.
  Layout l;
  l.rows.push_back(Row{{glyph('a', id_of('a'), 0.0f), glyph('b', id_of('b'), 8.0f)}, 0.0f, 0.0f, 20.0f, false});
  l.width = 40.0f;
  l.height = 20.0f;
  return l;
}

// layout is declared before renderer, so it is constructed first and exists when the renderer is
// built from it.
struct Fixture {
  ScriptedLayout layout;
  SvgRenderer renderer{test_palette(), layout};
  paint::Font font = paint::Font::canvas(20.0f);
  // Moves the renderer out, so a Fixture can be finished only once.
  Element finish() { return testing::parse_svg(std::move(renderer).finish().svg); }
};

// The text sits at (100, 100) with a 40 by 20 box. Start/Top keeps the position as the box's
// corner, Centre/Middle subtracts half the size to (80, 90), and End/Bottom subtracts the whole
// size to (60, 80).
TEST(SvgGlyphs, AnchorsPlaceTheBoxAndItsGlyphs) {
  struct Case {
    Anchor anchor;
    Rect box;
  } cases[] = {
      {{HAlign::Start, VAlign::Top}, {{100.0f, 100.0f}, {140.0f, 120.0f}}},
      {{HAlign::Centre, VAlign::Middle}, {{80.0f, 90.0f}, {120.0f, 110.0f}}},
      {{HAlign::End, VAlign::Bottom}, {{60.0f, 80.0f}, {100.0f, 100.0f}}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.layout.answer = two_glyphs();
    f.layout.answer.rows[0].y = 2.0f;  // the row's offset counts as well
    EXPECT_EQ(f.renderer.text({100.0f, 100.0f}, c.anchor, "ab", f.font, Fill{Base::B00, 1.0f}), c.box);
    // The renderer's extent is the text box, not the glyph ink.
    EXPECT_EQ(f.renderer.extent(), c.box);
    const Element root = f.finish();
    ASSERT_EQ(root.children.size(), 2u);
    const float upem = roboto().metrics().units_per_em;
    for (int i = 0; i < 2; ++i) {
      const Element& path = root.children[static_cast<std::size_t>(i)];
      EXPECT_EQ(path.name, "path");
      // Each glyph's origin is the box corner plus its x (0 or 8), and in y the row offset 2 plus
      // 16; for Centre/Middle, 'b' sits at (88, 108).
      const Pos2 origin{c.box.min.x + 8.0f * static_cast<float>(i), c.box.min.y + 2.0f + 16.0f};
      EXPECT_EQ(path.attributes.at("d"), glyph_path(*roboto().outline(id_of(i == 0 ? 'a' : 'b')), upem, f.font, origin));
      // Slot 0 at opacity 1 writes its colour and no fill-opacity.
      EXPECT_EQ(path.attributes.at("fill"), "#1f2a3b");
      EXPECT_EQ(path.attributes.count("fill-opacity"), 0u);
    }
  }
}

// Each drawing call asks the layout exactly once; text and rotated_text pass an unbounded width,
// text_wrapped its own 33.
TEST(SvgGlyphs, TextCallsLayOutWithTheirWidth) {
  Fixture f;
  f.layout.answer = two_glyphs();
  f.renderer.text({0.0f, 0.0f}, {}, "ab", f.font, Fill{});
  f.renderer.text_wrapped({0.0f, 0.0f}, {}, "ab", f.font, 33.0f, Fill{});
  f.renderer.rotated_text({0.0f, 0.0f}, {}, "ab", f.font, Fill{}, 1.0f);
  EXPECT_EQ(f.layout.widths, (std::vector<float>{INFINITY, 33.0f, INFINITY}));
}

// With a real shaper, the empty and all-space texts and the measuring calls leave the extent unset
// and the output the unit root, yet each call still answers its size.
TEST(SvgGlyphs, MeasuringAndBlankTextsDrawNothing) {
  text::Shaper shaper(paint::FaceIndex::Roboto);
  SvgRenderer renderer(test_palette(), shaper);
  const paint::Font font = paint::Font::canvas(20.0f);
  const Rect empty = renderer.text({10.0f, 10.0f}, {HAlign::End, VAlign::Top}, "", font, Fill{Base::B00, 1.0f});
  const Rect spaces = renderer.text({10.0f, 10.0f}, {}, "   ", font, Fill{Base::B00, 1.0f});
  const geom::Vec2 size = renderer.text_size("Hello", font);
  const geom::Vec2 wrapped = renderer.text_size_wrapped("Hello world", font, 30.0f);
  EXPECT_EQ(renderer.extent(), std::nullopt);
  // The boxes are still answered.
  EXPECT_EQ(empty.max.x, 10.0f);
  EXPECT_GT(empty.max.y, 10.0f);
  EXPECT_GT(spaces.max.x, 10.0f);
  EXPECT_GT(size.x, 0.0f);
  EXPECT_GT(wrapped.y, size.y);
  const Layout rows = *renderer.text_rows("Hello world", font, 30.0f);
  EXPECT_EQ(rows.height, wrapped.y);
  EXPECT_EQ(std::move(renderer).finish().svg,
            R"(<svg height="1" viewBox="0 0 1 1" width="1" xmlns="http://www.w3.org/2000/svg"/>)");
}

// Radians become degrees in the transform: pi/2 gives 90 and -0.5 gives -28.64789. The rotation is
// about the given position (100, 100), while the extent stays the unrotated Centre/Middle box. A
// NaN angle still produces a group.
TEST(SvgGlyphs, RotatedTextIsOneGroupAboutTheUnanchoredPosition) {
  struct Case {
    float angle;
    const char* transform;
  } cases[] = {{1.5707964f, "rotate(90 100 100)"}, {NaN, "rotate(NaN 100 100)"}, {-0.5f, "rotate(-28.64789 100 100)"}};
  for (const Case& c : cases) {
    Fixture f;
    f.layout.answer = two_glyphs();
    f.renderer.rotated_text({100.0f, 100.0f}, {HAlign::Centre, VAlign::Middle}, "ab", f.font, Fill{Base::B00, 1.0f},
                            c.angle);
    EXPECT_EQ(f.renderer.extent(), (Rect{{80.0f, 90.0f}, {120.0f, 110.0f}}));
    const Element root = f.finish();
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].name, "g");
    EXPECT_EQ(root.children[0].attributes.at("transform"), c.transform);
    ASSERT_EQ(root.children[0].children.size(), 2u);
    EXPECT_EQ(root.children[0].children[1].name, "path");
  }
  // Exactly zero, negative zero too, is not rotated.
  Fixture f;
  f.layout.answer = two_glyphs();
  f.renderer.rotated_text({100.0f, 100.0f}, {}, "ab", f.font, Fill{Base::B00, 1.0f}, -0.0f);
  const Element root = f.finish();
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].name, "path");
}

// A zero opacity and a missing slot both write fill none and no opacity. Slot 1 is premultiplied
// (64, 32, 16, 128), so it is written straight as #804020 with fill-opacity 128/255, that is
// 0.5019608.
TEST(SvgGlyphs, TextFillFollowsTheTextColour) {
  struct Case {
    Fill color;
    const char* fill;
    const char* opacity;
  } cases[] = {
      {{Base::B00, 0.0f}, "none", nullptr},
      {{std::nullopt, 1.0f}, "none", nullptr},
      {{Base::B01, 1.0f}, "#804020", "0.5019608"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.layout.answer = two_glyphs();
    f.renderer.text({0.0f, 0.0f}, {}, "ab", f.font, c.color);
    const Element root = f.finish();
    ASSERT_EQ(root.children.size(), 2u) << c.fill;
    EXPECT_EQ(root.children[0].attributes.at("fill"), c.fill);
    EXPECT_EQ(root.children[0].attributes.count("fill-opacity"), c.opacity ? 1u : 0u);
    if (c.opacity) {
      EXPECT_EQ(root.children[0].attributes.at("fill-opacity"), c.opacity);
    }
  }
}

// In the first case 'f' carries glyph 500 and 'i' follows with advance 0, so the carried id is
// kept and the continuation draws nothing. Without ids each character is reshaped into its own
// glyph. When the layout marks 'b' as a zero-advance continuation, the ids come from the character
// map and one warning is logged. An empty line gives no ids and no warning.
TEST(SvgGlyphs, IdentifyKeepsCarriedGlyphsElseShapesAgainElseFallsBackToTheCharacterMap) {
  const std::uint16_t a = id_of('a'), b = id_of('b');
  struct Case {
    const char* name;
    std::vector<PlacedGlyph> line;
    Ids ids;
    bool warns;
  } cases[] = {
      {"a ligature carried by its first glyph",
       {{'f', 500, {}, 8.0f}, {'i', std::nullopt, {}, 0.0f}},
       {500, std::nullopt},
       false},
      {"no glyphs: shaped again, one per cluster", {{'a', std::nullopt, {}, 8.0f}, {'b', std::nullopt, {}, 8.0f}}, {a, b}, false},
      {"shaping disagrees: every char by the map, stacked",
       {{'a', std::nullopt, {}, 8.0f}, {'b', std::nullopt, {}, 0.0f}},
       {a, b},
       true},
      {"an empty line", {}, {}, false},
  };
  for (const Case& c : cases) {
    // A fresh capturing sink per case, so each case counts only its own warnings.
    base::CaptureSink sink;
    base::ScopedSink scoped(sink);
    Fixture f;
    EXPECT_EQ(f.renderer.identify(c.line), c.ids) << c.name;
    EXPECT_EQ(sink.events().size(), c.warns ? 1u : 0u) << c.name;
  }
}

// One warning per renderer, however many identify calls it gets, carrying the line's characters as
// its field.
TEST(SvgGlyphs, ReshapingWarnsOncePerRendererWithTheLineText) {
  base::CaptureSink sink;
  base::ScopedSink scoped(sink);
  Fixture f;
  const std::vector<PlacedGlyph> line{{'x', std::nullopt, {}, 0.0f}, {'y', std::nullopt, {}, 8.0f}};
  f.renderer.identify(line);
  f.renderer.identify(line);
  const std::vector<base::CaptureSink::Line> events = sink.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, base::Level::Warn);
  EXPECT_EQ(events[0].target, "tavrendol_export::svg");
  EXPECT_EQ(events[0].message,
            "export: re-shaping disagreed with the layout; glyph identity falls back to the character map, which "
            "draws ligature clusters stacked");
  EXPECT_EQ(events[0].fields, "text=xy");
  // A fresh renderer warns again.
  Fixture g;
  g.renderer.identify(line);
  EXPECT_EQ(sink.events().size(), 2u);
}

TEST(SvgGlyphs, LinesAtHardBreaksAreIdentifiedApart) {
  base::CaptureSink sink;
  base::ScopedSink scoped(sink);
  Fixture f;
  // The first line has no glyphs and shapes again into a disagreement; the
  // second carries its own, so its continuation draws nothing. Taken as one
  // line, the carried glyph would leave the first line undrawn.
  Layout l;
  l.rows.push_back(Row{{glyph('a', std::nullopt, 0.0f, 0.0f), glyph('b', std::nullopt, 0.0f)}, 0.0f, 0.0f, 20.0f, true});
  l.rows.push_back(Row{{glyph('c', id_of('c'), 0.0f), glyph('d', std::nullopt, 8.0f, 0.0f)}, 0.0f, 20.0f, 20.0f, false});
  l.width = 16.0f;
  l.height = 40.0f;
  f.layout.answer = l;
  f.renderer.text({0.0f, 0.0f}, {}, "ab\ncd", f.font, Fill{Base::B00, 1.0f});
  // Identified per row: the first row falls back to the map and draws 2 paths with one warning,
  // the second draws only 'c', for 3 in all.
  EXPECT_EQ(f.finish().children.size(), 3u);
  EXPECT_EQ(sink.events().size(), 1u);
}

TEST(SvgGlyphs, RealLayoutDrawsOnePathPerInkedGlyph) {
  text::Shaper shaper(paint::FaceIndex::Roboto);
  SvgRenderer renderer(test_palette(), shaper);
  renderer.text({0.0f, 0.0f}, {}, "Hi there\n&<>\"", paint::Font::canvas(14.0f), Fill{Base::B00, 1.0f});
  const Element root = testing::parse_svg(std::move(renderer).finish().svg);
  // "Hi there" gives 7 inked glyphs and &<>" 4 more, so 11 paths; the space and newline draw
  // nothing, and the XML-special characters appear only as outlines, so the text still parses.
  EXPECT_EQ(root.children.size(), 11u);  // the space draws nothing
  for (const Element& path : root.children) EXPECT_FALSE(path.attributes.at("d").empty());
}

// Skipped without rsvg-convert; otherwise an external renderer must turn shapes and a rotated text
// into PNG data.
TEST(SvgGlyphs, AViewerRendersShapesAndRotatedOutlines) {
  if (!testing::have_rsvg()) GTEST_SKIP() << "rsvg-convert is not installed";
  text::Shaper shaper(paint::FaceIndex::Roboto);
  SvgRenderer renderer(test_palette(), shaper);
  const paint::Font font = paint::Font::canvas(14.0f);
  renderer.rect(Rect{{0.0f, 0.0f}, {120.0f, 60.0f}}, 4.0f, Fill{Base::B01, 1.0f}, {1.0f, 1.0f, Base::B00});
  renderer.text({60.0f, 30.0f}, {HAlign::Centre, VAlign::Middle}, "Adder", font, Fill{Base::B00, 1.0f});
  renderer.rotated_text({0.0f, 60.0f}, {}, "carry", font, Fill{Base::B00, 0.5f}, 1.5707964f);
  renderer.line(std::vector<Pos2>{{0.0f, 80.0f}, {60.0f, 80.0f}, {60.0f, 120.0f}}, {1.5f, 1.0f, Base::B00});
  EXPECT_TRUE(testing::is_png(testing::rasterise(std::move(renderer).finish().svg, 64)));
}

// At font size 10 and 1000 units per em each unit scales by 0.01 and y is flipped. Move(1000, 0)
// from origin (0, 20) lands at (10, 20), and Move(0, 100) from (5, 5) lands at (5, 4). Commands
// are joined by spaces and coordinates by commas, and an empty path writes an empty string.
TEST(GlyphPath, ScalesFlipsAndPlacesEachCommand) {
  using namespace text;
  const paint::Font font = paint::Font::canvas(10.0f);
  EXPECT_EQ(glyph_path(Path{Move{1000.0f, 0.0f}, Line{1500.0f, 0.0f}, Close{}}, 1000.0f, font, {0.0f, 20.0f}),
            "M10,20 L15,20 z");
  EXPECT_EQ(glyph_path(Path{Move{0.0f, 100.0f}, Quad{100.0f, 200.0f, 300.0f, 0.0f},
                            Curve{50.0f, -50.0f, 150.0f, 250.0f, 0.0f, 100.0f}, Close{}},
                       1000.0f, font, {5.0f, 5.0f}),
            "M5,4 Q6,3,8,5 C5.5,5.5,6.5,2.5,5,4 z");
  EXPECT_EQ(glyph_path(Path{}, 1000.0f, font, {0.0f, 0.0f}), "");
}

}  // namespace
}  // namespace tavrendol::export_::svg
