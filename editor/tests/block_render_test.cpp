#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/render/block.hpp"
#include "editor/render/block_render.hpp"
#include "editor/render/port_render.hpp"
#include "editor/tests/call_log.hpp"
#include "editor/tests/records.hpp"

namespace tavrendol::editor::render {
namespace block_render_cases {

using namespace call_log;
using doc::LabelSide;
using doc::PinDir;
using doc::PinSide;
using model::LabelView;
using testing::block_at;
using testing::grid_rect;
using testing::pin_on;
namespace rm = model::render_mode;

constexpr Rect R{{0.0f, 0.0f}, {150.0f, 90.0f}};
constexpr float TITLE_FONT = 15.0f;
constexpr float TYPE_FONT = 12.75f;

// A block of 10 × 6 grid units at the origin with a title and a type label,
// and pins as the test adds them.
struct BlockFixture {
  doc::Block block = block_at(grid_rect(0, 0, 10, 6));
  std::vector<std::pair<std::uint32_t, doc::Pin>> pins;

  BlockFixture() {
    block.title.name = "Adder";
    block.type_label.name = "sum";
    block.type_label.side = LabelSide::Bottom;
  }

  model::BlockShape shape(bool has_children = false) const {
    model::BlockShape s{&block, {}, has_children};
    for (const auto& [id, pin] : pins) s.pins.push_back(model::BlockPin{doc::PinId(id), &pin});
    return s;
  }
};

RectCall body(const Canvas& c, Rect at, Role fill = Role::ShapeFill, Role stroke = Role::AccentDefault) {
  return RectCall{at, 1.875f, ink(c.theme, fill), line(c.theme, stroke, 1.0f)};
}

std::vector<std::string> texts(const CallLog& log) {
  std::vector<std::string> out;
  for (const TextCall& t : log.only<TextCall>()) out.push_back(t.text);
  return out;
}

template <class T>
std::size_t count(const CallLog& log) {
  return log.only<T>().size();
}

TEST(BlockFrame, InnerFrameOnlyForABlockWithChildren) {
  for (bool children : {false, true}) {
    Canvas c;
    render::draw_block_frame(R, LabelView{"T", 0.0f, LabelSide::Top, false}, true, children, Role::Accent4,
                                    c.style);
    std::vector<RectCall> rects = c.log.only<RectCall>();
    ASSERT_EQ(rects.size(), children ? 2u : 1u);
    EXPECT_EQ(rects[0], body(c, R, Role::ShapeFill, Role::Accent4));
    if (children) {
      EXPECT_EQ(rects[1], (RectCall{{{3.75f, 3.75f}, {146.25f, 86.25f}}, 1.875f, ink(c.theme, Role::Transparent),
                                    line(c.theme, Role::Accent4, 1.0f)}));
    }
    // The title comes last, centred above the top edge.
    EXPECT_EQ(std::get<TextCall>(c.log.calls.back()),
              (TextCall{{75.0f, 0.0f}, Anchor{HAlign::Centre, VAlign::Bottom}, "T", TITLE_FONT,
                        ink(c.theme, Role::ShapeTitle)}));
  }
}

TEST(BlockLabels, HiddenEmptyAndLockedLabels) {
  struct Case {
    LabelView title, type;
    bool unlocked;
    std::vector<std::string> drawn;  // title, type and placeholder passes in turn
  };
  const LabelView hidden{"x", 0.0f, LabelSide::Top, true};
  const Case cases[] = {
      {{"T", 0.0f, LabelSide::Top, false}, {"ty", 0.0f, LabelSide::Top, false}, true, {"T", "ty"}},
      // An empty title still reaches the renderer; an empty type does not,
      // and gets the placeholder instead.
      {{"", 0.0f, LabelSide::Top, false}, {"", 0.0f, LabelSide::Top, false}, true, {"", "Add type"}},
      {hidden, {"", 0.0f, LabelSide::Top, true}, false, {}},
      {hidden, {"ty", 0.0f, LabelSide::Top, false}, false, {"ty"}},
  };
  for (const Case& k : cases) {
    Canvas c;
    render::draw_block_title(R, k.title, k.unlocked, c.style);
    render::draw_block_type(R, k.type, k.unlocked, c.style);
    render::draw_block_type_placeholder(R, k.type, c.style);
    EXPECT_EQ(texts(c.log), k.drawn);
    for (const TextCall& t : c.log.only<TextCall>()) {
      if (t.text == "Add type") {
        EXPECT_EQ(t.color, ink(c.theme, Role::PinLabelPlaceholder));
      } else if (t.size == TITLE_FONT) {
        EXPECT_EQ(t.color, ink(c.theme, k.unlocked ? Role::ShapeTitle : Role::LockedShapeTitle));
      } else {
        EXPECT_EQ(t.color, ink(c.theme, k.unlocked ? Role::ShapeType : Role::LockedShapeType));
      }
    }
  }
}

// Drawn labels keep their offset within the block; the placeholder uses it
// as stored.
TEST(BlockLabels, DrawnLabelsAreClampedThePlaceholderIsNot) {
  Canvas c;
  render::draw_block_type(R, LabelView{"abcd", 500.0f, LabelSide::Center, false}, true, c.style);
  render::draw_block_type_placeholder(R, LabelView{"", 500.0f, LabelSide::Center, false}, c.style);
  render::draw_block_title(R, LabelView{"ab", -500.0f, LabelSide::Bottom, false}, true, c.style);
  std::vector<TextCall> t = c.log.only<TextCall>();
  ASSERT_EQ(t.size(), 3u);
  // "abcd" in the type font is 25.5 wide: the offset stops at 150 − 25.5.
  EXPECT_EQ(t[0].pos, (Pos2{124.5f, 45.0f}));
  EXPECT_EQ(t[0].anchor, (Anchor{HAlign::Start, VAlign::Middle}));
  EXPECT_EQ(t[1].pos, (Pos2{500.0f, 45.0f}));
  // "ab" in the title font is 15 wide: the offset stops at −67.5.
  EXPECT_EQ(t[2].pos, (Pos2{7.5f, 90.0f}));
  EXPECT_EQ(t[2].anchor, (Anchor{HAlign::Centre, VAlign::Top}));
}

TEST(SizeLabel, WholeGridUnitsWidthFirst) {
  struct Case {
    Rect rect;
    std::string text;
  };
  const Case cases[] = {
      {{{0.0f, 0.0f}, {450.0f, 300.0f}}, "30 × 20"},
      {{{7.0f, 8.0f}, {452.0f, 293.0f}}, "30 × 19"},
      {{{150.0f, 90.0f}, {0.0f, 0.0f}}, "10 × 6"},
      {{{0.0f, 0.0f}, {NAN, 7.4f}}, "0 × 0"},
  };
  for (const Case& k : cases) EXPECT_EQ(render::size_label(k.rect), k.text);
}

// Every mode of the body, by what it draws in order.
TEST(BlockRender, ModesDrawTheirDecorations) {
  BlockFixture f;
  Canvas c;
  model::BlockShape s = f.shape();
  render::render_ng(s, rm::Normal{}, c.style);
  const std::vector<Call> normal = c.log.calls;
  ASSERT_EQ(normal.size(), 3u);  // frame, title, type
  EXPECT_EQ(std::get<RectCall>(normal[0]), body(c, R));

  // Hidden and a pin drag draw the body exactly as Normal.
  for (model::RenderMode mode : {model::RenderMode{rm::Hidden{}}, model::RenderMode{rm::PinDrag{2, 7, 3.0f}}}) {
    Canvas d;
    render::render_ng(s, mode, d.style);
    EXPECT_EQ(d.log.calls, normal);
  }
}

// The thin outline at the exact dragged place, the body snapped: a delta of
// (7, 8) moves the body by (0, 15).
TEST(BlockRender, MovedDrawsTheRawOutlineThenTheSnappedBody) {
  BlockFixture f;
  Canvas c;
  render::render_ng(f.shape(), rm::Moved{{7.0f, 8.0f}}, c.style);
  ASSERT_EQ(c.log.calls.size(), 4u);
  EXPECT_EQ(std::get<RectCall>(c.log.calls[0]), (RectCall{{{7.0f, 8.0f}, {157.0f, 98.0f}}, 1.875f,
                                                           ink(c.theme, Role::Transparent),
                                                           line(c.theme, Role::DragPreviewStroke, 1.0f)}));
  EXPECT_EQ(std::get<RectCall>(c.log.calls[1]), body(c, {{0.0f, 15.0f}, {150.0f, 105.0f}}));
  EXPECT_EQ(std::get<TextCall>(c.log.calls[2]).pos, (Pos2{75.0f, 15.0f}));
}

TEST(BlockRender, ResizingShowsPreviewHandlesAndSizeButNoFillLockOrPlaceholder) {
  BlockFixture f;
  f.block.locked = true;
  f.block.type_label.name = "";
  Canvas c;
  // The bottom-right corner dragged 20 down: 110 snaps to 105, which holds
  // two pin rows.
  render::render_ng(f.shape(true), rm::Resizing{{0.0f, 20.0f}, 3}, c.style);
  const Rect snapped{{0.0f, 0.0f}, {150.0f, 105.0f}};
  ASSERT_EQ(c.log.calls.size(), 9u);
  EXPECT_EQ(std::get<RectCall>(c.log.calls[0]).rect, (Rect{{0.0f, 0.0f}, {150.0f, 110.0f}}));
  EXPECT_EQ(std::get<RectCall>(c.log.calls[1]), (RectCall{snapped, 1.875f, ink(c.theme, Role::DragActiveFill),
                                                           line(c.theme, Role::DragActiveStroke, 2.0f)}));
  EXPECT_EQ(std::get<RectCall>(c.log.calls[2]),
            (RectCall{{{3.75f, 3.75f}, {146.25f, 101.25f}}, 1.875f, ink(c.theme, Role::Transparent),
                      line(c.theme, Role::DragActiveStroke, 2.0f)}));
  EXPECT_EQ(std::get<TextCall>(c.log.calls[3]).color, ink(c.theme, Role::LockedShapeTitle));
  // The type label is empty: no text and no placeholder. Four handles, the
  // dragged one last.
  EXPECT_EQ(std::get<CircleCall>(c.log.calls[7]).centre, (Pos2{150.0f, 105.0f}));
  EXPECT_EQ(std::get<CircleCall>(c.log.calls[7]).fill, ink(c.theme, Role::ResizeCornerActiveFill));
  EXPECT_EQ(std::get<TextCall>(c.log.calls[8]),
            (TextCall{{7.5f, 15.0f}, Anchor{HAlign::Start, VAlign::Middle}, "10 × 7", 11.25f,
                      ink(c.theme, Role::SizeReadout)}));
}

TEST(BlockRender, SelectedShowsPlaceholderUnlessWithheldAndThePadlockWhenLocked) {
  struct Case {
    bool locked;
    bool withheld;
    bool placeholder;
    bool padlock;
  };
  const Case cases[] = {
      {true, true, false, true},    // a locked block withholds its edits
      {false, true, false, false},  // a read-only session
      {false, false, true, false},
  };
  for (const Case& k : cases) {
    BlockFixture f;
    f.block.locked = k.locked;
    f.block.type_label.name = "";
    Canvas c;
    render::render_ng(f.shape(), rm::Selected{k.withheld}, c.style);
    EXPECT_EQ(std::get<RectCall>(c.log.calls[0]).fill,
              ink(c.theme, k.locked ? Role::LockedShapeFill : Role::ShapeFill));
    EXPECT_EQ(texts(c.log), k.placeholder ? (std::vector<std::string>{"Adder", "Add type"})
                                          : (std::vector<std::string>{"Adder"}));
    EXPECT_EQ(count<CircleCall>(c.log), 4u);
    // The padlock comes after the handles.
    EXPECT_EQ(std::holds_alternative<ImageCall>(c.log.calls.back()), k.padlock);
    EXPECT_EQ(count<ImageCall>(c.log), k.padlock ? 1u : 0u);
  }
}

// A label dragged by its anchor takes the side of the third of the block
// the pointer is in, the boundaries counting as the middle; its offset moves
// with the pointer; a guide line crosses the middle.
TEST(BlockRender, TitleAndTypeMovedFollowThePointer) {
  struct Case {
    bool title;
    float dy;
    VAlign anchor;  // Top side → Bottom anchor, Center → Middle, Bottom → Top
    float y;
  };
  // The title starts on the top edge (y 0), the type label on the bottom
  // edge (y 90); the thirds lie at 30 and 60.
  const Case cases[] = {
      {true, 29.0f, VAlign::Bottom, 0.0f},  {true, 30.0f, VAlign::Middle, 45.0f},
      {true, 60.0f, VAlign::Middle, 45.0f}, {true, 61.0f, VAlign::Top, 90.0f},
      {false, -31.0f, VAlign::Middle, 45.0f}, {false, -61.0f, VAlign::Bottom, 0.0f},
  };
  for (const Case& k : cases) {
    BlockFixture f;
    Canvas c;
    geom::Vec2 d{6.0f, k.dy};
    render::render_ng(f.shape(), k.title ? model::RenderMode{rm::TitleMoved{d}} : model::RenderMode{rm::TypeMoved{d}},
                     c.style);
    ASSERT_EQ(c.log.calls.size(), 4u);
    const TextCall& moved = std::get<TextCall>(c.log.calls[k.title ? 1 : 2]);
    EXPECT_EQ(moved.anchor.vertical, k.anchor) << k.dy;
    EXPECT_EQ(moved.pos, (Pos2{(k.title ? 75.0f : 0.0f) + 6.0f, k.y})) << k.dy;
    const TextCall& still = std::get<TextCall>(c.log.calls[k.title ? 2 : 1]);
    EXPECT_EQ(still.pos, (k.title ? Pos2{0.0f, 90.0f} : Pos2{75.0f, 0.0f}));
    EXPECT_EQ(std::get<SegmentCall>(c.log.calls[3]),
              (SegmentCall{{0.0f, 45.0f}, {150.0f, 45.0f}, line(c.theme, Role::PinDragIndicator, 2.0f)}));
  }
}

// Pin ys of a block's pins pass, in drawing order.
std::vector<float> stub_ys(const CallLog& log) {
  std::vector<float> ys;
  for (const SegmentCall& s : log.only<SegmentCall>()) ys.push_back(s.a.y);
  return ys;
}

struct Accents {
  std::optional<std::uint8_t> pin(doc::PinId id) const {
    if (id.value == 2) return 3;
    return std::nullopt;
  }
};

// Shrinking a block with pins at slots 2 to 5 to 105 draws them two rows
// higher (overflow 4, capped by the lowest slot 2); pins at 0 to 3 stay.
TEST(BlockPins, ResizingShiftsPinsToFit) {
  struct Case {
    std::uint32_t first;
    float shift;
  };
  for (Case k : {Case{2, 90.0f}, Case{0, 0.0f}}) {
    BlockFixture f;
    f.block.rect = grid_rect(0, 0, 10, 18);  // 270 high
    for (std::uint32_t i = 0; i < 4; ++i) f.pins.push_back({i + 1, pin_on(PinSide::West, k.first + i)});
    Canvas c;
    render::render_pins_ng(f.shape(), {}, rm::Resizing{{0.0f, -165.0f}, 3}, c.style);
    std::vector<float> expected;
    for (std::uint32_t i = 0; i < 4; ++i) expected.push_back(30.0f + 45.0f * static_cast<float>(k.first + i) - k.shift);
    EXPECT_EQ(stub_ys(c.log), expected) << k.first;
  }
}

TEST(BlockPins, PinsFollowTheMovedBodyInTheirAccents) {
  BlockFixture f;
  f.pins.push_back({2, pin_on(PinSide::West, 0)});
  f.pins.push_back({5, pin_on(PinSide::East, 1)});
  Canvas c;
  render::render_pins_ng(f.shape(), Accents{}, rm::Moved{{7.0f, 8.0f}}, c.style);
  std::vector<SegmentCall> stubs = c.log.only<SegmentCall>();
  ASSERT_EQ(stubs.size(), 2u);
  EXPECT_EQ(stubs[0].a, (Pos2{-0.5f, 45.0f}));
  EXPECT_EQ(stubs[0].stroke, line(c.theme, Role::Accent3, 1.7f));
  EXPECT_EQ(stubs[1].a, (Pos2{150.5f, 90.0f}));
  EXPECT_EQ(stubs[1].stroke, line(c.theme, Role::PinStem, 1.7f));
}

TEST(BlockPins, SelectedAddsPlaceholdersAfterAllPinsUnlessWithheld) {
  for (bool withheld : {false, true}) {
    BlockFixture f;
    f.pins.push_back({1, pin_on(PinSide::West, 0, "a")});
    f.pins.push_back({2, pin_on(PinSide::East, 0, "", "t")});
    Canvas c;
    render::render_pins_ng(f.shape(), {}, rm::Selected{withheld}, c.style);
    EXPECT_EQ(texts(c.log), withheld ? (std::vector<std::string>{"a", "t"})
                                     : (std::vector<std::string>{"a", "t", "Add type", "+tag", "Add name", "+tag"}));
  }
}

// The dragged pin is left out of its row, then drawn last at the pointer,
// after a half-faded ghost at its candidate slot (when there is one).
TEST(BlockPins, PinDragDrawsTheGhostThenTheDraggedPin) {
  struct Case {
    std::optional<std::uint32_t> slot;
    std::uint32_t pin;
    std::vector<float> ys;
    std::vector<float> opacities;  // of the stubs, as factors
  };
  const Case cases[] = {
      {3, 2, {30.0f, 75.0f + 135.0f - 45.0f, 75.0f + 4.0f}, {1.0f, 0.5f, 1.0f}},
      {std::nullopt, 2, {30.0f, 75.0f + 4.0f}, {1.0f, 1.0f}},
      // A pin of another block: the guide line only.
      {3, 9, {30.0f, 75.0f}, {1.0f, 1.0f}},
  };
  for (const Case& k : cases) {
    BlockFixture f;
    f.block.rect = grid_rect(0, 0, 10, 15);
    f.pins.push_back({1, pin_on(PinSide::West, 0)});
    f.pins.push_back({2, pin_on(PinSide::West, 1)});
    Canvas c;
    render::render_pins_ng(f.shape(), Accents{}, rm::PinDrag{k.slot, k.pin, 4.0f, PinSide::East}, c.style);
    std::vector<SegmentCall> segments = c.log.only<SegmentCall>();
    // The guide line is the one vertical segment.
    std::vector<float> ys;
    std::vector<float> factors;
    for (const SegmentCall& s : segments) {
      if (s.a.x == s.b.x) {
        EXPECT_EQ(s, (SegmentCall{{75.0f, 0.0f}, {75.0f, 225.0f}, line(c.theme, Role::PinDragIndicator, 2.0f)}));
        continue;
      }
      ys.push_back(s.a.y);
      Role role = s.a.y == 30.0f ? Role::PinStem : Role::Accent3;
      factors.push_back(s.stroke.opacity / line(c.theme, role, 1.7f).opacity);
    }
    EXPECT_EQ(ys, k.ys);
    EXPECT_EQ(factors, k.opacities);
    EXPECT_EQ(segments.size(), k.ys.size() + 1);
  }
}

doc::Pin port_pin(PinSide side, bool flip, std::string tag = "") {
  doc::Pin p = pin_on(side, 0, "in", "u8");
  p.rect = grid_rect(2, 0, 4, 2);  // (30, 0)–(90, 30)
  p.flip_lr = flip;
  p.tag = std::move(tag);
  p.dir = PinDir::InOut;
  return p;
}

TEST(PortRender, StrokeFromThePortAccentStemFromThePresentation) {
  struct Case {
    doc::Role accent;
    Role stroke;
  };
  for (Case k : {Case{doc::Role::Accent0, Role::ShapeStroke}, Case{doc::Role::Accent3, Role::Accent2},
                 Case{doc::Role::Accent8, Role::Accent7}}) {
    doc::Pin p = port_pin(PinSide::West, false);
    p.port_accent = k.accent;
    Canvas c;
    render::render_ng(model::PortShape{&p, doc::PinId(2)}, Accents{}, rm::Normal{}, c.style);
    EXPECT_EQ(std::get<PolygonCall>(c.log.calls[0]).stroke, line(c.theme, k.stroke, 1.0f));
    EXPECT_EQ(std::get<SegmentCall>(c.log.calls[1]).stroke, line(c.theme, Role::Accent3, 1.7f));
  }
}

TEST(PortRender, HiddenDrawsAsNormal) {
  doc::Pin p = port_pin(PinSide::West, false, "T");
  Canvas a, b;
  render::render_ng(model::PortShape{&p, doc::PinId(1)}, {}, rm::Normal{}, a.style);
  render::render_ng(model::PortShape{&p, doc::PinId(1)}, {}, rm::Hidden{}, b.style);
  EXPECT_EQ(a.log.calls, b.log.calls);
  EXPECT_EQ(a.log.calls.size(), 5u);
}

// A moved port shows two outlines and its labels on the snapped one: no
// stub, no tag. A resized one adds its handles.
TEST(PortRender, MovedAndResizingPreviewWithoutStubOrTag) {
  doc::Pin p = port_pin(PinSide::West, false, "T");
  {
    Canvas c;
    render::render_ng(model::PortShape{&p, doc::PinId(1)}, {}, rm::Moved{{7.0f, 8.0f}}, c.style);
    ASSERT_EQ(c.log.calls.size(), 4u);
    const auto& raw = std::get<PolygonCall>(c.log.calls[0]);
    EXPECT_EQ(raw.fill, ink(c.theme, Role::Transparent));
    EXPECT_EQ(raw.stroke, line(c.theme, Role::DragPreviewStroke, 1.0f));
    EXPECT_FLOAT_EQ(raw.points[12].y, 23.0f);
    const auto& snapped = std::get<PolygonCall>(c.log.calls[1]);
    EXPECT_EQ(snapped.fill, ink(c.theme, Role::DragActiveFill));
    EXPECT_EQ(snapped.stroke, line(c.theme, Role::DragActiveStroke, 2.0f));
    EXPECT_FLOAT_EQ(snapped.points[12].y, 30.0f);
    // A West port that is not flipped faces right: its labels move left.
    EXPECT_EQ(std::get<TextCall>(c.log.calls[2]).pos, (Pos2{52.5f, 22.5f}));
    EXPECT_EQ(std::get<TextCall>(c.log.calls[3]).pos, (Pos2{52.5f, 37.5f}));
  }
  {
    Canvas c;
    render::render_ng(model::PortShape{&p, doc::PinId(1)}, {}, rm::Resizing{{20.0f, 0.0f}, 1}, c.style);
    ASSERT_EQ(c.log.calls.size(), 8u);
    EXPECT_EQ(count<SegmentCall>(c.log), 0u);
    // The right edge 110 snaps to 105: the handles stand on the snapped
    // rectangle, the dragged corner last.
    EXPECT_EQ(std::get<CircleCall>(c.log.calls[7]).centre, (Pos2{105.0f, 0.0f}));
  }
}

// "+tag" appears on the side the stub points to.
TEST(PortRender, SelectedPlaceholdersAndHandles) {
  struct Case {
    PinSide side;
    bool flip;
    Pos2 tag;
    HAlign align;
  };
  const Case cases[] = {
      {PinSide::West, false, {93.75f, 15.0f - 9.45f}, HAlign::Start},
      {PinSide::East, true, {93.75f, 15.0f - 9.45f}, HAlign::Start},
      {PinSide::East, false, {26.25f, 15.0f - 9.45f}, HAlign::End},
  };
  for (const Case& k : cases) {
    doc::Pin p = port_pin(k.side, k.flip);
    p.type_name = "";
    Canvas c;
    render::render_ng(model::PortShape{&p, doc::PinId(1)}, {}, rm::Selected{false}, c.style);
    EXPECT_EQ(texts(c.log), (std::vector<std::string>{"in", "Add type", "+tag"}));
    std::vector<TextCall> t = c.log.only<TextCall>();
    EXPECT_EQ(t[2].pos, k.tag);
    EXPECT_EQ(t[2].anchor, (Anchor{k.align, VAlign::Middle}));
    EXPECT_EQ(count<CircleCall>(c.log), 4u);
    EXPECT_TRUE(std::holds_alternative<CircleCall>(c.log.calls.back()));

    Canvas w;
    render::render_ng(model::PortShape{&p, doc::PinId(1)}, {}, rm::Selected{true}, w.style);
    EXPECT_EQ(texts(w.log), (std::vector<std::string>{"in"}));
  }
}

}  // namespace
}  // namespace tavrendol::editor::render
