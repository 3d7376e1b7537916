/*
 * Records changes in a container. write turns each change into a Produced by folding it into the
 * repository or by stepping the trail. It then ticks the clock, writes the repository head as a
 * revision file and appends a manifest row whose parent is the current chain head. tag appends
 * only a row. A storage failure while writing goes through parted_from, which releases the lock
 * and sets read-only access.
 */
#include "store/handle/store.hpp"

#include <optional>
#include <utility>

#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "store/container/artwork.hpp"
#include "store/container/revs.hpp"
#include "store/handle/stepped.hpp"
#include "store/handle/named.hpp"
#include "store/revs/revision_file.hpp"
#include "store/storage/ready_now.hpp"

namespace tavrendol::store::handle {

using container::Container;
using doc::Commit;
using doc::Rev;
using manifest::Row;
using std::unexpected;

namespace {

// A row keeps TOUCHED_LIMIT entities; one more tells it there were more.
constexpr std::size_t NAMED_LIMIT = manifest::TOUCHED_LIMIT + 1;

Refusal refused(Refusal::Case why) { return Refusal{std::move(why)}; }

}  // namespace

// Repository, trail and rows start empty, and head_ is the genesis digest, so the first appended
// row takes genesis as its parent.
Store::Store(Container container, Clock clock)
    : container_(std::move(container)), clock_(std::move(clock)), head_(record::Digest::genesis()) {}

std::expected<Store, container::CreateError> Store::creating(storage::Any storage, Clock clock) {
  // The clock ticks before it moves into the store, so a synthetic clock stamps the container with
  // its start and the first row with the next reading.
  const std::uint64_t since = clock.tick();
  auto created = storage::ready_now(Container::creating(std::move(storage), since));
  if (!created) return unexpected(std::move(created.error()));
  return Store(std::move(*created), std::move(clock));
}

std::expected<Store, SeedFailure> Store::seeded(storage::Any storage, Clock clock, std::vector<Commit> seeds,
                                                const record::Identity& identity) {
  auto store = creating(std::move(storage), std::move(clock));
  if (!store) return unexpected(SeedFailure(seed_failure::Create{std::move(store.error())}));
  const WriteContext context{.author = identity, .scope = {}, .scope_names = {}, .camera = {0.0f, 0.0f, 1.0f}};
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    // A refusal on the third seed, for example, returns Append with at 2, and returning drops the
    // store with the earlier seeds already written.
    auto written = store->write(change::Seed{std::move(seeds[i])}, context);
    if (!written) return unexpected(SeedFailure(seed_failure::Append{i, std::move(written.error())}));
  }
  return std::move(*store);
}

std::expected<Store, SeedFailure> Store::opened(storage::Any storage, Clock clock, const doc::Document& document,
                                                std::string label, const record::Identity& identity) {
  auto store = creating(std::move(storage), std::move(clock));
  if (!store) return unexpected(SeedFailure(seed_failure::Create{std::move(store.error())}));
  std::optional<Commit> commit = document.creating_commit(std::move(label));
  // With no creating commit, the store comes back with no rows and the head at rev 0.
  if (!commit) return std::move(*store);
  const WriteContext context{.author = identity, .scope = {}, .scope_names = {}, .camera = {0.0f, 0.0f, 1.0f}};
  auto written = store->write(change::Seed{std::move(*commit), &document}, context);
  if (!written) return unexpected(SeedFailure(seed_failure::Append{0, std::move(written.error())}));
  return std::move(*store);
}

std::expected<Rev, Refusal> Store::write(Change change, const WriteContext& context) {
  // This check runs before anything folds, so a store that does not hold its container never moves
  // its repository.
  if (!container::is_held(container_.access())) return unexpected(refused(refusal::ReadOnly{}));

  std::expected<Produced, Refusal> produced = std::visit(
      base::Overloaded{
          [&](change::Edit& edit) -> std::expected<Produced, Refusal> {
            // The label and the touched entities are copied out before the commit is moved into
            // submit.
            std::string label = edit.commit.label;
            std::vector<doc::EntityRef> touched = named(edit.commit, NAMED_LIMIT);
            std::expected<Rev, doc::FoldError> rev;
            {
              base::Span fold(base::Level::Info, TARGET, "fold", "ops={}", edit.commit.ops.size());
              rev = repo_.submit(std::move(edit.commit), trail_);
            }
            if (!rev) return unexpected(refused(refusal::Fold{std::move(rev.error())}));
            return Produced{*rev, manifest::row_kind::Edit{}, std::move(label), std::move(touched)};
          },
          [&](change::Seed& seed) -> std::expected<Produced, Refusal> {
            std::string label = seed.commit.label;
            std::vector<doc::EntityRef> touched = named(seed.commit, NAMED_LIMIT);
            auto folded = seed.alike != nullptr ? repo_.fold_one(std::move(seed.commit), *seed.alike)
                                                : repo_.fold_one(std::move(seed.commit));
            if (!folded) return unexpected(refused(refusal::Fold{std::move(folded.error())}));
            // A seed stands without an undo entry: the history starts here.
            trail_.top = (*folded)->rev();
            return Produced{trail_.top, manifest::row_kind::Edit{}, std::move(label), std::move(touched)};
          },
          [&](const change::Undo& undo) { return step(undo.rev, false); },
          [&](const change::Redo& redo) { return step(redo.rev, true); },
      },
      change);
  // A refused change returns before the clock ticks, so a synthetic clock advances only for
  // changes that produced a revision.
  if (!produced) return unexpected(std::move(produced.error()));

  const std::uint64_t wall_time = clock_.tick();
  base::Span write_rev(base::Level::Info, TARGET, "write_rev", "rev={}", produced->rev.value);

  container::Revs copies(container_);
  container::Artwork artwork(container_);
  // The repository already holds the new revision here; a failed file write parts from the
  // container without undoing that revision, and no row is appended.
  storage::IoResult<record::Digest> hash = revs::write(copies, produced->rev.value, repo_.head(), artwork, &encodings_);
  if (!hash) return unexpected(parted_from(std::move(hash.error())));

  Row row = row_for(std::move(produced->kind), std::move(produced->label), std::move(produced->touched), context,
                    produced->rev, wall_time, *hash);
  // rows_ grows only after chain has accepted the row, so it holds only rows the manifest took.
  if (auto chained = chain(row); !chained) return unexpected(std::move(chained.error()));
  rows_.push_back(std::move(row));
  return produced->rev;
}

