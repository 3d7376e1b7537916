#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/render/pin.hpp"
#include "editor/render/pin_extent.hpp"
#include "editor/render/pin_labels.hpp"
#include "editor/render/port.hpp"
#include "editor/tests/call_log.hpp"
#include "editor/tests/records.hpp"

namespace tavrendol::editor::render {
namespace pin_render_cases {

using namespace call_log;
using doc::PinDir;
using doc::PinSide;
using testing::pin_on;

constexpr Rect BLOCK{{0.0f, 0.0f}, {150.0f, 90.0f}};
constexpr float PIN_FONT = 13.5f;
constexpr float SUBTITLE_FONT = 9.0f;
constexpr float TAG_FONT = 11.25f;

TextCall label(const Canvas& c, Pos2 at, HAlign h, std::string text, float size, Role role = Role::PinText) {
  return TextCall{at, Anchor{h, VAlign::Middle}, std::move(text), size, ink(c.theme, role)};
}

doc::Pin tagged(PinSide side, std::uint32_t slot, PinDir dir) {
  doc::Pin p = pin_on(side, slot, "clk", "bit");
  p.tag = "t1";
  p.dir = dir;
  return p;
}

// The West pin at slot 0 and the East pin at x1 = 150, stub to tag, in
// drawing order; the arrowhead of each direction.
TEST(DrawPin, StubArrowheadLabelsAndTagOnEitherSide) {
  struct Case {
    PinSide side;
    PinDir dir;
    Pos2 from, to;
    std::vector<Pos2> arrow;  // empty: none
    float label_x;
    HAlign labels;
    Pos2 tag;
    HAlign tag_align;
  };
  const float y = 30.0f;
  const float tag_y = 30.0f - 9.45f;
  const Case cases[] = {
      // Input: the tip touches the stub's edge end and points into the block.
      {PinSide::West, PinDir::Input, {-0.5f, y}, {-15.0f, y},
       {{-0.5f, y}, {-6.5f, y + 3.3f}, {-6.5f, y - 3.3f}}, 7.5f, HAlign::Start, {-3.75f, tag_y}, HAlign::End},
      {PinSide::East, PinDir::Input, {150.5f, y}, {165.0f, y},
       {{150.5f, y}, {156.5f, y - 3.3f}, {156.5f, y + 3.3f}}, 142.5f, HAlign::End, {153.75f, tag_y}, HAlign::Start},
      // Output: the tip 6 out, pointing away, its base at the edge end.
      {PinSide::East, PinDir::Output, {150.5f, y}, {165.0f, y},
       {{156.5f, y}, {150.5f, y + 3.3f}, {150.5f, y - 3.3f}}, 142.5f, HAlign::End, {153.75f, tag_y}, HAlign::Start},
      {PinSide::West, PinDir::Output, {-0.5f, y}, {-15.0f, y},
       {{-6.5f, y}, {-0.5f, y - 3.3f}, {-0.5f, y + 3.3f}}, 7.5f, HAlign::Start, {-3.75f, tag_y}, HAlign::End},
      {PinSide::West, PinDir::InOut, {-0.5f, y}, {-15.0f, y}, {}, 7.5f, HAlign::Start, {-3.75f, tag_y}, HAlign::End},
  };
  for (const Case& k : cases) {
    Canvas c;
    render::draw_pin(BLOCK, tagged(k.side, 0, k.dir), 0.0f, std::nullopt, std::nullopt, c.style);
    std::vector<Call> expected{SegmentCall{k.from, k.to, line(c.theme, Role::PinStem, 1.7f)}};
    if (!k.arrow.empty()) {
      expected.push_back(PolygonCall{k.arrow, ink(c.theme, Role::PinStem), line(c.theme, Role::Transparent, 0.0f)});
    }
    expected.push_back(label(c, {k.label_x, y}, k.labels, "clk", PIN_FONT));
    expected.push_back(label(c, {k.label_x, y + 15.0f}, k.labels, "bit", SUBTITLE_FONT));
    expected.push_back(label(c, k.tag, k.tag_align, "t1", TAG_FONT, Role::PinTag));
    ASSERT_EQ(c.log.calls.size(), expected.size()) << static_cast<int>(k.side) << static_cast<int>(k.dir);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (const auto* poly = std::get_if<PolygonCall>(&expected[i])) {
        // The arrowhead's corners come out of a normalised direction.
        const auto& got = std::get<PolygonCall>(c.log.calls[i]);
        ASSERT_EQ(got.points.size(), 3u);
        for (std::size_t p = 0; p < 3; ++p) {
          EXPECT_FLOAT_EQ(got.points[p].x, poly->points[p].x) << p;
          EXPECT_FLOAT_EQ(got.points[p].y, poly->points[p].y) << p;
        }
        EXPECT_EQ(got.fill, poly->fill);
        EXPECT_EQ(got.stroke, poly->stroke);
      } else {
        EXPECT_EQ(c.log.calls[i], expected[i]) << i;
      }
    }
  }
}

// Slot 2 puts the pin line 120 below the top; dy moves the whole pin, tag
// included; a side override moves it to the other edge.
TEST(DrawPin, SlotDyAndSideOverrideMoveEverything) {
  Canvas c;
  render::draw_pin(BLOCK, tagged(PinSide::West, 2, PinDir::InOut), -7.0f, PinSide::East, std::nullopt, c.style);
  const float y = 120.0f - 7.0f;
  ASSERT_EQ(c.log.calls.size(), 4u);
  EXPECT_EQ(std::get<SegmentCall>(c.log.calls[0]).a, (Pos2{150.5f, y}));
  EXPECT_EQ(std::get<TextCall>(c.log.calls[1]).pos, (Pos2{142.5f, y}));
  EXPECT_EQ(std::get<TextCall>(c.log.calls[2]).pos, (Pos2{142.5f, y + 15.0f}));
  EXPECT_EQ(std::get<TextCall>(c.log.calls[3]).pos, (Pos2{153.75f, y - 9.45f}));
}

TEST(DrawPin, AccentBelowEightColoursStubAndArrowhead) {
  struct Case {
    std::optional<std::uint8_t> accent;
    Role role;
  };
  const Case cases[] = {{3, Role::Accent3}, {0, Role::Accent0}, {7, Role::Accent7}, {8, Role::PinStem},
                        {std::nullopt, Role::PinStem}};
  for (const Case& k : cases) {
    Canvas c;
    render::draw_pin(BLOCK, pin_on(PinSide::West, 0), 0.0f, std::nullopt, k.accent, c.style);
    ASSERT_EQ(c.log.calls.size(), 2u);  // no labels, no tag
    EXPECT_EQ(std::get<SegmentCall>(c.log.calls[0]).stroke, line(c.theme, k.role, 1.7f));
    EXPECT_EQ(std::get<PolygonCall>(c.log.calls[1]).fill, ink(c.theme, k.role));
  }
}

// What draw_pin and the placeholder pass draw for missing texts: an empty
// line reaches no renderer call, a hidden tag wants no "+tag".
TEST(DrawPin, MissingTextsGetPlaceholdersOnlyInTheirPass) {
  struct Case {
    std::string name, type, tag;
    bool tag_hidden;
    std::vector<std::string> drawn;         // texts of draw_pin
    std::vector<std::string> placeholders;  // texts of draw_pin_placeholders
  };
  const Case cases[] = {
      {"a", "b", "t", false, {"a", "b", "t"}, {}},
      {"a", "b", "t", true, {"a", "b"}, {}},
      {"a", "b", "", false, {"a", "b"}, {"+tag"}},
      {"a", "b", "", true, {"a", "b"}, {}},
      {"\nname", "", "", true, {}, {"Add name", "Add type"}},
      {"x\ny", "int\nlong", "t\nu", false, {"x", "int", "t\nu"}, {}},
  };
  for (const Case& k : cases) {
    doc::Pin p = pin_on(PinSide::West, 0, k.name, k.type);
    p.tag = k.tag;
    p.tag_hidden = k.tag_hidden;
    p.dir = PinDir::InOut;
    Canvas c;
    render::draw_pin(BLOCK, p, 0.0f, std::nullopt, std::nullopt, c.style);
    std::vector<std::string> drawn;
    for (const TextCall& t : c.log.only<TextCall>()) drawn.push_back(t.text);
    EXPECT_EQ(drawn, k.drawn) << k.name;

    Canvas d;
    render::draw_pin_placeholders(BLOCK, p, d.style);
    std::vector<std::string> placed;
    for (const TextCall& t : d.log.only<TextCall>()) {
      placed.push_back(t.text);
      EXPECT_EQ(t.color, ink(d.theme, Role::PinLabelPlaceholder));
    }
    EXPECT_EQ(placed, k.placeholders) << k.name;
    EXPECT_EQ(d.log.calls.size(), placed.size());
  }
}

TEST(DrawPin, PlaceholdersStandWhereTheLabelsAndTagWould) {
  Canvas c;
  render::draw_pin_placeholders(BLOCK, pin_on(PinSide::East, 1), c.style);
  ASSERT_EQ(c.log.calls.size(), 3u);
  EXPECT_EQ(std::get<TextCall>(c.log.calls[0]),
            label(c, {142.5f, 75.0f}, HAlign::End, "Add name", PIN_FONT, Role::PinLabelPlaceholder));
  EXPECT_EQ(std::get<TextCall>(c.log.calls[1]),
            label(c, {142.5f, 90.0f}, HAlign::End, "Add type", SUBTITLE_FONT, Role::PinLabelPlaceholder));
  EXPECT_EQ(std::get<TextCall>(c.log.calls[2]),
            label(c, {153.75f, 75.0f - 9.45f}, HAlign::Start, "+tag", TAG_FONT, Role::PinLabelPlaceholder));
}

// A stub of no length keeps a zero direction: the arrowhead collapses onto
// its tip. Negative and NaN widths draw as 0.
TEST(DrawPinStub, DegenerateStubsAndWidths) {
  Canvas c;
  render::draw_pin_stub(PinDir::Output, Role::PinStem, c.style, {5.0f, 5.0f}, {5.0f, 5.0f}, -1.0f);
  render::draw_pin_stub(PinDir::InOut, Role::PinStem, c.style, {0.0f, 0.0f}, {0.0f, 9.0f}, NAN);
  ASSERT_EQ(c.log.calls.size(), 3u);
  EXPECT_EQ(std::get<SegmentCall>(c.log.calls[0]).stroke.width, 0.0f);
  EXPECT_EQ(std::get<PolygonCall>(c.log.calls[1]).points, (std::vector<Pos2>(3, Pos2{5.0f, 5.0f})));
  EXPECT_EQ(std::get<SegmentCall>(c.log.calls[2]).stroke.width, 0.0f);
}

TEST(DrawArrowhead, DirectionIsNormalisedWhateverItsLength) {
  Canvas c;
  render::draw_arrowhead(Role::Accent1, c.style, {10.0f, 10.0f}, {0.0f, 40.0f});
  ASSERT_EQ(c.log.calls.size(), 1u);
  const auto& p = std::get<PolygonCall>(c.log.calls[0]);
  EXPECT_EQ(p.points, (std::vector<Pos2>{{10.0f, 10.0f}, {10.0f - 3.3f, 4.0f}, {10.0f + 3.3f, 4.0f}}));
  EXPECT_EQ(p.fill, ink(c.theme, Role::Accent1));
  EXPECT_EQ(p.stroke, line(c.theme, Role::Transparent, 0.0f));
}

TEST(PortOutline, TwentyFivePointsThirtyThreeTallWhateverTheHeight) {
  for (float h : {4.0f, 33.0f, 90.0f}) {
    for (bool right : {false, true}) {
      Rect r{{30.0f, 0.0f}, {90.0f, h}};
      std::array<Pos2, render::OUTLINE_POINTS> points = render::outline_points(r, right);
      float top = INF, bottom = -INF, left = INF, far = -INF;
      for (Pos2 p : points) {
        top = std::fmin(top, p.y);
        bottom = std::fmax(bottom, p.y);
        left = std::fmin(left, p.x);
        far = std::fmax(far, p.x);
      }
      EXPECT_FLOAT_EQ(bottom - top, 33.0f) << h;
      EXPECT_FLOAT_EQ(top, h / 2.0f - 16.5f) << h;
      // The square end reaches the rectangle's edge; the rounded point
      // stops just short of the other.
      EXPECT_EQ(right ? left : far, right ? 30.0f : 90.0f) << h;
      float tip = right ? 90.0f - far : left - 30.0f;
      EXPECT_GT(tip, 0.0f);
      EXPECT_LT(tip, 1.5f);
      EXPECT_FLOAT_EQ(points[12].y, h / 2.0f) << h;
    }
  }
}

TEST(PortOutline, EachCornerIsAQuadraticCurveOfRadiusThreeAtMost) {
  // Point on the left; the first corner is the top right one.
  std::array<Pos2, render::OUTLINE_POINTS> p = render::outline_points({{0.0f, 0.0f}, {60.0f, 33.0f}}, false);
  EXPECT_EQ(p[0], (Pos2{60.0f, 3.0f}));   // 3 below the corner
  EXPECT_EQ(p[2], (Pos2{59.25f, 0.75f}));  // the curve's middle: a/4 + v/2 + b/4
  EXPECT_EQ(p[4], (Pos2{57.0f, 0.0f}));   // 3 left of it
  EXPECT_EQ(p[5], (Pos2{18.0f, 0.0f}));   // the next corner (15, 0) starts
  // A port narrower than its point still draws every corner.
  EXPECT_EQ(render::outline_points({{0.0f, 0.0f}, {6.0f, 33.0f}}, true).size(), 25u);

  Canvas c;
  render::draw_port_outline({{0.0f, 0.0f}, {60.0f, 33.0f}}, false, Role::Transparent, Role::ShapeStroke, c.style,
                          -2.0f);
  const auto& poly = std::get<PolygonCall>(c.log.calls.at(0));
  EXPECT_EQ(poly.points.size(), 25u);
  EXPECT_EQ(poly.fill, ink(c.theme, Role::Transparent));
  EXPECT_EQ(poly.stroke, line(c.theme, Role::ShapeStroke, 0.0f));
}

// The port of an Input pin points its arrow away from the port, 6 beyond the
// point's edge; labels sit in the rectangular part, the tag beside the stub.
TEST(DrawPort, OutlineStubLabelsAndTagByFacing) {
  struct Case {
    bool right;
    PinDir dir;
    Pos2 from, to;
    Pos2 tip;
    float label_x;
    Pos2 tag;
    HAlign tag_align;
  };
  // The rectangle (30, 0)–(90, 30): centre (60, 15).
  const Case cases[] = {
      {false, PinDir::Input, {30.0f, 15.0f}, {15.0f, 15.0f}, {24.0f, 15.0f}, 67.5f, {26.25f, 15.0f - 9.45f},
       HAlign::End},
      {true, PinDir::Input, {90.0f, 15.0f}, {105.0f, 15.0f}, {96.0f, 15.0f}, 52.5f, {93.75f, 15.0f - 9.45f},
       HAlign::Start},
      {true, PinDir::Output, {90.0f, 15.0f}, {105.0f, 15.0f}, {90.0f, 15.0f}, 52.5f, {93.75f, 15.0f - 9.45f},
       HAlign::Start},
  };
  for (const Case& k : cases) {
    Canvas c;
    render::draw_port({{30.0f, 0.0f}, {90.0f, 30.0f}}, k.right, "in", "u8", 1.0f, "T", false, k.dir, Role::ShapeFill,
                    Role::Accent2, c.style, Role::Accent5);
    ASSERT_EQ(c.log.calls.size(), 6u);
    const auto& outline = std::get<PolygonCall>(c.log.calls[0]);
    EXPECT_EQ(outline.points.size(), 25u);
    EXPECT_EQ(outline.fill, ink(c.theme, Role::ShapeFill));
    EXPECT_EQ(outline.stroke, line(c.theme, Role::Accent2, 1.0f));
    EXPECT_EQ(std::get<SegmentCall>(c.log.calls[1]), (SegmentCall{k.from, k.to, line(c.theme, Role::Accent5, 1.7f)}));
    EXPECT_EQ(std::get<PolygonCall>(c.log.calls[2]).points[0], k.tip);
    EXPECT_EQ(std::get<TextCall>(c.log.calls[3]), label(c, {k.label_x, 7.5f}, HAlign::Centre, "in", PIN_FONT));
    EXPECT_EQ(std::get<TextCall>(c.log.calls[4]),
              label(c, {k.label_x, 22.5f}, HAlign::Centre, "u8", SUBTITLE_FONT));
    EXPECT_EQ(std::get<TextCall>(c.log.calls[5]), label(c, k.tag, k.tag_align, "T", TAG_FONT, Role::PinTag));
  }
}

TEST(DrawPort, HiddenOrEmptyTagAndInOutDrawNeither) {
  for (auto [tag, hidden] : {std::pair{"T", true}, std::pair{"", false}}) {
    Canvas c;
    render::draw_port({{30.0f, 0.0f}, {90.0f, 30.0f}}, false, "", "", 1.0f, tag, hidden, PinDir::InOut,
                    Role::ShapeFill, Role::ShapeStroke, c.style, Role::PinStem);
    ASSERT_EQ(c.log.calls.size(), 2u);  // outline and stub only
    EXPECT_TRUE(std::holds_alternative<SegmentCall>(c.log.calls[1]));
  }
}

// The pin's box spans its stub and the wider of its label boxes; a tag grows
// it outward whether or not the pin hides it.
TEST(PinExtent, StubLabelsAndTag) {
  struct Case {
    std::string name, type, tag;
    bool east;
    Rect box;
  };
  // "abcd" in the pin font: 27 × 16.875; "Add type" in the subtitle font:
  // 36 × 11.25; "tagged" in the tag font: 33.75 × 14.0625.
  const Case cases[] = {
      {"abcd", "", "", false, {{-15.0f, 30.0f - 8.4375f}, {43.5f, 45.0f + 5.625f}}},
      {"abcd", "", "", true, {{150.0f - 43.5f, 30.0f - 8.4375f}, {165.0f, 45.0f + 5.625f}}},
      {"abcd", "", "tagged", false, {{-3.75f - 33.75f, 30.0f - 9.45f - 7.03125f}, {43.5f, 50.625f}}},
      {"abcd", "", "tagged", true,
       {{150.0f - 43.5f, 30.0f - 9.45f - 7.03125f}, {150.0f + 3.75f + 33.75f, 50.625f}}},
  };
  for (const Case& k : cases) {
    Canvas c;
    render::PinExtent extent{k.name, k.type, k.tag, BLOCK, 0, k.east};
    Rect got = extent.bbox(c.style);
    EXPECT_FLOAT_EQ(got.min.x, k.box.min.x) << k.tag << k.east;
    EXPECT_FLOAT_EQ(got.min.y, k.box.min.y) << k.tag << k.east;
    EXPECT_FLOAT_EQ(got.max.x, k.box.max.x) << k.tag << k.east;
    EXPECT_FLOAT_EQ(got.max.y, k.box.max.y) << k.tag << k.east;
    EXPECT_TRUE(c.log.calls.empty());
  }
}

}  // namespace
}  // namespace tavrendol::editor::render
