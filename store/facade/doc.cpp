/*
 * Dispatches each history operation on the Doc's form. The attached form forwards to its store and
 * reads the store's manifest rows. The shelved form runs each commit or step on its in-memory
 * repository, then keeps the resulting head and worked record on the shelf under the new revision.
 * Revisions count from one: rev n is rows[n-1] or commits[n-1], and rev 0 names nothing.
 */
#include "store/facade/doc.hpp"

#include <span>

#include "base/overloaded.hpp"
#include "store/facade/label_of.hpp"
#include "store/revs/revision_file.hpp"

namespace tavrendol::store::facade {

using doc::Commit;
using doc::Document;
using doc::Rev;
using handle::WriteContext;
using std::unexpected;

namespace {

// The revision an undo or redo row names, or none for an edit.
const std::uint64_t* step_target(const manifest::RowKind& kind) noexcept {
  // The pointer points into the row kind itself, so it is valid only as long as the row is.
  if (const auto* undo = std::get_if<manifest::row_kind::Undo>(&kind)) return &undo->of;
  if (const auto* redo = std::get_if<manifest::row_kind::Redo>(&kind)) return &redo->of;
  return nullptr;
}

// Follows a revision's row back through the undo and redo rows to the edit
// they restore. The moves are bounded by the number of rows, so a chain that
// runs in a circle still ends: at the row reached then.
const manifest::Row* chased(std::span<const manifest::Row> rows, Rev rev) {
  // With 3 rows, rev 3 is rows[2], while rev 0 and rev 4 give null.
  if (rev.value == 0 || rev.value > rows.size()) return nullptr;
  const manifest::Row* row = &rows[rev.value - 1];
  // Suppose rev 5 undoes 4, which redoes 2, an edit. The chase takes two moves and returns rev 2's
  // row. A row that names itself loops until the bound and then returns that row.
  for (std::size_t moves = 0; moves < rows.size(); ++moves) {
    const std::uint64_t* of = step_target(row->kind);
    if (of == nullptr) return row;
    // A target outside the rows ends the chase with none rather than an edit.
    if (*of == 0 || *of > rows.size()) return nullptr;
    row = &rows[*of - 1];
  }
  // This is reached only after rows.size() moves without meeting an edit, which forces a repeat,
  // so the row returned is an undo or redo rather than an edit.
  return row;
}

}  // namespace

Doc Doc::attached(handle::Store store) {
  // Each call mints a new nonce, so two attached Docs never share one from here.
  return Doc(form::Attached{std::make_unique<handle::Store>(std::move(store)), DocumentNonce::mint()});
}

Doc Doc::shelved(doc::Repo repo) {
  doc::Trail trail;
  trail.top = repo.head().rev();
  return Doc(form::Shelved{std::move(trail), std::make_unique<doc::Repo>(std::move(repo)),
                           std::make_unique<Shelf>(), tags::Tags{}});
}

std::expected<Rev, Refusal> Doc::submit(Commit commit, const WriteContext& context) {
  return std::visit(
      base::Overloaded{
          [&](form::Attached& a) { return a.store->write(handle::change::Edit{std::move(commit)}, context); },
          [&](form::Shelved& s) -> std::expected<Rev, Refusal> {
            // Worked out against the document before the fold: records the
            // commit deletes still answer for their scope.
            worked::Worked worked = worked::Worked::of(s.repo->head(), commit);
            // A refused fold returns before the shelf is touched, so the shelf gains an entry only
            // for a revision the repository made.
            auto rev = s.repo->submit(std::move(commit), s.trail);
            if (!rev) return unexpected(Refusal{refusal::Fold{std::move(rev.error())}});
            s.shelf->keep(*rev, s.repo->head(), std::move(worked));
            return *rev;
          },
      },
      form_);
}

std::expected<Rev, Refusal> Doc::step(Rev rev, bool forward, const WriteContext& context) {
  return std::visit(
      base::Overloaded{
          [&](form::Attached& a) {
            return forward ? a.store->write(handle::change::Redo{rev}, context)
                           : a.store->write(handle::change::Undo{rev}, context);
          },
          [&](form::Shelved& s) -> std::expected<Rev, Refusal> {
            // Refuses unless rev is on top of the stack for this direction. The entry's previous
            // revision is the one whose document is restored.
            auto entry = s.trail.ready(rev, forward);
            if (!entry) return unexpected(Refusal{refusal::Step{std::move(entry.error())}});
            // Every refusal up to here returns before repo->restore, so a failing step leaves the
            // repository and the shelf as they were.
            std::optional<std::string> label = label_of(*s.repo, rev);
            if (!label) return unexpected(Refusal{refusal::NoSuchRev{rev}});
            // The new revision worked on what the step it takes worked on.
            worked::Worked worked = s.shelf->worked_at(rev).value_or(worked::Worked{});
            // The restored document comes from the shelf, so a revision from before shelving
            // cannot be stepped back to.
            auto earlier = s.shelf->at(entry->previous);
            if (!earlier) return unexpected(std::move(earlier.error()));
            Rev made = s.repo->restore(s.trail, doc::Restoration{std::move(*earlier), std::move(*label), rev,
                                                                       forward});
            // The new revision keeps the stepped rev's worked record, so undoing an edit reports
            // the blocks that edit touched.
            s.shelf->keep(made, s.repo->head(), std::move(worked));
            return made;
          },
      },
      form_);
}

std::expected<Document, Refusal> Doc::document_at(Rev rev) {
  return std::visit(base::Overloaded{
                        [&](form::Attached& a) -> std::expected<Document, Refusal> {
                          // A read fault becomes an Unreachable refusal carrying the fault's
                          // message.
                          auto document = a.store->container().read_rev(rev.value);
                          if (!document)
                            return unexpected(Refusal{refusal::Unreachable{rev, revs::message(document.error())}});
                          return std::move(*document);
                        },
                        [&](form::Shelved& s) { return s.shelf->at(rev); },
                    },
                    form_);
}

std::optional<std::string_view> Doc::label_at(Rev rev) const {
  // Rev 0 is rejected first because both forms index with rev - 1.
  if (rev.value == 0) return std::nullopt;
  return std::visit(base::Overloaded{
                        [&](const form::Attached& a) -> std::optional<std::string_view> {
                          auto rows = a.store->rows();
                          if (rev.value > rows.size()) return std::nullopt;
                          return rows[rev.value - 1].label;
                        },
                        [&](const form::Shelved& s) -> std::optional<std::string_view> {
                          const auto& commits = s.repo->commits();
                          if (rev.value > commits.size()) return std::nullopt;
                          return commits[rev.value - 1].label;
                        },
                    },
                    form_);
}

stamp::Stamp Doc::stamp_at(Rev rev) const {
  record::Digest digest = std::visit(
      base::Overloaded{
          [&](const form::Attached& a) {
            auto rows = a.store->rows();
            // Out-of-range revs, such as rev 0 or rev 9 of 8 rows, get the digest of no bytes
            // instead of failing.
            if (rev.value == 0 || rev.value > rows.size()) return record::Digest::of_nothing();
            return rows[rev.value - 1].hash;
          },
          [&](const form::Shelved& s) {
            // Reading a copy leaves the shelf as it was.
            auto stamped = revs::stamp(s.shelf->revs, rev.value);
            return stamped ? *stamped : record::Digest::of_nothing();
          },
      },
      form_);
  // The stamp carries no provenance; only the rev and the digest are set.
  return stamp::Stamp{.provenance = std::nullopt, .rev = rev.value, .digest = digest};
}

std::optional<record::Camera> Doc::camera_at(Rev rev) const {
  const auto* attached = std::get_if<form::Attached>(&form_);
  // A shelved Doc has no rows carrying cameras, so it always gives none.
  if (attached == nullptr) return std::nullopt;
  const manifest::Row* row = chased(attached->store->rows(), rev);
  if (row == nullptr) return std::nullopt;
  return row->camera;
}

std::optional<worked::Worked> Doc::worked_at(Rev rev) const {
  return std::visit(base::Overloaded{
                        [&](const form::Attached& a) -> std::optional<worked::Worked> {
                          // An undo or redo reports the record of the edit it leads back to: an
                          // undo of rev 3, an edit, reports rev 3's touched set and scope. An
                          // empty scope gives a default BlockId.
                          const manifest::Row* row = chased(a.store->rows(), rev);
                          if (row == nullptr) return std::nullopt;
                          // The innermost opened block is where the work happened.
                          return worked::Worked{
                              .touched = row->touched,
                              .scope = row->scope.empty() ? doc::BlockId{} : row->scope.back(),
                          };
                        },
                        [&](const form::Shelved& s) { return s.shelf->worked_at(rev); },
                    },
                    form_);
}

std::optional<std::string> Doc::container_name() const {
  if (const auto* a = std::get_if<form::Attached>(&form_)) return a->store->name().text();
  return std::nullopt;
}

const Document& Doc::head() const noexcept {
  return std::visit(base::Overloaded{
                        [](const form::Attached& a) -> const Document& { return a.store->repo().head(); },
                        [](const form::Shelved& s) -> const Document& { return s.repo->head(); },
                    },
                    form_);
}

const doc::Trail& Doc::trail() const noexcept {
  return std::visit(base::Overloaded{
                        [](const form::Attached& a) -> const doc::Trail& { return a.store->trail(); },
                        [](const form::Shelved& s) -> const doc::Trail& { return s.trail; },
                    },
                    form_);
}

const tags::Tags& Doc::tags() const noexcept {
  return std::visit(base::Overloaded{
                        [](const form::Attached& a) -> const tags::Tags& { return a.store->tags(); },
                        [](const form::Shelved& s) -> const tags::Tags& { return s.tags; },
                    },
                    form_);
}

history::Source Doc::history_source() const noexcept {
  return std::visit(base::Overloaded{
                        [](const form::Attached& a) -> history::Source {
                          return history::source::Kept{a.store->rows()};
                        },
                        [](const form::Shelved& s) -> history::Source {
                          return history::source::Shelf{s.repo->commits()};
                        },
                    },
                    form_);
}

handle::Store* Doc::store() noexcept {
  auto* a = std::get_if<form::Attached>(&form_);
  // The store lives behind a unique_ptr, so this pointer survives moves of the Doc.
  return a != nullptr ? a->store.get() : nullptr;
}

const handle::Store* Doc::store() const noexcept {
  const auto* a = std::get_if<form::Attached>(&form_);
  return a != nullptr ? a->store.get() : nullptr;
}

std::optional<DocumentNonce> Doc::nonce() const noexcept {
  if (const auto* a = std::get_if<form::Attached>(&form_)) return a->nonce;
  return std::nullopt;
}

tags::Tags* Doc::shelf_tags() noexcept {
  auto* s = std::get_if<form::Shelved>(&form_);
  // The tags live inside the variant itself, so unlike the store pointer this one is invalidated
  // when the Doc is moved.
  return s != nullptr ? &s->tags : nullptr;
}

}  // namespace tavrendol::store::facade
