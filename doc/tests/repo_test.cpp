/*
 * Exercises Repo and Trail together: each edit, undo and redo appends a commit and a new revision,
 * while the trail's two stacks and its top track which revision's content is on view. The History
 * fixture plays the trail's owner. It keeps every revision's document in `docs`, so that once
 * `trail.ready` accepts a step it can restore `docs[previous]`. Further cases check folding a list
 * of commits, that a refused commit changes neither repo nor trail, the range `revs_after`
 * returns, and Trail's record, standings and ready on their own through tables of before-and-after
 * states.
 */
#include <gtest/gtest.h>

#include <vector>

#include "doc/repo.hpp"
#include "doc/trail.hpp"
#include "records_fixture.hpp"

namespace tavrendol::doc::testing {
namespace repo_cases {

namespace ur = undo_refusal;

// Builds the expected revision lists that standings and revs_after are compared with, keeping the
// order given.
std::vector<Rev> revs(std::initializer_list<std::uint64_t> values) {
  std::vector<Rev> out;
  for (auto v : values) out.emplace_back(v);
  return out;
}

// An expected stack entry: the revision the step produced, then the top it replaced.
Entry entry(std::uint64_t rev, std::uint64_t previous) { return {Rev(rev), Rev(previous)}; }

Commit labelled(std::string label, std::vector<OpCodes> ops) { return Commit{std::move(label), std::move(ops)}; }

// The content a step restores is read back by the trail's owner; here the
// documents of each revision are kept as they were made.
struct History {
  Repo repo;
  Trail trail;
  // Declared after repo so it is built from the head; docs[r] is the document of revision r only
  // while every edit and step pushes exactly one document, as both members below do.
  std::vector<Document> docs{repo.head()};

  Rev edit(std::string label, std::vector<OpCodes> ops) {
    // Submitting with the trail lets the repo record the edit on it; the first test shows the pair
    // (new rev, old top) landing on the undo stack.
    auto rev = repo.submit(labelled(std::move(label), std::move(ops)), trail);
    EXPECT_TRUE(rev.has_value());
    docs.push_back(repo.head());
    return *rev;
  }

