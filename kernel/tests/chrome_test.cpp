/*
 * Tests for the window chrome helpers. They cover the storage state, title and notices, block
 * labels and selection text, the navigation tree, history rows and the landed message, the top bar
 * and status reading, and the ground colours. Most tests build a Doc from fixture commits: shelved
 * keeps no container, attached uses a writable Memory and parted uses a refusing one. A DocIndex
 * view of the head then feeds the chrome functions. The navigation tree tests compare
 * NavTree::following, which reuses the last tree's shared nodes, with NavTree::of built afresh,
 * and flatten trees to "b{id}@{depth}" lines with two helper walks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "doc/index.hpp"
#include "doc/json/document.hpp"
#include "kernel/chrome/ground.hpp"
#include "kernel/chrome/history.hpp"
#include "kernel/chrome/nav_tree.hpp"
#include "kernel/chrome/notices.hpp"
#include "kernel/chrome/reading.hpp"
#include "kernel/chrome/storage.hpp"
#include "kernel/chrome/top_bar.hpp"
#include "kernel/tests/doc_fixture.hpp"
#include "store/history/wall_time.hpp"
#include "store/storage/ready_now.hpp"

namespace tavrendol::kernel::chrome {
namespace chrome_cases {

using doc::DocIndex;
using doc::BlockId;
using doc::PinId;
using doc::testing::set_top;
using editor::model::BlockPath;
using editor::model::Deletable;
using editor::model::ShapeId;
using editor::model::ShapeKind;
using store::facade::Doc;
using store::memory::Memory;
using namespace testing;
namespace deletable = editor::model::deletable;

// Top (b1) holds CPU (b2); CPU holds " Adder " of type ALU (b3, accent 2),
// an untitled b7 inside b3, an area and a text box.
std::vector<Commit> cpu_commits() {
  // The area and the text box both sit in b2's scope, so a selection under the path Top/CPU finds
  // them by ids 5 and 4; the area keeps its padded name so the selection text can show it as
  // stored.
  doc::Area zone;
  zone.owner = BlockId{2};
  zone.title.name = " Zone ";
  doc::Text note;
  note.owner = BlockId{2};
  note.text = "note";
  // One commit creates every record and makes b1 the top block. b7 gets an empty title and type,
  // so its label falls back to its identifier.
  return {commit("Build", {created<BlockOp>(1, titled(0, "Top")), created<BlockOp>(2, titled(1, "CPU")),
                           created<BlockOp>(3, titled(2, "  Adder \t", " ALU ", 3)),
                           created<BlockOp>(7, titled(3, "", "")), created<AreaOp>(5, zone),
                           created<TextOp>(4, note), set_top(1)})};
}

// Each call makes a one-op commit, labelled "Add" unless told otherwise, that creates one block
// under id 0; a run of calls with distinct ids gives one revision per call.
Commit add_block(std::uint32_t id, std::string label = "Add") {
  return commit(std::move(label), {created<BlockOp>(id, titled(0, "x"))});
}

// ---------------------------------------------------------------- storage

TEST(Storage, TitleStateAndNoticeFollowTheContainer) {
  // Each Doc gets its own Memory, so renaming or refusing one container leaves the other tests'
  // documents alone.
  Memory writable = Memory::make("a.tvd");
  Memory refusing = Memory::make("a.tvd");
  // The three ways to hold a history give the three container states checked below: no container,
  // a writable one, and one that refused writing.
  Doc in_memory = shelved({add_block(1)});
  Doc open = attached(writable, {add_block(1)});
  Doc refused = parted(refusing, {add_block(1)});

  // Each case carries the expected title, the state when the head is shown, the not_writing flag
  // and how many notices the Doc alone raises.
  struct Case {
    const Doc* history;
    std::string title;
    StorageState state;
    bool not_writing;
    std::size_t standing_notices;
  };
  const Case cases[] = {
      {&in_memory, "TavRendol [nothing persisted]", StorageState::InMemory, true, 0},
      {&open, "a.tvd - TavRendol", StorageState::Writable, false, 0},
      {&refused, "a.tvd - TavRendol [read-only]", StorageState::ReadOnly, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(window_title(*c.history), c.title);
    // The second argument says whether an old revision is on view; false here, so the container
    // alone decides the state.
    EXPECT_EQ(storage_state(*c.history, false), c.state);
    // An old revision on view shows in the state byte, never in the title.
    EXPECT_EQ(storage_state(*c.history, true), StorageState::Viewing);
    EXPECT_EQ(not_writing(*c.history), c.not_writing);
    // Viewing an old revision makes the view read-only whatever the container; without viewing,
    // only the refused container is read-only.
    EXPECT_TRUE(read_only(*c.history, true));
    EXPECT_EQ(read_only(*c.history, false), c.state == StorageState::ReadOnly);
    // With no session notices, only standing ones remain: one for the refused container and none
    // for the other two.
    EXPECT_EQ(notices(Notices{}, *c.history).size(), c.standing_notices);
  }
  // InMemory's underlying value is pinned at 4, so reordering the enumerators fails here.
  EXPECT_EQ(static_cast<int>(StorageState::InMemory), 4);

  // Session notices come first, in their stored order, and the read-only notice follows them.
  const std::vector<Notice> shown = notices(Notices{{"first", "second"}}, refused);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], (Notice{NoticeKind::Session, "first"}));
  EXPECT_EQ(shown[1], (Notice{NoticeKind::Session, "second"}));
  EXPECT_EQ(shown[2].kind, NoticeKind::ReadOnly);
  // The read-only text joins a fixed prefix with the container's message for the refusal reason;
  // the reason is dereferenced, so a refused container must have one.
  EXPECT_EQ(shown[2].text, "Read-only — " + store::container::message(*read_only_reason(refused)));
}

TEST(Storage, ATitleFollowsARenamedContainer) {
  Memory m = Memory::make("a.tvd");
  Doc d = attached(m, {add_block(1)});
  // ready_now settles the rename at once, so the title read next already sees the new name rather
  // than the one given at attach.
  ASSERT_TRUE(store::storage::ready_now(m.rename(*store::storage::Name::make("b.tvd"))).has_value());
  EXPECT_EQ(window_title(d), "b.tvd - TavRendol");
}

// acknowledge removes the text at the given index and keeps the rest in order. Any index at or
// past the end, up to the largest uint64, leaves the list whole.
TEST(Notices, AcknowledgingRemovesOneAndKeepsTheOrder) {
  struct Case {
    std::uint64_t index;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {0, {"b", "c"}},
      {1, {"a", "c"}},
      {2, {"a", "b"}},
      {3, {"a", "b", "c"}},
      {5, {"a", "b", "c"}},
      {std::numeric_limits<std::uint64_t>::max(), {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    Notices n{{"a", "b", "c"}};
    n.acknowledge(c.index);
    EXPECT_EQ(n.texts, c.left) << c.index;
  }
  // A shorter list with an index past its end shows the same: nothing is removed.
  Notices two{{"a", "b"}};
  two.acknowledge(5);
  EXPECT_EQ(two.texts, (std::vector<std::string>{"a", "b"}));
}

// ---------------------------------------------------------------- names

TEST(BlockLabel, TrimsTheTitleAndAddsTheType) {
  // block_label trims the title and appends the trimmed type after "/". An empty title falls back
  // to "b{id}", and so does an id the document does not hold (99).
  Doc d = shelved(cpu_commits());
  DocIndex index;
  const DocIndex::View view = index.view(d.head());
  struct Case {
    std::uint32_t block;
    std::string label;
  };
  const Case cases[] = {
      {3, "Adder/ALU"},
      {7, "b7"},
      {2, "CPU"},
      {99, "b99"},
  };
  for (const Case& c : cases) EXPECT_EQ(block_label(view, BlockId{c.block}), c.label);
}

TEST(BlockLabel, AnUntitledBlockWithATypeShowsItsIdentifierAndType) {
  // A title of a space and a no-break space counts as empty after trimming, so the identifier
  // stands in, with the type still appended.
  Doc d = shelved({commit("Build", {created<BlockOp>(12, titled(0, " \u00A0", "ALU"))})});
  DocIndex index;
  EXPECT_EQ(block_label(index.view(d.head()), BlockId{12}), "b12/ALU");
}

// selection_text names the selection only when it is a single block or area in the scope of the
// path's last block. The name is the chain of stored titles joined by " / ". Anything else is
// counted as "N selected", and an empty selection gives nothing.
TEST(SelectionText, NamesOneBlockOrAreaOfTheScopeAndCountsTheRest) {
  Doc d = shelved(cpu_commits());
  DocIndex index;
  const DocIndex::View view = index.view(d.head());
  // The last block of the path is the scope: b2 for inside_cpu and b1 for top_level.
  const BlockPath inside_cpu{{BlockId{1}, BlockId{2}}};
  const BlockPath top_level{{BlockId{1}}};
  auto shape = [](ShapeKind kind, std::uint32_t id) { return Deletable{deletable::Shape{ShapeId{kind, id}}}; };
  auto shapes = [](std::vector<ShapeId> ids) { return Deletable{deletable::Shapes{std::move(ids)}}; };

  struct Case {
    const char* what;
    const BlockPath* path;
    std::optional<Deletable> selection;
    std::optional<std::string> text;
  };
  // A lone text box, a block from another scope, a missing block and a route are all counted
  // rather than named. Pins count one each, and an empty shape or pin list reads like no selection
  // at all.
  const Case cases[] = {
      // The title as stored: not trimmed.
      {"one block", &inside_cpu, shape(ShapeKind::Block, 3), "Top / CPU /   Adder \t"},
      {"one block in a list", &inside_cpu, shapes({ShapeId{ShapeKind::Block, 3}}), "Top / CPU /   Adder \t"},
      {"one area", &inside_cpu, shape(ShapeKind::Area, 5), "Top / CPU /  Zone "},
      {"one text box", &inside_cpu, shape(ShapeKind::Text, 4), "1 selected"},
      {"a block of another scope", &top_level, shape(ShapeKind::Block, 3), "1 selected"},
      {"a missing block", &inside_cpu, shape(ShapeKind::Block, 42), "1 selected"},
      {"a route", &inside_cpu, Deletable{deletable::Route{doc::RouteId{1}}}, "1 selected"},
      {"three pins", &inside_cpu, Deletable{deletable::Pins{{PinId{1}, PinId{2}, PinId{3}}}}, "3 selected"},
      {"two shapes", &inside_cpu, shapes({ShapeId{ShapeKind::Block, 3}, ShapeId{ShapeKind::Text, 4}}),
       "2 selected"},
      {"no shapes", &inside_cpu, shapes({}), std::nullopt},
      {"no pins", &inside_cpu, Deletable{deletable::Pins{}}, std::nullopt},
      {"nothing", &inside_cpu, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(selection_text(view, *c.path, c.selection), c.text) << c.what;

  // Blocks at the top level of a document without a top block.
  Doc flat = shelved({commit("Build", {created<BlockOp>(1, titled(0, "Adder"))})});
  DocIndex flat_index;
  // With an empty path the scope is the outermost level, and a block there is named by its title
  // alone, with no chain of parents before it.
  EXPECT_EQ(selection_text(flat_index.view(flat.head()), BlockPath{}, shape(ShapeKind::Block, 1)), "Adder");
}

// ---------------------------------------------------------------- tree

TEST(NavTree, MirrorsTheNestingBelowTheTopBlock) {
  Doc d = shelved(cpu_commits());
  DocIndex index;
  const DocIndex::View view = index.view(d.head());
  // Arguments: the view, the path shown, and the selected blocks. The top block b1 becomes the
  // root, and its children are the first level of nodes.
  const NavTree tree = NavTree::of(view, BlockPath{{BlockId{1}, BlockId{2}}}, {BlockId{3}});

  EXPECT_EQ(tree.root, BlockId{1});
  EXPECT_EQ(tree.root_name, "Top");
  EXPECT_EQ(tree.path, (std::vector<BlockId>{BlockId{1}, BlockId{2}}));
  EXPECT_EQ(tree.selected, (std::vector<BlockId>{BlockId{3}}));
  // nodes() lists the root's children, and children(node) lists any node's; b2 is b1's only child.
  ASSERT_EQ(tree.nodes().size(), 1u);
  const NavNode& cpu = tree.nodes().front();
  EXPECT_EQ(cpu.block, BlockId{2});
  EXPECT_EQ(cpu.name, "CPU");
  // CPU's record gives no accent, while Adder's gives 2.
  EXPECT_EQ(cpu.accent, std::nullopt);
  ASSERT_EQ(tree.children(cpu).size(), 1u);
  const NavNode& adder = tree.children(cpu).front();
  // A node keeps the trimmed title as its name and the block_label form, with the type, as its
  // label.
  EXPECT_EQ(adder.name, "Adder");
  EXPECT_EQ(adder.label, "Adder/ALU");
  EXPECT_EQ(adder.accent, 2);
  ASSERT_EQ(tree.children(adder).size(), 1u);
  EXPECT_EQ(tree.children(adder).front().name, "b7");
  EXPECT_TRUE(tree.children(tree.children(adder).front()).empty());
}

TEST(NavTree, WithoutATopBlockTheOutermostBlocksAreTheRoots) {
  Doc d = shelved({commit("Build", {created<BlockOp>(10, titled(0, "ten")), created<BlockOp>(9, titled(0, "nine")),
                                    created<BlockOp>(11, titled(9, "inner"))})});
  DocIndex index;
  const NavTree tree = NavTree::of(index.view(d.head()), BlockPath{}, {});
  // Without a top block the root is the default id and has no name.
  EXPECT_EQ(tree.root, BlockId{});
  EXPECT_EQ(tree.root_name, std::nullopt);
  ASSERT_EQ(tree.nodes().size(), 2u);
  // The outermost blocks come in id order, so b9 precedes b10 though it was created after it.
  EXPECT_EQ(tree.nodes().front().block, BlockId{9});
  EXPECT_EQ(std::next(tree.nodes().begin())->block, BlockId{10});
  ASSERT_EQ(tree.children(tree.nodes().front()).size(), 1u);
  EXPECT_EQ(tree.children(tree.nodes().front()).front().name, "inner");
}

// The tree depth first, one "b{id}@{depth}" per node, walked with a stack of
// its own so that a tree of any depth can be checked; each list's size is
// checked against its walk on the way.
std::vector<std::string> outline(const NavTree& tree) {
  std::vector<std::string> out;
  std::vector<std::pair<const NavNode*, std::size_t>> stack;
  const auto push_reversed = [&](const NavNodeList& nodes, std::size_t depth) {
    EXPECT_EQ(static_cast<std::size_t>(std::distance(nodes.begin(), nodes.end())), nodes.size());
    // Children are pushed last first, so the front child is popped next and the walk comes out in
    // preorder.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) stack.emplace_back(&*it, depth);
  };
  push_reversed(tree.nodes(), 1);
  while (!stack.empty()) {
    // The pair is copied out before pop_back, since popping destroys the element a reference would
    // point at.
    const auto [node, depth] = stack.back();
    stack.pop_back();
    out.push_back(doc::to_string(node->block) + "@" + std::to_string(depth));
    push_reversed(tree.children(*node), depth + 1);
  }
  return out;
}

// The outline `outline` gives, read from the index's scopes instead: the
// blocks each block holds, but the root, depth first. Each block at most
// once, however the scopes run.
std::vector<std::string> index_outline(const DocIndex::View& view, BlockId root) {
  std::vector<std::string> out;
  // Blocks already listed; a loop among parent links would otherwise push the same blocks forever.
  std::set<BlockId> met;
  std::vector<std::pair<BlockId, std::size_t>> stack;
  const auto push_reversed = [&](BlockId parent, std::size_t depth) {
    const doc::BlockIndex* scope = view.index.scope(parent);
    // A block with no scope in the index holds nothing, so it adds no lines.
    if (scope == nullptr) return;
    // Copied into a vector so it can be walked backwards, keeping preorder as in outline.
    std::vector<BlockId> held(scope->blocks.begin(), scope->blocks.end());
    // The root is skipped wherever it shows among the blocks it holds, as the tree never lists its
    // root as a node.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
      if (*it != root) stack.emplace_back(*it, depth);
  };
  push_reversed(root, 1);
  while (!stack.empty()) {
    const auto [block, depth] = stack.back();
    stack.pop_back();
    // Only the first visit of a block, in preorder, is kept; later visits through another parent
    // chain are dropped.
    if (!met.insert(block).second) continue;
    out.push_back(doc::to_string(block) + "@" + std::to_string(depth));
    push_reversed(block, depth + 1);
  }
  return out;
}

doc::Document read(std::string_view text) {
  // A text that fails to parse marks the test failed and yields an empty Document, so the
  // remaining cases still run.
  auto document = doc::json::read_document(text);
  EXPECT_TRUE(document.has_value()) << text;
  return document ? std::move(*document) : doc::Document();
}

// Blocks whose parent links run in a loop: each block shows once at most,
// and blocks that no chain from the root reaches not at all.
TEST(NavTree, ShowsEachBlockOnceWhereParentLinksLoop) {
  // b0 cannot be read from a document text any more; a document made in
  // memory still may hold it, and its children are the outermost level.
  doc::Content through_zero;
  // b0 is its own parent, b1 and b2 hang from b0, and b3 hangs from b1. The expected outline shows
  // b1 with b3 beneath it, then b2, and never b0 itself.
  const std::pair<std::uint32_t, std::uint32_t> links[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}};
  for (const auto& [id, parent] : links) {
    through_zero.blocks.try_emplace(BlockId{id}, std::make_shared<const doc::Block>(titled(parent, "")));
  }
  struct Case {
    std::string what;
    doc::Document document;
    std::vector<std::string> outline;
  };
  // First case: b1 is top, and b1 and b2 are each other's parent, so b2 shows under the root with
  // b3 under it, and b1 does not show again. Third case: with no top block only b1 is outermost;
  // the b2/b3 loop and the self-parented b4 hang from nothing at the top, so none shows.
  const Case cases[] = {
      {"a loop through the top block",
       read(R"({"version":3,"top":"b1","blocks":{"b1":{"parent":"b2"},"b2":{"parent":"b1"},"b3":{"parent":"b2"}}})"),
       {"b2@1", "b3@2"}},
      {"a block that is its own parent, under the top block",
       read(R"({"version":3,"top":"b1","blocks":{"b1":{"parent":"b1"},"b2":{"parent":"b1"}}})"),
       {"b2@1"}},
      {"a loop away from the root",
       read(R"({"version":3,"blocks":{"b1":{},"b2":{"parent":"b3"},"b3":{"parent":"b2"},"b4":{"parent":"b4"}}})"),
       {"b1@1"}},
      {"a loop through b0 at the outermost level", doc::Document(through_zero),
       {"b1@1", "b3@2", "b2@1"}},
  };
  for (const Case& c : cases) {
    DocIndex index;
    const NavTree tree = NavTree::of(index.view(c.document), BlockPath{}, {});
    EXPECT_EQ(outline(tree), c.outline) << c.what;
  }
}

// A chain nested 33 000 deep: one node per level, each the only child of
// the one above, built, compared and dropped without running out of stack.
TEST(NavTree, FollowsADeepChainLevelByLevel) {
  constexpr std::uint32_t DEPTH = 33'000;
  doc::Content chain;
  for (std::uint32_t id = 1; id <= DEPTH; ++id) {
    // Block n has parent n - 1, so b1 hangs from 0 and each further block is one level deeper.
    chain.blocks.try_emplace(BlockId{id}, std::make_shared<const doc::Block>(titled(id - 1, "")));
  }
  const doc::Document document(std::move(chain));
  DocIndex index;
  const NavTree tree = NavTree::of(index.view(document), BlockPath{}, {});
  const std::vector<std::string> lines = outline(tree);
  // An assertion, so a short outline stops the test before the loop below indexes past its end.
  ASSERT_EQ(lines.size(), DEPTH);
  for (std::uint32_t level = 1; level <= DEPTH; ++level) {
    ASSERT_EQ(lines[level - 1], "b" + std::to_string(level) + "@" + std::to_string(level));
  }
  // Building a second deep tree and comparing it walks the whole chain once more.
  EXPECT_EQ(NavTree::of(index.view(document), BlockPath{}, {}), tree);
}

TEST(NavTree, SharesItsNodesWhileTheDocumentStaysTheSame) {
  Doc d = shelved(cpu_commits());
  DocIndex index;
  const NavTree first = NavTree::of(index.view(d.head()), BlockPath{}, {});
  // On the same head, following keeps the earlier tree's shared nodes and only takes the new path
  // and selection.
  const NavTree again = NavTree::following(first, index.view(d.head()), BlockPath{{BlockId{1}}}, {BlockId{2}});
  EXPECT_EQ(again.shared, first.shared);
  EXPECT_EQ(again.path, (std::vector<BlockId>{BlockId{1}}));
  EXPECT_EQ(again.selected, (std::vector<BlockId>{BlockId{2}}));

  const Commit rename = commit(
      "Rename", {doc::testing::updated<BlockOp>(2, doc::block_update::Title{doc::label_update::Name{"GPU"}})});
  // Retitling b2 changes its node's name, so the following tree must build new shared nodes.
  ASSERT_TRUE(d.submit(rename, plain_context()).has_value());
  const NavTree changed = NavTree::following(again, index.view(d.head()), BlockPath{}, {});
  EXPECT_NE(changed.shared, again.shared);
  EXPECT_EQ(changed.nodes().front().name, "GPU");
  // Following from an empty NavTree gives the same result as following the last tree, so a default
  // tree is a valid start.
  EXPECT_EQ(NavTree::following(NavTree{}, index.view(d.head()), BlockPath{}, {}), changed);
}

// Edit after edit, the tree that follows the last one equals one built for
// the new head; it keeps the last one's nodes exactly when the edit left
// every block's node and parent as they were (another top block shows other
// nodes of the same blocks).
TEST(NavTree, FollowsEachEditAsATreeBuiltAnewWouldShowIt) {
  namespace bu = doc::block_update;
  namespace lu = doc::label_update;
  using doc::testing::updated;
  struct Case {
    std::string what;
    std::vector<doc::OpCodes> ops;
    bool same_nodes;
  };
  // Moving a block in place, locking it, renaming the document or editing a text keeps the nodes.
  // Retitling, relabelling, a new role, a new parent, creation and deletion replace them. The
  // cases run in order on one document, so "a block deleted" removes the b8 that the case before
  // it created.
  const Case cases[] = {
      {"a block moved", {updated<BlockOp>(3, bu::Rect{geom::GridRect::from_two_pos(9, 9, 14, 14)})}, true},
      {"a block locked", {updated<BlockOp>(7, bu::Locked{true})}, true},
      {"the document renamed", {doc::testing::set_name("renamed")}, true},
      {"a text edited", {updated<TextOp>(4, doc::text_update::Text{"changed"})}, true},
      {"a title", {updated<BlockOp>(3, bu::Title{lu::Name{"Sum"}})}, false},
      {"a type label", {updated<BlockOp>(3, bu::TypeLabel{lu::Name{"FPU"}})}, false},
      {"an accent", {updated<BlockOp>(2, bu::Role{static_cast<doc::Role>(5)})}, false},
      {"a block moved to another parent", {updated<BlockOp>(7, bu::Parent{BlockId{2}})}, false},
      {"a block created", {created<BlockOp>(8, titled(2, "new"))}, false},
      {"a block deleted", {doc::testing::deleted<BlockOp>(8)}, false},
      {"the top block changed", {set_top(2)}, true},
  };
  Doc d = shelved(cpu_commits());
  DocIndex index;
  // The tree is carried from case to case, so each step follows the one before it rather than the
  // first.
  NavTree tree = NavTree::of(index.view(d.head()), BlockPath{}, {});
  for (const Case& c : cases) {
    ASSERT_TRUE(d.submit(commit(c.what, c.ops), plain_context()).has_value()) << c.what;
    const DocIndex::View view = index.view(d.head());
    NavTree next = NavTree::following(tree, view, BlockPath{}, {});
    EXPECT_EQ(next, NavTree::of(view, BlockPath{}, {})) << c.what;
    // Sharing is checked by identity of the shared nodes, not by equal contents.
    EXPECT_EQ(next.shared == tree.shared, c.same_nodes) << c.what;
    tree = std::move(next);
  }
}

// Random edits of small diagrams, several blocks at a time: created under
// any block or none, deleted (their children then hang from a missing
// parent), moved under another parent (loops included, through the top
// block or away from it), retitled, relabelled, given another role, moved
// in place, and now and then the top block changed or every block retitled.
// After each step the tree that follows the last one equals one built anew,
// and shows what the index's scopes hold.
// Documents are made from their records, not folded, so that they may hold
// what a fold refuses; each step's block map shares with the last one's what
// the step left, as a commit's does.
TEST(NavTree, FollowsRandomEditsAsATreeBuiltAnewWouldShowThem) {
  constexpr std::uint32_t RUNS = 60;
  constexpr std::uint32_t STEPS = 40;
  const std::string titles[] = {"", " ", "Adder", " Adder ", "ALU", "b3", "Mul", "\tx\t"};
  // A fixed seed makes every run repeat the same edits. below(n) draws uniformly from 0 to n - 1.
  std::mt19937 random(76);
  const auto below = [&](std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random); };
  for (std::uint32_t run = 0; run < RUNS; ++run) {
    // Small diagrams, and some past the size where the maps' sharing is
    // looked at before they are compared.
    const std::uint32_t ids = run % 4 == 3 ? 160 : 6 + below(20);
    // Draws an id from 1 to ids, whether or not the document holds that block.
    const auto any_id = [&] { return BlockId{1 + below(ids)}; };
    const auto block = [&](BlockId parent) {
      // Title and type label each come from the title list, which includes empty, blank and padded
      // strings, so trimming and the "b{id}" fallback are exercised.
      doc::Block b = titled(parent.value, titles[below(std::size(titles))], titles[below(std::size(titles))],
                            static_cast<std::uint8_t>(below(4)));
      return std::make_shared<const doc::Block>(std::move(b));
    };
    doc::Content content;
    for (std::uint32_t id = 1; id <= ids; ++id) {
      // Parents mostly below the block itself: deep trees, and some loops.
      const std::uint32_t parent = below(8) == 0 ? below(ids + 1) : below(id);
      // About one id in four gets no record, so some blocks hang from a parent that does not
      // exist.
      if (below(4) != 0) content.blocks.insert_or_assign(BlockId{id}, block(BlockId{parent}));
    }
    // Half the runs have b1 as top block, which may itself be missing or sit in a loop.
    content.title_block.top = below(2) == 0 ? BlockId{} : BlockId{1};
    DocIndex index;
    // The document is made from a copy of content; content keeps being edited and a new document
    // is made from it after each step.
    doc::Document document(content);
    NavTree tree = NavTree::of(index.view(document), BlockPath{}, {});
    for (std::uint32_t step = 0; step < STEPS; ++step) {
      std::string what;
      for (std::uint32_t edit = 0, edits = 1 + below(3); edit < edits; ++edit) {
        const BlockId id = any_id();
        // The record comes from the previous step's document.
        const doc::Block* record = document.block(id);
        const auto changed = [&](auto&& change) {
          // Editing an id the document lacks starts from a fresh block under 0 with an empty
          // title, so a move, retitle, relabel, role or shift can also create a block.
          doc::Block b = record != nullptr ? *record : titled(0, "");
          change(b);
          content.blocks.insert_or_assign(id, std::make_shared<const doc::Block>(std::move(b)));
        };
        // Ten outcomes: create, delete and move take two each; retitle, relabel, role and shift
        // one each.
        switch (below(10)) {
          case 0:
          case 1:
            what += " create " + doc::to_string(id);
            // One new block in five goes to the outermost level; otherwise its parent is any id,
            // possibly itself.
            content.blocks.insert_or_assign(id, block(below(5) == 0 ? BlockId{} : any_id()));
            break;
          case 2:
          case 3:
            what += " delete " + doc::to_string(id);
            content.blocks.erase(id);
            break;
          case 4:
          case 5:
            what += " move " + doc::to_string(id);
            changed([&](doc::Block& b) { b.parent = below(5) == 0 ? BlockId{} : any_id(); });
            break;
          case 6:
            what += " retitle " + doc::to_string(id);
            changed([&](doc::Block& b) { b.title.name = titles[below(std::size(titles))]; });
            break;
          case 7:
            what += " relabel " + doc::to_string(id);
            changed([&](doc::Block& b) { b.type_label.name = titles[below(std::size(titles))]; });
            break;
          case 8:
            what += " role " + doc::to_string(id);
            changed([&](doc::Block& b) { b.role = static_cast<doc::Role>(below(4)); });
            break;
          default:
            what += " shift " + doc::to_string(id);
            changed([&](doc::Block& b) { b.rect = geom::GridRect::from_two_pos(1, 1, 6, 6); });
            break;
        }
      }
      // One step in 25 changes the top block, and a third of those changes leave no top block.
      if (below(25) == 0) {
        what += " top";
        content.title_block.top = below(3) == 0 ? BlockId{} : any_id();
      }
      // One step in 40 appends an apostrophe to every existing title, so every node's name changes
      // at once.
      if (below(40) == 0) {
        what += " retitle all";
        for (std::uint32_t id = 1; id <= ids; ++id) {
          if (const doc::Block* record = document.block(BlockId{id})) {
            doc::Block b = *record;
            b.title.name += "'";
            content.blocks.insert_or_assign(BlockId{id}, std::make_shared<const doc::Block>(std::move(b)));
          }
        }
      }
      document = doc::Document(content);
      const DocIndex::View view = index.view(document);
      NavTree next = NavTree::following(tree, view, BlockPath{}, {});
      // Assertions stop the run at the first mismatch; the message gives the run, the step and the
      // edits listed in what.
      ASSERT_EQ(next, NavTree::of(view, BlockPath{}, {})) << "run " << run << ", step " << step << ":" << what;
      // index_outline starts from the tree's root, the default id when there is no top block, so
      // both walks cover the same level.
      ASSERT_EQ(outline(next), index_outline(view, next.root)) << "run " << run << ", step " << step << ":" << what;
      tree = std::move(next);
    }
  }
}

// selected_blocks keeps only block shapes, in selection order; ports, icons, pins and routes add
// nothing.
TEST(NavTree, MarksOnlyTheSelectedBlockShapesInOrder) {
  struct Case {
    std::optional<Deletable> selection;
    std::vector<BlockId> blocks;
  };
  const Case cases[] = {
      {std::nullopt, {}},
      {Deletable{deletable::Shape{ShapeId{ShapeKind::Block, 4}}}, {BlockId{4}}},
      {Deletable{deletable::Shapes{{ShapeId{ShapeKind::Block, 9}, ShapeId{ShapeKind::Port, 2},
                                    ShapeId{ShapeKind::Block, 3}, ShapeId{ShapeKind::Icon, 5}}}},
       {BlockId{9}, BlockId{3}}},
      {Deletable{deletable::Pins{{PinId{4}}}}, {}},
      {Deletable{deletable::Route{doc::RouteId{4}}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(selected_blocks(c.selection), c.blocks);
}

// ---------------------------------------------------------------- history

TEST(Landed, NamesTheNewHeadAndTheLabelOfTheNewestStep) {
  std::vector<Commit> eleven;
  // Eleven shelved commits give revisions 1 to 11.
  for (std::uint32_t i = 1; i <= 11; ++i) eleven.push_back(add_block(i));
  Doc moved = shelved(eleven);
  // A commit submitted through the Doc lands as revision 12 and leaves an undo step; shelving the
  // same twelve commits leaves the undo trail empty.
  ASSERT_TRUE(moved.submit(add_block(12, "Move"), plain_context()).has_value());
  ASSERT_EQ(moved.head().rev().value, 12u);

  std::vector<Commit> twelve = eleven;
  twelve.push_back(add_block(12, "Move"));
  Doc no_trail = shelved(twelve);
  ASSERT_TRUE(no_trail.trail().undo.empty());

  // landed takes the head before the change. An unchanged head gives nothing; a moved head gives
  // the newest undo step's label with the revision, or only the revision when the trail is empty.
  EXPECT_EQ(landed(moved, 12), std::nullopt);
  EXPECT_EQ(landed(moved, 11), "Move — rev 12");
  EXPECT_EQ(landed(no_trail, 11), "Rev 12");
}

TEST(HistoryRows, OneRowPerRevisionWithItsTags) {
  Doc d = shelved({add_block(1, "One")});
  ASSERT_TRUE(d.submit(add_block(2, "Two"), plain_context()).has_value());
  // Tags the second revision "final" through the shelf's tags.
  d.shelf_tags()->apply(2, "final", false);
  const auto rows = history_rows(d);
  ASSERT_EQ(rows.size(), 2u);
  // Rows come in revision order, so index 1 holds revision 2.
  EXPECT_EQ(rows[1].rev, 2u);
  EXPECT_EQ(rows[1].label, "Two");
  EXPECT_EQ(rows[1].tags, (std::vector<std::string>{"final"}));
}

// ---------------------------------------------------------------- top bar and reading

TEST(TopBar, AgesTheViewedRevisionByItsRow) {
  Memory m = Memory::make("a.tvd");
  Doc d = attached(m, {add_block(1), add_block(2)});
  const auto rows = history_rows(d);
  // Row 0 is revision 1, written when the attached container stored it; the age below is measured
  // from this wall time.
  const std::uint64_t written = rows[0].written->wall_time;

  // now lies 180 000 after the write, and the age reads three minutes.
  TopBar viewing = top_bar(d, TopBarInput{.viewed = 1, .rows = rows, .now = written + 3 * 60'000, .name = "a.tvd"});
  EXPECT_EQ(viewing.age, "3 minutes ago");
  EXPECT_EQ(viewing.head, 2u);
  EXPECT_EQ(viewing.storage, StorageState::Viewing);
  // Viewing an old revision sets the storage state, but the writable container still writes.
  EXPECT_FALSE(viewing.not_writing);

  // A revision with no row gets no age.
  EXPECT_EQ(top_bar(d, TopBarInput{.viewed = 9, .rows = rows, .now = written}).age, "");
  // No viewed revision means the head is shown: no age, and the container's own state.
  const TopBar at_head = top_bar(d, TopBarInput{.viewed = std::nullopt, .rows = rows, .now = written + 1});
  EXPECT_EQ(at_head.age, "");
  EXPECT_EQ(at_head.storage, StorageState::Writable);
  EXPECT_EQ(situation_of(at_head.undo), 3);
}

// The written time is shown only for revisions stored in a container and present among its rows.
// Revisions 0 and 3 have none, and a shelved document has none at all.
TEST(Reading, DatesOnlyContainerRevisionsThatHaveARow) {
  Memory m = Memory::make("a.tvd");
  Doc stored = attached(m, {add_block(1), add_block(2)});
  Doc in_memory = shelved({add_block(1), add_block(2)});
  DocIndex index;
  const DocIndex::View view = index.view(stored.head());
  const BlockPath path;
  const std::optional<Deletable> none;
  auto read = [&](const Doc& d, std::uint64_t rev) {
    return reading(d, ReadingInput{.author = "ann", .rev = rev, .view = view, .path = path, .selection = none});
  };
  // The expected text uses the same formatting as reading does, from the stored row's wall time.
  const std::string first = store::history::written_at(stored.store()->rows()[0].wall_time);
  ASSERT_FALSE(first.empty());

  EXPECT_EQ(read(stored, 1).written, first);
  EXPECT_FALSE(read(stored, 2).written.empty());
  EXPECT_EQ(read(stored, 0).written, "");
  EXPECT_EQ(read(stored, 3).written, "");
  EXPECT_EQ(read(in_memory, 1).written, "");
  EXPECT_EQ(read(stored, 1).rev, 1u);
  EXPECT_EQ(read(stored, 1).author, "ann");
}

TEST(Reading, ShowsTheDisplayedToolsInstructionAndTheZoom) {
  Doc d = shelved({add_block(1)});
  DocIndex index;
  const DocIndex::View view = index.view(d.head());
  const BlockPath path;
  const std::optional<Deletable> none;
  ReadingInput input{.author = "ann",
                     .rev = 1,
                     .view = view,
                     .path = path,
                     .selection = none,
                     .tool_kind = editor::model::ToolKind::Route,
                     .hover = geom::Pos2{22.4f, -7.5f},
                     .zoom = 2.5f};
  const Reading r = reading(d, input);
  // The Route tool has an instruction line, and Select has none.
  EXPECT_EQ(r.instruction, "Click a pin or port, then the one to route it to");
  EXPECT_EQ(r.zoom, 2.5f);
  // The hover of 22.4, -7.5 lands in cell 1, -1: -7.5 is a half-way point and rounds away from
  // zero.
  EXPECT_EQ(r.pointer_cell, (std::pair{1, -1}));
  EXPECT_EQ(r.selection, std::nullopt);
  input.tool_kind = editor::model::ToolKind::Select;
  EXPECT_EQ(reading(d, input).instruction, std::nullopt);
}

TEST(Reading, PointerCellRoundsHalfAwayAndSaturates) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::optional<geom::Pos2> hover;
    std::optional<std::pair<std::int32_t, std::int32_t>> cell;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {geom::Pos2{7.5f, -7.5f}, std::pair{1, -1}},
      {geom::Pos2{7.4f, 22.49f}, std::pair{0, 1}},
      {geom::Pos2{1e20f, -1e20f}, std::pair{2147483647, -2147483647 - 1}},
      {geom::Pos2{nan, 0.0f}, std::nullopt},
      {geom::Pos2{0.0f, inf}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pointer_cell(c.hover), c.cell);
}

// ---------------------------------------------------------------- ground

TEST(Ground, ResolvesBackgroundAndGridInThePaletteGiven) {
  const paint::Theme theme = paint::Theme::from_embedded();
  // ground resolves the theme's roles against the palette passed in, not necessarily the theme's
  // own.
  const Ground live = ground(theme, theme.palette);
  EXPECT_EQ(live.background, theme.resolve(paint::Role::CanvasBackground));
  EXPECT_EQ(live.grid, theme.resolve(paint::Role::GridLine));

  // A toned palette gives the same colours as a theme copy that holds that palette.
  const Ground toned = ground(theme, theme.palette.toned(true));
  paint::Theme grey = theme;
  grey.palette = theme.palette.toned(true);
  EXPECT_EQ(toned.background, grey.resolve(paint::Role::CanvasBackground));

  // A role without a slot is transparent.
  paint::Theme bare = theme;
  // Clearing the grid role's base slot makes ground report 0 for the grid.
  bare.entry(paint::Role::GridLine).base = std::nullopt;
  EXPECT_EQ(ground(bare, bare.palette).grid, 0u);
}

}  // namespace
}  // namespace tavrendol::kernel::chrome
