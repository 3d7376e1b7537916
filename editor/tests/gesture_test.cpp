/*
 * Exercises a gesture from opening to sealing: minting ids against the head, authoring edits
 * through callbacks that see a predicted document and index, keeping that prediction as a staged
 * fold of the collected operations, and sealing the operations into one commit that returns the
 * gesture to idle. Each fixture installs a debug-level capture sink, so the tests check the
 * "enter"/"exit" span lines and the events the gesture emits along with its state. The second
 * namespace tests the free `seal`, which words the commit's label against the head, runs a rider
 * step and updates the caller's index.
 */
#include "editor/present/gesture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/log.hpp"

namespace tavrendol::editor::present {

using doc::CommitBuilder;
using doc::DocIndex;
using doc::Document;

namespace gesture_cases {

using namespace doc;
using doc::Block;
using doc::Pin;
using doc::Content;
using doc::BlockId;
using doc::BlockKind;
using doc::PinId;
using doc::PinKind;
using edit::Label;
using Line = base::CaptureSink::Line;

// b1 at the outermost level, its top block; allocator at b1.
Document head_doc() {
  // The only block is b1, so the document's allocator has handed out b1 and the next block minted
  // from it is b2.
  Content c;
  c.title_block = {"d", BlockId{1}};
  c.blocks.emplace(BlockId{1}, std::make_shared<const Block>());
  return Document(std::move(c));
}

Pin pin_on(std::uint32_t owner) {
  Pin p;
  p.owner = BlockId{owner};
  return p;
}

// A create operation for a default block under the given id, with no owner or placement set.
OpCodes create_block(std::uint32_t id) { return BlockOp{BlockId{id}, Create<Block>{Block{}}}; }
// A pin on a block that does not exist: folding refuses it.
OpCodes orphan_pin(std::uint32_t id) {
  Pin p;
  p.owner = BlockId{99};
  return PinOp{PinId{id}, Create<Pin>{p}};
}

// Members initialise in declaration order, so the index is built from the finished head and the
// sink exists before `scoped` installs it; destruction runs in reverse, so the sink is removed
// before it dies.
struct Fixture {
  Document head = head_doc();
  DocIndex index = DocIndex::of(head);
  base::CaptureSink sink{base::Level::Debug};
  base::ScopedSink scoped{sink};
};

// Reduces captured lines to their messages so a test can compare the sequence of spans and events
// on its own.
std::vector<std::string> messages(const std::vector<Line>& lines) {
  std::vector<std::string> out;
  for (const Line& l : lines) out.push_back(l.message);
  return out;
}

// A read-only gesture still mints ids but never runs the author callback, stages nothing and has
// nothing to seal.
TEST(GestureAuthor, ReadOnlyWithholdsEverythingButMinting) {
  Fixture f;
  Gesture g = Gesture::open(Label::verb("add"), true);
  const BlockId minted = g.mint<BlockKind>(f.head);
  bool ran = false;
  g.author(f.head, f.index, "add_block", [&](const DocIndex::View&, CommitBuilder& b) {
    ran = true;
    b.push(create_block(minted.value));
  });
  EXPECT_FALSE(ran);
  // The head's allocator stands at b1, so minting yields b2 and leaves the gesture's block counter
  // at 2.
  EXPECT_EQ(minted, BlockId{2});
  EXPECT_EQ(g.ids.counter<BlockKind>(), 2u);
  EXPECT_TRUE(g.builder.ops.empty());
  EXPECT_EQ(g.staged, nullptr);
  EXPECT_EQ(f.sink.lines(), (std::vector<Line>{{base::Level::Debug, "edit", "withheld: the session is read-only", false,
                                                "edit=add_block"}}));
  EXPECT_EQ(g.seal("Add block"), std::nullopt);
  EXPECT_TRUE(g.read_only);
}

// A callback that pushes no operation is declined: the earlier prediction, counters and operations
// all stay as they were.
TEST(GestureAuthor, DeclinedEditLeavesPredictionAndCounters) {
  Fixture f;
  Gesture g = Gesture::open(Label::verb("add"), false);
  g.author(f.head, f.index, "add_block", [](const DocIndex::View&, CommitBuilder& b) { b.push(create_block(2)); });
  // The pointer is kept so the test can show that the same staged object survives, not a rebuilt
  // equal one.
  const Staged* before = g.staged.get();
  const doc::Allocator ids = g.ids;
  // Cleared so that only the declined edit's lines are compared.
  f.sink.clear();
  g.author(f.head, f.index, "rename", [](const DocIndex::View&, CommitBuilder&) {});
  EXPECT_EQ(g.staged.get(), before);
  EXPECT_EQ(g.ids, ids);
  EXPECT_EQ(g.builder.ops.size(), 1u);
  EXPECT_EQ(messages(f.sink.lines()), (std::vector<std::string>{"enter author", "declined", "exit author"}));
  EXPECT_EQ(f.sink.events()[0].fields, "edit=rename");
}

// The first edit sees the head without b2; the second sees the first edit's block in both the
// predicted document and its index.
TEST(GestureAuthor, SecondEditSeesTheFirstAndTheCommitHoldsBothInOrder) {
  Fixture f;
  Gesture g = Gesture::open(Label::verb("add"), false);
  g.author(f.head, f.index, "add_block", [](const DocIndex::View& v, CommitBuilder& b) {
    EXPECT_EQ(v.document.block(BlockId{2}), nullptr);
    b.push(create_block(2));
  });
  EXPECT_EQ(messages(f.sink.lines()),
            (std::vector<std::string>{"enter author", "authored", "enter restage", "enter doc_index", "exit doc_index",
                                      "exit restage", "exit author"}));
  EXPECT_EQ(f.sink.events()[0].fields, "edit=add_block ops=[\"block b2 create\"]");
  EXPECT_EQ(f.sink.lines()[2].fields, "ops=1");

  g.author(f.head, f.index, "add_block", [](const DocIndex::View& v, CommitBuilder& b) {
    EXPECT_NE(v.document.block(BlockId{2}), nullptr);
    EXPECT_TRUE(v.index.holds_block(BlockId{2}));
    b.push(create_block(3));
  });
  const DocIndex::View v = g.view(f.head, f.index);
  EXPECT_NE(v.document.block(BlockId{3}), nullptr);
  // The view's index was built for the predicted document, so their stamps agree.
  EXPECT_EQ(v.document.stamp(), *v.index.stamp);
  // The head is untouched and minting sees the prediction.
  EXPECT_EQ(f.head.block(BlockId{2}), nullptr);
  // The prediction's allocator holds b2 and b3, so ids raised against the head count 3, while the
  // gesture's own counter stays 0 because nothing was minted through it.
  EXPECT_EQ(g.raised_ids(f.head).counter<BlockKind>(), 3u);
  EXPECT_EQ(g.ids.counter<BlockKind>(), 0u);

  auto commit = g.seal("Add 2 blocks");
  ASSERT_TRUE(commit);
  EXPECT_EQ(commit->label, "Add 2 blocks");
  // The commit carries both edits' operations in the order they were authored.
  EXPECT_EQ(commit->ops, (std::vector<OpCodes>{create_block(2), create_block(3)}));
}

// A pin owned by the absent b99 fails to fold: the first prediction is kept, one error is logged,
// and the refused operation stays among the gesture's operations.
TEST(GestureAuthor, RefusedFoldKeepsThePreviousPredictionAndTheOperations) {
  Fixture f;
  Gesture g = Gesture::open(Label::verb("add"), false);
  g.author(f.head, f.index, "add_block", [](const DocIndex::View&, CommitBuilder& b) { b.push(create_block(2)); });
  const Staged* first = g.staged.get();
  f.sink.clear();
  g.author(f.head, f.index, "add_pin", [](const DocIndex::View&, CommitBuilder& b) { b.push(orphan_pin(1)); });
  EXPECT_EQ(g.staged.get(), first);
  EXPECT_NE(g.view(f.head, f.index).document.block(BlockId{2}), nullptr);
  std::vector<Line> errors;
  for (const Line& l : f.sink.events())
    if (l.level == base::Level::Error) errors.push_back(l);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].target, "tavrendol_editor::gesture");
  EXPECT_EQ(errors[0].message, "the gesture's own prediction was refused: Pin p1 owner b99 is not a block in the document");
  // Minting past the refused pin counts from the kept prediction.
  EXPECT_EQ(g.mint<PinKind>(f.head), PinId{1});