  // Takes the step the way the trail's owner does: the named revision must be
  // on top of its stack, and the step's label is that of the commit that made
  // it.
  std::expected<Rev, UndoRefusal> step(std::uint64_t named, bool redo) {
    auto ready = trail.ready(Rev(named), redo);
    // A refusal returns before restore, so no revision, commit or document is added.
    if (!ready) return std::unexpected(ready.error());
    // Revision 0 has no commit, so the commit that made revision r sits at index r - 1; undoing 2
    // reads index 1, "Rename", which becomes "Undo Rename".
    std::string label = repo.commits()[named - 1].label;
    // The ready entry's previous revision holds the content to bring back: undoing 2 gets entry
    // (2, 1) and so restores docs[1].
    Rev rev = repo.restore(trail, Restoration{docs[ready->previous.value], label, Rev(named), redo});
    docs.push_back(repo.head());
    return rev;
  }
};

TEST(RepoHistory, WorkedUndoAndRedoRestoreEarlierContentAsNewRevisions) {
  History h;
  EXPECT_EQ(h.edit("Add block", {created<BlockOp>(1, Block{})}), Rev(1));
  EXPECT_EQ(h.edit("Rename", {set_name("two")}), Rev(2));
  // Each edit pushes (its rev, the top before it): (1, 0) then (2, 1).
  EXPECT_EQ(h.trail.undo, (std::vector{entry(1, 0), entry(2, 1)}));
  EXPECT_TRUE(h.trail.redo.empty());
  EXPECT_EQ(h.trail.top, Rev(2));
  // The undo entries' previous revisions 0 and 1, then the top 2.
  EXPECT_EQ(h.trail.standings(), revs({0, 1, 2}));

  // Undoing names 2 and brings back revision 1's content as revision 3.
  EXPECT_EQ(h.step(2, false), Rev(3));
  // Revision 3's pair goes on the redo stack with the old top 2, and taking (2, 1) off the undo
  // stack moves the top back to 1.
  EXPECT_EQ(h.trail.undo, (std::vector{entry(1, 0)}));
  EXPECT_EQ(h.trail.redo, (std::vector{entry(3, 2)}));
  EXPECT_EQ(h.trail.top, Rev(1));
  // Unchanged though the top moved: 0 from the undo stack, the top 1, then 2 as the redo entry's
  // previous revision.
  EXPECT_EQ(h.trail.standings(), revs({0, 1, 2}));
  EXPECT_EQ(h.repo.head().rev(), Rev(3));
  EXPECT_EQ(h.repo.head().content(), h.docs[1].content());
  // The restoring commit carries no operations, only a label built from the undone commit's.
  EXPECT_EQ(h.repo.commits().back(), labelled("Undo Rename", {}));

  // Redoing names 3 and brings back revision 2's content as revision 4; the
  // label is the one of the commit that made revision 3.
  EXPECT_EQ(h.step(3, true), Rev(4));
  // Redo pushes (4, 1) with the top before it, then taking (3, 2) off the redo stack sets the top
  // to 2.
  EXPECT_EQ(h.trail.undo, (std::vector{entry(1, 0), entry(4, 1)}));
  EXPECT_TRUE(h.trail.redo.empty());
  EXPECT_EQ(h.trail.top, Rev(2));
  EXPECT_EQ(h.trail.standings(), revs({0, 1, 2}));
  EXPECT_EQ(h.repo.head().content(), h.docs[2].content());
  EXPECT_EQ(h.repo.commits().back(), labelled("Redo Undo Rename", {}));

  // Undoing the redo, then a new edit: the redo stack empties.
  EXPECT_EQ(h.step(4, false), Rev(5));
  // Undoing 4 restores docs[1] again as revision 5; its redo pair keeps 2, the top it replaced.
  EXPECT_EQ(h.trail.redo, (std::vector{entry(5, 2)}));
  EXPECT_EQ(h.edit("Add pin", {created<PinOp>(1, pin_on(1))}), Rev(6));
  // The edit clears the redo pair (5, 2) and pushes (6, 1); revisions 2 to 5 no longer stand.
  EXPECT_EQ(h.trail.undo, (std::vector{entry(1, 0), entry(6, 1)}));
  EXPECT_TRUE(h.trail.redo.empty());
  EXPECT_EQ(h.trail.top, Rev(6));
  EXPECT_EQ(h.trail.standings(), revs({0, 1, 6}));

  // Nothing was ever removed: six revisions, six commits, the restored steps
  // without operations.
  ASSERT_EQ(h.repo.commits().size(), 6u);
  EXPECT_EQ(h.repo.commits()[0].label, "Add block");
  // Commit index 4 made revision 5; its label prefixes that of index 3, the commit that made the
  // undone revision 4.
  EXPECT_EQ(h.repo.commits()[4], labelled("Undo Redo Undo Rename", {}));
  // Every revision after 0 is listed, the restored ones included.
  EXPECT_EQ(h.repo.revs_after(Rev(0)), revs({1, 2, 3, 4, 5, 6}));
}

TEST(RepoRestore, RevisionAlwaysAdvancesAndNoIdentifierIsMintedTwice) {
  History h;
  h.edit("Add blocks", {created<BlockOp>(5, Block{}), created<PinOp>(2, pin_on(5))});
  const Document before = h.repo.head();

  // Restoring revision 0's empty content still makes revision 2, under a
  // fresh stamp, and keeps the counters of the identifiers minted since.
  EXPECT_EQ(h.step(1, false), Rev(2));
  // Revision 1 made block 5 and pin 2; the restored head keeps those counters even though its
  // content is empty.
  const Document& head = h.repo.head();
  EXPECT_EQ(head.rev(), Rev(2));
  EXPECT_EQ(head.content(), Content{});
  // The stamp differs from both the replaced head and revision 0's document, though the content
  // equals revision 0's.
  EXPECT_NE(head.stamp(), before.stamp());
  EXPECT_NE(head.stamp(), h.docs[0].stamp());
  EXPECT_EQ(head.allocator().counter<BlockKind>(), 5u);
  EXPECT_EQ(head.allocator().counter<PinKind>(), 2u);

  // A restored document whose counters run ahead lends them to the head.
  Document ahead = h.docs[1];
  // Counters on a fresh Allocator: the text counter runs ahead of the head's, while the block
  // counter lags behind it.
  Allocator a;
  a.counter<TextKind>() = 9;
  a.counter<BlockKind>() = 3;
  ahead = Document::restored(ahead, Rev(1), a);
  Trail trail;
  // A separate, fresh trail is passed; the head becomes revision 3 because the step above made 2.
  EXPECT_EQ(h.repo.restore(trail, Restoration{ahead, "Anything", Rev(9), true}), Rev(3));
  EXPECT_EQ(h.repo.head().content(), h.docs[1].content());
  // Each counter ends at the larger of the head's and the restored document's: the block counter
  // stays 5 rather than 3 and the text counter rises to 9.
  EXPECT_EQ(h.repo.head().allocator().counters, (std::array<std::uint32_t, 7>{5, 2, 0, 0, 9, 0, 0}));
  EXPECT_EQ(h.repo.commits().back(), labelled("Redo Anything", {}));
  // A redo naming what the redo stack does not hold still records the step.
  EXPECT_EQ(trail.undo, (std::vector{entry(3, 0)}));
  // Record pushes (3, 0) with the fresh trail's top, and finding no entry named 9 on the empty
  // redo stack leaves the top at 0.
  EXPECT_EQ(trail.top, Rev(0));
}

TEST(RepoFolding, NoCommitsGiveTheEmptyRepoAndARefusedCommitStopsIt) {
  auto empty = Repo::folding({});
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->head().rev(), Rev(0));
  EXPECT_EQ(empty->head().content(), Content{});
  EXPECT_EQ(empty->head().version(), 3u);
  EXPECT_TRUE(empty->commits().empty());

