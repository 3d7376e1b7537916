#pragma once
// An open container together with the history it holds in memory. A store
// creates a new container and seeds it; from then on it records every change
// the editor makes: it folds the change into the repository, writes the new
// revision's file and appends a manifest row chained to the one before. It
// also tags revisions, and it knows the labels, cameras and touched entities
// of the revisions it wrote.
//
// When a write fails after the repository has already moved on, the store
// parts from its container: it gives the lock up and stays read-only for the
// rest of the session. The document on view keeps the new revision; only its
// record on disk is missing, and the caller gets a refusal it can show.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/entity_ref.hpp"
#include "doc/repo.hpp"
#include "doc/rev.hpp"
#include "doc/trail.hpp"
#include "store/container/container.hpp"
#include "store/handle/change.hpp"
#include "store/handle/clock.hpp"
#include "store/handle/seed_failure.hpp"
#include "store/handle/write_context.hpp"
#include "store/manifest/row.hpp"
#include "store/record/digest.hpp"
#include "store/record/identity.hpp"
#include "store/refusal.hpp"
#include "store/revs/revision_file.hpp"
#include "store/storage/any.hpp"
#include "store/tags/tags.hpp"

namespace tavrendol::store::handle {

inline constexpr std::string_view TARGET = "tavrendol_store::handle";

class Store {
 public:
  // Creates the container over the storage, its lock claimed at the clock's
  // first tick, with an empty history: the empty document at rev 0, no rows,
  // the genesis chain head.
  static std::expected<Store, container::CreateError> creating(storage::Any storage, Clock clock);

  // Creates the container and records each seed in order as revisions
  // 1, 2, …, authored by `identity` with no scope and the camera at the
  // origin, zoom 1. Seeds leave nothing to undo. A refused seed destroys the
  // store, which releases its lock.
  static std::expected<Store, SeedFailure> seeded(storage::Any storage, Clock clock,
                                                  std::vector<doc::Commit> seeds,
                                                  const record::Identity& identity);
  // Creates the container and records the document's creating commit,
  // labelled `label`, as its one seed (none for an empty document), so that
  // rev 1 is the document opened. The head shares the document's records.
  static std::expected<Store, SeedFailure> opened(storage::Any storage, Clock clock, const doc::Document& document,
                                                  std::string label, const record::Identity& identity);

  // Records one change as the next revision: its file, then its row. The
  // new rev, or why not.
  std::expected<doc::Rev, Refusal> write(Change change, const WriteContext& context);

  // Appends a tag (or, with `remove`, an untag) row for a revision up to the
  // head and applies it to the tags. The text goes into the row as given;
  // the tags keep it trimmed. Tag rows move the chain head but are not
  // among the rows.
  std::expected<void, Refusal> tag(doc::Rev rev, std::string_view text, bool remove,
                                   const WriteContext& context);

  // One row per revision written, in order: rows()[r - 1] stands for rev r.
  std::span<const manifest::Row> rows() const noexcept { return rows_; }
  const tags::Tags& tags() const noexcept { return tags_; }
  const doc::Trail& trail() const noexcept { return trail_; }
  const doc::Repo& repo() const noexcept { return repo_; }
  // The digest of the last row appended, tag rows included.
  const record::Digest& head() const noexcept { return head_; }
  const Clock& clock() const noexcept { return clock_; }
  const container::Container& container() const noexcept { return container_; }
  // Revisions are read back through the container.
  container::Container& container() noexcept { return container_; }
  storage::Name name() const { return container_.storage().name(); }

 private:
  // What a change produced before anything is written.
  struct Produced {
    doc::Rev rev;
    manifest::RowKind kind;
    std::string label;
    std::vector<doc::EntityRef> touched;
  };

  Store(container::Container container, Clock clock);

  // The undo or redo half of write: the named step taken off the trail and
  // its earlier content restored as the next revision.
  std::expected<Produced, Refusal> step(doc::Rev rev, bool forward);
  // Appends the row to the manifest and makes it the chain head. A storage
  // failure parts the store from its container; a container no longer held
  // refuses as read-only.
  std::expected<void, Refusal> chain(const manifest::Row& row);
  // Gives the container up after a failed write: the lock is released and
  // the access becomes read-only for the error. The refusal carries the
  // error's text.
  Refusal parted_from(storage::IoError error);
  // The row of a change, chained to the current head.
  manifest::Row row_for(manifest::RowKind kind, std::string label, std::vector<doc::EntityRef> touched,
                        const WriteContext& context, doc::Rev rev, std::uint64_t wall_time,
                        const record::Digest& hash) const;

  container::Container container_;
  doc::Repo repo_;
  doc::Trail trail_;
  std::vector<manifest::Row> rows_;
  Clock clock_;
  record::Digest head_;
  tags::Tags tags_;
  // The texts of the latest revisions written, for a step back to one of them.
  revs::Encodings encodings_;
};

}  // namespace tavrendol::store::handle
