#pragma once
// The one object through which the editing session reaches a diagram's
// history. It hides where the history lives: a container-backed Doc owns a
// store and writes every step through it; a shelf-backed Doc keeps its
// repository, trail, revision copies, artwork, worked records and tags in
// memory and writes nothing anywhere.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/repo.hpp"
#include "doc/rev.hpp"
#include "doc/trail.hpp"
#include "store/facade/document_nonce.hpp"
#include "store/facade/shelf.hpp"
#include "store/handle/store.hpp"
#include "store/handle/write_context.hpp"
#include "store/history/rows.hpp"
#include "store/record/camera.hpp"
#include "store/refusal.hpp"
#include "store/stamp/stamp.hpp"
#include "store/tags/tags.hpp"
#include "store/worked/worked.hpp"

namespace tavrendol::store::facade {

namespace form {
struct Attached {
  std::unique_ptr<handle::Store> store;
  DocumentNonce nonce;
};
struct Shelved {
  doc::Trail trail;
  std::unique_ptr<doc::Repo> repo;
  std::unique_ptr<Shelf> shelf;
  tags::Tags tags;
};
}  // namespace form

class Doc {
 public:
  // Wraps a store, paired with a fresh nonce.
  static Doc attached(handle::Store store);
  // A history in memory that starts at the repository's head: an empty
  // trail standing there, and nothing on the shelf yet (earlier revisions of
  // the repository cannot be read back).
  static Doc shelved(doc::Repo repo);

  // Records a sealed commit as the next revision.
  std::expected<doc::Rev, Refusal> submit(doc::Commit commit, const handle::WriteContext& context);
  // Undoes (forward false) or redoes (forward true) the step named `rev`,
  // which must be the top of its stack. A shelf-backed step ignores the
  // context.
  std::expected<doc::Rev, Refusal> step(doc::Rev rev, bool forward, const handle::WriteContext& context);

  // The revision's document as it was stored, with its artwork.
  std::expected<doc::Document, Refusal> document_at(doc::Rev rev);

  // These never fail: a rev they cannot answer for gives none (the stamp,
  // the digest of no bytes).
  std::optional<std::string_view> label_at(doc::Rev rev) const;
  stamp::Stamp stamp_at(doc::Rev rev) const;
  // Container-backed only: where the view stood for the edit behind the rev,
  // following undo and redo rows back to it.
  std::optional<record::Camera> camera_at(doc::Rev rev) const;
  // What the rev worked on: for an undo or redo, what the edit behind it did.
  std::optional<worked::Worked> worked_at(doc::Rev rev) const;
  // The storage's name; none for a shelf.
  std::optional<std::string> container_name() const;

  const doc::Document& head() const noexcept;
  const doc::Trail& trail() const noexcept;
  const tags::Tags& tags() const noexcept;
  // The store's kept rows, or the shelf's commits, for the history rows.
  history::Source history_source() const noexcept;
  // The container-backed form's store (tags go through Store::tag), and its
  // nonce; none for a shelf.
  handle::Store* store() noexcept;
  const handle::Store* store() const noexcept;
  std::optional<DocumentNonce> nonce() const noexcept;
  // The shelf-backed form's own tags, which the session applies directly;
  // none for a container.
  tags::Tags* shelf_tags() noexcept;

 private:
  explicit Doc(form::Attached attached) : form_(std::move(attached)) {}
  explicit Doc(form::Shelved shelved) : form_(std::move(shelved)) {}

  std::variant<form::Attached, form::Shelved> form_;
};

}  // namespace tavrendol::store::facade
