/*
 * Tests the queries of ShapeRef, which wraps a block, a port pin, a text box, an area or an image,
 * along with Deletable::shapes and the hashing and ordering of ShapeId. The Scope fixture owns the
 * document records, and each ShapeRef it makes holds pointers into those members. A Scope must
 * therefore outlive the shapes made from it, and the tests edit its fields (a title, a pin's side
 * or flip) before taking a shape so that the query sees the change. Expected rectangles are worked
 * out from the grid step of 15 px and from label sizes measured through the call log.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/siphash.hpp"
#include "editor/model/deletable.hpp"
#include "editor/model/shape_ref.hpp"
#include "editor/tests/call_log.hpp"
#include "editor/tests/records.hpp"

namespace tavrendol::editor::model {
namespace shape_ref_cases {

using doc::PinId;
using doc::LabelSide;
using doc::PinSide;
using geom::Pos2;
using geom::Rect;
using testing::block_at;
using call_log::CallLog;
using testing::grid_rect;
using testing::pin_on;
using testing::px;

// One block 10 × 7 grid units at the origin with a west pin p1 at slot 1 and
// an east pin p4 at slot 0, one port p9, a text box, an area and an image.
struct Scope {
  // 10 × 7 grid units at 15 px each gives the GUI rectangle (0, 0)–(150, 105).
  doc::Block block = block_at(grid_rect(0, 0, 10, 7));
  // Slot 1 puts this pin's row at y = 75. Its type "bit" sits one row lower, at y = 90.
  doc::Pin west = pin_on(PinSide::West, 1, "in", "bit");
  // The name has two lines, but only "sum" is measured. The empty type makes the type query
  // measure the "Add type" placeholder instead.
  doc::Pin east = pin_on(PinSide::East, 0, "sum\nlow bits", "");
  // The port's own rectangle is grid (20, 2) sized 4 × 2, which is (300, 30)–(360, 60). On the
  // East side with flip_lr set, it faces right.
  doc::Pin port_pin = [] {
    doc::Pin p = pin_on(PinSide::East, 0, "carry", "");
    p.rect = grid_rect(20, 2, 4, 2);
    p.flip_lr = true;
    return p;
  }();
  // Grid position (2, 3) puts the box's top-left at (30, 45).
  doc::Text text = [] {
    doc::Text t;
    t.text = "note";
    t.pos = {2, 3};
    return t;
  }();
  // Grid (-4, -2) sized 8 × 6 is (-60, -30)–(60, 60). The centred title anchors at the middle x
  // and the middle y, (0, 15).
  doc::Area area = [] {
    doc::Area a;
    a.rect = grid_rect(-4, -2, 8, 6);
    a.title.side = LabelSide::Center;
    return a;
  }();

  // The pin list is all the block shows. Queries and with_pins consult only ids 1 and 4, so pin 9
  // gives nothing here.
  ShapeRef block_shape() const {
    return ShapeRef{BlockShape{&block, {{PinId(1), &west}, {PinId(4), &east}}, false}};
  }
  // The port answers only for id 9, even though other pins exist.
  ShapeRef port_shape() const { return ShapeRef{PortShape{&port_pin, PinId(9)}}; }
  // A size is the measured grid size. With nullopt, the rectangle is estimated from the text's
  // characters.
  ShapeRef text_shape(std::optional<geom::GridSize> size) const { return ShapeRef{TextShape{&text, size}}; }
  ShapeRef area_shape() const { return ShapeRef{&area}; }
  // The image keeps its screen rectangle as it is, off the grid, with a null payload.
  ShapeRef image_shape() const { return ShapeRef{Artwork{Rect{{1.5f, 2.5f}, {40.0f, 30.0f}}, nullptr}}; }
};

// The text box cases differ only in measurement: measured 3 × 2 spans 45 × 30 px from (30, 45),
// while the estimate for "note" gives 44 × 27.5.
TEST(ShapeRef, GuiRectOfEveryKind) {
  Scope s;
  // A 0 × 0 block collapses to the point of its grid corner, (15, 15).
  doc::Block empty = block_at(grid_rect(1, 1, 0, 0));
  doc::Block negative = block_at(grid_rect(-2, -3, 4, 6));
  const struct {
    const char* name;
    ShapeRef shape;
    Rect rect;
  } cases[] = {
      {"block: grid × 15", s.block_shape(), {{0, 0}, {150, 105}}},
      {"block of size 0 × 0: degenerate at its corner", ShapeRef{BlockShape{&empty, {}, false}}, {{15, 15}, {15, 15}}},
      {"block at negative grid coordinates", ShapeRef{BlockShape{&negative, {}, false}}, {{-30, -45}, {30, 45}}},
      {"port: its pin's rectangle", s.port_shape(), {{300, 30}, {360, 60}}},
      {"text box measured 3 × 2 at (2, 3)", s.text_shape(geom::GridSize{3, 2}), {{30, 45}, {75, 75}}},
      {"text box not measured: estimated from 4 characters", s.text_shape(std::nullopt), {{30, 45}, {74, 72.5f}}},
      {"area", s.area_shape(), {{-60, -30}, {60, 60}}},
      {"image: its stored rectangle", s.image_shape(), {{1.5f, 2.5f}, {40.0f, 30.0f}}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shape.gui_rect(), c.rect) << c.name;
}

// The anchor is on the chosen edge at the centre x plus the offset. Bottom gives 75 + 5.5 and y =
// 105, and Top with -10 gives (65, 0).
TEST(ShapeRef, TitleAnchorOnlyForBlocksAndAreas) {
  Scope s;
  s.block.title.side = LabelSide::Bottom;
  s.block.title.offset = px(5.5);
  EXPECT_EQ(s.block_shape().title_anchor(), (Pos2{75.0f + 5.5f, 105.0f})) << "bottom edge, shifted by the offset";
  s.block.title.side = LabelSide::Top;
  s.block.title.offset = px(-10.0);
  EXPECT_EQ(s.block_shape().title_anchor(), (Pos2{65.0f, 0.0f}));
  EXPECT_EQ(s.area_shape().title_anchor(), (Pos2{0.0f, 15.0f})) << "centre side of the area";
  EXPECT_EQ(s.port_shape().title_anchor(), std::nullopt);
  EXPECT_EQ(s.text_shape(std::nullopt).title_anchor(), std::nullopt);
  EXPECT_EQ(s.image_shape().title_anchor(), std::nullopt);
}

// Each of the four label and stub queries must give nullopt when the shape doesn't list the pin,
// including ids that do exist in other shapes.
TEST(ShapeRef, PinQueriesGiveNoneForPinsTheShapeDoesNotShow) {
  Scope s;
  call_log::StyleFixture f;
  const struct {
    const char* name;
    ShapeRef shape;
    PinId pin;
  } cases[] = {
      {"block, pin not in its list", s.block_shape(), PinId(9)},
      {"port, another pin's id", s.port_shape(), PinId(1)},
      {"text box", s.text_shape(std::nullopt), PinId(1)},
      {"area", s.area_shape(), PinId(1)},
      {"image", s.image_shape(), PinId(1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.shape.pin_text_rect(c.pin, f.style), std::nullopt) << c.name;
    EXPECT_EQ(c.shape.pin_type_rect(c.pin, f.style), std::nullopt) << c.name;
    EXPECT_EQ(c.shape.tag_text_rect_for(c.pin, "tag", f.style), std::nullopt) << c.name;
    EXPECT_EQ(c.shape.pin_stub_rect(c.pin), std::nullopt) << c.name;
  }
  // A port and an area offer no drop candidate for these pins and sides.
  EXPECT_EQ(s.port_shape().pin_drop_candidate(PinId(9), PinSide::East, 0.0f), std::nullopt);
  EXPECT_EQ(s.area_shape().pin_drop_candidate(PinId(1), PinSide::West, 0.0f), std::nullopt);
}

// Pin rows start 30 px down and step 45 px per slot. Names sit at the row and types 15 px below
// it, 7.5 px inside the edge the pin is on.
TEST(ShapeRef, BlockPinLabelRectsStandOnThePinRow) {
  Scope s;
  call_log::StyleFixture f;
  const ShapeRef block = s.block_shape();
  const float pin = f.theme.pin.size;
  const float sub = f.theme.pin_subtitle.size;
  // West p1 at slot 1: the row is 30 + 45 = 75; labels start 7.5 inside x0.
  const float w_in = CallLog::width_of("in", pin);
  const float h_pin = CallLog::height_of(pin);
  EXPECT_EQ(block.pin_text_rect(PinId(1), f.style), (Rect{{7.5f, 75 - h_pin / 2}, {7.5f + w_in, 75 + h_pin / 2}}));
  const float w_bit = CallLog::width_of("bit", sub);
  const float h_sub = CallLog::height_of(sub);
  EXPECT_EQ(block.pin_type_rect(PinId(1), f.style), (Rect{{7.5f, 90 - h_sub / 2}, {7.5f + w_bit, 90 + h_sub / 2}}));
  // East p4 at slot 0: only the first line of the name counts, ending 7.5
  // inside x1; its empty type measures the placeholder.
  f.renderer.measured.clear();
  // Measuring starts from a cleared log so the assertion below sees only this pin's strings.
  const float w_sum = CallLog::width_of("sum", pin);
  EXPECT_EQ(block.pin_text_rect(PinId(4), f.style),
            (Rect{{142.5f - w_sum, 30 - h_pin / 2}, {142.5f, 30 + h_pin / 2}}));
  const float w_add = CallLog::width_of("Add type", sub);
  EXPECT_EQ(block.pin_type_rect(PinId(4), f.style),
            (Rect{{142.5f - w_add, 45 - h_sub / 2}, {142.5f, 45 + h_sub / 2}}));
  // The log proves that the second line of the name is never measured.
  EXPECT_EQ(f.renderer.measured, (std::vector<std::string>{"sum", "Add type"}));
}

// A stub is 15 × 10 px just outside the facing edge, centred on the row. A tag is placed 3.75 px
// beyond the edge and raised 9.45 px above the row.
TEST(ShapeRef, StubAndTagSideOfBlockPinsAndPorts) {
  call_log::StyleFixture f;
  const float tw = CallLog::width_of("tag", f.theme.tag.size);
  const float th = CallLog::height_of(f.theme.tag.size);
  Scope s;
  // The port's rectangle is (300, 30)–(360, 60): its line is y = 45.
  const struct {
    const char* name;
    PinSide side;
    bool flip;
    bool right;
  } ports[] = {
      {"East, flipped: faces right (flip 1 equals side code 1)", PinSide::East, true, true},
      {"East, unflipped: faces left", PinSide::East, false, false},
      {"West, unflipped: faces right", PinSide::West, false, true},
      {"West, flipped: faces left", PinSide::West, true, false},
  };
  // The port's facing depends on side and flip together: East flipped and West unflipped face
  // right, and the other two face left.
  for (const auto& c : ports) {
    s.port_pin.slot.side = c.side;
    s.port_pin.flip_lr = c.flip;
    const ShapeRef port = s.port_shape();
    // Facing right, the stub runs from the port's right edge at 360 out to 375. Facing left, it
    // runs from 285 to its left edge at 300.
    const Rect stub = c.right ? Rect{{360, 40}, {375, 50}} : Rect{{285, 40}, {300, 50}};
    EXPECT_EQ(port.pin_stub_rect(PinId(9)), stub) << c.name;
    const float left = c.right ? 363.75f : 300 - 3.75f - tw;
    EXPECT_EQ(port.tag_text_rect_for(PinId(9), "tag", f.style),
              (Rect{{left, 45 - 9.45f - th / 2}, {left + tw, 45 - 9.45f + th / 2}}))
        << c.name;
  }
  // Block pins face outward from their side: west stubs run -15 to 0, and east stubs run 150 to
  // 165.
  const ShapeRef block = s.block_shape();
  EXPECT_EQ(block.pin_stub_rect(PinId(1)), (Rect{{-15, 70}, {0, 80}})) << "west pin at slot 1";
  EXPECT_EQ(block.pin_stub_rect(PinId(4)), (Rect{{150, 25}, {165, 35}})) << "east pin at slot 0";
  EXPECT_EQ(block.tag_text_rect_for(PinId(1), "tag", f.style),
            (Rect{{-3.75f - tw, 75 - 9.45f - th / 2}, {-3.75f, 75 - 9.45f + th / 2}}));
  EXPECT_EQ(block.tag_text_rect_for(PinId(4), "tag", f.style),
            (Rect{{153.75f, 30 - 9.45f - th / 2}, {153.75f + tw, 30 - 9.45f + th / 2}}));
}

// The port centre is (330, 45). The label point moves 7.5 up and 7.5 toward the side the port
// faces away from, and labels are centred on it.
TEST(ShapeRef, PortLabelRectsCentreOnItsLabelPoint) {
  call_log::StyleFixture f;
  Scope s;
  // Facing right (East, flipped): the label point is (cx − 7.5, cy − 7.5) =
  // (322.5, 37.5); facing left it is (337.5, 37.5).
  const float w = CallLog::width_of("carry", f.theme.pin.size);
  const float h = CallLog::height_of(f.theme.pin.size);
  EXPECT_EQ(s.port_shape().pin_text_rect(PinId(9), f.style),
            (Rect{{322.5f - w / 2, 37.5f - h / 2}, {322.5f + w / 2, 37.5f + h / 2}}));
  // Unflipped East faces left, so the label point becomes (337.5, 37.5). The type is centred 15 px
  // lower, at y = 52.5.
  s.port_pin.flip_lr = false;
  const float tw = CallLog::width_of("Add type", f.theme.pin_subtitle.size);
  const float th = CallLog::height_of(f.theme.pin_subtitle.size);
  EXPECT_EQ(s.port_shape().pin_type_rect(PinId(9), f.style),
            (Rect{{337.5f - tw / 2, 52.5f - th / 2}, {337.5f + tw / 2, 52.5f + th / 2}}));
}

// The visitor is called once per listed pin, in list order. Shapes without pins never call it.
TEST(ShapeRef, WithPinsWalksTheShownPinsInOrder) {
  Scope s;
  doc::Block bare = block_at(grid_rect(0, 0, 4, 4));
  const struct {
    const char* name;
    ShapeRef shape;
    std::vector<std::uint32_t> pins;
  } cases[] = {
      {"block: its list in order", s.block_shape(), {1, 4}},
      {"block without pins: never called", ShapeRef{BlockShape{&bare, {}, false}}, {}},
      {"port: its one pin", s.port_shape(), {9}},
      {"text box", s.text_shape(std::nullopt), {}},
      {"area", s.area_shape(), {}},
      {"image", s.image_shape(), {}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> seen;
    c.shape.with_pins([&](PinId id, const doc::Pin&) { seen.push_back(id.value); });
    EXPECT_EQ(seen, c.pins) << c.name;
  }
}

// shapes() gives a list only for selections made of shapes, even an empty one. Routes and pins
// give nullopt, so callers can tell "no shapes" apart from "not shapes".
TEST(Deletable, ShapesOfEachSelection) {
  const ShapeId a{ShapeKind::Block, 3};
  const ShapeId b{ShapeKind::Icon, 3};
  const struct {
    const char* name;
    Deletable selection;
    std::optional<std::vector<ShapeId>> shapes;
  } cases[] = {
      {"one shape: a list of it", {deletable::Shape{a}}, std::vector<ShapeId>{a}},
      {"several shapes: a copy", {deletable::Shapes{{b, a}}}, std::vector<ShapeId>{b, a}},
      {"no shapes: an empty list", {deletable::Shapes{}}, std::vector<ShapeId>{}},
      {"a route: none, not an empty list", {deletable::Route{doc::RouteId(2)}}, std::nullopt},
      {"pins: none", {deletable::Pins{{PinId(1), PinId(2)}}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.selection.shapes(), c.shapes) << c.name;
}

// The hash must equal feeding the kind as eight little-endian bytes and then the id as four, so
// the two hashers must agree.
TEST(ShapeIdentity, HashWritesKindAsEightBytesThenIdAsFour) {
  base::SipHasher13 via_shape;
  paint::hash_into(via_shape, ShapeId{ShapeKind::Icon, 7});
  const std::array<std::uint8_t, 12> bytes{0x05, 0, 0, 0, 0, 0, 0, 0, 0x07, 0, 0, 0};
  base::SipHasher13 via_bytes;
  via_bytes.write(bytes);
  EXPECT_EQ(via_shape.finish(), via_bytes.finish());
}

// Kind decides first, whatever the ids are. Within one kind, ids compare as numbers, so 2 comes
// before 10.
TEST(ShapeIdentity, OrderedByKindThenId) {
  EXPECT_LT((ShapeId{ShapeKind::Block, 9}), (ShapeId{ShapeKind::Port, 1}));
  EXPECT_LT((ShapeId{ShapeKind::Icon, 2}), (ShapeId{ShapeKind::Icon, 10}));
}

}  // namespace
}  // namespace tavrendol::editor::model
