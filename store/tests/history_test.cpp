/*
 * Tests the history display rows: how a row words its age and its wall time, how rows are built
 * from kept manifest rows or shelf commits with their tags, and how Following keeps a Rows list in
 * step with a changing history. The age and date tests feed fixed millisecond wall times through
 * Row::since, written_at and written_as. The zone tests change TZ through ZoneGuard, which must
 * outlive the calls it covers. The row tests build manifest rows with kept_row and compare
 * history::rows against rows written out by hand. The random test then checks, at every step, that
 * following.of equals history::rows made afresh and that Rows copies taken earlier keep their
 * rows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <utility>
#include <algorithm>
#include <string>
#include <vector>

#include "doc/commit.hpp"
#include "store/history/row.hpp"
#include "store/history/rows.hpp"
#include "store/history/wall_time.hpp"
#include "store/manifest/row.hpp"
#include "store/tags/tags.hpp"

namespace tavrendol::store::history {
namespace history_cases {

using manifest::row_kind::Edit;
using manifest::row_kind::Redo;
using manifest::row_kind::Tag;
using manifest::row_kind::Undo;
using manifest::row_kind::Untag;
using tags::Tags;

// Builds a one-update Edit row by ann written at the given wall time, so the since tests vary only
// the time.
Row written_at_time(std::uint64_t wall_time) {
  return Row{.written = Written{Edit{}, "ann", {}, wall_time}, .label = "Add block", .tags = {}, .rev = 1, .size = 1};
}

// One age in milliseconds past the write, and the text since must give for it.
struct AgeCase {
  std::uint64_t age_ms;
  std::string text;
};

// Each case sits at a unit's first or last millisecond, so the expected text shows the age is
// floored: 119 999 ms is still 1 minute, and 120 000 ms is 2.
TEST(RowSince, WordsTheAgeInTheLargestWholeUnit) {
  const std::vector<AgeCase> cases = {
      {0, "now"},
      {999, "now"},
      {1'000, "1 second ago"},
      {1'999, "1 second ago"},
      {2'000, "2 seconds ago"},
      {59'999, "59 seconds ago"},
      {60'000, "1 minute ago"},
      {119'999, "1 minute ago"},
      {120'000, "2 minutes ago"},
      {3'599'999, "59 minutes ago"},
      {3'600'000, "1 hour ago"},
      {86'399'999, "23 hours ago"},
      {86'400'000, "1 day ago"},
      {604'799'999, "6 days ago"},
      {604'800'000, "1 week ago"},
      {3 * 604'800'000ull, "3 weeks ago"},
      // A month is 2 628 003 s: four weeks are not yet one, 2 628 003 s are.
      {2'628'002'999, "4 weeks ago"},
      {2'628'003'000, "1 month ago"},
      {31'536'035'999, "11 months ago"},
      // Twelve months make exactly a year.
      {31'536'036'000, "1 year ago"},
      {2 * 31'536'036'000ull, "2 years ago"},
  };
  // An arbitrary base wall time; since depends only on the difference c.age_ms.
  const std::uint64_t wall = 1'700'000'000'000;
  for (const AgeCase& c : cases) EXPECT_EQ(written_at_time(wall).since(wall + c.age_ms), c.text) << c.age_ms;
}

// A shelf row has no Written part and gives no wording. A now earlier than the write (4 999
// against 5 000) also gives an empty text rather than a negative age.
TEST(RowSince, IsEmptyWithoutAWallTimeOrBeforeIt) {
  Row shelf{.written = std::nullopt, .label = "Add block", .tags = {}, .rev = 1, .size = 2};
  EXPECT_EQ(shelf.since(1'000'000), "");
  EXPECT_EQ(written_at_time(5'000).since(4'999), "");
}

// From 0 to UINT64_MAX the age spans the whole uint64 range. 18 446 744 073 709 551 615 ms over a
// year of 31 536 036 000 ms floors to 584 941 749, so no step of since may overflow.
TEST(RowSince, CopesWithTheWholeRangeOfTimes) {
  EXPECT_EQ(written_at_time(0).since(UINT64_MAX), "584941749 years ago");
  EXPECT_EQ(written_at_time(UINT64_MAX).since(UINT64_MAX), "now");
}

// Sets TZ for the test and puts back what was there.
class ZoneGuard {
 public:
  // Saves TZ if it is set, then sets the zone and calls tzset so the C library's local-time
  // conversions see the new zone at once.
  explicit ZoneGuard(const char* zone) {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", zone, 1);
    tzset();
  }
  // Puts back the saved TZ, or unsets it if there was none, and calls tzset again so later tests
  // are not left in this zone.
  ~ZoneGuard() {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was unset before the guard.
  std::optional<std::string> saved_;
};

struct DateCase {
  std::uint64_t wall_time;
  std::string text;
};

// Under UTC the local and UTC dates agree, so the expected texts are plain UTC. The leap day and
// the last wall time still worded are boundaries, and any later time gives an empty text instead
// of a date.
TEST(WrittenAt, WordsTheLocalDateToTheMinute) {
  ZoneGuard utc("UTC");
  const std::vector<DateCase> cases = {
      {0, "1970-01-01 00:00"},
      {59'999, "1970-01-01 00:00"},  // seconds and milliseconds are dropped
      {60'000, "1970-01-01 00:01"},
      {1'796'952'180'000, "2026-12-11 01:23"},
      {951'782'400'000, "2000-02-29 00:00"},
      {LAST_WORDED_WALL_TIME, "9999-12-30 22:00"},
      {LAST_WORDED_WALL_TIME + 1, ""},
      {UINT64_MAX, ""},
  };
  for (const DateCase& c : cases) EXPECT_EQ(written_at(c.wall_time), c.text) << c.wall_time;
}

TEST(WrittenAt, FollowsTheLocalZone) {
  // EST5 has no daylight rules, so wall time 0 is exactly 19:00 the day before, while written_as
  // with Zone::Utc ignores TZ.
  ZoneGuard zone("EST5");  // five hours west of UTC, no daylight saving
  EXPECT_EQ(written_at(0), "1969-12-31 19:00");
  EXPECT_EQ(written_as(0, Zone::Utc, DATE_FORMAT), "1970-01-01 00:00");
}

// The format is used as given: an empty one gives an empty text, and one whose result runs past
// 500 characters still comes back whole.
TEST(WrittenAs, TakesAnyStrftimeFormat) {
  EXPECT_EQ(written_as(1'796'952'180'000, Zone::Utc, "%H:%M on %d/%m/%Y"), "01:23 on 11/12/2026");
  EXPECT_EQ(written_as(1'796'952'180'000, Zone::Utc, ""), "");
  const std::string wide(500, 'x');
  EXPECT_EQ(written_as(0, Zone::Utc, wide + "%Y"), wide + "1970");
}

// std::time gives whole seconds, so the upper bound adds 1000 ms; otherwise a reading taken later
// in the same second could exceed the truncated value.
TEST(Now, ReadsTheSystemClockInMilliseconds) {
  const auto before = static_cast<std::uint64_t>(std::time(nullptr)) * 1000;
  const std::uint64_t t = now();
  const auto after = static_cast<std::uint64_t>(std::time(nullptr)) * 1000 + 1000;
  EXPECT_GE(t, before);
  EXPECT_LE(t, after);
}

// A manifest row by ann with a fixed two-block scope and its names, touched blocks 1 to touched,
// and wall time 1000 × rev. The tests expect size to come from the touched count and the scope
// names to be carried into Written.
manifest::Row kept_row(manifest::RowKind kind, std::uint64_t rev, std::string label, std::size_t touched) {
  manifest::Row row;
  row.kind = kind;
  row.author = record::Identity{"ann", std::nullopt};
  row.label = std::move(label);
  row.scope = {doc::BlockId{1}, doc::BlockId{4}};
  row.scope_names = {"Grid", "Adder"};
  for (std::uint32_t i = 1; i <= touched; ++i) row.touched.push_back(doc::BlockId{i});
  row.rev = rev;
  row.wall_time = 1000 * rev;
  return row;
}

// Tags for rev 2 come back sorted, final before review, the reverse of the order they were added.
// A tag on rev 9, past every kept row, reaches no row.
TEST(HistoryRows, OneRowPerKeptManifestRowWithItsTags) {
  const std::vector<manifest::Row> kept = {
      kept_row(Edit{}, 1, "Generated", 64),
      kept_row(Edit{}, 2, "Add block", 1),
      kept_row(Undo{2}, 3, "Undo Add block", 1),
      kept_row(Redo{3}, 4, "Redo Undo Add block", 1),
  };
  Tags tags;
  tags.add(2, "review");
  tags.add(2, "final");
  tags.add(9, "elsewhere");

  const std::vector<Row> rows = history::rows(source::Kept{kept}, tags);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (Row{.written = Written{Edit{}, "ann", {"Grid", "Adder"}, 1000},
                          .label = "Generated",
                          .tags = {},
                          .rev = 1,
                          .size = 64}));
  EXPECT_EQ(rows[1].tags, (std::vector<std::string>{"final", "review"}));
  EXPECT_EQ(rows[2].written->kind, manifest::RowKind(Undo{2}));
  EXPECT_EQ(rows[3].label, "Redo Undo Add block");
  EXPECT_EQ(rows[3].rev, 4u);

  // The rows hold copies: later tags do not reach rows already made.
  tags.add(2, "later");
  EXPECT_EQ(rows[1].tags.size(), 2u);
}

// The Tag and Untag rows share rev 1 with the first edit yet give no row of their own, so four
// manifest rows give two display rows.
TEST(HistoryRows, TagRowsGiveNoDisplayRow) {
  const std::vector<manifest::Row> kept = {
      kept_row(Edit{}, 1, "Generated", 3),
      kept_row(Tag{}, 1, "final", 0),
      kept_row(Untag{}, 1, "final", 0),
      kept_row(Edit{}, 2, "Add block", 1),
  };
  const std::vector<Row> rows = history::rows(source::Kept{kept}, Tags{});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].rev, 1u);
  EXPECT_EQ(rows[1].rev, 2u);
}

// Shelf commits have no wall time, so written is empty. rev is the commit's position counting from
// 1, and size is its number of updates: 2 and 0 here.
TEST(HistoryRows, OneRowPerShelfCommitCountingRevsFromOne) {
  using doc::Commit;
  using doc::DocumentUpdate;
  namespace du = doc::document_update;
  const std::vector<Commit> commits = {
      Commit{"Rename", {DocumentUpdate{du::SetName{"a"}}, DocumentUpdate{du::SetTop{doc::BlockId{1}}}}},
      Commit{"Undo Rename", {}},
  };
  Tags tags;
  tags.add(2, "checkpoint");
  const std::vector<Row> rows = history::rows(source::Shelf{commits}, tags);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (Row{.written = std::nullopt, .label = "Rename", .tags = {}, .rev = 1, .size = 2}));
  EXPECT_EQ(rows[1], (Row{.written = std::nullopt, .label = "Undo Rename", .tags = {"checkpoint"}, .rev = 2, .size = 0}));
  EXPECT_EQ(rows[0].since(UINT64_MAX), "");
}

TEST(HistoryRows, AnEmptySourceGivesNoRows) {
  EXPECT_TRUE(history::rows(source::Kept{}, Tags{}).empty());
  EXPECT_TRUE(history::rows(source::Shelf{}, Tags{}).empty());
}

// After every step of a random history (revisions written, tags added and
// removed, now and then another history in its place) the rows followed
// equal the rows made afresh, and every list taken earlier still holds the
// rows of its own step.
TEST(FollowingRows, EqualRowsMadeAfreshAfterEveryStep) {
  using doc::Commit;
  // A fixed seed makes the 600 steps the same on every run, so a failing step can be replayed.
  std::mt19937 random(56);
  // Uniform from 0 to n − 1; every call below passes an n of at least 1.
  auto pick = [&](std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random); };
  const std::vector<std::string> words = {"final", "review", "draft"};
  for (const bool shelf : {false, true}) {
    std::vector<manifest::Row> kept;
    std::vector<Commit> commits;
    std::uint64_t revs = 0;
    std::uint64_t history = 0;
    Tags tags;
    Following following;
    std::vector<std::pair<Rows, std::vector<Row>>> taken;
    for (int step = 0; step < 600; ++step) {
      // Of the 20 values, 0–8 add a revision and 9–16 change a tag once a revision exists. 17
      // swaps the history, and 18–19 change nothing, which checks that a history standing still
      // gives the same rows.
      const std::uint64_t what = pick(20);
      if (what < 9) {
        // A revision or, for a store, now and then a tag row.
        const std::string label = "edit " + std::to_string(history) + "." + std::to_string(step);
        if (shelf) {
          commits.push_back(Commit{label, std::vector<doc::OpCodes>(pick(3), doc::OpCodes{doc::DocumentUpdate{}})});
          ++revs;
        } else if (revs > 0 && pick(5) == 0) {
          // A tag row reuses an existing rev from 1 to revs and adds no revision.
          kept.push_back(kept_row(Tag{}, 1 + pick(revs), "final", 0));
        } else {
          kept.push_back(kept_row(Edit{}, ++revs, label, pick(4)));
        }
      } else if (what < 17 && revs > 0) {
        const std::uint64_t rev = 1 + pick(revs + 2);  // now and then past the head
        tags.apply(rev, words[pick(words.size())], pick(2) == 0);
      } else if (what == 17) {
        // Another history in its place, as long or shorter.
        ++history;
        // Keeps a prefix of anywhere from none to all of the entries, so the replacement is never
        // longer.
        const std::size_t keep = shelf ? pick(commits.size() + 1) : pick(kept.size() + 1);
        if (shelf) {
          std::vector<Commit> other(commits.begin(), commits.begin() + static_cast<std::ptrdiff_t>(keep));
          // Relabelling the last kept commit makes the new history differ from the old prefix in
          // content, not only in length.
          if (!other.empty()) other.back().label += " elsewhere";
          commits = std::move(other);
          revs = commits.size();
        } else {
          kept.resize(keep);
          if (!kept.empty()) kept.back().label += " elsewhere";
          // Tag rows carry older revs, so the head is the largest rev left rather than the number
          // of rows.
          revs = 0;
          for (const manifest::Row& r : kept) revs = std::max(revs, r.rev);
        }
      }
      const Source source = shelf ? Source(source::Shelf{commits}) : Source(source::Kept{kept});
      const std::vector<Row> fresh = history::rows(source, tags);
      // Comparing after every step, including steps that change nothing, ties any mismatch to the
      // one change just made.
      const Rows& followed = following.of(source, tags);
      ASSERT_EQ(followed.to_vector(), fresh) << "shelf " << shelf << ", step " << step;
      ASSERT_EQ(followed.size(), fresh.size());
      // About one step in four keeps the followed Rows beside its expected rows. After the loop
      // this checks that later steps never changed them.
      if (pick(4) == 0) taken.emplace_back(followed, fresh);
    }
    for (const auto& [rows, then] : taken) EXPECT_EQ(rows.to_vector(), then) << "shelf " << shelf;
  }
}

TEST(FollowingRows, SharesTheRowsShownWhileTheHistoryStandsStill) {
  std::vector<manifest::Row> kept;
  // Three full blocks of Rows::BLOCK rows each, so one more row starts a new block.
  for (std::uint64_t rev = 1; rev <= 3 * Rows::BLOCK; ++rev) kept.push_back(kept_row(Edit{}, rev, "edit", 1));
  Following following;
  const Rows first = following.of(source::Kept{kept}, Tags{});
  const Rows again = following.of(source::Kept{kept}, Tags{});
  ASSERT_EQ(first.size(), kept.size());
  // Equal addresses show that the second call handed back the same row objects rather than
  // rebuilding them.
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(&first[i], &again[i]) << i;
  // A new row leaves the full blocks shared.
  kept.push_back(kept_row(Edit{}, kept.size() + 1, "edit", 1));
  const Rows grown = following.of(source::Kept{kept}, Tags{});
  // The first row still lives where it did, so the grown list reused the earlier full blocks.
  EXPECT_EQ(&grown[0], &first[0]);
  EXPECT_EQ(grown.back().rev, kept.size());
}

}  // namespace
}  // namespace tavrendol::store::history
