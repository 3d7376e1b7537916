/*
 * Turns a history source, either kept manifest rows or a shelf's commits, into display rows: all
 * at once through rows, or step by step through Following. Both paths go through rows_from, so
 * they agree on which entries give a row and what each row holds. Rows keeps the result in shared
 * blocks of BLOCK rows that are copied on write, so Following can replace one row's tags without
 * copying the others. Following remembers how many entries it took, the last of them and the tag
 * map it used; on each call it appends, retags or rebuilds.
 */
#include "store/history/rows.hpp"

#include <algorithm>

#include "base/overloaded.hpp"

namespace tavrendol::store::history {

namespace {

// Tag and untag rows record tag changes, not revisions, so they give no display row, though they
// still count as entries.
bool stands_for_a_revision(const manifest::RowKind& kind) {
  return !std::holds_alternative<manifest::row_kind::Tag>(kind) &&
         !std::holds_alternative<manifest::row_kind::Untag>(kind);
}

// The list is copied, so later tag changes never reach a made row; Following::retag replaces the
// row instead.
std::vector<std::string> tags_of(const tags::Tags& tags, std::uint64_t rev) {
  std::span<const std::string> list = tags.of(rev);
  return {list.begin(), list.end()};
}

Row kept_row(const manifest::Row& row, const tags::Tags& tags) {
  return Row{
      .written = Written{row.kind, row.author.name, row.scope_names, row.wall_time},
      .label = row.label,
      .tags = tags_of(tags, row.rev),
      .rev = row.rev,
      .size = row.touched.size(),
  };
}

// A commit holds no rev, so its place in the shelf supplies it: index 0 is rev 1.
Row shelf_row(const doc::Commit& commit, std::uint64_t rev, const tags::Tags& tags) {
  return Row{
      .written = std::nullopt,
      .label = commit.label,
      .tags = tags_of(tags, rev),
      .rev = rev,
      .size = commit.ops.size(),
  };
}

// Calls `add` with the display row of every entry of the source from `from` on.
template <class Add>
void rows_from(const Source& source, std::size_t from, const tags::Tags& tags, Add add) {
  std::visit(base::Overloaded{
                 [&](const source::Kept& kept) {
                   // Starting at `from` lets Following append only the entries past those it
                   // already took; `from` counts entries, tag rows included, not display rows.
                   for (std::size_t i = from; i < kept.rows.size(); ++i)
                     if (stands_for_a_revision(kept.rows[i].kind)) add(kept_row(kept.rows[i], tags));
                 },
                 [&](const source::Shelf& shelf) {
                   for (std::size_t i = from; i < shelf.commits.size(); ++i)
                     add(shelf_row(shelf.commits[i], i + 1, tags));
                 },
             },
             source);
}

// Counts entries, not display rows: a kept source of 5 rows, 2 of them tag rows, gives 5 here and
// 3 display rows.
std::size_t entries_of(const Source& source) {
  return std::visit(base::Overloaded{
                        [](const source::Kept& kept) { return kept.rows.size(); },
                        [](const source::Shelf& shelf) { return shelf.commits.size(); },
                    },
                    source);
}

}  // namespace

std::vector<Row> rows(const Source& source, const tags::Tags& tags) {
  std::vector<Row> out;
  // The reservation can overshoot by the number of tag rows but never falls short.
  out.reserve(entries_of(source));
  rows_from(source, 0, tags, [&](Row row) { out.push_back(std::move(row)); });
  return out;
}

// ------------------------------------------------------------------ Rows

Rows::Rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) push_back(row);
}

// Copy on write: a block that another Rows also holds (use count above 1) is swapped for a private
// copy before any write, so the other list keeps its old rows.
std::vector<Row>& Rows::own(std::size_t b) {
  std::shared_ptr<std::vector<Row>>& block = blocks_[b];
  if (block.use_count() > 1) block = std::make_shared<std::vector<Row>>(*block);
  return *block;
}

void Rows::push_back(Row row) {
  // A new block starts every BLOCK rows: with 64, pushing the 65th row (size_ 64) adds block 1.
  if (size_ % BLOCK == 0) {
    auto block = std::make_shared<std::vector<Row>>();
    block->reserve(BLOCK);
    blocks_.push_back(std::move(block));
  }
  // The last block may still be shared with a copy of this list, so it is owned before the append.
  std::vector<Row>& last = own(blocks_.size() - 1);
  // A block copied by own has only the capacity of the rows it held, so a full block's capacity is
  // reserved again.
  if (last.capacity() < BLOCK) last.reserve(BLOCK);
  last.push_back(std::move(row));
  ++size_;
}

// Row i lives in block i / BLOCK at slot i % BLOCK, so row 130 is block 2, slot 2; only that block
// is copied if it is shared.
void Rows::set(std::size_t i, Row row) { own(i / BLOCK)[i % BLOCK] = std::move(row); }

void Rows::clear() noexcept {
  // Only this list's pointers are dropped; copies that share the blocks keep their rows.
  blocks_.clear();
  size_ = 0;
}

