/*
 * Tests the model helpers that walk a document's blocks, using the small fixed document built by
 * nested(). Covered are path building from a block up through its parents, child and structure
 * queries through a DocIndex view, display names and their joining, title block grid cells, and
 * two lookup tables. Each test builds its own Document from fresh Content, so no state is shared
 * between them.
 */
#include "editor/model/path.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/model/content_path.hpp"
#include "editor/model/import.hpp"
#include "editor/model/names.hpp"
#include "editor/model/title_block.hpp"

namespace tavrendol::editor {
namespace path_cases {

using doc::Block;
using doc::Content;
using doc::DocIndex;
using doc::Document;
using doc::BlockId;
using model::BlockPath;

// Builds a bare Block under the raw parent id. Parent 0 is used for outermost blocks, which
// child_blocks later lists under no scope.
Block block(std::uint32_t parent, std::string title = {}) {
  Block b;
  b.parent = BlockId{parent};
  b.title.name = std::move(title);
  return b;
}

// b1 (top, titled "  Top  ") holds b3, which holds b5 ("   ") and b6; b2
// sits at the outermost level; b7 (parent b8, missing) dangles.
Content nested() {
  Content c;
  // The title block names b1, which is why BlockPath::opening is expected to give the path to b1.
  c.title_block = {"d", BlockId{1}};
  // Each block is stored as a shared_ptr to const, the form the Content map holds.
  auto add = [&](std::uint32_t id, Block b) { c.blocks.emplace(BlockId{id}, std::make_shared<const Block>(b)); };
  add(1, block(0, "  Top  "));
  add(2, block(0, "Side"));
  add(3, block(1, "Mid"));
  add(5, block(3, "   "));
  add(6, block(3, "Leaf"));
  // No block 8 is ever added, so walking up from b7 cannot reach the outermost level.
  add(7, block(8, "Orphan"));
  return c;
}

// Pushes ids in the order given, outermost first, so p({1, 3, 5}) is the path b1, b3, b5 that
// showing(b5) must equal.
BlockPath p(std::vector<std::uint32_t> ids) {
  BlockPath out;
  for (auto id : ids) out.push(BlockId{id});
  return out;
}

// to_parent_of gives the ancestors only, while showing appends the block itself. For b5 they are
// [1, 3] and [1, 3, 5]; for an outermost block they are [] and [itself].
TEST(BlockPath, ParentsShowingAndHolding) {
  const Document document(nested());
  struct Row {
    std::uint32_t block;
    std::optional<BlockPath> to_parent;
    std::optional<BlockPath> showing;
  } rows[] = {
      {5, p({1, 3}), p({1, 3, 5})},
      {1, p({}), p({1})},
      {2, p({}), p({2})},
      {9, std::nullopt, std::nullopt},  // not in the document
      {7, std::nullopt, std::nullopt},  // its parent is missing
  };
  for (const Row& r : rows) {
    EXPECT_EQ(BlockPath::to_parent_of(document, BlockId{r.block}), r.to_parent) << r.block;
    EXPECT_EQ(BlockPath::showing(document, BlockId{r.block}), r.showing) << r.block;
  }
  // No block means the outermost level, shown by the empty path.
  EXPECT_EQ(BlockPath::showing(document, std::nullopt), p({}));

  EXPECT_EQ(BlockPath::opening(document), p({1}));
  EXPECT_EQ(BlockPath::opening(document).scope(), BlockId{1});
  // A default Document has no title block, so the opening path is empty and has no scope.
  EXPECT_EQ(BlockPath::opening(Document()), p({}));
  EXPECT_EQ(BlockPath::opening(Document()).scope(), std::nullopt);

  // The empty path is held by any document. [1, 3, 6] follows real parent links, while [1, 4, 6]
  // names a block that does not exist.
  EXPECT_TRUE(p({}).is_held_by(document));
  EXPECT_TRUE(p({1, 3, 6}).is_held_by(document));
  EXPECT_FALSE(p({1, 4, 6}).is_held_by(document));
}

TEST(BlockPath, ParentCycleEndsWithNone) {
  // Folding refuses cycles; a document taken over unvalidated can hold one.
  Content c;
  // b1 and b2 each name the other as parent, so an upward walk must stop and give nullopt instead
  // of looping.
  c.blocks.emplace(BlockId{1}, std::make_shared<const Block>(block(2)));
  c.blocks.emplace(BlockId{2}, std::make_shared<const Block>(block(1)));
  const Document document(std::move(c));
  EXPECT_EQ(BlockPath::to_parent_of(document, BlockId{1}), std::nullopt);
  EXPECT_EQ(BlockPath::showing(document, BlockId{2}), std::nullopt);
}

TEST(ScopeQueries, ChildBlocksAndStructure) {
  const Document document(nested());
  const DocIndex index = DocIndex::of(document);
  const DocIndex::View view{document, index};
  // Under no scope only b1 and b2 are listed; b7 is absent because its parent is b8.
  EXPECT_EQ(model::child_blocks(view, std::nullopt), (std::vector{BlockId{1}, BlockId{2}}));
  EXPECT_EQ(model::child_blocks(view, BlockId{3}), (std::vector{BlockId{5}, BlockId{6}}));
  // A leaf block and an unknown id both give no children, and structure is false for both.
  EXPECT_EQ(model::child_blocks(view, BlockId{6}), std::vector<BlockId>{});
  EXPECT_EQ(model::child_blocks(view, BlockId{42}), std::vector<BlockId>{});
  EXPECT_TRUE(model::structure(view, BlockId{1}));
  EXPECT_FALSE(model::structure(view, BlockId{6}));
  EXPECT_FALSE(model::structure(view, BlockId{42}));

  // An index made before b5 and b6 went away still lists them.
  Content without = nested();
  without.blocks.erase(BlockId{5});
  without.blocks.erase(BlockId{6});
  const Document later(std::move(without));
  // The stale view pairs the newer document with the older index. The expectations require child
  // ids the document no longer holds to be dropped, which leaves b3 with no structure.
  const DocIndex::View stale{later, index};
  EXPECT_EQ(model::child_blocks(stale, BlockId{3}), std::vector<BlockId>{});
  EXPECT_FALSE(model::structure(stale, BlockId{3}));
}

TEST(ContentPath, NamesSegmentsAndJoin) {
  const Document document(nested());
  const DocIndex index = DocIndex::of(document);
  const DocIndex::View view{document, index};
  // Titles are trimmed. A blank or missing title falls back to "b" followed by the id, e.g. "b5"
  // and "b12".
  EXPECT_EQ(model::name_of(view, BlockId{1}), "Top");
  EXPECT_EQ(model::name_of(view, BlockId{5}), "b5");   // blank title
  EXPECT_EQ(model::name_of(view, BlockId{12}), "b12");  // missing
  EXPECT_EQ(model::segments(view, p({1, 3, 5})), (std::vector<std::string>{"Top", "Mid", "b5"}));
  const std::vector<std::string> three{"Top", "Mid", "b5"}, one{"one"};
  // Segments are joined with "/" only between them: one segment stays as it is, and none gives "".
  EXPECT_EQ(model::join(three), "Top/Mid/b5");
  EXPECT_EQ(model::join(one), "one");
  EXPECT_EQ(model::join({}), "");
}

TEST(TitleBlockGrid, CellsByWhatIsKnown) {
  using model::Cell;
  using model::Value;
  auto labels = [](const std::vector<Cell>& cells) {
    std::vector<std::string> out;
    for (const Cell& c : cells) out.emplace_back(c.label);
    return out;
  };
  // Without a date or provenance, the version row holds only Rev and the origin row only Path.
  // Empty segments show as "Root", and the author cell is muted while the diagram name is not.
  model::TitleBlock bare{"Adders", "ann", std::nullopt, std::nullopt, 12};
  const model::Grid g = bare.grid({});
  EXPECT_EQ(labels(g.identity), (std::vector<std::string>{"Diagram:", "Author:"}));
  EXPECT_EQ(labels(g.version), (std::vector<std::string>{"Rev:"}));
  EXPECT_EQ(labels(g.origin), (std::vector<std::string>{"Path:"}));
  EXPECT_EQ(g.origin[0].value.text(), "Root");
  EXPECT_EQ(g.version[0].value.text(), "12");
  EXPECT_FALSE(g.identity[0].muted);
  EXPECT_TRUE(g.identity[1].muted);
  EXPECT_EQ(g.head_rows(), 2u);

  // Adding a date grows the version row by Date:. Adding a provenance grows the origin row by
  // From:, whose text is built from the provenance's file and revision 7.
  model::TitleBlock full{"Adders", "ann", "2026-12-12", store::stamp::Provenance{"scale.tvd", "bo", {}, 7}, 12};
  const std::vector<std::string> top_mid{"Top", "Mid"};
  const model::Grid f = full.grid(top_mid);
  EXPECT_EQ(labels(f.version), (std::vector<std::string>{"Rev:", "Date:"}));
  EXPECT_EQ(labels(f.origin), (std::vector<std::string>{"Path:", "From:"}));
  // The Path cell keeps the segments themselves; only its text joins them.
  EXPECT_EQ(f.origin[0].value, (Value{Value::Path{top_mid}}));
  EXPECT_EQ(f.origin[0].value.text(), "Top/Mid");
  EXPECT_EQ(f.origin[1].value.text(), "Rev 7 of scale.tvd");
  EXPECT_EQ(f.head_rows(), 2u);
}

TEST(InstructionsAndStems, Tables) {
  using model::ToolKind;
  // Only tools driven by clicks have an instruction; Select and NewImage give nullopt.
  EXPECT_EQ(model::instruction(ToolKind::NewBlock), "Click one corner of the block, then the other");
  EXPECT_EQ(model::instruction(ToolKind::Route), "Click a pin or port, then the one to route it to");
  EXPECT_EQ(model::instruction(ToolKind::AddText), "Click where the text should start");
  EXPECT_EQ(model::instruction(ToolKind::Select), std::nullopt);
  EXPECT_EQ(model::instruction(ToolKind::NewImage), std::nullopt);

  // Only the last dot-suffix is stripped: "a.b.tvd" keeps "a.b", "trailing." loses just the dot,
  // and a name that starts with a dot, like ".profile", is kept whole.
  struct Row {
    const char* name;
    const char* stem;
  } rows[] = {{"adders.tvd", "adders"}, {"a.b.tvd", "a.b"}, {".profile", ".profile"},
              {"plain", "plain"},       {"", ""},           {"trailing.", "trailing"}};
  for (const Row& r : rows) EXPECT_EQ(model::file_stem(r.name), r.stem) << r.name;
}

}  // namespace
}  // namespace tavrendol::editor