  auto commit = g.seal("Add");
  ASSERT_TRUE(commit);
  // The refused operation is still sealed into the commit after the accepted one.
  EXPECT_EQ(commit->ops, (std::vector<OpCodes>{create_block(2), orphan_pin(1)}));
}

TEST(GestureAuthor, QuietLogsDecideNothing) {
  // No sink, and a sink that takes nothing below errors: the edit is still
  // authored and refolded.
  for (bool with_sink : {false, true}) {
    const Document head = head_doc();
    const DocIndex index = DocIndex::of(head);
    base::CaptureSink quiet(base::Level::Error);
    std::optional<base::ScopedSink> scoped;
    // Installing null removes whatever sink was in place and returns it, so each pass starts with
    // no sink and can put the previous one back at the end.
    base::Sink* previous = base::install(nullptr);
    if (with_sink) scoped.emplace(quiet);
    Gesture g = Gesture::open(Label::verb("add"), false);
    // This callback takes the document alone instead of a view, and still sees the head before the
    // edit.
    g.author(head, index, "add_block", [](const Document& d, CommitBuilder& b) {
      EXPECT_EQ(d.block(BlockId{2}), nullptr);
      b.push(create_block(2));
    });
    // The scoped sink is dropped before the previous sink is reinstalled, leaving logging as the
    // test found it.
    scoped.reset();
    base::install(previous);
    ASSERT_NE(g.staged, nullptr) << with_sink;
    EXPECT_NE(g.view(head, index).document.block(BlockId{2}), nullptr) << with_sink;
    EXPECT_TRUE(quiet.lines().empty());
  }
}

