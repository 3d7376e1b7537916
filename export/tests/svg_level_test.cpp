#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "doc/tests/records_fixture.hpp"
#include "editor/drawing/drawing_view.hpp"
#include "editor/drawing/routes_memo.hpp"
#include "editor/present/presentation.hpp"
#include "export/svg/level.hpp"
#include "export/tests/svg_fakes.hpp"
#include "export/tests/svg_rsvg.hpp"
#include "paint/theme.hpp"
#include "text/shaper.hpp"

namespace tavrendol::export_::svg {
namespace svg_level_cases {

using doc::Block;
using doc::Text;
using doc::Content;
using doc::DocIndex;
using doc::Document;
using doc::BlockId;
using doc::TextId;
using geom::Rect;

using doc::testing::shared;

// Top level: blocks b3 and b1 (given in that order), b3 holding b4, and the
// text box t2. b4 holds nothing.
Content sample(std::string note = "hello note") {
  Content c;
  auto block = [&](std::uint32_t id, std::uint32_t parent, geom::GridPoint at) {
    Block b;
    b.parent = BlockId{parent};
    b.rect = {at, {6, 6}};
    c.blocks.emplace(BlockId{id}, shared(b));
  };
  block(3, 0, {20, 2});
  block(1, 0, {2, 2});
  block(4, 3, {1, 1});
  Text t;
  t.text = std::move(note);
  t.pos = {2, 12};
  c.texts.emplace(TextId{2}, shared(t));
  return c;
}

struct Level {
  Document head;
  DocIndex index = DocIndex::of(head);
  editor::present::Presentation presentation;
  text::Shaper shaper{paint::FaceIndex::Roboto};
  paint::Theme theme = paint::Theme::from_embedded();

