#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "doc/index.hpp"
#include "doc/json/document.hpp"
#include "editor/edit/clipboard.hpp"
#include "editor/edit/delete.hpp"
#include "editor/widget/routing_scene.hpp"
#include "kernel/dispatch.hpp"
#include "kernel/driving.hpp"
#include "kernel/frame.hpp"
#include "kernel/tests/grid_session.hpp"
#include "kernel/tests/scene_check.hpp"
#include "tools/select/resize_block.hpp"

namespace tavrendol::kernel {
namespace dispatch_requests_cases {

using namespace testing;
using doc::BlockId;
using doc::PinId;
using doc::Rev;
using editor::model::ShapeId;
using editor::model::ShapeKind;
using store::memory::Memory;
namespace action = tools::action;

void act(Session& s, tools::Action a) { dispatch(s, tools::Transition{std::move(a)}, roboto()); }

tools::Tool one(std::uint32_t block) {
  return tools::Tool{tools::select::ResizeBlock::selecting(ShapeId{ShapeKind::Block, block})};
}

// The clipboard a handoff carries, read back.
std::optional<editor::edit::Clipboard> clipboard_of(const Handoff& h) {
  const auto* text = std::get_if<handoff::Clipboard>(&h.value);
  if (text == nullptr) return std::nullopt;
  return editor::edit::Clipboard::from_json(text->text);
}

TEST(DispatchClipboard, CopiesHandOutTextAndKeepTheTool) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  s.tool = one(2);
  act(s, action::CopyShapes{{ShapeId{ShapeKind::Block, 2}}});
  act(s, action::CopyPins{{PinId{5}}});
  // Nothing the view holds: nothing to hand out.
  act(s, action::CopyShapes{{ShapeId{ShapeKind::Block, 99}}});
  ASSERT_EQ(s.handoffs.size(), 2u);
  EXPECT_EQ(clipboard_of(s.handoffs[0])->kind, editor::edit::Clipboard::Case::V2);
  EXPECT_EQ(clipboard_of(s.handoffs[1])->kind, editor::edit::Clipboard::Case::PinsV2);
  EXPECT_EQ(s.tool.kind(), editor::model::ToolKind::ResizeBlock);
  EXPECT_EQ(s.head().rev(), Rev{1});
}

TEST(DispatchClipboard, ACutIsOneRevisionOfItsOwnThenTheSelectTool) {
  struct Case {
    const char* name;
    tools::Action cut;
  };
  const Case cases[] = {
      {"shapes", action::CutShapes{{ShapeId{ShapeKind::Block, 2}}}},
      {"pins", action::CutPins{{PinId{5}, PinId{6}}}},
  };
  for (const Case& c : cases) {
    Memory m = Memory::make("a.tvd");
    Session s = grid_in(m);
    s.tool = one(2);
    act(s, c.cut);
    EXPECT_EQ(s.head().rev(), Rev{2}) << c.name;
    EXPECT_EQ(s.tool.kind(), editor::model::ToolKind::Select) << c.name;
    ASSERT_EQ(s.handoffs.size(), 1u) << c.name;
    const auto clip = clipboard_of(s.handoffs[0]);
    ASSERT_TRUE(clip.has_value()) << c.name;
    // The cut names the document it came from, so that pasting it back
    // restores the records under their own identifiers.
    EXPECT_EQ(clip->origin, (editor::edit::Origin{editor::edit::origin::Cut{s.nonce.value}}))
        << c.name;
  }
}

TEST(DispatchClipboard, ACutShapeComesBackUnderItsOwnIdentifier) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  act(s, action::CutShapes{{ShapeId{ShapeKind::Block, 2}}});
  ASSERT_EQ(s.head().block(BlockId{2}), nullptr);
  const std::string text = std::get<handoff::Clipboard>(s.handoffs[0].value).text;
  act(s, action::Paste{text});
  EXPECT_NE(s.head().block(BlockId{2}), nullptr);
  EXPECT_EQ(s.head().rev(), Rev{3});
}

// The clipboard text of `count` ports of zero size, all at one point.
std::string ports_clipboard(std::uint32_t count) {
  std::string text = "{\"version\":3,\"pins\":{";
  for (std::uint32_t i = 1; i <= count; ++i) {
    if (i > 1) text += ',';
    text += "\"p" + std::to_string(i) + "\":{\"rect\":{\"top_left\":{\"x\":10,\"y\":10}}}";
  }
  text += "}}";
  const auto document = doc::json::read_document(text);
  EXPECT_TRUE(document.has_value());
  const doc::DocIndex index = doc::DocIndex::of(*document);
  std::vector<editor::edit::Item> items;
  for (std::uint32_t i = 1; i <= count; ++i) items.push_back({editor::edit::ItemKind::Pin, i});
  const editor::edit::Closure closure = editor::edit::Closure::of(doc::DocIndex::View{*document, index}, items);
  return *editor::edit::Clipboard{editor::edit::Clipboard::Case::PinsV2, editor::edit::snapshot_of(*document, closure),
                                  editor::edit::origin::Copy{}}
              .to_json();
}

