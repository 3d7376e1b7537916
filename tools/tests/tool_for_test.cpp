/*
 * Checks how tool_for chooses the tool to resume from a list of remembered selections, using the
 * small diagram built below. The first candidate whose items still stand in the drawing decides
 * the tool, and an empty or wholly stale list gives the select tool. Each case passes its
 * candidate list and a predicate on the returned tool's state to one loop. A second test shows
 * that a pin list that comes down to one standing pin gives the same kind of tool as
 * select_tool_for_anchor.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/tests/drawing_session.hpp"
#include "tools/history/tool_for.hpp"
#include "tools/tool_frame.hpp"

namespace tavrendol::tools::history {
namespace tool_for_cases {

using namespace editor::edit_testing;
using editor::model::Deletable;
using editor::model::ShapeId;
using editor::model::ShapeKind;
namespace deletable = editor::model::deletable;

ShapeId block(std::uint32_t id) { return ShapeId{ShapeKind::Block, id}; }

// The mark is left empty unless a case passes one. Only the route cases use it.
Selection chosen(Deletable::Case what, std::optional<geom::Pos2> mark = std::nullopt) {
  return Selection{Deletable{std::move(what)}, mark};
}

// Two blocks at the top level, a pin on each, and a wire between them.
Document diagram() {
  // The cases below expect block ids 1 and 2, pin ids 1 and 2 and route 1 to stand. Ids 5, 7, 8
  // and 9 stand for items that are missing.
  return folded({
      created<BlockOp>(1, block_at(0, 0, 0, 4, 4)),
      created<BlockOp>(2, block_at(0, 10, 0, 4, 4)),
      created<PinOp>(1, pin_named(1, "a", PinSlot{PinSide::East, 0})),
      created<PinOp>(2, pin_named(2, "b", PinSlot{PinSide::West, 0})),
      created<RouteOp>(1, wire(0, 1, 2)),
  });
}

TEST(ToolFor, RecallsTheFirstSelectionThatStillStands) {
  Session s(diagram());
  auto d = s.drawing();
  const geom::Pos2 mark{90, 30};

  struct Case {
    std::string name;
    std::vector<Selection> candidates;
    // What the tool must be, told by its state.
    bool (*check)(const Tool&);
  };
  const Case cases[] = {
      {"a shape: its one-shape selection",
       {chosen(deletable::Shape{block(1)})},
       [](const Tool& t) {
         // A lone standing shape reopens as ResizeBlock with that shape selected.
         auto* r = std::get_if<select::ResizeBlock>(&t.value);
         return r && r->selected() == block(1);
       }},
      {"a deleted shape falls through to the next candidate",
       {chosen(deletable::Shape{block(9)}), chosen(deletable::Shape{block(2)})},
       [](const Tool& t) {
         // Block 9 does not stand, so that candidate is skipped and block 2 decides the tool.
         auto* r = std::get_if<select::ResizeBlock>(&t.value);
         return r && r->selected() == block(2);
       }},
      {"several shapes of which one stands: its one-shape selection",
       {chosen(deletable::Shapes{{block(9), block(1)}})},
       [](const Tool& t) {
         // A shape list that comes down to one standing member becomes the one-shape selection,
         // not a multi-select.
         auto* r = std::get_if<select::ResizeBlock>(&t.value);
         return r && r->selected() == block(1);
       }},
      {"several shapes that stand: multi-select of those",
       {chosen(deletable::Shapes{{block(2), block(9), block(1)}})},
       [](const Tool& t) {
         // The missing block 9 is dropped. The standing shapes keep the candidate's order, so the
         // expected list is {2, 1}, not {1, 2}.
         auto* m = std::get_if<select::MultiSelect>(&t.value);
         auto* selected = m ? std::get_if<select::multi_select::Selected>(&m->phase) : nullptr;
         return selected && selected->shapes == std::vector<ShapeId>{block(2), block(1)};
       }},
      {"a marked route: edit it at the mark",
       {chosen(deletable::Route{RouteId{1}}, mark)},
       [](const Tool& t) {
         auto* e = std::get_if<route::EditRoute>(&t.value);
         // The tool opens on route 1 at the recorded mark and starts out not dragging.
         return e && e->route() == RouteId{1} && e->mark() == geom::Pos2{90, 30} && !e->dragging();
       }},
      {"a route without its mark, or a missing one, yields nothing",
       {chosen(deletable::Route{RouteId{1}}), chosen(deletable::Route{RouteId{5}}, mark)},
       [](const Tool& t) { return t.is<select::SelectTool>(); }},
      {"several pins that stand: multi-pin select",
       {chosen(deletable::Pins{{PinId{9}}}), chosen(deletable::Pins{{PinId{2}, PinId{1}, PinId{8}}})},
       [](const Tool& t) {
         // The first candidate holds only the missing pin 9, so it is skipped. From the second,
         // pin 8 is dropped and pins 2 and 1 keep their order.
         auto* m = std::get_if<select::MultiPinSelect>(&t.value);
         return m && m->pins == std::vector<PinId>{PinId{2}, PinId{1}};
       }},
      {"nothing to recall: the select tool", {}, [](const Tool& t) { return t.is<select::SelectTool>(); }},
  };
  // Each case's name is streamed into the failure message, so a failing row is reported by its
  // name.
  for (const Case& k : cases) EXPECT_TRUE(k.check(tool_for(d, k.candidates))) << k.name;
}

TEST(ToolFor, OnePinGoesToTheAnchorsSelectTool) {
  Session s(diagram());
  auto d = s.drawing();
  const std::vector<Selection> candidates{chosen(deletable::Pins{{PinId{7}, PinId{2}}})};
  // Pin 7 does not stand, which leaves pin 2 alone. Only the kinds are compared, not the states.
  EXPECT_EQ(tool_for(d, candidates).kind(), select_tool_for_anchor(d, PinId{2}).kind());
}

}  // namespace
}  // namespace tavrendol::tools::history