std::expected<Store::Produced, Refusal> Store::step(Rev rev, bool forward) {
  // The trail is asked first, so a rev that is both not steppable and out of range refuses as
  // Step. entry->previous is the revision whose content comes back.
  auto entry = trail_.ready(rev, forward);
  if (!entry) return unexpected(refused(refusal::Step{std::move(entry.error())}));
  // The rows_[rev - 1] read below needs 1 <= rev <= rows_.size(); with three rows, rev 4 refuses
  // as NoSuchRev.
  if (rev.value == 0 || rev.value > rows_.size()) return unexpected(refused(refusal::NoSuchRev{rev}));

  // The label always comes from the row of the rev named: a redo names the
  // undo's rev, so redoing "Undo Add block" is "Redo Undo Add block".
  const Row& named_row = rows_[rev.value - 1];
  std::string label = named_row.label;
  std::vector<doc::EntityRef> touched = named_row.touched;
  // Computed before label moves into stepped, which needs the bare label.
  std::string step_label = doc::Repo::step_label(forward, label);

  auto restored = stepped(container_, repo_, trail_, entry->previous, std::move(label), rev, forward, &encodings_);
  if (!restored) return unexpected(std::move(restored.error()));
  manifest::RowKind kind = forward ? manifest::RowKind(manifest::row_kind::Redo{rev.value})
                                   : manifest::RowKind(manifest::row_kind::Undo{rev.value});
  return Produced{*restored, std::move(kind), std::move(step_label), std::move(touched)};
}

std::expected<void, Refusal> Store::tag(Rev rev, std::string_view text, bool remove, const WriteContext& context) {
  if (!container::is_held(container_.access())) return unexpected(refused(refusal::ReadOnly{}));
  // Checked against the repository head rather than rows_, so any rev from 1 up to the head can be
  // tagged.
  if (rev.value == 0 || rev > repo_.head().rev()) return unexpected(refused(refusal::NoSuchRev{rev}));

  const std::uint64_t wall_time = clock_.tick();
  // A tag stands for no revision file of its own: it carries the newest one's.
  const record::Digest hash =
      rows_.empty() ? record::Digest::of_nothing() : rows_.back().hash;
  manifest::RowKind kind =
      remove ? manifest::RowKind(manifest::row_kind::Untag{}) : manifest::RowKind(manifest::row_kind::Tag{});
  Row row = row_for(std::move(kind), std::string(text), {}, context, rev, wall_time, hash);
  // Returning before tags_ changes keeps the tags from holding a tag the manifest lacks.
  if (auto chained = chain(row); !chained) return chained;
  tags_.apply(rev.value, text, remove);
  return {};
}

std::expected<void, Refusal> Store::chain(const Row& row) {
  if (auto appended = container_.append_row(row); !appended) {
    // Only a storage IoError parts from the container; any other append error refuses as read-only
    // and releases nothing.
    if (auto* io = std::get_if<storage::IoError>(&appended.error())) return unexpected(parted_from(std::move(*io)));
    return unexpected(refused(refusal::ReadOnly{}));
  }
  // head_ moves only once the append has succeeded, so a failed append leaves the next row's
  // parent unchanged.
  head_ = row.digest();
  return {};
}

Refusal Store::parted_from(storage::IoError error) {
  // The message is copied as an Other error before error moves into the read-only reason, so both
  // the refusal and the access carry its text.
  storage::IoError shown(storage::ErrorKind::Other, error.message());
  if (container::is_held(container_.access())) container_.storage().release();
  container_.set_access(container::access::ReadOnly{container::reason::AppendFailed{std::move(error)}});
  return refused(refusal::Append{std::move(shown)});
}

Row Store::row_for(manifest::RowKind kind, std::string label, std::vector<doc::EntityRef> touched,
                   const WriteContext& context, Rev rev, std::uint64_t wall_time, const record::Digest& hash) const {
  Row row;
  row.kind = std::move(kind);
  row.author = context.author;
  row.label = std::move(label);
  row.scope.assign(context.scope.begin(), context.scope.end());
  row.scope_names.assign(context.scope_names.begin(), context.scope_names.end());
  row.set_touched(std::move(touched));
  row.rev = rev.value;
  row.wall_time = wall_time;
  row.hash = hash;
  // The parent is head_ as it stands now, so a row must be built after any earlier row has been
  // chained.
  row.parent = head_;
  row.camera = context.camera;
  return row;
}

}  // namespace tavrendol::store::handle