int scenes_built(const base::CaptureSink& sink) {
  return static_cast<int>(std::count_if(sink.lines().begin(), sink.lines().end(), [](const auto& line) {
    return line.is_span && line.message == "enter routing_scene";
  }));
}

// After an edit the session's routing scene, where it stands for the head,
// is the scene built afresh for the head. A paste of many ports, which the
// rider read as one prediction and settled no wire of, leaves the scene it
// built for that prediction standing for the head, instead of building it
// again; edits whose rider settles wires keep their own ways.
TEST(DispatchClipboard, TheSceneKeptAfterAnEditIsTheOneBuiltForTheHead) {
  struct Case {
    const char* name;
    std::function<void(Session&)> edit;
    bool kept;  // the scene ends at the head's stamp having been built once
  };
  const Case cases[] = {
      {"many ports pasted", [](Session& s) { act(s, action::Paste{ports_clipboard(300)}); }, true},
      {"a few ports pasted", [](Session& s) { act(s, action::Paste{ports_clipboard(3)}); }, false},
      {"a wired block moved", [](Session& s) { move_block(s, 2, 3.0f); }, false},
      {"a wired block cut", [](Session& s) { act(s, action::CutShapes{{ShapeId{ShapeKind::Block, 3}}}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Memory m = Memory::make("a.tvd");
    Session s = grid_in(m);
    // A first frame presents the head and builds its scene.
    (void)kernel(s, batch(16), roboto());
    ASSERT_NE(s.presentation.routing_scene, nullptr);
    const Rev before = s.head().rev();
    base::CaptureSink sink(base::Level::Info);
    {
      base::ScopedSink installed(sink);
      c.edit(s);
    }
    ASSERT_GT(s.head().rev(), before);
    const auto& scene = s.presentation.routing_scene;
    if (c.kept) {
      ASSERT_NE(scene, nullptr);
      EXPECT_EQ(scene->stamp, s.head().stamp());
      EXPECT_EQ(scenes_built(sink), 1);
    }
    if (scene == nullptr || scene->stamp != s.head().stamp()) continue;
    EXPECT_EQ(scene->basis->stamp(), s.head().stamp());
    expect_scene_as_built(*scene, s.drawing());
  }
}

TEST(DispatchNavigation, PathsChangeAndTheNextFrameFits) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  ASSERT_EQ(s.path.ids, std::vector<BlockId>{BlockId{1}});

  act(s, action::GoUp{});
  EXPECT_TRUE(s.path.ids.empty());
  EXPECT_TRUE(s.fit_pending);
  EXPECT_EQ(s.cause, tools::history::Cause::ChangeOfScope);

  // At the top level there is nowhere to go up to: nothing changes.
  s.fit_pending = false;
  s.cause = tools::history::Cause::CameraMove;
  s.tool = one(1);
  act(s, action::GoUp{});
  EXPECT_FALSE(s.fit_pending);
  EXPECT_EQ(s.cause, tools::history::Cause::CameraMove);
  EXPECT_EQ(s.tool.kind(), editor::model::ToolKind::ResizeBlock);

  act(s, action::ExpandBlock{BlockId{1}});
  EXPECT_EQ(s.path.ids, std::vector<BlockId>{BlockId{1}});
  EXPECT_EQ(s.tool.kind(), editor::model::ToolKind::Select);

  // A path to blocks the document lacks shows an empty scope.
  act(s, action::SetPath{{BlockId{1}, BlockId{77}}});
  EXPECT_EQ(s.path.ids, (std::vector<BlockId>{BlockId{1}, BlockId{77}}));
  const editor::drawing::Drawing d = s.drawing();
  EXPECT_TRUE(d.shapes().empty());
}

TEST(DispatchCamera, ZoomStepsAndNaNRectanglesChangeNothing) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  act(s, action::Zoom{0});
  EXPECT_FLOAT_EQ(s.camera.current.zoom, 1.25f);
  act(s, action::Zoom{1});
  EXPECT_FLOAT_EQ(s.camera.current.zoom, 1.0f);
  const paint::Vantage before = s.camera.current;
  act(s, action::FitToRect{geom::Rect{{NAN, 0.0f}, {10.0f, 10.0f}}});
  EXPECT_EQ(s.camera.current, before);
  act(s, action::Acknowledge{12345});
  EXPECT_TRUE(s.notices.texts.empty());
}

}  // namespace
}  // namespace tavrendol::kernel