bool operator==(const Rows& a, const Rows& b) {
  // Equal sizes mean equal block counts, so the loop indexes both lists alike.
  if (a.size_ != b.size_) return false;
  for (std::size_t k = 0; k < a.blocks_.size(); ++k)
    if (a.blocks_[k] != b.blocks_[k] && *a.blocks_[k] != *b.blocks_[k]) return false;
  return true;
}

// ------------------------------------------------------------------ Following

bool Following::grew_from_taken(const Source& source) const {
  // taken_.kind is the variant index at the last rebuild, so a source of the other kind never
  // counts as grown.
  if (source.index() != taken_.kind) return false;
  if (entries_of(source) < taken_.count) return false;
  if (taken_.count == 0) return true;
  return std::visit(base::Overloaded{
                        [&](const source::Kept& kept) {
                          // A kept source counts as grown only if its entry at the last taken
                          // position equals the row remembered.
                          return taken_.last_kept && kept.rows[taken_.count - 1] == *taken_.last_kept;
                        },
                        [&](const source::Shelf& shelf) {
                          const doc::Commit& last = shelf.commits[taken_.count - 1];
                          // A shelf is matched by the address of its commit array and by the last
                          // taken commit's label and op count, so a shelf whose commits moved is
                          // rebuilt in full.
                          return shelf.commits.data() == taken_.commits && last.label == taken_.last_label &&
                                 last.ops.size() == taken_.last_size;
                        },
                    },
                    source);
}

void Following::retag(const tags::Tags& tags) {
  const auto& now = tags.all();
  // The revisions whose lists differ, ascending.
  std::vector<std::uint64_t> changed;
  auto a = tags_.begin();
  auto b = now.begin();
  // Walks the old and new tag maps together in ascending revision, like a merge: a revision found
  // in only one of them, or with different lists, is changed. Old {3:[a], 5:[b]} and new {5:[c],
  // 7:[d]} give 3, 5, 7.
  while (a != tags_.end() || b != now.end()) {
    if (b == now.end() || (a != tags_.end() && a->first < b->first)) {
      changed.push_back((a++)->first);
    } else if (a == tags_.end() || b->first < a->first) {
      changed.push_back((b++)->first);
    } else {
      if (a->second != b->second) changed.push_back(a->first);
      ++a;
      ++b;
    }
  }
  // changed comes out ascending, which binary_search needs.
  if (!ascending_) {
    // Rows out of revision order are looked at one by one.
    for (std::size_t j = 0; j < rows_.size(); ++j) {
      if (!std::binary_search(changed.begin(), changed.end(), rows_[j].rev)) continue;
      Row row = rows_[j];
      row.tags = tags_of(tags, row.rev);
      rows_.set(j, std::move(row));
    }
    return;
  }
  // With rows in ascending revision, lower_bound finds each changed revision; revisions that have
  // no row are skipped.
  for (const std::uint64_t rev : changed) {
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), rev,
                                     [](const Row& row, std::uint64_t r) { return row.rev < r; });
    if (at == rows_.end() || at->rev != rev) continue;
    // Rows hands out only const rows, so the row is copied, given its new tags and written back
    // through set, which copies only its block if shared.
    Row row = *at;
    row.tags = tags_of(tags, rev);
    rows_.set(static_cast<std::size_t>(at - rows_.begin()), std::move(row));
  }
}

const Rows& Following::of(const Source& source, const tags::Tags& tags) {
  // Retagging runs before new rows are appended, because those are made with the current tags
  // already.
  if (grew_from_taken(source)) {
    if (tags_ != tags.all()) retag(tags);
  } else {
    // Any other source restarts from an empty taken state, so the code below makes every row again
    // from entry 0.
    rows_.clear();
    taken_ = Taken{};
    taken_.kind = source.index();
    ascending_ = true;
  }
  // Stored after the retag, so the next call compares against the tags these rows now carry.
  if (tags_ != tags.all()) tags_ = tags.all();
  const std::size_t entries = entries_of(source);
  if (entries == taken_.count) return rows_;
  rows_from(source, taken_.count, tags, [&](Row row) {
    // A row whose rev is not above the last one clears ascending_, and retag then uses the
    // row-by-row scan until the next rebuild.
    if (!rows_.empty() && rows_.back().rev >= row.rev) ascending_ = false;
    rows_.push_back(std::move(row));
  });

  // Recording what was taken lets the next call see the source as grown; the shelf's address is
  // kept even when it has no commits.
  taken_.count = entries;
  std::visit(base::Overloaded{
                 [&](const source::Kept& kept) {
                   if (taken_.count > 0) taken_.last_kept = kept.rows[taken_.count - 1];
                 },
                 [&](const source::Shelf& shelf) {
                   taken_.commits = shelf.commits.data();
                   if (taken_.count > 0) {
                     taken_.last_label = shelf.commits[taken_.count - 1].label;
                     taken_.last_size = shelf.commits[taken_.count - 1].ops.size();
                   }
                 },
             },
             source);
  return rows_;
}

}  // namespace tavrendol::store::history