  explicit Level(Content c = sample()) : head(std::move(c)) {}
  explicit Level(Document d) : head(std::move(d)) {}
  RenderedLevel render(std::vector<BlockId> path, const editor::drawing::RoutesMemo* frames = nullptr) {
    return render_level(theme, shaper, head, index, path, presentation, frames);
  }
};

TEST(SvgLevel, AScopeWithoutRecordsIsTheEmptyPicture) {
  Level level;
  const RenderedLevel out = level.render({BlockId{3}, BlockId{4}});
  EXPECT_EQ(out.svg, R"(<svg height="1" viewBox="0 0 1 1" width="1" xmlns="http://www.w3.org/2000/svg"/>)");
  EXPECT_EQ(out.extent, (Rect{{0.0f, 0.0f}, {1.0f, 1.0f}}));
  EXPECT_TRUE(out.blocks.empty());
}

TEST(SvgLevel, ChildBlocksComeInAscendingIdentifierWithTheirRectangles) {
  Level level;
  const RenderedLevel out = level.render({});
  ASSERT_EQ(out.blocks.size(), 2u);
  EXPECT_EQ(out.blocks[0].second, BlockId{1});
  EXPECT_EQ(out.blocks[1].second, BlockId{3});
  EXPECT_EQ(out.blocks[0].first, (Rect{{30.0f, 30.0f}, {120.0f, 120.0f}}));
  EXPECT_EQ(out.blocks[1].first, (Rect{{300.0f, 30.0f}, {390.0f, 120.0f}}));
  // The picture frames both blocks with room to spare.
  EXPECT_LE(out.extent.min.x, 30.0f - 15.0f);
  EXPECT_GE(out.extent.max.x, 390.0f + 15.0f);
  const testing::Element root = testing::parse_svg(out.svg);
  EXPECT_FALSE(root.children.empty());
  // Inside b3 only b4 is a child block.
  const RenderedLevel inner = level.render({BlockId{3}});
  ASSERT_EQ(inner.blocks.size(), 1u);
  EXPECT_EQ(inner.blocks[0].second, BlockId{4});
}

TEST(SvgLevel, OnlyStaleTextBoxesAreMeasuredIntoThePresentation) {
  Level level;
  const Text& note = *level.head.text(TextId{2});
  // A size that no measurement would give, cached for the current text.
  level.presentation.text_extents.set(TextId{2}, note, geom::GridSize{40, 9});
  level.render({});
  EXPECT_EQ(level.presentation.text_extents.valid_for(TextId{2}, note), (geom::GridSize{40, 9}));

  // After an edit of the text the cached size no longer holds.
  Level edited(sample("a much longer note than before"));
  edited.presentation.text_extents.set(TextId{2}, note, geom::GridSize{40, 9});
  edited.render({});
  const Text& changed = *edited.head.text(TextId{2});
  const std::optional<geom::GridSize> measured = edited.presentation.text_extents.valid_for(TextId{2}, changed);
  ASSERT_TRUE(measured.has_value());
  EXPECT_NE(*measured, (geom::GridSize{40, 9}));
}

TEST(SvgLevel, AScopeIsOversizedPastTheLimitOfItsOwnChildBlocks) {
  Level level;  // the top level holds b1 and b3, b3 holds b4, b4 nothing
  struct Case {
    std::vector<BlockId> path;
    std::size_t limit;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {{}, 2, std::nullopt},
      {{}, 1, "the scope holds 2 blocks, more than the 1 an export may draw"},
      // Only the scope's own children count, not those nested in them.
      {{BlockId{3}}, 1, std::nullopt},
      {{BlockId{3}}, 0, "the scope holds 1 blocks, more than the 0 an export may draw"},
      {{BlockId{3}, BlockId{4}}, 0, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(oversized(level.head, level.index, c.path, std::nullopt, {.blocks = c.limit}), c.refusal)
        << c.path.size() << " " << c.limit;
  EXPECT_EQ(oversized(level.head, level.index, {}), std::nullopt);  // the real limit
}

TEST(SvgLevel, TheSameScopeGivesTheSameText) {
  Level level;
  const RenderedLevel first = level.render({});
  const RenderedLevel second = level.render({});
  EXPECT_EQ(first.svg, second.svg);
  EXPECT_EQ(first.extent, second.extent);
  EXPECT_EQ(render_svg(level.theme, level.shaper, level.head, level.index, {}, level.presentation), first.svg);
}

TEST(SvgLevel, TheGridParsesAndAViewerRendersIt) {
  Level level(doc::fixtures::build_scale(50));
  const RenderedLevel out = level.render({BlockId{1}});
  EXPECT_EQ(out.blocks.size(), 2500u);
  const testing::Element root = testing::parse_svg(out.svg);
  EXPECT_GT(root.children.size(), 2500u);
  if (!testing::have_rsvg()) GTEST_SKIP() << "rsvg-convert is not installed";
  EXPECT_TRUE(testing::is_png(testing::rasterise(out.svg, 400)));
}

// The crossings a session's frames found are read from their memo, and
// counted into the room the text is written in: the text is the one drawn
// without the memo, byte for byte, whether the memo holds the scope's
// courses or others.
TEST(SvgLevel, TheCrossingsTheFramesFoundChangeNoByteOfTheText) {
  Level level(doc::fixtures::build_scale(6));
  const std::vector<BlockId> scope{BlockId{1}};
  const std::string plain = level.render(scope).svg;
  auto drawing_of = [&] {
    return editor::drawing::DrawingView::make(level.head, level.index, scope, level.presentation);
  };

  editor::drawing::RoutesMemo frames;
  std::size_t crossings = 0;
  {
    editor::drawing::DrawingView drawing = drawing_of();
    drawing.keep_routes_in(frames);
    const std::vector<doc::RouteId> all = drawing.scope_wire_ids();
    const editor::drawing::Hops hops = drawing.hops(all);
    for (const doc::RouteId route : all) crossings += hops.of(route).size();
  }
  ASSERT_GT(crossings, 0u);
  EXPECT_EQ(level.render(scope, &frames).svg, plain);

  editor::drawing::RoutesMemo other;
  {
    editor::drawing::DrawingView drawing = drawing_of();
    drawing.keep_routes_in(other);
    const std::vector<doc::RouteId> some = drawing.scope_wire_ids();
    (void)drawing.hops(std::span(some).first(some.size() / 2));
  }
  EXPECT_EQ(level.render(scope, &other).svg, plain);
}

}  // namespace
}  // namespace tavrendol::export_::svg
