#pragma once
// Two blocks and the wires between them, for the routing tools' tests.
//
// Block b1 at grid (0, 0), 4 × 4, with pin p1 on its East side (anchor
// (75, 30)) and p3 on its West side (anchor (−15, 30)); block b2 at grid
// (20, 10), 4 × 7, with p2 on its West side (anchor (285, 180)); block b4
// at grid (20, 24), locked, with p4 on its West side (anchor (285, 390)).
// Route r1 runs from p1 to p2 through the waypoints it is given; without
// any, its course is (75, 30), (150, 30), (150, 180), (285, 180).
//
// A rig runs tool frames over such a session: each frame gets a fresh
// recording that knows the pointer, sharing one animation store.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "tools/tests/tool_fixture.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::testing {

inline Document routing_document(std::vector<doc::Waypoint> waypoints = {},
                                 std::vector<OpCodes> extra = {}) {
  std::vector<OpCodes> ops{
      created<BlockOp>(1, block_at(0, 0, 0, 4, 4)),
      created<BlockOp>(2, block_at(0, 20, 10, 4, 7)),
      created<BlockOp>(4, with<Block>([](Block& b) {
                         b.rect = GridRect{{20, 24}, {4, 4}};
                         b.locked = true;
                       })),
      created<PinOp>(1, pin_named(1, "a", PinSlot{PinSide::East, 0})),
      created<PinOp>(2, pin_named(2, "b", PinSlot{PinSide::West, 0})),
      created<PinOp>(3, pin_named(1, "c", PinSlot{PinSide::West, 0})),
      created<PinOp>(4, pin_named(4, "d", PinSlot{PinSide::West, 0})),
      created<RouteOp>(1, with<Route>([&](Route& r) {
                         r.from = doc::PinId{1};
                         r.to = doc::PinId{2};
                         r.waypoints = std::move(waypoints);
                       })),
  };
  for (OpCodes& op : extra) ops.push_back(std::move(op));
  return folded(std::move(ops));
}

// One frame's pointer: its kind and world point, the drag motion and flags.
struct Pointer {
  paint::PointerKind kind = paint::PointerKind::None;
  geom::Pos2 at;
  geom::Vec2 motion = {};
  bool cancel = false;
  bool delete_ = false;
};

struct Rig {
  Session session;
  paint::testing::FakeLayout layout;
  paint::Theme theme = paint::Theme::from_embedded();
  std::shared_ptr<paint::Cell<paint::Easing>> easing =
      std::make_shared<paint::Cell<paint::Easing>>();
  std::unique_ptr<paint::Recording> recording;

  explicit Rig(Document document, bool read_only = false) : session(std::move(document), read_only) {}

  // Runs `frame(drawing, frame)` over a fresh recording and drawing; the
  // pointer is known unless the kind is None.
  template <class F>
  auto run(const Pointer& p, F&& body) {
    paint::Interaction in;
    in.kind = p.kind;
    in.x = p.at.x;
    in.y = p.at.y;
    in.dx = p.motion.x;
    in.dy = p.motion.y;
    in.cancel = p.cancel;
    in.delete_ = p.delete_;
    const std::optional<geom::Pos2> pointer =
        p.kind == paint::PointerKind::None ? std::nullopt : std::optional<geom::Pos2>(p.at);
    recording = std::make_unique<paint::Recording>(
        layout, paint::Vantage{{0.0f, 0.0f}, 1.0f}, geom::Pos2{0.0f, 0.0f}, paint::default_palette(),
        paint::Tick{}, easing, pointer);
    const editor::model::Style style{theme, *recording, 1.0f};
    auto drawing = session.drawing();
    return body(Frame{drawing, in, *recording, style});
  }

  template <class Tool>
  std::optional<Transition> frame(Tool& tool, const Pointer& p) {
    return run(p, [&](const Frame& f) { return widget(tool, f); });
  }

  const std::vector<paint::DrawOp>& ops() const { return recording->ops(); }
  const std::vector<geom::Pos2>& points() const { return recording->points(); }
};

// The names of the edits authored while `body` runs, in order.
template <class F>
std::vector<std::string> authored(F&& body) {
  base::CaptureSink sink;
  base::ScopedSink installed(sink);
  body();
  std::vector<std::string> names;
  for (const auto& line : sink.lines())
    if (line.is_span && line.message == "enter author") names.push_back(line.fields);
  return names;
}

}  // namespace tavrendol::tools::testing