  const std::vector<Commit> good = {
      labelled("one", {created<BlockOp>(1, Block{})}),
      labelled("two", {created<PinOp>(1, pin_on(1))}),
      labelled("three", {set_top(1)}),
  };
  // Three accepted commits make revisions 1 to 3, and commits() returns them unchanged.
  auto folded = Repo::folding(good);
  ASSERT_TRUE(folded.has_value());
  EXPECT_EQ(folded->head().rev(), Rev(3));
  EXPECT_EQ(folded->commits(), good);
  EXPECT_EQ(folded->head().top(), BlockId{1});

  const std::vector<Commit> second_refused = {
      labelled("one", {created<BlockOp>(1, Block{})}),
      labelled("two", {created<PinOp>(1, pin_on(7))}),
      labelled("three", {created<BlockOp>(1, Block{})}),
  };
  // The second commit owns its pin by block 7, which no revision holds. The third, a second block
  // 1, would also fail, but the error names the second commit's pin, so folding stopped there.
  auto refused = Repo::folding(second_refused);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), (FoldError{fold_error::InvalidPinOwner{PinId{1}, BlockId{7}}}));
}

TEST(RepoFolding, ARefusedCommitLeavesRepoAndTrailAsTheyWere) {
  History h;
  h.edit("Add block", {created<BlockOp>(1, Block{})});
  const Trail trail_before = h.trail;
  const DocStamp stamp = h.repo.head().stamp();

  // Block 2 comes before the duplicate block 1, yet the block counter stays 1 below: the commit is
  // taken whole or not at all.
  auto submitted = h.repo.submit(labelled("Clash", {created<BlockOp>(2, Block{}), created<BlockOp>(1, Block{})}),
                                 h.trail);
  ASSERT_FALSE(submitted.has_value());
  EXPECT_EQ(submitted.error().message(), "invalid block id b1");
  // fold_one without a trail also refuses a route whose pins do not exist; the message names the
  // from pin.
  auto one = h.repo.fold_one(labelled("Dangling", {created<RouteOp>(1, wire(1, 1, 2))}));
  ASSERT_FALSE(one.has_value());
  EXPECT_EQ(one.error().message(), "Route r1 from pin p1 is not a pin in the document");

  EXPECT_EQ(h.trail, trail_before);
  EXPECT_EQ(h.repo.head().stamp(), stamp);
  EXPECT_EQ(h.repo.head().rev(), Rev(1));
  EXPECT_EQ(h.repo.head().allocator().counter<BlockKind>(), 1u);
  EXPECT_EQ(h.repo.commits().size(), 1u);

  // A commit folded without the trail answers the new head and records no
  // step.
  auto head = h.repo.fold_one(labelled("Seed", {set_name("seeded")}));
  // On success fold_one returns a pointer to the repo's own head, now revision 2, and the trail
  // stays as it was.
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(*head, &h.repo.head());
  EXPECT_EQ((*head)->rev(), Rev(2));
  EXPECT_EQ((*head)->name(), "seeded");
  EXPECT_EQ(h.trail, trail_before);
}