// When the very first fold is refused there is no prediction, and the view hands back the head
// object itself.
TEST(GestureAuthor, RefusedFirstFoldLeavesNoPrediction) {
  Fixture f;
  Gesture g = Gesture::open(Label::verb("add"), false);
  g.author(f.head, f.index, "add_pin", [](const DocIndex::View&, CommitBuilder& b) { b.push(orphan_pin(1)); });
  EXPECT_EQ(g.staged, nullptr);
  EXPECT_EQ(&g.view(f.head, f.index).document, &f.head);
}

// The prediction's index is derived from the head's index, and built anew
// when that one indexes another document: either way it equals one built
// for the prediction, edit after edit.
TEST(GestureAuthor, ThePredictionsIndexEqualsOneBuiltForIt) {
  const Document head = head_doc();
  const Document other = head_doc();
  // One head index belongs to the head and one to a separately built equal document, covering both
  // the derived and the rebuilt index.
  for (const DocIndex& head_index : {DocIndex::of(head), DocIndex::of(other)}) {
    Gesture g = Gesture::open(Label::verb("add"), false);
    // The edits create a block, pin it, create another and then delete that one, so the index must
    // follow additions and a removal.
    const std::vector<OpCodes> edits{create_block(2), PinOp{PinId{1}, Create<Pin>{pin_on(2)}},
                                     create_block(3), BlockOp{BlockId{3}, Delete{}}};
    for (const OpCodes& op : edits) {
      g.author(head, head_index, "edit", [&](const DocIndex::View&, CommitBuilder& b) { b.push(op); });
      ASSERT_NE(g.staged, nullptr);
      // After every edit the staged index must equal a fresh index built from the staged document.
      EXPECT_EQ(g.staged->index, DocIndex::of(g.staged->document)) << doc::narrate(op);
    }
  }
}

TEST(GestureView, StaleIndexFallsBackToTheHead) {
  Fixture f;
  Gesture g = Gesture::open(Label::verb("add"), false);
  // `try_apply` yields an optional document, which is empty when the commit cannot be applied.
  auto predicted = f.head.try_apply(doc::Commit{"", {create_block(2)}});
  ASSERT_TRUE(predicted);
  // An index built for another document value does not make a view.
  g.staged = std::make_unique<const Staged>(Staged{DocIndex::of(f.head), *predicted});
  // The staged index describes the head, not the prediction, so the view ignores the staged entry
  // and returns the head.
  EXPECT_EQ(&g.view(f.head, f.index).document, &f.head);
}

// Sealing uses its own label, not the builder's, and returns the gesture to idle with reset ids,
// no prediction, no operations and read-only cleared.
TEST(GestureSeal, EmptiesToIdleKeepingReadOnly) {
  Fixture f;
  Gesture g = Gesture::open(Label::verb("add"), false);
  g.mint<BlockKind>(f.head);
  g.author(f.head, f.index, "add_block", [](const DocIndex::View&, CommitBuilder& b) {
    b.label = "ignored";
    b.push(create_block(2));
  });
  auto commit = g.seal("Add block");
  ASSERT_TRUE(commit);
  EXPECT_EQ(commit->label, "Add block");
  EXPECT_EQ(g.label, Label::verb("Idle"));
  EXPECT_EQ(g.ids, doc::Allocator{});
  EXPECT_EQ(g.staged, nullptr);
  EXPECT_TRUE(g.builder.ops.empty());
  EXPECT_TRUE(g.builder.label.empty());
  EXPECT_FALSE(g.read_only);
  // Nothing left: sealing again gives none.
  EXPECT_EQ(g.seal("again"), std::nullopt);
}

}  // namespace
}  // namespace tavrendol::editor::present

