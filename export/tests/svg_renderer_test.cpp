/*
 * Tests how SvgRenderer writes each drawing call as one element on its own line under the root, in
 * call order, with attributes sorted by byte order through ElementWriter. Paint attributes come
 * from palette slots and opacities. The extent grows by geometry alone, and finish frames it 15
 * units beyond. A drawing large enough to span several buffer pieces must keep every child in
 * order. A size hint given through expect must change no byte of the output.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "base/base64.hpp"
#include "export/svg/budget.hpp"
#include "export/svg/element.hpp"
#include "export/svg/renderer.hpp"
#include "text/shaper.hpp"
#include "export/tests/svg_fakes.hpp"

namespace tavrendol::export_::svg {
namespace svg_renderer_cases {

using geom::Pos2;
using geom::Rect;
using paint::Base;
using paint::Fill;
using paint::Stroke;
using testing::ScriptedLayout;
using testing::test_palette;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
// An absent palette slot, which writes no paint at all.
constexpr std::optional<Base> NO_SLOT = std::nullopt;

// Shape calls do not consult ScriptedLayout; the renderer is only built with one.
struct Fixture {
  ScriptedLayout layout;
  SvgRenderer renderer{test_palette(), layout};
};

// The one child element of a renderer that drew once, as written.
std::string only_child(SvgRenderer&& renderer) {
  const std::string svg = std::move(renderer).finish().svg;
  const std::size_t open = svg.find(">\n");
  const std::size_t close = svg.rfind("\n</svg>");
  EXPECT_NE(open, std::string::npos) << svg;
  if (open == std::string::npos || close == std::string::npos) return svg;
  std::string child = svg.substr(open + 2, close - open - 2);
  // A newline left between the tags means a second child was written.
  EXPECT_EQ(child.find('\n'), std::string::npos) << "more than one child:\n" << svg;
  return child;
}

// With nothing drawn the picture is a 1 by 1 unit square at the origin.
TEST(SvgRenderer, NothingDrawnIsTheSelfClosingUnitRoot) {
  Fixture f;
  const Finished out = std::move(f.renderer).finish();
  EXPECT_EQ(out.svg, R"(<svg height="1" viewBox="0 0 1 1" width="1" xmlns="http://www.w3.org/2000/svg"/>)");
  EXPECT_EQ(out.extent, (Rect{{0.0f, 0.0f}, {1.0f, 1.0f}}));
}

// A stroke of width 2 grows the extent by half its width, to (-1, -1)..(101, 51). Finish adds 15
// more on each side, so the viewBox starts at -16 and measures 102 + 30 = 132 by 52 + 30 = 82,
// which width and height repeat.
TEST(SvgRenderer, StrokedRectIsFramedFifteenBeyondItsStroke) {
  Fixture f;
  f.renderer.rect(Rect{{0.0f, 0.0f}, {100.0f, 50.0f}}, 0.0f, Fill{Base::B00, 1.0f}, Stroke{2.0f, 1.0f, Base::B00});
  EXPECT_EQ(f.renderer.extent(), (Rect{{-1.0f, -1.0f}, {101.0f, 51.0f}}));
  const Finished out = std::move(f.renderer).finish();
  EXPECT_EQ(out.svg,
            "<svg height=\"82\" viewBox=\"-16 -16 132 82\" width=\"132\" xmlns=\"http://www.w3.org/2000/svg\">\n"
            "<rect fill=\"#1f2a3b\" height=\"50\" rx=\"0\" stroke=\"#1f2a3b\" stroke-width=\"2\" width=\"100\" "
            "x=\"0\" y=\"0\"/>\n"
            "</svg>");
  EXPECT_EQ(out.extent, (Rect{{-16.0f, -16.0f}, {116.0f, 66.0f}}));
}

// In these cases the rect's height is 8 - 2 = 6 and its width 3.5. Segments and polylines get
// round caps, and polylines also round joins. A default Stroke writes no stroke attributes. Image
// bytes go base64 into a data URI whose media type follows the asset's kind.
TEST(SvgRenderer, EachCallWritesItsElementWithSortedAttributes) {
  const Fill opaque{Base::B00, 1.0f};
  const Stroke thin{1.5f, 1.0f, Base::B00};
  const doc::Asset png = doc::Asset::png({0x89, 'P', 'N', 'G'});
  const doc::Asset svg = doc::Asset::svg({'<', 's', '/', '>'});
  struct Case {
    const char* name;
    std::function<void(SvgRenderer&)> draw;
    std::string element;
  } cases[] = {
      {"rect keeps rx", [&](SvgRenderer& r) { r.rect(Rect{{1.0f, 2.0f}, {4.5f, 8.0f}}, 3.0f, opaque, thin); },
       R"(<rect fill="#1f2a3b" height="6" rx="3" stroke="#1f2a3b" stroke-width="1.5" width="3.5" x="1" y="2"/>)"},
      {"circle", [&](SvgRenderer& r) { r.circle({10.0f, -20.0f}, 4.0f, opaque, thin); },
       R"(<circle cx="10" cy="-20" fill="#1f2a3b" r="4" stroke="#1f2a3b" stroke-width="1.5"/>)"},
      {"segment has no fill", [&](SvgRenderer& r) { r.line_segment({0.0f, 0.0f}, {30.0f, 0.25f}, thin); },
       R"(<line stroke="#1f2a3b" stroke-linecap="round" stroke-width="1.5" x1="0" x2="30" y1="0" y2="0.25"/>)"},
      {"polyline is never filled",
       [&](SvgRenderer& r) { r.line(std::vector<Pos2>{{0.0f, 0.0f}, {15.0f, 0.0f}, {15.0f, -30.0f}}, thin); },
       R"(<polyline fill="none" points="0 0 15 0 15 -30" stroke="#1f2a3b" stroke-linecap="round" )"
       R"(stroke-linejoin="round" stroke-width="1.5"/>)"},
      {"polygon", [&](SvgRenderer& r) { r.add_convex_polygon(std::vector<Pos2>{{0.0f, 0.0f}, {2.0f, 0.0f}, {1.0f, 1.0f}}, opaque, {}); },
       R"(<polygon fill="#1f2a3b" points="0 0 2 0 1 1"/>)"},
      {"translucent polygon: fill attributes before the points, stroke after",
       [&](SvgRenderer& r) {
         // The expected #202a3c matches rounding slot 0 to alpha 128 and back: 0x1f = 31 gives
         // 31·128/255 ≈ 15.6 → 16, then 16·255/128 ≈ 31.9 → 32 = 0x20. The 1e-7 is written without
         // an exponent.
         r.add_convex_polygon(std::vector<Pos2>{{0.0f, 0.5f}, {-2.0f, 1e-7f}}, Fill{Base::B00, 0.5f},
                              Stroke{2.0f, 0.5f, Base::B00});
       },
       R"(<polygon fill="#202a3c" fill-opacity="0.5019608" points="0 0.5 -2 0.0000001" stroke="#202a3c" )"
       R"(stroke-opacity="0.5019608" stroke-width="2"/>)"},
      {"translucent polyline", [&](SvgRenderer& r) { r.line(std::vector<Pos2>{{1.25f, 2.0f}}, Stroke{3.0f, 0.5f, Base::B00}); },
       R"(<polyline fill="none" points="1.25 2" stroke="#202a3c" stroke-linecap="round" stroke-linejoin="round" )"
       R"(stroke-opacity="0.5019608" stroke-width="3"/>)"},
      {"empty polyline", [&](SvgRenderer& r) { r.line({}, Stroke{}); },
       R"(<polyline fill="none" points="" stroke-linecap="round" stroke-linejoin="round"/>)"},
      {"png image", [&](SvgRenderer& r) { r.draw_image(Rect{{0.0f, 0.0f}, {20.0f, 10.0f}}, png); },
       R"(<image height="10" href="data:image/png;base64,iVBORw==" preserveAspectRatio="xMidYMid meet" )"
       R"(width="20" x="0" y="0"/>)"},
      {"svg image", [&](SvgRenderer& r) { r.draw_image(Rect{{5.0f, 5.0f}, {6.0f, 7.0f}}, svg); },
       R"(<image height="2" href="data:image/svg+xml;base64,PHMvPg==" preserveAspectRatio="xMidYMid meet" )"
       R"(width="1" x="5" y="5"/>)"},
  };
  for (const Case& c : cases) {
    Fixture f;
    c.draw(f.renderer);
    EXPECT_EQ(only_child(std::move(f.renderer)), c.element) << c.name;
  }
}

// Paint is dropped when the slot is missing, the opacity is 0 or the palette colour is
// transparent. A stroke of width 0 is dropped as well, but a NaN width is not, so it is written as
// "NaN". Opacity 128/255 shows as 0.5019608.
TEST(SvgRenderer, PaintAttributesFollowSlotOpacityAndWidth) {
  struct Case {
    const char* name;
    Fill fill;
    Stroke stroke;
    std::string attributes;  // of a circle, between r and the end
  } cases[] = {
      {"opaque at full opacity: no opacities", {Base::B00, 1.0f}, {1.0f, 1.0f, Base::B00},
       R"(fill="#1f2a3b" r="1" stroke="#1f2a3b" stroke-width="1")"},
      {"half opacity: straight colour, alpha 128", {Base::B00, 0.5f}, {1.0f, 0.5f, Base::B00},
       R"(fill="#202a3c" fill-opacity="0.5019608" r="1" stroke="#202a3c" stroke-opacity="0.5019608" )"
       R"(stroke-width="1")"},
      {"premultiplied palette colour is divided by its alpha", {Base::B01, 1.0f}, {2.0f, 1.0f, Base::B01},
       R"(fill="#804020" fill-opacity="0.5019608" r="1" stroke="#804020" stroke-opacity="0.5019608" )"
       R"(stroke-width="2")"},
      {"no slot", {NO_SLOT, 1.0f}, {1.0f, 1.0f, NO_SLOT}, R"(fill="none" r="1")"},
      {"opacity 0", {Base::B00, 0.0f}, {1.0f, 0.0f, Base::B00}, R"(fill="none" r="1")"},
      {"transparent palette colour", {Base::B02, 1.0f}, {1.0f, 1.0f, Base::B02}, R"(fill="none" r="1")"},
      {"stroke of width 0", {Base::B00, 1.0f}, {0.0f, 1.0f, Base::B00}, R"(fill="#1f2a3b" r="1")"},
      {"stroke of NaN width is written", {NO_SLOT, 1.0f}, {NaN, 1.0f, Base::B00},
       R"(fill="none" r="1" stroke="#1f2a3b" stroke-width="NaN")"},
  };
  for (const Case& c : cases) {
    Fixture f;
    // Every case draws the same unit circle at the origin, so only the paint attributes differ.
    f.renderer.circle({0.0f, 0.0f}, 1.0f, c.fill, c.stroke);
    EXPECT_EQ(only_child(std::move(f.renderer)), "<circle cx=\"0\" cy=\"0\" " + c.attributes + "/>") << c.name;
  }
}

// A segment's extent ignores its stroke width of 10. A rect with stroke 4 and no slot still grows
// by 2, to (-2, -2)..(12, 12). Radius 5 plus half a stroke of 2 gives 6, even at opacity 0. NaN
// coordinates are skipped one by one: (1, 1), (NaN, 50) and (2, NaN) take x from 1 and 2 and y
// from 1 and 50. The NaN circle adds nothing.
TEST(SvgRenderer, ExtentGrowsByGeometryWhetherOrNotTheStrokeIsWritten) {
  struct Case {
    const char* name;
    std::function<void(SvgRenderer&)> draw;
    Rect extent;
  } cases[] = {
      {"segment by its end points only",
       [](SvgRenderer& r) { r.line_segment({0.0f, 0.0f}, {10.0f, 5.0f}, Stroke{10.0f, 1.0f, Base::B00}); },
       {{0.0f, 0.0f}, {10.0f, 5.0f}}},
      {"unwritten stroke of a rect still counts",
       [](SvgRenderer& r) { r.rect(Rect{{0.0f, 0.0f}, {10.0f, 10.0f}}, 0.0f, Fill{}, Stroke{4.0f, 1.0f, NO_SLOT}); },
       {{-2.0f, -2.0f}, {12.0f, 12.0f}}},
      {"unwritten stroke of a circle still counts",
       [](SvgRenderer& r) { r.circle({0.0f, 0.0f}, 5.0f, Fill{}, Stroke{2.0f, 0.0f, Base::B00}); },
       {{-6.0f, -6.0f}, {6.0f, 6.0f}}},
      {"image by its corners",
       [](SvgRenderer& r) { r.draw_image(Rect{{3.0f, 4.0f}, {5.0f, 6.0f}}, doc::Asset{}); },
       {{3.0f, 4.0f}, {5.0f, 6.0f}}},
      {"NaN never replaces a number",
       [](SvgRenderer& r) {
         r.line(std::vector<Pos2>{{1.0f, 1.0f}, {NaN, 50.0f}, {2.0f, NaN}}, Stroke{});
         r.circle({NaN, NaN}, 3.0f, Fill{}, Stroke{});
       },
       {{1.0f, 1.0f}, {2.0f, 50.0f}}},
  };
  for (const Case& c : cases) {
    Fixture f;
    c.draw(f.renderer);
    EXPECT_EQ(f.renderer.extent(), c.extent) << c.name;
  }
}

TEST(SvgRenderer, ChildrenComeInCallOrderAndTheTextParses) {
  Fixture f;
  f.renderer.circle({0.0f, 0.0f}, 1.0f, Fill{Base::B00, 1.0f}, Stroke{});
  // NaN and -infinity are written as "NaN" and "-inf", and the text still parses, since the XML
  // parser takes attribute values as plain strings.
  f.renderer.line_segment({0.0f, 0.0f}, {NaN, -std::numeric_limits<float>::infinity()}, Stroke{1.0f, 1.0f, Base::B00});
  f.renderer.rect(Rect{{0.0f, 0.0f}, {1.0f, 1.0f}}, 0.0f, Fill{}, Stroke{});
  const Finished out = std::move(f.renderer).finish();
  const testing::Element root = testing::parse_svg(out.svg);
  ASSERT_EQ(root.children.size(), 3u);
  EXPECT_EQ(root.children[0].name, "circle");
  EXPECT_EQ(root.children[1].name, "line");
  EXPECT_EQ(root.children[1].attributes.at("x2"), "NaN");
  EXPECT_EQ(root.children[1].attributes.at("y2"), "-inf");
  EXPECT_EQ(root.children[2].name, "rect");
  EXPECT_TRUE(out.svg.ends_with("/>\n</svg>")) << out.svg;
}

// Every third call is a text rotated by 0.5 rad, 28.64789 degrees, about (i, 0), giving a group of
// two paths for "Wg". The whole output must exceed 2^18 bytes.
TEST(SvgRenderer, ALargeDrawingKeepsEveryChildInOrder) {
  // Far more text than one piece of the renderer's buffer holds, with
  // rotated texts across the pieces' seams.
  text::Shaper shaper(paint::FaceIndex::Roboto);
  SvgRenderer renderer(test_palette(), shaper);
  constexpr int COUNT = 3000;
  for (int i = 0; i < COUNT; ++i) {
    const float x = static_cast<float>(i);
    if (i % 3 == 0) {
      renderer.rotated_text({x, 0.0f}, {}, "Wg", paint::Font::canvas(10.0f), Fill{Base::B00, 1.0f}, 0.5f);
    } else {
      renderer.circle({x, 0.0f}, 1.0f, Fill{Base::B00, 1.0f}, Stroke{});
    }
  }
  const Finished out = std::move(renderer).finish();
  ASSERT_GT(out.svg.size(), std::size_t{1} << 18);
  const testing::Element root = testing::parse_svg(out.svg);
  ASSERT_EQ(root.children.size(), static_cast<std::size_t>(COUNT));
  for (int i = 0; i < COUNT; ++i) {
    const testing::Element& child = root.children[static_cast<std::size_t>(i)];
    if (i % 3 == 0) {
      // std::to_string of the integer i matches the shortest form written for these whole
      // coordinates.
      EXPECT_EQ(child.attributes.at("transform"), "rotate(28.64789 " + std::to_string(i) + " 0)");
      EXPECT_EQ(child.children.size(), 2u);
    } else {
      EXPECT_EQ(child.attributes.at("cx"), std::to_string(i));
    }
  }
}

TEST(SvgRenderer, TheExpectedSizeChangesNoByteOfTheText) {
  // The drawings of some 300 KB and 5 MB (joined from pieces over several
  // stretches made resident) written with no hint, a hint they outgrow
  // (the pieces take the rest), one of about their size, one far beyond it
  // and one past what any export may write; and the same for a renderer
  // that draws nothing.
  auto draw = [](SvgRenderer& renderer, int count) {
    for (int i = 0; i < count; ++i) {
      const float x = static_cast<float>(i);
      renderer.circle({x, 0.5f * x}, 1.0f, Fill{Base::B00, 1.0f}, Stroke{2.0f, 0.5f, Base::B01});
      renderer.line_segment({x, 0.0f}, {x + 1.0f, 3.25f}, Stroke{1.0f, 1.0f, Base::B00});
    }
  };
  for (const int count : {0, 1, 1500, 25000}) {
    Fixture plain;
    draw(plain.renderer, count);
    const Finished expected = std::move(plain.renderer).finish();
    // Hints of zero, 100 KiB, the exact finished size, 8 MiB and one byte past MAX_LEVEL_BYTES.
    for (const std::size_t hint : {std::size_t{0}, std::size_t{100} << 10, expected.svg.size(),
                                   std::size_t{8} << 20, MAX_LEVEL_BYTES + 1}) {
      Fixture f;
      f.renderer.expect(hint);
      draw(f.renderer, count);
      const Finished out = std::move(f.renderer).finish();
      // The hint affects only buffering: text and extent equal those of the unhinted renderer.
      EXPECT_EQ(out.svg, expected.svg) << count << " drawn, " << hint << " expected";
      EXPECT_EQ(out.extent, expected.extent) << count << " drawn, " << hint << " expected";
    }
  }
}

// "B" (0x42) sorts before "a" (0x61), and "a" before "a-b", its extension. The characters <, &, "
// and > are escaped. begin starts a fresh element, so "g" carries none of the attributes of "a".
// close appends "\n</g>" after whatever the caller wrote in between.
TEST(ElementWriter, SortsAttributesByByteOrderAndEscapesValues) {
  ElementWriter w;
  std::string out;
  w.begin("a");
  w.text("z", "1 < 2 & \"3\" > 0");
  w.number("B", 2.5f);
  w.text("a-b", "x");
  w.text("a", "y");
  w.write_empty(out);
  EXPECT_EQ(out, R"(<a B="2.5" a="y" a-b="x" z="1 &lt; 2 &amp; &quot;3&quot; &gt; 0"/>)");
  out.clear();
  w.begin("g");
  w.write_open(out);
  out += "\n<x/>";
  ElementWriter::close(out, "g");
  EXPECT_EQ(out, "<g>\n<x/>\n</g>");
}

}  // namespace
}  // namespace tavrendol::export_::svg