TEST(RepoRevsAfter, AscendingUpToTheHeadAndEmptyFromTheHeadOn) {
  History h;
  // Three renames make revisions 1 to 3.
  for (int i = 0; i < 3; ++i) h.edit("Rename", {set_name(std::to_string(i))});
  struct Row {
    std::uint64_t from;
    std::vector<Rev> expected;
  } rows[] = {
      {0, revs({1, 2, 3})},
      {2, revs({3})},
      {3, {}},
      {4, {}},
      {UINT64_MAX, {}},
  };
  // revs_after lists only revisions strictly greater than `from`, in ascending order. From the
  // head or any later value, UINT64_MAX included, the list is empty.
  for (const Row& row : rows) EXPECT_EQ(h.repo.revs_after(Rev(row.from)), row.expected) << "after " << row.from;
}

TEST(TrailRecord, StepsAgainstStacksOfEachShape) {
  struct Row {
    const char* what;
    Trail before;
    std::uint64_t rev;
    TrailStep step;
    std::uint64_t named;
    Trail after;
  } rows[] = {
      {"an edit pushes its pair and empties the redo stack",
       {{entry(1, 0)}, {entry(3, 2)}, Rev(1)}, 4, TrailStep::Edit, 0,
       {{entry(1, 0), entry(4, 1)}, {}, Rev(4)}},
      {"an undo of a pair below the top takes it out and the pairs above close up",
       {{entry(1, 0), entry(2, 1), entry(3, 2)}, {}, Rev(3)}, 4, TrailStep::Undo, 2,
       {{entry(1, 0), entry(3, 2)}, {entry(4, 3)}, Rev(1)}},
      {"an undo naming no pair still pushes its redo pair but keeps the top",
       {{entry(1, 0)}, {}, Rev(1)}, 2, TrailStep::Undo, 7,
       {{entry(1, 0)}, {entry(2, 1)}, Rev(1)}},
      {"an undo on an empty stack keeps the top",
       {{}, {}, Rev(5)}, 6, TrailStep::Undo, 5,
       {{}, {entry(6, 5)}, Rev(5)}},
      {"a redo takes the named pair off the redo stack",
       {{entry(1, 0)}, {entry(3, 2), entry(5, 4)}, Rev(1)}, 6, TrailStep::Redo, 3,
       {{entry(1, 0), entry(6, 1)}, {entry(5, 4)}, Rev(2)}},
      {"a redo naming no pair pushes its undo pair but keeps the top",
       {{}, {entry(3, 2)}, Rev(1)}, 4, TrailStep::Redo, 9,
       {{entry(4, 1)}, {entry(3, 2)}, Rev(1)}},
      {"the search runs from the top down",
       {{entry(2, 0), entry(2, 1)}, {}, Rev(2)}, 3, TrailStep::Undo, 2,
       {{entry(2, 0)}, {entry(3, 2)}, Rev(1)}},
  };
  // Each row starts from its own copy of the before state, so rows do not affect each other. In
  // the last row two entries share rev 2, and the search from the top removes (2, 1), not (2, 0),
  // so the top becomes 1.
  for (Row& row : rows) {
    Trail t = row.before;
    t.record(Rev(row.rev), row.step, Rev(row.named));
    EXPECT_EQ(t, row.after) << row.what;
  }
}