namespace tavrendol::editor::present {
namespace gesture_cases {

// b1 at (2, 3) sized 4 × 5, the top block.
Document placed_head() {
  // b1 is named so that the sealed label can quote it.
  Content c;
  c.title_block = {"d", BlockId{1}};
  Block b;
  b.rect = {{2, 3}, {4, 5}};
  b.title.name = "Adder";
  c.blocks.emplace(BlockId{1}, std::make_shared<const Block>(b));
  return Document(std::move(c));
}

// Moves b1's rectangle to the given x while keeping y at 3 and the 4 × 5 size.
OpCodes moved(std::uint32_t id, std::int32_t x) {
  return BlockOp{BlockId{id}, Update<doc::BlockUpdate>{
                                  doc::block_update::Rect{{{x, 3}, {4, 5}}}}};
}

// The gesture's own spans and events, in order.
std::vector<std::string> gesture_lines(const base::CaptureSink& sink) {
  // Skips lines from other targets and every span exit, and joins fields to the message so one
  // string can be compared.
  std::vector<std::string> out;
  for (const Line& l : sink.lines()) {
    if (l.target != GESTURE_TARGET && l.target != EDIT_TARGET) continue;
    if (l.message.starts_with("exit ")) continue;
    out.push_back(l.fields.empty() ? l.message : l.message + " " + l.fields);
  }
  return out;
}

// With no operations the free `seal` yields nothing and leaves the gesture's label and minted
// counter alone; a read-only gesture has withheld its edit, so sealing it yields nothing too.
TEST(GestureSealing, NoOperationsGiveNoneAndLeaveTheGestureAlone) {
  Fixture f;
  present::Presentation p;
  Gesture g = Gesture::open(Label::verb("move"), false);
  g.mint<BlockKind>(f.head);
  // A copy, because `seal` takes the index by reference and may update it.
  DocIndex index = f.index;
  EXPECT_FALSE(seal(f.head, index, {}, p, g).has_value());
  EXPECT_EQ(g.label, Label::verb("move"));
  EXPECT_EQ(g.ids.counter<BlockKind>(), 2u);
  EXPECT_EQ(messages(f.sink.lines()), (std::vector<std::string>{"enter seal", "exit seal"}));

  Gesture read_only = Gesture::open(Label::verb("move"), true);
  read_only.author(f.head, f.index, "move_shape", [](const DocIndex::View&, CommitBuilder& b) { b.push(moved(1, 0)); });
  EXPECT_FALSE(seal(f.head, index, {}, p, read_only).has_value());
  EXPECT_TRUE(read_only.read_only);
}

// The label is worded from the head's block name, the move stays the first operation, and the
// rider step runs inside the seal span before the gesture goes idle.
TEST(GestureSealing, LabelWordedAgainstTheHeadThenTheRiderStepThenIdle) {
  base::CaptureSink sink(base::Level::Debug);
  base::ScopedSink scoped(sink);
  const Document head = placed_head();
  DocIndex index;  // stale: sealing brings it to the head
  present::Presentation p;
  Gesture g = Gesture::open(Label::verb("move"), false);
  // The edit is authored against a fresh index of the head, separate from the stale one handed to
  // `seal`.
  g.author(head, DocIndex::of(head), "move_shape",
           [](const DocIndex::View&, CommitBuilder& b) { b.push(moved(1, 10)); });
  // Cleared so that the first gesture line captured is the seal span.
  sink.clear();
  auto sealed = seal(head, index, {}, p, g);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->commit.label, "Move block “Adder”");
  EXPECT_EQ(sealed->commit.ops.front(), moved(1, 10));
  EXPECT_EQ(index.stamp, head.stamp());
  const std::vector<std::string> lines = gesture_lines(sink);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "enter seal");
  EXPECT_EQ(lines[1], "enter author label=solve_rider");
  EXPECT_EQ(g.label, Label::verb("Idle"));
  EXPECT_EQ(g.ids, doc::Allocator{});
  EXPECT_TRUE(g.builder.ops.empty());
}

}  // namespace
}  // namespace tavrendol::editor::present
