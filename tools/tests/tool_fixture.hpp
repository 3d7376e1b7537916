#pragma once
// A small diagram and a frame around it for the tools' tests.
//
// Top level: block b1 (unlocked) with pins p1, p2 and an inner block b5;
// block b3 (locked) with pin p4 (its tag hidden); top-level ports p6 and p7
// (both tags shown); a text box t1; a route r1 from p1 to p6.
// Opened at b3, p4 shows as a port of a locked scope block.

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "editor/tests/drawing_session.hpp"
#include "paint/tests/fake_layout.hpp"
#include "paint/theme.hpp"
#include "tools/frame.hpp"
#include "tools/tool_frame.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::testing {

using namespace editor::edit_testing;
using editor::edit_testing::Session;
using editor::model::Deletable;
using editor::model::ShapeId;
using editor::model::ShapeKind;

inline Document sample_document() {
  return folded({
      created<BlockOp>(1, block_at(0, 0, 0, 8, 7)),
      created<BlockOp>(3, with<Block>([](Block& b) {
                         b.rect = GridRect{{20, 0}, {8, 7}};
                         b.locked = true;
                       })),
      created<BlockOp>(5, block_at(1, 1, 1, 4, 4)),
      created<PinOp>(1, pin_named(1, "a", PinSlot{PinSide::West, 0})),
      created<PinOp>(2, pin_named(1, "b", PinSlot{PinSide::East, 0})),
      created<PinOp>(4, with<Pin>([](Pin& p) {
                       p.owner = BlockId{3};
                       p.name = "c";
                       p.tag = "t";
                       p.tag_hidden = true;
                       p.rect = GridRect{{0, 0}, {8, 2}};
                     })),
      created<PinOp>(6, pin_named(0, "in", PinSlot{PinSide::West, 0}, GridRect{{0, 10}, {8, 2}})),
      created<PinOp>(7, pin_named(0, "out", PinSlot{PinSide::East, 1}, GridRect{{20, 10}, {8, 2}})),
      created<TextOp>(1, with<Text>([](Text& t) {
                        t.text = "note";
                        t.pos = GridPoint{0, 20};
                      })),
      created<RouteOp>(1, wire(0, 1, 6)),
  });
}

// A session over a document (the sample unless given), a recording that maps
// world units to the screen one to one and knows where the pointer is when
// given, and the style that draws into it.
struct Bench {
  Session session;
  paint::testing::FakeLayout layout;
  paint::Theme theme = paint::Theme::from_embedded();
  paint::Recording recording;
  editor::model::Style style{theme, recording, 1.0f};

  explicit Bench(bool read_only = false, std::vector<BlockId> scope = {})
      : Bench(sample_document(), read_only, std::move(scope)) {}
  Bench(Document document, bool read_only, std::vector<BlockId> scope = {},
        std::optional<geom::Pos2> pointer = std::nullopt)
      : session(std::move(document), read_only, std::move(scope)),
        recording(paint::testing::one_to_one_recording(layout, pointer)) {}

  // One frame of the tool as the kernel runs it: the preview, then the widget.
  std::optional<Transition> frame(Tool& tool, const paint::Interaction& in) {
    auto drawing = session.drawing();
    return run_frame(tool, Frame{drawing, in, recording, style});
  }
};

// The sample's bench with the pointer at a place.
struct Pointed : Bench {
  explicit Pointed(std::optional<geom::Pos2> pointer = std::nullopt, bool read_only = false)
      : Bench(sample_document(), read_only, {}, pointer) {}
};

// The pointer at (x, y); `press` is where a drag began.
inline paint::Interaction at(paint::PointerKind kind, float x, float y,
                             std::optional<geom::Pos2> press = std::nullopt) {
  return {.press = press, .kind = kind, .x = x, .y = y};
}

// The operations of one kind that a recording holds, in order.
template <class Op>
std::vector<Op> drawn(const std::vector<paint::DrawOp>& ops) {
  std::vector<Op> out;
  for (const auto& op : ops)
    if (const auto* c = std::get_if<Op>(&op)) out.push_back(*c);
  return out;
}

}  // namespace tavrendol::tools::testing