TEST(TrailStandings, HistoryOrderAroundTheTop) {
  Trail fresh;
  EXPECT_EQ(fresh.standings(), revs({0}));

  Trail t;
  // Three edits leave undo holding (1, 0), (2, 1), (3, 2) with top 3; an edit ignores its named
  // revision.
  for (std::uint64_t r = 1; r <= 3; ++r) t.record(Rev(r), TrailStep::Edit, Rev(r));
  t.record(Rev(4), TrailStep::Undo, Rev(3));
  // Undoing 3 pushes (4, 3) on the redo stack and sets the top to 2: standings are 0, 1 from undo,
  // the top 2, then 3 from redo.
  EXPECT_EQ(t.standings(), revs({0, 1, 2, 3}));
  t.record(Rev(5), TrailStep::Undo, Rev(2));
  EXPECT_EQ(t.top, Rev(1));
  // After undoing 2 as well, redo holds (4, 3), (5, 2). Read newest first they give 2 then 3 after
  // the top 1, so the order is still 0, 1, 2, 3.
  EXPECT_EQ(t.standings(), revs({0, 1, 2, 3}));

  // A trail whose owner set its start elsewhere.
  Trail seeded{{}, {}, Rev(4)};
  // The edit pushes (5, 4) and moves the top to 5, so standings read 4 then 5.
  seeded.record(Rev(5), TrailStep::Edit, Rev(0));
  EXPECT_EQ(seeded.standings(), revs({4, 5}));
}

TEST(TrailReady, TheTopOfTheStackOrARefusalWithItsText) {
  Trail t{{entry(1, 0), entry(7, 6)}, {entry(9, 8)}, Rev(7)};
  // Each stack's last entry is ready when named: (7, 6) for undo, (9, 8) for redo.
  EXPECT_EQ(t.ready(Rev(7), false), entry(7, 6));
  EXPECT_EQ(t.ready(Rev(9), true), entry(9, 8));

  struct Row {
    const char* what;
    Trail trail;
    std::uint64_t named;
    bool redo;
    UndoRefusal refusal;
    const char* message;
    const char* debug;
  } rows[] = {
      {"nothing to undo", Trail{}, 0, false, {ur::Spent{}}, "nothing stands ready to be taken back", "Spent"},
      {"undo naming the redo top", t, 9, false, {ur::Stale{Rev(7)}},
       "the step names a rev this trail no longer holds on top (Rev(7))", "Stale { top: Rev(7) }"},
      {"undo below the top", t, 1, false, {ur::Stale{Rev(7)}},
       "the step names a rev this trail no longer holds on top (Rev(7))", "Stale { top: Rev(7) }"},
      {"redo of an undo pair", t, 7, true, {ur::Stale{Rev(9)}},
       "the step names a rev this trail no longer holds on top (Rev(9))", "Stale { top: Rev(9) }"},
      {"redo of an empty stack", Trail{{entry(1, 0)}, {}, Rev(1)}, 1, true, {ur::Spent{}},
       "nothing stands ready to be taken back", "Spent"},
  };
  // Stale carries the rev on top of the stack the step looks at: the undo stack for undo rows, the
  // redo stack for redo rows. An empty stack gives Spent whatever is named.
  for (const Row& row : rows) {
    auto ready = row.trail.ready(Rev(row.named), row.redo);
    ASSERT_FALSE(ready.has_value()) << row.what;
    EXPECT_EQ(ready.error(), row.refusal) << row.what;
    EXPECT_EQ(ready.error().message(), row.message) << row.what;
    EXPECT_EQ(debug_string(ready.error()), row.debug) << row.what;
  }
}

}  // namespace
}  // namespace tavrendol::doc::testing
