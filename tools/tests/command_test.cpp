// The commands on offer, their flags, and turning keys back into acts.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tools/command.hpp"
#include "tools/tests/tool_fixture.hpp"

namespace tavrendol::tools {
namespace command_cases {

using namespace tools::testing;

// Inputs for one call of offered. A default Context has no tool, the current revision, editing
// allowed, and undo and redo both at 3. At 3 neither Undo nor Redo is listed;
// NothingSelectedAtTheTopLevel only gets them with 0 and 2.
struct Context {
  Tool tool{};
  std::optional<doc::Rev> viewed{};
  std::uint8_t undo = 3;
  std::uint8_t redo = 3;
  bool read_only = false;
};

// Builds the set from the bench's drawing plus the context. One of the flags handed to
// CommandContext is the negation of current_locked(), so whether the shown scope is locked comes
// from the bench, never from the Context.
CommandSet offered(Bench& bench, const Context& c) {
  auto drawing = bench.session.drawing();
  return CommandSet::available(CommandContext{c.viewed, c.tool, drawing, c.undo, c.redo,
                                              !drawing.current_locked(), c.read_only});
}

// Keeps offer order, because the list comparisons below check order as well as membership.
std::vector<std::string> labels(const CommandSet& set) {
  std::vector<std::string> out;
  for (const Command& c : set.commands) out.emplace_back(c.text());
  return out;
}

// Returns the first command with this label, or null. Tests that dereference the result unchecked
// depend on that label being offered.
const Command* find(const CommandSet& set, std::string_view label) {
  for (const Command& c : set.commands) {
    if (c.text() == label) return &c;
  }
  return nullptr;
}

bool has(const CommandSet& set, std::string_view label) { return find(set, label) != nullptr; }

// Every full list in these tests ends with these ten labels whatever is selected, so joined
// appends them after the expected head.
const std::vector<std::string> TRAILING = {
    "Zoom in", "Zoom out", "Fit diagram in view", "Diagnostics: regional router", "Diagnostics: frame rate",
    "SVG",     "PNG",      "PDF",                 "Import",                       "Search"};

// head is taken by value, so each test's literal is extended and returned while TRAILING stays
// untouched.
std::vector<std::string> joined(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// In every case the argument is the key's high byte (0x16 gives 22, 0x05 gives 5). The variant
// depends on the low byte but is not its plain value: low bytes 0x00 and 0x01 both give 20, and
// 0x28 gives 38.
TEST(CommandKey, VariantAndArgument) {
  struct Case {
    std::uint16_t key;
    std::uint8_t variant;
    std::uint8_t argument;
  };
  for (const Case& c : {Case{0x1602, 0, 22}, Case{0x0421, 31, 4}, Case{0x0000, 20, 0}, Case{0x0501, 20, 5},
                        Case{0x0028, 38, 0}, Case{0x0206, 4, 2}, Case{0x00FF, 253, 0}}) {
    EXPECT_EQ(CommandKey{c.key}.variant(), c.variant) << std::hex << c.key;
    EXPECT_EQ(CommandKey{c.key}.argument(), c.argument) << std::hex << c.key;
  }
}

TEST(CommandSet, NothingSelectedAtTheTopLevel) {
  Bench bench;
  const CommandSet set = offered(bench, {});
  EXPECT_EQ(labels(set), joined({"Select", "New Block", "Add Pin", "Route", "Add Port", "Add Text", "Area",
                                 "Add Image"},
                                TRAILING));
  // With nothing selected on an editable current revision, no command starts out disabled.
  for (const Command& c : set.commands) EXPECT_FALSE(c.disabled) << c.text();

  // Undo 0 and redo 2 list Undo and Redo just before the trailing commands.
  const CommandSet stepping = offered(bench, {.undo = 0, .redo = 2});
  EXPECT_EQ(labels(stepping), joined({"Select", "New Block", "Add Pin", "Route", "Add Port", "Add Text", "Area",
                                      "Add Image", "Undo", "Redo"},
                                     TRAILING));
  // Add Image's key 0x0421 has high byte 4, the argument worked out for that key in
  // VariantAndArgument.
  EXPECT_EQ(find(stepping, "Add Image")->key, CommandKey{0x0421});
  EXPECT_EQ(find(stepping, "Add Image")->act, Act{effect::AddImage{}});
  EXPECT_EQ(find(stepping, "Undo")->key, CommandKey{0x0003});
  // Only some commands carry second: Search does, Zoom in does not.
  EXPECT_TRUE(find(stepping, "Search")->second);
  EXPECT_FALSE(find(stepping, "Zoom in")->second);
}

TEST(CommandSet, InsideALockedBlockNoPortIsOfferedAndGoingUpIs) {
  // The bench is opened inside block 3, which the test name calls a locked block. There Add Port
  // is withheld and a way back up appears, as an action rather than an effect.
  Bench bench(false, {BlockId{3}});
  const CommandSet set = offered(bench, {});
  EXPECT_FALSE(has(set, "Add Port"));
  EXPECT_TRUE(has(set, "Go up a level"));
  EXPECT_EQ(find(set, "Go up a level")->act, Act{action::GoUp{}});
}

TEST(CommandSet, ReadOnlyAndOldRevisionsDisableWhatEdits) {
  Bench bench;
  // A single selected block brings in the selection commands (Copy, Cut, Delete, nudges, accents,
  // flips), so their disabling can be checked too.
  const Tool block = select::ResizeBlock::selecting(ShapeId{ShapeKind::Block, 1});
  struct Case {
    std::string_view label;
    bool disabled;
  };
  // Viewing, copying and exporting stay enabled. Commands that change the document are still
  // listed but disabled; Import counts among them.
  const Case cases[] = {
      {"Select", false},    {"New Block", true}, {"Add Pin", true},        {"Route", true},
      {"Add Port", true},   {"Add Text", true},  {"Area", true},          {"Add Image", true},
      {"Copy", false},      {"Cut", true},       {"Delete", true},        {"Nudge left", true},
      {"SVG", false},       {"PNG", false},      {"PDF", false},          {"Zoom in", false},
      {"Zoom out", false},  {"Expand block", false}, {"Fit diagram in view", false},
      {"Diagnostics: frame rate", false},        {"Search", false},      {"Import", true},
      {"No accent", true},  {"Accent 3", true},  {"Lock pins", true},     {"Flip L/R", true},
  };
  // A read-only session and a view of revision 4 must give exactly the same disabled pattern.
  for (const Context& context : {Context{.tool = block, .read_only = true},
                                 Context{.tool = block, .viewed = doc::Rev{4}}}) {
    const CommandSet set = offered(bench, context);
    for (const Case& c : cases) {
      const Command* command = find(set, c.label);
      ASSERT_NE(command, nullptr) << c.label;
      EXPECT_EQ(command->disabled, c.disabled) << c.label;
    }
    // take mutates the set, so it runs on a copy, and sizes are compared against the untouched
    // original.
    CommandSet taking = set;
    // Disabled commands are refused: take gives nullopt. The size check below shows they also stay
    // in the set.
    EXPECT_EQ(taking.take(CommandKey{0x0002}), std::nullopt);  // New Block
    EXPECT_EQ(taking.take(CommandKey{0x0023}), std::nullopt);  // Delete
    // Switching tool still resolves here. Of the three takes only this one removes a command,
    // hence exactly one fewer.
    EXPECT_EQ(taking.take(CommandKey{0x1602}), Act{action::SwitchTool{22}});
    EXPECT_EQ(taking.commands.size(), set.commands.size() - 1);
  }
}

TEST(CommandSet, UndoOfAViewChangeStaysEnabledOnAnOldRevision) {
  Bench bench;
  struct Case {
    std::uint8_t situation;
    bool disabled;
  };
  // Viewing revision 2, situations 0 and 1 leave Undo and Redo disabled, while situation 2 keeps
  // both enabled.
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
    const CommandSet set =
        offered(bench, {.viewed = doc::Rev{2}, .undo = c.situation, .redo = c.situation});
    EXPECT_EQ(find(set, "Undo")->disabled, c.disabled) << int(c.situation);
    EXPECT_EQ(find(set, "Redo")->disabled, c.disabled) << int(c.situation);
  }
}

TEST(CommandSet, OneBlock) {
  Bench bench;
  const ShapeId b1{ShapeKind::Block, 1};
  const CommandSet set = offered(bench, {.tool = select::ResizeBlock::selecting(b1)});
  EXPECT_EQ(labels(set),
            joined({"Select", "New Block", "Add Pin", "Route", "Add Port", "Add Text", "Area", "Add Image", "Copy",
                    "Nudge left", "Nudge right", "Nudge up", "Nudge down", "SVG", "PNG", "Cut", "Rename",
                    "Rename type", "Accent",
                    "No accent", "Accent 0", "Accent 1", "Accent 2", "Accent 3", "Accent 4", "Accent 5", "Accent 6",
                    "Accent 7", "Expand block", "Lock pins", "Add icon",
                    "Rip up and autoroute every wire on this block", "Flip L/R", "Flip U/D", "Delete"},
                   TRAILING));
  // The bare Accent entry opens an effect carrying 0 and the block id 1. Each "Accent N" applies N
  // directly, and its key's high byte is N: Accent 7 is 0x0701.
  EXPECT_EQ(find(set, "Accent")->act, (Act{effect::Accent{0, 1}}));
  EXPECT_EQ(find(set, "Accent 7")->act, (Act{action::SetAccent{1, 7, 0, 1}}));
  EXPECT_EQ(find(set, "Accent 7")->key, CommandKey{0x0701});
  EXPECT_EQ(find(set, "No accent")->act, (Act{action::SetAccent{0, 0, 0, 1}}));
  // SVG of a selected block exports just that block under index 0. SeveralShapes shows PNG using
  // index 1.
  EXPECT_EQ(find(set, "SVG")->act, (Act{action::Export{0, std::vector<ShapeId>{b1}}}));
  EXPECT_EQ(find(set, "Delete")->act, Act{action::Delete{Deletable{editor::model::deletable::Shape{b1}}}});
  // first is clear on Expand block but set on Copy; second is clear on the Accent entry but set on
  // Accent 0.
  EXPECT_FALSE(find(set, "Expand block")->first);
  EXPECT_TRUE(find(set, "Copy")->first);
  EXPECT_FALSE(find(set, "Accent")->second);
  EXPECT_TRUE(find(set, "Accent 0")->second);

  // Selecting block 3 instead, whose pins the bench already has locked, replaces Lock pins with
  // Unlock pins. Its act still carries 1 together with the block id.
  const CommandSet locked = offered(bench, {.tool = select::ResizeBlock::selecting(ShapeId{ShapeKind::Block, 3})});
  EXPECT_EQ(find(locked, "Unlock pins")->act, (Act{action::LockPins{1, BlockId{3}}}));
  EXPECT_FALSE(has(locked, "Lock pins"));
}

TEST(CommandSet, APortOfALockedScopeBlock) {
  Bench bench(false, {BlockId{3}});
  // Port 4 lies in the locked scope, so nothing that removes it or changes its pin kind is
  // offered. Copy, flips, accents and tag visibility remain.
  const CommandSet set = offered(bench, {.tool = select::ResizeBlock::selecting(ShapeId{ShapeKind::Port, 4})});
  for (std::string_view absent : {"Cut", "Delete", "I/O", "Input", "Output"}) EXPECT_FALSE(has(set, absent)) << absent;
  for (std::string_view present : {"Copy", "Flip L/R", "Accent", "No accent", "Accent 7", "Show Tag"}) {
    EXPECT_TRUE(has(set, present)) << present;
  }
  // This port's tag starts hidden, so the command offers to show it with 0. The top-level port
  // below instead gets Hide Tag with 1.
  EXPECT_EQ(find(set, "Show Tag")->act,
            (Act{action::SetShapeTagHidden{0, ShapeId{ShapeKind::Port, 4}}}));
  EXPECT_EQ(find(set, "Accent")->act, (Act{effect::Accent{1, 4}}));
}

TEST(CommandSet, APortOfTheTopLevel) {
  Bench bench;
  const ShapeId p6{ShapeKind::Port, 6};
  const CommandSet set = offered(bench, {.tool = select::ResizeBlock::selecting(p6)});
  EXPECT_EQ(find(set, "Hide Tag")->act, (Act{action::SetShapeTagHidden{1, p6}}));
  // Port shape 6 is worked on as pin 6: both the I/O effect and the Input Output act list PinId 6.
  EXPECT_EQ(find(set, "I/O")->act, Act{effect::PinType{{PinId{6}}}});
  EXPECT_EQ(find(set, "Input Output")->act, (Act{action::SetPinsKind{1, {PinId{6}}}}));
  EXPECT_EQ(find(set, "Input Output")->key, CommandKey{0x0117});
  for (std::string_view present : {"Cut", "Delete", "Flip L/R", "Copy"}) EXPECT_TRUE(has(set, present)) << present;
  // A port is no block: only the whole scope exports.
  EXPECT_EQ(find(set, "SVG")->key, CommandKey{0x0024});
}

TEST(CommandSet, SeveralShapes) {
  Bench bench;
  const ShapeId text{ShapeKind::Text, 1};
  const ShapeId port{ShapeKind::Port, 6};
  const ShapeId block{ShapeKind::Block, 1};
  // Text plus port holds no block, so between the creation commands and the trailing ones only
  // copy, nudges, cut and delete are added; no accent, rename or export.
  const CommandSet without_block = offered(bench, {.tool = select::MultiSelect::selecting({text, port})});
  EXPECT_EQ(labels(without_block),
            joined({"Select", "New Block", "Add Pin", "Route", "Add Port", "Add Text", "Area", "Add Image", "Copy",
                    "Nudge left", "Nudge right", "Nudge up", "Nudge down", "Cut", "Delete"},
                   TRAILING));
  const CommandSet with_block = offered(bench, {.tool = select::MultiSelect::selecting({text, block})});
  // Once a block is in the mix, PNG exports the whole selection under index 1, not just the block,
  // while accent and rename stay off.
  EXPECT_EQ(find(with_block, "PNG")->act, (Act{action::Export{1, std::vector<ShapeId>{text, block}}}));
  EXPECT_FALSE(has(with_block, "Accent"));
  EXPECT_FALSE(has(with_block, "Rename"));
}

TEST(CommandSet, PinSelections) {
  Bench bench;
  const CommandSet two = offered(bench, {.tool = select::MultiPinSelect::selecting({PinId{1}, PinId{2}})});
  // Pins get only vertical nudges; there is no left or right nudge for a pin selection.
  EXPECT_EQ(labels(two), joined({"Select", "New Block", "Add Pin", "Route", "Add Port", "Add Text", "Area",
                                 "Add Image", "Copy", "Nudge up", "Nudge down", "Cut", "Hide Tags", "I/O", "Input",
                                 "Input Output", "Output", "Delete"},
                                TRAILING));
  EXPECT_EQ(find(two, "Copy")->act, (Act{action::CopyPins{{PinId{1}, PinId{2}}}}));
  // Hide Tags is offered here without first set.
  EXPECT_FALSE(find(two, "Hide Tags")->first);

  // p4 is not in this scope and its block is locked.
  const CommandSet locked = offered(bench, {.tool = select::MultiPinSelect::selecting({PinId{1}, PinId{4}})});
  // Adding pin 4 still offers Show Tags over both pins. It withholds cut, delete, the pin-kind
  // effect and Hide Tags.
  EXPECT_EQ(find(locked, "Show Tags")->act, (Act{action::SetPinsTagHidden{0, {PinId{1}, PinId{4}}}}));
  for (std::string_view absent : {"Cut", "Delete", "I/O", "Hide Tags"}) EXPECT_FALSE(has(locked, absent)) << absent;
}

TEST(CommandSet, ARoute) {
  Bench bench;
  // An edited route gets accents, rip-up, a label and delete, but no copy, cut or nudge.
  const CommandSet set = offered(bench, {.tool = route::EditRoute::on(RouteId{1}, {})});
  EXPECT_EQ(labels(set), joined({"Select", "New Block", "Add Pin", "Route", "Add Port", "Add Text", "Area",
                                 "Add Image", "Accent", "No accent", "Accent 0", "Accent 1", "Accent 2", "Accent 3",
                                 "Accent 4", "Accent 5", "Accent 6", "Accent 7", "Rip up and autoroute",
                                 "Add label", "Delete"},
                                TRAILING));
  // For a route, the third value of SetAccent is 2 where the block's was 0; the accent chosen is
  // also 2.
  EXPECT_EQ(find(set, "Accent 2")->act, (Act{action::SetAccent{1, 2, 2, 1}}));
  EXPECT_EQ(find(set, "Add label")->act, Act{action::LabelRoute{RouteId{1}}});
}

TEST(CommandSet, TakeMatchesByVariantAndWhereItCountsTheArgument) {
  Bench bench;
  const ShapeId b1{ShapeKind::Block, 1};
  const CommandSet set = offered(bench, {.tool = select::ResizeBlock::selecting(b1)});
  struct Case {
    std::uint16_t key;
    std::optional<Act> act;
  };
  // Each key is tried on a fresh copy of the one-block set. A hit must remove exactly one command
  // and a miss none. Nudge reads its high byte: 0x01 gives +1 and 0x00 gives -1 on x, while 0x04
  // finds no nudge. Export with low byte 0x07 carries the block, 0x24 carries no shape list, and
  // high byte 3 finds nothing. Switch tool takes argument 15 but not 16.
  const Case cases[] = {
      {0x0128, Act{action::Nudge{1, 0}}},
      {0x0028, Act{action::Nudge{-1, 0}}},
      {0x0428, std::nullopt},
      {0x0501, Act{action::SetAccent{1, 5, 0, 1}}},
      {0x0000, Act{action::SetAccent{0, 0, 0, 1}}},
      {0x0900, Act{action::SetAccent{0, 0, 0, 1}}},  // no accent, whatever the high byte
      {0x0801, std::nullopt},
      {0x0206, Act{action::CutShapes{{b1}}}},  // the argument is not looked at
      {0x0107, Act{action::Export{1, std::vector<ShapeId>{b1}}}},
      {0x0224, Act{action::Export{2, std::nullopt}}},
      {0x0324, std::nullopt},
      {0x0F02, Act{action::SwitchTool{15}}},
      {0x1002, std::nullopt},
      {0x0003, std::nullopt},  // no undo on offer
      {0xFFFF, std::nullopt},
  };
  for (const Case& c : cases) {
    CommandSet taking = set;
    EXPECT_EQ(taking.take(CommandKey{c.key}), c.act) << std::hex << c.key;
    EXPECT_EQ(taking.commands.size(), set.commands.size() - (c.act ? 1 : 0)) << std::hex << c.key;
  }
}

TEST(CommandSet, TakeRemovesTheFirstMatchAndSkipsDisabledOnes) {
  // A hand-built set. read_only is read at each offer call, so flipping it between offers decides
  // which entries start disabled.
  CommandSet set;
  set.read_only = true;
  // Labels may be passed as a string_view or as an owned std::string.
  set.offer(CommandKey{0x0005}, std::string_view{"Copy"}, action::CopyPins{{PinId{1}}});
  set.offer(CommandKey{0x0005}, std::string("Copy again"), action::CopyPins{{PinId{2}}});
  set.offer(CommandKey{0x0006}, std::string_view{"Cut"}, action::CutPins{{PinId{1}}});
  set.read_only = false;
  set.offer(CommandKey{0x0006}, std::string_view{"Cut later"}, action::CutPins{{PinId{2}}});
  // The Cut offered under read_only is disabled, while both Copies offered under it stay enabled.
  EXPECT_TRUE(set.commands[2].disabled);
  EXPECT_EQ(set.commands[1].text(), "Copy again");
  // take skips the disabled Cut and returns the later enabled command with the same key.
  EXPECT_EQ(set.take(CommandKey{0x0006}), Act{action::CutPins{{PinId{2}}}});
  // Duplicate keys are taken in offer order, one per call, until none are left.
  EXPECT_EQ(set.take(CommandKey{0x0005}), Act{action::CopyPins{{PinId{1}}}});
  EXPECT_EQ(set.take(CommandKey{0x0005}), Act{action::CopyPins{{PinId{2}}}});
  EXPECT_EQ(set.take(CommandKey{0x0005}), std::nullopt);
  // Only the disabled Cut survives, since take never removed it.
  ASSERT_EQ(set.commands.size(), 1u);
  EXPECT_EQ(set.commands[0].text(), "Cut");
}

}  // namespace
}  // namespace tavrendol::tools
