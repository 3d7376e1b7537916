// Reading SVG into render trees and drawing them onto a PDF surface.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/base64.hpp"
#include "base/log.hpp"
#include "export/pdf/bridge.hpp"
#include "export/pdf/svg_parse.hpp"
#include "export/pdf/svg_syntax.hpp"
#include "export/tests/pdf_test_support.hpp"

namespace tavrendol::export_::pdf {
namespace pdf_svg_cases {

std::string svg(const std::string& body, const std::string& root = R"(width="100" height="100")") {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" )" + root + ">" + body + "</svg>";
}

// The operators a document's drawing writes, without the page's own flip;
// drawing the items as they are read must write exactly the same.
std::string drawn(const std::string& text, std::optional<std::pair<float, float>> size = std::nullopt) {
  // Parses the text into a render tree, draws it, then opens the same text as streamed items and
  // draws those on a second 100 by 100 surface; each failure is recorded as a test failure and
  // yields an empty string.
  auto tree = parse_svg(text);
  EXPECT_TRUE(tree.has_value()) << (tree ? "" : tree.error().message());
  if (!tree) return {};
  // With no size given the document is drawn at the width and height the parser worked out, so the
  // bridge adds no outer scale.
  const auto [width, height] = size.value_or(std::pair{tree->width, tree->height});
  PdfSurface surface(100, 100);
  EXPECT_TRUE(draw_render_tree(surface, *tree, width, height).has_value());
  surface.finish();
  // SvgItems::open_in_place takes a mutable string, so it reads a copy and `text` stays whole for
  // the failure message below.
  std::string own = text;
  auto items = SvgItems::open_in_place(own);
  EXPECT_TRUE(items.has_value());
  if (!items) return {};
  PdfSurface streamed(100, 100);
  EXPECT_TRUE(draw_svg_items(streamed, std::move(*items), width, height).has_value());
  streamed.finish();
  // The tree path and the streamed path must write byte-for-byte the same content, not just an
  // equivalent drawing.
  EXPECT_EQ(streamed.content(), surface.content()) << text;
  // Drops everything up to the first newline; with no newline, find gives npos, npos + 1 wraps to
  // 0 and the whole content is returned.
  const std::string& c = surface.content();
  return c.substr(c.find('\n') + 1);
}

// Builds "data:<media>;base64,<payload>", reading the string's bytes as unsigned so that any byte
// value, such as a PNG signature, can be encoded.
std::string data_url(std::string_view media, std::string_view bytes) {
  return "data:" + std::string(media) + ";base64," +
         base::encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Each body sits in a 100 by 100 document. Each run of items under one transform is wrapped in "q
// … cm … Q", and a black fill writes no rg operator.
TEST(SvgBridge, SnippetsGiveTheirOperators) {
  struct Case {
    const char* name;
    std::string body;
    std::string ops;
  };
  // For the quadratic, the cubic controls are P0 + 2/3(Q − P0) = (20, 20) and P2 + 2/3(Q − P2) =
  // (60 − 20, 20) = (40, 20). The group opacity of 0.5 and the fill-opacity of 0.5 give one
  // combined graphics state, /G0.
  const Case cases[] = {
      {"rect with stroke, as the export writes it",
       R"(<rect x="1" y="2" width="30" height="40" rx="0" fill="#ff0000" stroke="#0000ff" stroke-width="2"/>)",
       "q 1 0 0 1 0 0 cm\n1 0 0 rg\n0 0 1 RG\n2 w\n4 M\n1 2 30 40 re\nB\nQ\n"},
      {"fill none and no stroke draws nothing", R"(<rect width="10" height="10" fill="none"/>)", ""},
      {"fill-opacity through a graphics state",
       R"(<rect width="10" height="10" fill="#00ff00" fill-opacity="0.5019608"/>)",
       "q 1 0 0 1 0 0 cm\n0 1 0 rg\n/G0 gs\n0 0 10 10 re\nf\nQ\n"},
      {"line with round caps",
       R"(<line x1="0" y1="0" x2="10" y2="5" stroke="#000000" stroke-width="3" stroke-linecap="round"/>)",
       "q 1 0 0 1 0 0 cm\n3 w\n1 J\n4 M\n0 0 m\n10 5 l\nS\nQ\n"},
      {"polygon closes, polyline not, round joins",
       R"(<polygon points="0 0 10 0 10 10" fill="#000000"/><polyline points="0 0 5 5" fill="none" stroke="#000000" stroke-linejoin="round"/>)",
       "q 1 0 0 1 0 0 cm\n0 0 m\n10 0 l\n10 10 l\nh\nf\n1 j\n4 M\n0 0 m\n5 5 l\nS\nQ\n"},
      {"relative path commands, H and V",
       R"(<path d="m10 10 l5 0 h5 v5 H0 V0 z" fill="#000000"/>)",
       "q 1 0 0 1 0 0 cm\n10 10 m\n15 10 l\n20 10 l\n20 15 l\n0 15 l\n0 0 l\nh\nf\nQ\n"},
      {"a quadratic becomes a cubic at two thirds",
       R"(<path d="M0 0 Q30 30 60 0" fill="#000000"/>)",
       "q 1 0 0 1 0 0 cm\n0 0 m\n20 20 40 20 60 0 c\nf\nQ\n"},
      {"style declarations win over attributes; even-odd",
       R"(<rect width="10" height="10" fill="red" style="fill: rgb(0, 0, 255); fill-rule:evenodd"/>)",
       "q 1 0 0 1 0 0 cm\n0 0 1 rg\n0 0 10 10 re\nf*\nQ\n"},
      {"a transform list on a group reaches its children",
       R"s(<g transform="translate(10,20) scale(2)"><rect width="1" height="1" fill="#000"/></g>)s",
       "q 2 0 0 2 10 20 cm\n0 0 1 1 re\nf\nQ\n"},
      {"group opacity multiplies into the children",
       R"(<g opacity="0.5"><rect width="1" height="1" fill="#000" fill-opacity="0.5"/></g>)",
       "q 1 0 0 1 0 0 cm\n/G0 gs\n0 0 1 1 re\nf\nQ\n"},
      {"display none hides an element and its children",
       R"(<g display="none"><rect width="1" height="1"/></g><text x="1">skipped</text><unknown><rect width="1" height="1"/></unknown>)",
       ""},
      {"consecutive items share a transform's push, a return to an earlier one pushes again",
       R"x(<rect width="1" height="1"/><g transform="translate(5 0)"><rect width="1" height="1"/><rect width="1" height="1"/></g><rect width="1" height="1"/>)x",
       "q 1 0 0 1 0 0 cm\n0 0 1 1 re\nf\nQ\nq 1 0 0 1 5 0 cm\n0 0 1 1 re\nf\n0 0 1 1 re\nf\nQ\n"
       "q 1 0 0 1 0 0 cm\n0 0 1 1 re\nf\nQ\n"},
      {"currentColor takes the color property",
       R"(<rect width="1" height="1" color="#00ff00" fill="currentColor"/>)",
       "q 1 0 0 1 0 0 cm\n0 1 0 rg\n0 0 1 1 re\nf\nQ\n"},
  };
  // Each body goes through svg(), so every case also checks that the tree and streamed paths
  // agree.
  for (const Case& c : cases) EXPECT_EQ(drawn(svg(c.body)), c.ops) << c.name;
}

// With a viewBox as large as the size the scale is 1, and the viewBox origin of −15 becomes a
// translation by +15 on each axis.
TEST(SvgBridge, TheViewBoxMapsOntoTheSize) {
  // The engine's SVG: the viewBox starts 15 units before the drawing.
  const std::string ops =
      drawn(svg(R"(<rect x="0" y="0" width="10" height="10" rx="0" fill="#000000"/>)",
                R"(height="40" viewBox="-15 -15 40 40" width="40")"));
  EXPECT_EQ(ops, "q 1 0 0 1 15 15 cm\n0 0 10 10 re\nf\nQ\n");
  // Drawn at twice its size: the bridge scales first.
  EXPECT_EQ(drawn(svg(R"(<rect width="10" height="10"/>)", R"(width="40" height="20")"), std::pair{80.0f, 40.0f}),
            "q 2 0 0 2 0 0 cm\nq 1 0 0 1 0 0 cm\n0 0 10 10 re\nf\nQ\nQ\n");
  // An empty 40 by 20 document. Its target sizes are refused below, so nothing is drawn and the
  // surface is reused for every case.
  auto tree = parse_svg(svg("", R"(width="40" height="20")"));
  PdfSurface surface(100, 100);
  // The refused target sizes are a zero width, a NaN height and a negative width; both drawing
  // paths must reject each one.
  for (auto [w, h] : {std::pair{0.0f, 10.0f}, {10.0f, NAN}, {-1.0f, 5.0f}}) {
    EXPECT_FALSE(draw_render_tree(surface, *tree, w, h).has_value());
    std::string text = svg("", R"(width="40" height="20")");
    // A fresh string is built on each pass because open_in_place reads the string it is handed,
    // and the opened items are moved into the draw call.
    EXPECT_FALSE(draw_svg_items(surface, std::move(*SvgItems::open_in_place(text)), w, h).has_value());
  }
}

// Units resolve at 96 per inch, so 2in is 192. A single length plus a viewBox keeps the viewBox
// ratio: width 100 with 50:25 gives height 50, and height 100 gives width 200. Percentages fall
// back to the viewBox size.
TEST(SvgParse, SizeComesFromWidthHeightAndViewBox) {
  struct Case {
    const char* root;
    float width, height;
  };
  const Case cases[] = {
      {R"(width="30" height="20")", 30, 20},
      {R"(width="30px" height="2in")", 30, 192},
      {R"(viewBox="0 0 50 25")", 50, 25},
      {R"(width="100" viewBox="0, 0, 50, 25")", 100, 50},
      {R"(height="100" viewBox="0 0 50 25")", 200, 100},
      {R"(width="100%" height="100%" viewBox="0 0 8 6")", 8, 6},
  };
  for (const Case& c : cases) {
    auto tree = parse_svg(svg("", c.root));
    ASSERT_TRUE(tree.has_value()) << c.root;
    EXPECT_FLOAT_EQ(tree->width, c.width) << c.root;
    EXPECT_FLOAT_EQ(tree->height, c.height) << c.root;
  }
  // preserveAspectRatio places a wide viewBox into a square viewport.
  auto meet = parse_svg(svg("", R"(width="100" height="100" viewBox="0 0 200 100")"));
  // meet uses the smaller scale, min(100/200, 100/100) = 0.5; the 50-high result is centred in
  // 100, so f = (100 − 50) / 2 = 25.
  EXPECT_EQ(meet->transforms[0], (Transform{0.5f, 0, 0, 0.5f, 0, 25}));
  auto slice = parse_svg(svg("", R"(width="100" height="100" viewBox="0 0 200 100" preserveAspectRatio="xMinYMax slice")"));
  // slice uses the larger scale, 1. xMin puts x at 0, and YMax aligns the bottom edges: 100 −
  // 100·1 = 0.
  EXPECT_EQ(slice->transforms[0], (Transform{1, 0, 0, 1, 0, 0}));
  auto none = parse_svg(svg("", R"(width="100" height="100" viewBox="0 0 200 100" preserveAspectRatio="none")"));
  // none scales each axis on its own: 100/200 = 0.5 across and 100/100 = 1 down.
  EXPECT_EQ(none->transforms[0], (Transform{0.5f, 0, 0, 1, 0, 0}));
}

// The document element and `groups` nested groups around a rect.
std::string nested_groups(int groups) {
  // The svg root and the rect add two to the depth, so the deepest element is nested at `groups` +
  // 2.
  std::string body;
  for (int i = 0; i < groups; ++i) body += "<g>";
  body += R"(<rect width="1" height="1"/>)";
  for (int i = 0; i < groups; ++i) body += "</g>";
  return svg(body, R"(width="1" height="1")");
}

TEST(SvgParse, RefusesWhatIsNotASizedSvgDocument) {
  struct Case {
    std::string text;
    std::string message;
  };
  // One element past the nesting bound: the rect inside the groups.
  const std::string too_deep = nested_groups(MAX_ELEMENT_NESTING - 1);
  // MAX_ELEMENT_NESTING − 1 groups put the rect one level past the bound. The mismatch offset 31
  // is the start of "svg" in the closing "</svg>", just after "</" at 29.
  const Case cases[] = {
      {too_deep, "the SVG nests elements more than 256 deep at byte offset " +
                     std::to_string(too_deep.find("rect"))},
      {"<svg width='1' height='1'><g></svg>",
       "the SVG is not well-formed XML: Start-end tags mismatch at byte offset 31"},
      {"", "the SVG is not well-formed XML: No document element found at byte offset 0"},
      {"<html width='1' height='1'/>", "the SVG's document element is <html>, not <svg>"},
      {"<svg/>", "the SVG has no size: no positive width and height, and no usable viewBox"},
      {"<svg width='0' height='10'/>", "the SVG has no size: no positive width and height, and no usable viewBox"},
      {"<svg width='10' viewBox='0 0 0 5'/>",
       "the SVG has no size: no positive width and height, and no usable viewBox"},
  };
  // All three entry points must refuse every case with the same message, so the copying, in-place
  // and streamed readers share their checks.
  for (const Case& c : cases) {
    auto tree = parse_svg(c.text);
    ASSERT_FALSE(tree.has_value()) << c.text;
    EXPECT_EQ(tree.error().message(), c.message) << c.text;
    std::string own = c.text;
    auto in_place = parse_svg_in_place(own);
    ASSERT_FALSE(in_place.has_value()) << c.text;
    EXPECT_EQ(in_place.error().message(), c.message) << c.text;
    // The copy is restored because the in-place reader above was given `own` as a mutable string.
    own = c.text;
    auto items = SvgItems::open_in_place(own);
    ASSERT_FALSE(items.has_value()) << c.text;
    EXPECT_EQ(items.error().message(), c.message) << c.text;
  }
}

TEST(SvgParse, ElementNestingIsBoundedWithoutRecursion) {
  // At the bound the innermost shape is read.
  const auto at_bound = parse_svg(nested_groups(MAX_ELEMENT_NESTING - 2));
  // MAX_ELEMENT_NESTING − 2 groups make the rect exactly MAX_ELEMENT_NESTING deep, which is still
  // read.
  ASSERT_TRUE(at_bound.has_value()) << at_bound.error().message();
  EXPECT_EQ(at_bound->items.size(), 1u);
  // Far past it the text is refused, not read until the stack runs out.
  const std::string deep = nested_groups(200'000);
  const auto refused = parse_svg(deep);
  ASSERT_FALSE(refused.has_value());
  // The refusal carries the TooDeep alternative in its error variant, not just a message.
  EXPECT_TRUE(std::holds_alternative<error::TooDeep>(refused.error().value));
  std::string own = deep;
  EXPECT_FALSE(SvgItems::open_in_place(own).has_value());
  // An SVG image nested that deep is skipped like any unreadable image.
  base::CaptureSink sink(base::Level::Warn);
  // Warnings go to the capturing sink while `scoped` lives, so the single skip warning below can
  // be counted.
  base::ScopedSink scoped(sink);
  // The over-deep document becomes an image's data URL; the parse still succeeds, keeping only the
  // rect after it.
  const auto with_image = parse_svg(svg(R"(<image width="1" height="1" href=")" +
                                        data_url("image/svg+xml", deep) + R"("/><rect width="1" height="1"/>)"));
  ASSERT_TRUE(with_image.has_value());
  EXPECT_EQ(with_image->items.size(), 1u);
  ASSERT_EQ(sink.events().size(), 1u);
  EXPECT_EQ(sink.events()[0].message, "export: image skipped");
}

TEST(SvgParse, InPlaceReadsTheSameTree) {
  // A red-filled, translated group holding a quadratic path, a rect and an image whose href is a
  // whole SVG document with a circle.
  const std::string text =
      svg(R"x(<g transform="translate(5 5)" fill="red"><path d="M0 0 Q10 10 20 0 z"/><rect width="4" height="2"/>)x"
          R"(<image width="8" height="8" href=")" +
          data_url("image/svg+xml", svg(R"(<circle r="3"/>)", R"(width="8" height="8")")) + R"("/></g>)");
  const auto copied = parse_svg(text);
  std::string own = text;
  const auto in_place = parse_svg_in_place(own);
  ASSERT_TRUE(copied.has_value());
  ASSERT_TRUE(in_place.has_value());
  EXPECT_EQ(in_place->transforms, copied->transforms);
  EXPECT_EQ(in_place->verbs, copied->verbs);
  EXPECT_EQ(in_place->points, copied->points);
  // The three items are the path, the rect and the image; the group itself adds no item.
  ASSERT_EQ(in_place->items.size(), 3u);
  // The rect is stored as a PathItem, and its style, including the fill inherited from the group,
  // must match between the two readers.
  EXPECT_EQ(std::get<PathItem>(in_place->items[1]).style, std::get<PathItem>(copied->items[1]).style);
  // An SVG image's content is a shared, separately parsed render tree rather than raster data.
  const auto& nested = std::get<std::shared_ptr<const RenderTree>>(std::get<ImageItem>(in_place->items[2]).content);
  EXPECT_EQ(nested->verbs.size(), 6u);
  // drawn() also checks that the streamed items write the same operators; " c" shows the quadratic
  // was drawn as a cubic.
  EXPECT_NE(drawn(text).find(" c\n"), std::string::npos);
}

TEST(SvgSyntax, Colours) {
  struct Case {
    const char* text;
    std::optional<Rgb> colour;
  };
  // Three-digit hex expands each digit, percentages map 100% to 1, and the mixed-case name is
  // accepted. A wrong-length hex, non-hex digits or an unknown name give no colour.
  const Case cases[] = {
      {"#f00", Rgb{1, 0, 0}},
      {"#00FF00", Rgb{0, 1, 0}},
      {"rgb(0, 0, 255)", Rgb{0, 0, 1}},
      {"rgb(100%,0%,50%)", Rgb{1, 0, 0.5f}},
      {"RebeccaPurple", Rgb::of_bytes(0x66, 0x33, 0x99)},
      {"white", Rgb{1, 1, 1}},
      {"#12", std::nullopt},
      {"#ggg", std::nullopt},
      {"notacolour", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pdf::colour(c.text), c.colour) << c.text;
}

TEST(SvgSyntax, TransformLists) {
  struct Case {
    const char* text;
    std::optional<Transform> t;
  };
  // One translate argument leaves y at 0. The functions apply left to right, so translate(10 0)
  // then scale(2) gives {2, 0, 0, 2, 10, 0}. One bad argument or unknown function rejects the
  // whole list.
  const Case cases[] = {
      {"translate(5)", Transform::translate(5, 0)},
      {"scale(2 3)", Transform::scale(2, 3)},
      {"matrix(1,2,3,4,5,6)", Transform{1, 2, 3, 4, 5, 6}},
      {"translate(10 0) , scale(2)", Transform{2, 0, 0, 2, 10, 0}},
      {"rotate(45 x)", std::nullopt},
      {"shear(1)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pdf::transform_list(c.text), c.t) << c.text;
  // A rotation about a point keeps that point in place.
  const Transform r = *pdf::transform_list("rotate(90 10 10)");
  EXPECT_NEAR(r.a * 10 + r.c * 10 + r.e, 10.0f, 1e-4f);
  EXPECT_NEAR(r.b * 10 + r.d * 10 + r.f, 10.0f, 1e-4f);
  EXPECT_NEAR(r.b * 20 + r.d * 10 + r.f, 20.0f, 1e-4f);
}

TEST(SvgSyntax, NumbersAreTheNearestFloat) {
  struct Case {
    const char* text;
    float value;
    std::size_t rest;  // characters left after the number
  };
  // number() advances the view past what it read: ".5.5" stops at the second point, leaving 2, and
  // "1em" is not an exponent, so "em" is left. 16777217 lies halfway between 2^24 and 2^24 + 2,
  // and at 8388608 the spacing is 1, so the .5 cases tie to even.
  const Case cases[] = {
      {"34.504395", 34.504395f, 0},
      {"-0.1,", -0.1f, 1},
      {"+2.5", 2.5f, 0},
      {".5.5", 0.5f, 2},
      {"5.", 5.0f, 0},
      {"007", 7.0f, 0},
      // Halfway between two floats: ties go to the even one.
      {"16777217", 16777216.0f, 0},
      {"16777219", 16777220.0f, 0},
      {"8388608.5", 8388608.0f, 0},
      {"8388609.5", 8388610.0f, 0},
      // More digits than a double holds exactly, and exponents.
      {"0.1000000000000000055511151231257827", 0.1f, 0},
      {"123456789012345678", 123456789012345678.0f, 0},
      {"0.0000000000000000000000015", 1.5e-24f, 0},
      {"1e3px", 1000.0f, 2},
      {"1em", 1.0f, 2},
      {"1e39", std::numeric_limits<float>::infinity(), 0},
      {"-1e-60", -0.0f, 0},
  };
  for (const Case& c : cases) {
    std::string_view s = c.text;
    // s is taken by reference and shortened on success.
    const auto v = pdf::number(s);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
    // signbit is compared separately because −0.0f == 0.0f, so the underflowing "-1e-60" must
    // still come back negative.
    EXPECT_EQ(std::signbit(*v), std::signbit(c.value)) << c.text;
    EXPECT_EQ(s.size(), c.rest) << c.text;
  }
  std::string_view negative_zero = "-0";
  EXPECT_TRUE(std::signbit(*pdf::number(negative_zero)));
  for (const char* text : {"", "-", ".", "e5", "-.e1"}) {
    // A failed read must leave the view where it was.
    std::string_view s = text;
    EXPECT_FALSE(pdf::number(s).has_value()) << text;
    EXPECT_EQ(s, text);
  }
  // Every float written with 6 to 9 decimals, and the points
  // halfway between neighbours, read back as from_chars reads them.
  char buf[64];
  // Steps through a range of float bit patterns 9973 at a time and copies each into a float with
  // memcpy.
  int mismatches = 0;
  for (std::uint32_t bits = 0x3c000000; bits < 0x5f000000; bits += 9973) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    // The sum of two neighbouring floats and its halving are exact in double, so this is the true
    // midpoint, the hardest rounding case.
    const double halfway = (static_cast<double>(f) + std::nextafter(f, INFINITY)) / 2.0;
    for (const double d : {static_cast<double>(f), halfway}) {
      for (int digits = 6; digits <= 9; ++digits) {
        // snprintf writes at most 63 characters into the 64-byte buffer, and its returned length
        // bounds the view.
        const int length = std::snprintf(buf, sizeof buf, "%.*f", digits, d);
        std::string_view s(buf, static_cast<std::size_t>(length));
        float expected = 0.0f;
        // from_chars is the reference: the correctly rounded float for the same text.
        std::from_chars(buf, buf + length, expected);
        const auto v = pdf::number(s);
        if (!v || *v != expected) ++mismatches;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(SvgSyntax, PathDataEdgeCases) {
  struct Case {
    const char* d;
    std::vector<Verb> verbs;
    std::vector<Point> last;  // the last points written
  };
  using V = Verb;
  const Case cases[] = {
      {"M0 0 10 10 20 0", {V::Move, V::Line, V::Line}, {{20, 0}}},
      {"M1-2.5.5.5", {V::Move, V::Line}, {{0.5f, 0.5f}}},
      {"M0,0 L10,0 L oops", {V::Move, V::Line}, {{10, 0}}},
      {"M0 0 C1 1 2 2 3 3 S5 5 6 6", {V::Move, V::Cubic, V::Cubic}, {{4, 4}, {5, 5}, {6, 6}}},
      {"M0 0 Q10 10 20 0 T40 0", {V::Move, V::Cubic, V::Cubic}, {{40, 0}}},
      {"M0 0 z l5 5", {V::Move, V::Close, V::Move, V::Line}, {{0, 0}, {5, 5}}},
      {"M0 0 A10 10 0 0 1 20 0", {V::Move, V::Cubic, V::Cubic}, {{20, 0}}},
      {"M0 0 a10 10 0 1 1 20 0", {V::Move, V::Cubic, V::Cubic}, {{20, 0}}},
      {"M0 0 A0 10 0 0 1 20 0", {V::Move, V::Line}, {{20, 0}}},
      {"M0 0 A1e30 1e30 0 0 1 20 0", {V::Move, V::Cubic}, {{20, 0}}},
      {"L5 5", {V::Move, V::Line}, {{0, 0}, {5, 5}}},
      {"5 5", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Verb> verbs;
    std::vector<Point> points;
    // Verbs and points are appended to the two vectors. Only the tail of `points` is compared
    // because arcs and cubics add control points.
    pdf::path_data(c.d, verbs, points);
    EXPECT_EQ(verbs, c.verbs) << c.d;
    ASSERT_GE(points.size(), c.last.size()) << c.d;
    EXPECT_EQ(std::vector<Point>(points.end() - static_cast<std::ptrdiff_t>(c.last.size()), points.end()), c.last)
        << c.d;
  }
  // A half-circle arc passes through its far point: (10, -10) for sweep 1.
  std::vector<Verb> verbs;
  std::vector<Point> points;
  pdf::path_data("M0 0 A10 10 0 0 1 20 0", verbs, points);
  // Points: 0 is the move and 1 to 3 are the first cubic, so points[3] is where the first half of
  // the arc ends, its farthest point (10, −10).
  EXPECT_NEAR(points[3].x, 10.0f, 1e-3f);
  EXPECT_NEAR(points[3].y, -10.0f, 1e-3f);
}

TEST(SvgSyntax, PointListsReadPairsUpToTheFirstError) {
  struct Case {
    const char* points;
    bool close;
    std::vector<Verb> verbs;
    std::vector<Point> points_read;
  };
  using V = Verb;
  // Pairs are read until the first error, and an odd trailing number is dropped. "1 2 3 x 5 6"
  // keeps only (1, 2), and the doubled comma stops the last case after its first pair. Close is
  // added only after a point was read.
  const Case cases[] = {
      {"", false, {}, {}},
      {"1", true, {}, {}},
      {"0 0 10 0 10 10", true, {V::Move, V::Line, V::Line, V::Close}, {{0, 0}, {10, 0}, {10, 10}}},
      {" 1,2 , 3.5-4 5", false, {V::Move, V::Line}, {{1, 2}, {3.5f, -4}}},
      {"1 2 3 x 5 6", false, {V::Move}, {{1, 2}}},
      {"1e1 -0.5e-1,,3 4", false, {V::Move}, {{10, -0.05f}}},
  };
  for (const Case& c : cases) {
    // The prefilled Close and (−1, −1) show that point_list appends and never clears.
    std::vector<Verb> verbs = {V::Close};
    std::vector<Point> points = {{-1, -1}};
    // The return value reports whether anything was appended.
    EXPECT_EQ(pdf::point_list(c.points, c.close, verbs, points), !c.verbs.empty()) << c.points;
    // What was there stays, and the list's verbs and points follow.
    std::vector<Verb> want_verbs = {V::Close};
    want_verbs.insert(want_verbs.end(), c.verbs.begin(), c.verbs.end());
    std::vector<Point> want_points = {{-1, -1}};
    want_points.insert(want_points.end(), c.points_read.begin(), c.points_read.end());
    EXPECT_EQ(verbs, want_verbs) << c.points;
    EXPECT_EQ(points, want_points) << c.points;
  }
}

TEST(SvgParse, ShapesAndTheirDegenerateForms) {
  struct Case {
    const char* body;
    std::size_t items;
  };
  // A zero width or radius, a single-number point list and empty path data give no item. A
  // negative rx and an ellipse with only rx still give one, and a nested svg counts as one item.
  const Case cases[] = {
      {R"(<rect width="0" height="5"/>)", 0},
      {R"(<rect width="5" height="5" rx="-1"/>)", 1},
      {R"(<circle r="0"/>)", 0},
      {R"(<ellipse rx="4"/>)", 1},
      {R"(<polyline points="1"/>)", 0},
      {R"(<path d=""/>)", 0},
      {R"(<svg width="10" height="10" viewBox="0 0 1 1"><rect width="1" height="1"/></svg>)", 1},
  };
  for (const Case& c : cases) {
    auto tree = parse_svg(svg(c.body));
    ASSERT_TRUE(tree.has_value()) << c.body;
    EXPECT_EQ(tree->items.size(), c.items) << c.body;
  }
  // A rounded rectangle is four lines and four quarter curves.
  auto rounded = parse_svg(svg(R"(<rect width="20" height="10" rx="2"/>)"));
  // Each of the four rounded corners is one cubic, so the count is exactly 4.
  EXPECT_EQ(std::count(rounded->verbs.begin(), rounded->verbs.end(), Verb::Cubic), 4);
}

TEST(SvgParse, ImagesFromDataUrls) {
  // 2 by 2 opaque white RGBA, 16 bytes; byte 3 is the first pixel's alpha.
  std::vector<std::uint8_t> rgba(2 * 2 * 4, 255);
  rgba[3] = 0;  // one transparent pixel
  const std::vector<std::uint8_t> png = testing::png_of(2, 2, rgba);
  const std::string png_url = data_url(
      "image/png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  auto tree = parse_svg(svg(R"(<image x="1" y="2" width="8" height="4" href=")" + png_url + R"("/>)"));
  ASSERT_EQ(tree->items.size(), 1u);
  const ImageItem& image = std::get<ImageItem>(tree->items[0]);
  const auto& raster = std::get<std::shared_ptr<const RasterImage>>(image.content);
  // Alpha is kept apart from colour, one byte per pixel, so the 4 pixels give 4 alpha bytes.
  EXPECT_EQ(raster->width, 2u);
  EXPECT_EQ(raster->alpha.size(), 4u);
  EXPECT_EQ(raster->alpha[0], 0);
  // A square image in a wide box: centred, scaled to the height.
  EXPECT_EQ(drawn(svg(R"(<image x="0" y="0" width="8" height="4" href=")" + png_url + R"("/>)")),
            "q 1 0 0 1 0 0 cm\nq 1 0 0 1 0 0 cm\nq 2 0 0 2 2 0 cm\nq 2 0 0 -2 0 2 cm /I0 Do Q\nQ\nQ\nQ\n");
  // White space between the symbols, as files wrap long data URLs, reads
  // the same picture.
  std::string wrapped = png_url;
  // Walking backwards from 16 before the end, whitespace is inserted every 16 characters, so
  // positions still to visit are not shifted. The loop stops before the comma so the header stays
  // intact, and it alternates between two whitespace runs.
  for (std::size_t at = wrapped.size() - 16; at > wrapped.find(',') + 1; at -= 16)
    wrapped.insert(at, at % 32 ? "\n  " : " \t\r\n");
  auto again = parse_svg(svg(R"(<image x="1" y="2" width="8" height="4" href=")" + wrapped + R"("/>)"));
  ASSERT_EQ(again->items.size(), 1u);
  const auto& same = std::get<std::shared_ptr<const RasterImage>>(std::get<ImageItem>(again->items[0]).content);
  // The wrapped URL must decode to the same colour and alpha bytes.
  EXPECT_EQ(same->rgb, raster->rgb);
  EXPECT_EQ(same->alpha, raster->alpha);
}

TEST(SvgParse, UnreadableImagesAreSkippedWithAWarning) {
  base::CaptureSink sink(base::Level::Warn);
  base::ScopedSink scoped(sink);
  const std::string broken_png = data_url("image/png", "\x89PNG\r\n\x1a\nnot really");
  const std::string huge_png = [] {
    // A header that claims 5000 × 5000 pixels: refused before decoding.
    std::vector<std::uint8_t> rgba(4, 255);
    // Width and height are big-endian four-byte fields at offsets 16 and 20 of a PNG; only their
    // low two bytes are overwritten here.
    std::vector<std::uint8_t> png = testing::png_of(1, 1, rgba);
    for (int i : {16, 20}) {
      png[static_cast<std::size_t>(i) + 2] = 0x13;
      png[static_cast<std::size_t>(i) + 3] = 0x88;
    }
    return data_url("image/png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  }();
  // Each href is refused in its own way: a broken PNG, one too large, file and http schemes, bad
  // base64, an unsupported media type and an unfinished SVG.
  const std::string cases[] = {
      broken_png,
      huge_png,
      "file:///etc/passwd",
      "http://example.com/a.png",
      "data:image/png;base64,@@@@",
      "data:image/jpeg;base64,AAAA",
      data_url("image/svg+xml", "<svg"),
  };
  for (const std::string& href : cases) {
    sink.clear();
    // The rect after the image must survive, so a bad image drops only itself.
    auto tree = parse_svg(svg(R"(<image width="1" height="1" href=")" + href + R"("/><rect width="1" height="1"/>)"));
    ASSERT_TRUE(tree.has_value()) << href;
    EXPECT_EQ(tree->items.size(), 1u) << href;
    // Exactly one warning for each skipped image, under the pdf target.
    ASSERT_EQ(sink.events().size(), 1u) << href;
    EXPECT_EQ(sink.events()[0].message, "export: image skipped");
    EXPECT_EQ(sink.events()[0].target, "tavrendol_export::pdf");
  }
}

TEST(SvgParse, NestedSvgImagesStopAtTheDepthBound) {
  std::string text = svg(R"(<rect width="1" height="1"/>)", R"(width="1" height="1")");
  // The loop runs MAX_IMAGE_NESTING + 1 times, so the rect ends up one image level past the bound;
  // the xlink prefix is declared on each wrapper.
  for (int depth = 0; depth <= MAX_IMAGE_NESTING; ++depth)
    text = svg(R"(<image width="1" height="1" xlink:href=")" + data_url("image/svg+xml", text) + R"("/>)",
               R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="1" height="1")");
  base::CaptureSink sink(base::Level::Warn);
  base::ScopedSink scoped(sink);
  auto tree = parse_svg(text);
  ASSERT_TRUE(tree.has_value());
  // Follows the first item down while it is an image, counting the SVG trees that were actually
  // read.
  int levels = 0;
  const RenderTree* at = &*tree;
  // The innermost tree that was read holds only the skipped image, so its items are empty and the
  // walk ends there.
  while (!at->items.empty()) {
    const auto* image = std::get_if<ImageItem>(&at->items[0]);
    if (image == nullptr) break;
    at = std::get<std::shared_ptr<const RenderTree>>(image->content).get();
    ++levels;
  }
  // Exactly MAX_IMAGE_NESTING levels are read and the deepest image is dropped, with one warning
  // and no failure.
  EXPECT_EQ(levels, MAX_IMAGE_NESTING);
  EXPECT_EQ(sink.events().size(), 1u);
}

}  // namespace
}  // namespace tavrendol::export_::pdf
