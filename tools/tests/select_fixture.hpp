#pragma once
// The selection tools' diagram and the frame around it.
//
// Top level: block b1 at (0, 0)–(120, 105) with pins p1 (West 0) and p2
// (East 0), an inner block b5 and an icon at (30, 45)–(60, 75); block b3 at
// (300, 0)–(420, 105), locked, with pin p4; ports p6 at (0, 150)–(120, 180)
// and p7 at (300, 150)–(420, 180); text box t1 at (0, 300); area a1 at
// (0, 390)–(150, 480) titled "zone"; route r1 from p1 to p6 with label l1.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "editor/tests/drawing_session.hpp"
#include "tools/frame.hpp"
#include "tools/tests/tool_fixture.hpp"
#include "tools/transition.hpp"
#include "tools/tool_frame.hpp"

namespace tavrendol::tools::select_testing {

using namespace editor::edit_testing;
using editor::edit_testing::Session;
using editor::model::Deletable;
using editor::model::ShapeId;
using editor::model::ShapeKind;

inline Document selection_document() {
  const Asset art = svg_asset("<svg/>");
  Block b1 = block_at(0, 0, 0, 8, 7);
  b1.title.name = "one";
  b1.icon = Icon{art.hash(), screen_rect(30.0, 45.0, 30.0, 30.0)};
  Block b3 = block_at(0, 20, 0, 8, 7);
  b3.locked = true;
  Area a1;
  a1.rect = GridRect{{0, 26}, {10, 6}};
  a1.title.name = "zone";
  return folded({
      AssetOp{art.hash(), art},
      created<BlockOp>(1, b1),
      created<BlockOp>(3, b3),
      created<BlockOp>(5, block_at(1, 1, 1, 4, 4)),
      created<PinOp>(1, pin_named(1, "a", PinSlot{PinSide::West, 0})),
      created<PinOp>(2, pin_named(1, "b", PinSlot{PinSide::East, 0})),
      created<PinOp>(4, pin_named(3, "c", PinSlot{PinSide::West, 0})),
      created<PinOp>(6, pin_named(0, "in", PinSlot{PinSide::West, 0}, GridRect{{0, 10}, {8, 2}})),
      created<PinOp>(7, pin_named(0, "out", PinSlot{PinSide::East, 1}, GridRect{{20, 10}, {8, 2}})),
      created<TextOp>(1, with<Text>([](Text& t) {
                        t.text = "note";
                        t.pos = GridPoint{0, 20};
                      })),
      created<AreaOp>(1, a1),
      created<RouteOp>(1, wire(0, 1, 6)),
      created<RouteLabelOp>(1, RouteLabel{RouteId{1}, doc::FracVal::from_canvas(60.0)}),
  });
}

// The bench over the selection diagram unless given another document.
struct Desk : testing::Bench {
  explicit Desk(Document document = selection_document(), bool read_only = false) : Bench(std::move(document), read_only) {}
};

inline paint::Interaction at(paint::PointerKind kind, geom::Pos2 p) { return testing::at(kind, p.x, p.y); }

// What a test expects of a tool's transition.
using Expect = std::function<bool(const std::optional<Transition>&)>;

// A transition to exactly this state.
template <class S>
Expect is(S expected) {
  return [expected = std::move(expected)](const std::optional<Transition>& t) {
    if (!t || t->tool() == nullptr) return false;
    const S* state = std::get_if<S>(&t->tool()->value);
    return state != nullptr && *state == expected;
  };
}

// The transition as a failure message shows it.
inline std::string shown(const std::optional<Transition>& t) {
  if (!t) return "no transition";
  if (t->tool()) return std::string(name(t->tool()->kind()));
  return std::string(name(*t->action()));
}

}  // namespace tavrendol::tools::select_testing
