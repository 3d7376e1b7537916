// What a session commits, driven as a user drives it: nothing that the store
// could not read back (a stamp or a paste far outside the document is
// refused with a notice that says why), and nothing that leaves the
// document as it was (a drag released where it started, a setting set to
// what it holds) as a revision or an undo point.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "doc/json/document.hpp"
#include "editor/model/tool_kind.hpp"
#include "editor/widget/clipboard.hpp"
#include "kernel/frame.hpp"
#include "kernel/shell_acts.hpp"
#include "kernel/tests/grid_session.hpp"
#include "tools/action.hpp"
#include "tools/select/resize_block.hpp"

namespace tavrendol::kernel {
namespace committed_cases {

using namespace testing;
using doc::BlockId;
using doc::Rev;
using editor::model::ShapeId;
using editor::model::ShapeKind;
using editor::model::ToolKind;

// Frames 16 ms apart over the small settled grid, kept in a container.
struct Driven {
  Session s = small_grid().session();
  std::uint64_t now = 0;

  View frame(std::vector<Event> extra = {}) {
    now += 16;
    return kernel(s, batch(now, std::move(extra)), roboto());
  }
  void act(tools::Action action) {
    std::vector<Event> events;
    events.emplace_back(event::Action{std::move(action)});
    frame(std::move(events));
  }
  // The screen point of a world point, as the camera stands.
  geom::Pos2 screen(geom::Pos2 world) const {
    const geom::Pos2 o = s.camera.canvas_origin();
    const paint::Vantage& v = s.camera.current;
    return {o.x + v.pan.x + v.zoom * world.x, o.y + v.pan.y + v.zoom * world.y};
  }
  std::vector<std::string> notices() const { return s.notices.texts; }
};

event::Pointer sample(SampleKind kind, geom::Pos2 at) {
  return event::Pointer{static_cast<std::uint8_t>(kind), false, at.x, at.y};
}

// Every revision the store wrote, read back from its file, holds the
// document the session folded for it.
void expect_revisions_read_back(Session& s, Rev from) {
  for (std::uint64_t rev = from.value + 1; rev <= s.head().rev().value; ++rev) {
    SCOPED_TRACE(::testing::Message() << "rev " << rev);
    auto read = s.history.document_at(Rev{rev});
    ASSERT_TRUE(read.has_value()) << read.error().message();
    if (rev == s.head().rev().value) EXPECT_EQ(read->content(), s.head().content());
  }
}

// Far out on the canvas, where no revision could hold a record, a stamp
// makes nothing and says why; a little nearer it makes the record.
TEST(Stamp, PastTheDocumentsExtentNothingIsMadeAndANoticeSaysWhy) {
  struct Case {
    ToolKind kind;
    const char* refused;
  };
  const Case cases[] = {
      {ToolKind::NewBlock, "The block was not placed"},
      {ToolKind::NewArea, "The area was not placed"},
      {ToolKind::AddPort, "The port was not placed"},
      {ToolKind::AddText, "The text box was not placed"},
  };
  // 2·10^7 canvas units are grid column 1333333, past 2^20; 1.5·10^7 are
  // column 1000000, within it.
  const geom::Pos2 far{2.0e7f, 30.0f};
  const geom::Pos2 near{1.5e7f, 30.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Driven run;
    run.frame();
    const Rev before = run.s.head().rev();
    run.act(tools::Action{tools::action::Stamp{static_cast<std::uint8_t>(c.kind), far}});
    run.frame();
    EXPECT_EQ(run.s.head().rev(), before);
    EXPECT_EQ(run.notices(), std::vector<std::string>{std::string(c.refused) +
                                                      ": coordinate 1333333 is outside the document extent (±1048576)"});

    run.act(tools::Action{tools::action::Stamp{static_cast<std::uint8_t>(c.kind), near}});
    run.frame();
    EXPECT_EQ(run.s.head().rev(), Rev{before.value + 1});
    EXPECT_EQ(run.notices().size(), 1u);
    expect_revisions_read_back(run.s, before);
  }
}

// A paste lands where the pointer last hovered: far out, nothing of it
// lands and a notice says why; the same text pasted nearer lands whole.
TEST(Paste, PastTheDocumentsExtentNothingLandsAndANoticeSaysWhy) {
  Driven run;
  run.frame();
  const doc::Block* adder = run.s.head().block(BlockId{2});
  ASSERT_NE(adder, nullptr);
  std::string text;
  {
    const editor::drawing::Drawing d = run.s.drawing();
    const std::vector<ShapeId> shapes{ShapeId{ShapeKind::Block, 2}};
    auto clip = editor::widget::copy_selection(d, shapes);
    ASSERT_TRUE(clip.has_value());
    text = clip->to_json().value_or("");
  }
  const Rev before = run.s.head().rev();
  const std::size_t blocks = run.s.head().blocks().size();

  run.s.last_hover = geom::Pos2{-3.0e7f, 0.0f};  // column −2000000
  paste(run.s, text);
  EXPECT_EQ(run.s.head().rev(), before);
  EXPECT_EQ(run.s.head().blocks().size(), blocks);
  EXPECT_EQ(run.notices(), std::vector<std::string>{
                               "Nothing was pasted: coordinate -2000000 is outside the document extent (±1048576)"});

  run.s.last_hover = geom::Pos2{-1.5e7f, 0.0f};  // column −1000000
  paste(run.s, text);
  EXPECT_EQ(run.s.head().rev(), Rev{before.value + 1});
  EXPECT_EQ(run.s.head().blocks().size(), blocks + 1);
  expect_revisions_read_back(run.s, before);
}

// A block at the edge of the document nudged past it stays, and the user is
// told why: no tool refuses it first, the fold does.
TEST(Nudge, PastTheDocumentsExtentTheBlockStaysAndANoticeSaysWhy) {
  Driven run;
  run.frame();
  const Rev before = run.s.head().rev();
  // A block of its own, with no wire to settle, one step from the edge.
  run.s.begin_gesture("Place");
  doc::Block lone;
  lone.parent = BlockId{1};
  lone.rect = geom::GridRect{{1048575, 0}, {4, 4}};
  run.s.gesture.builder.push(doc::testing::created<doc::BlockOp>(100, lone));
  run.s.end_gesture();
  ASSERT_EQ(run.s.head().rev(), Rev{before.value + 1});
  run.s.tool = tools::Tool{tools::select::ResizeBlock::selecting(ShapeId{ShapeKind::Block, 100})};

  nudge_selection(run.s, 1, 0);
  EXPECT_EQ(block_rect(run.s, 100).top_left.x, 1048576);
  nudge_selection(run.s, 1, 0);
  EXPECT_EQ(block_rect(run.s, 100).top_left.x, 1048576);
  EXPECT_EQ(run.s.head().rev(), Rev{before.value + 2});
  EXPECT_EQ(run.notices(), std::vector<std::string>{"The edit was not made: block b100 lies outside the document: "
                                                    "coordinate 1048577 is outside the document extent (±1048576)"});
  expect_revisions_read_back(run.s, before);
}

// Pressing on a block and releasing it after one pointer sample starts a
// drag at offset zero and ends it there: nothing is written, and the undo
// stack stays as it was. A drag that does move the block writes one
// revision.
TEST(DragBlock, ReleasedWhereItStartedWritesNothingAndAddsNoUndoPoint) {
  struct Case {
    const char* name;
    float dx;  // of the one sample after the drag started
    bool moves;
  };
  for (const Case& c : {Case{"released after one sample", 0.0f, false}, Case{"dragged two steps", 30.0f, true}}) {
    SCOPED_TRACE(c.name);
    Driven run;
    run.frame();
    run.now += 2000;
    run.frame();
    const geom::GridRect rect = block_rect(run.s, 3);
    const geom::Pos2 at = run.screen({(rect.top_left.x + rect.size.w / 2.0f) * 15.0f,
                                      (rect.top_left.y + rect.size.h / 2.0f) * 15.0f});
    const Rev before = run.s.head().rev();
    const auto undos = run.s.undo.undoer().undos;

    run.frame({sample(SampleKind::Move, at), sample(SampleKind::Press, at)});
    const geom::Pos2 started{at.x + 10.0f, at.y};
    run.frame({sample(SampleKind::Move, started)});
    const geom::Pos2 end{started.x + c.dx, started.y};
    if (c.dx != 0.0f) run.frame({sample(SampleKind::Move, end)});
    run.frame({sample(SampleKind::Release, end)});
    run.frame();
    run.now += 2000;
    run.frame();

    if (!c.moves) {
      EXPECT_EQ(run.s.head().rev(), before);
      EXPECT_EQ(block_rect(run.s, 3), rect);
      EXPECT_EQ(run.s.undo.undoer().undos, undos);
      continue;
    }
    EXPECT_EQ(run.s.head().rev(), Rev{before.value + 1});
    EXPECT_EQ(block_rect(run.s, 3).top_left.x, rect.top_left.x + 2);
    EXPECT_GT(run.s.undo.undoer().undos.size(), undos.size());
  }
}

// Edits that set what is already there: a pin's kind cycled three times in
// one gesture comes back where it was; the document renamed to its own
// name. No revision, no undo point.
TEST(Commit, ThatLeavesTheDocumentAsItWasIsNoRevisionAndNoUndoPoint) {
  Driven run;
  run.frame();
  run.now += 2000;
  run.frame();
  const Rev before = run.s.head().rev();
  const auto undos = run.s.undo.undoer().undos;
  const doc::PinId pin = run.s.head().pins().begin()->first;

  commit_gesture(run.s, "Cycle", [&](editor::drawing::Drawing& d) {
    for (int i = 0; i < 3; ++i) d.cycle_pin_kind(pin);
  });
  run.frame();
  commit_gesture(run.s, "Rename", [&](editor::drawing::Drawing& d) {
    d.author(editor::present::EditName::SetTitleText, [&](const doc::Document& document, doc::CommitBuilder& b) {
      b.push(doc::DocumentUpdate{doc::document_update::SetName{document.name()}});
    });
  });
  run.frame();
  run.now += 2000;
  run.frame();
  EXPECT_EQ(run.s.head().rev(), before);
  EXPECT_EQ(run.s.undo.undoer().undos, undos);

  // One real change still is both.
  commit_gesture(run.s, "Cycle", [&](editor::drawing::Drawing& d) { d.cycle_pin_kind(pin); });
  run.frame();
  EXPECT_EQ(run.s.head().rev(), Rev{before.value + 1});
  EXPECT_GT(run.s.undo.undoer().undos.size(), undos.size());
}

// Random user edits, some far out near the document's edge and beyond it:
// every revision the store writes reads back to the document the session
// folded, and every refusal was told.
TEST(Session, EveryRevisionWrittenReadsBackToTheDocumentFolded) {
  const float far[] = {0.0f, 1.5e7f, -1.5e7f, 1.57e7f, -1.58e7f, 2.0e7f, 3.0e9f};
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    auto coordinate = [&] {
      return random() % 2 == 0 ? far[random() % std::size(far)] : static_cast<float>(random() % 1200) - 600.0f;
    };
    Driven run;
    run.frame();
    const Rev first = run.s.head().rev();
    std::size_t refusals = 0;
    for (int step = 0; step < 30; ++step) {
      SCOPED_TRACE(::testing::Message() << "step " << step);
      const Rev before = run.s.head().rev();
      const std::size_t told = run.notices().size();
      const geom::Pos2 at{coordinate(), coordinate()};
      switch (random() % 4) {
        case 0: {
          const ToolKind kinds[] = {ToolKind::NewBlock, ToolKind::NewArea, ToolKind::AddPort, ToolKind::AddText};
          run.act(tools::Action{tools::action::Stamp{static_cast<std::uint8_t>(kinds[random() % 4]), at}});
          break;
        }
        case 1: {
          std::vector<ShapeId> shapes;
          for (const auto& [id, block] : run.s.head().blocks())
            if (block->parent == BlockId{1}) shapes.push_back(ShapeId{ShapeKind::Block, id.value});
          if (shapes.empty()) break;
          std::string text;
          {
            const editor::drawing::Drawing d = run.s.drawing();
            auto clip = editor::widget::copy_selection(d, {shapes.data(), 1 + random() % shapes.size()});
            if (!clip) break;
            text = clip->to_json().value_or("");
          }
          run.s.last_hover = at;
          paste(run.s, text);
          break;
        }
        default: {
          const auto& blocks = run.s.head().blocks();
          auto it = blocks.begin();
          std::advance(it, static_cast<std::ptrdiff_t>(random() % blocks.size()));
          const ShapeId shape{ShapeKind::Block, it->first.value};
          commit_gesture(run.s, "Move", [&](editor::drawing::Drawing& d) { d.move_shape(shape, at.x, at.y); });
          break;
        }
      }
      run.frame();
      if (run.notices().size() > told) ++refusals;
      if (run.s.head().rev() != before) {
        auto read = run.s.history.document_at(run.s.head().rev());
        ASSERT_TRUE(read.has_value()) << read.error().message();
        ASSERT_EQ(read->content(), run.s.head().without_assets().content());
      }
    }
    EXPECT_GT(run.s.head().rev().value, first.value + 5);
    EXPECT_GT(refusals, 2u);
    expect_revisions_read_back(run.s, first);
  }
}

}  // namespace committed_cases
}  // namespace tavrendol::kernel
