#pragma once
// The history of one diagram: the head document and the commits folded into
// it, in folding order. The head only moves forward: every submitted commit,
// and every undo or redo, adds one revision and one commit.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/fold_error.hpp"
#include "doc/rev.hpp"
#include "doc/trail.hpp"

namespace tavrendol::doc {

// What restoring an undo or redo step is given.
struct Restoration {
  // Whose content becomes the head; its revision, stamp and allocator are not
  // taken over.
  Document document;
  // The label of the step being undone or redone.
  std::string label;
  // The revision the step names: the first revision of the trail entry it
  // takes.
  Rev named;
  bool redo = false;
};

class Repo {
 public:
  // The empty document (format version 3, revision 0) and no commits.
  Repo() = default;

  // Folds each commit in order onto the empty document; the first refused
  // commit's error instead.
  static std::expected<Repo, FoldError> folding(std::span<const Commit> commits);

  // Folds the commit onto the head. On success the result becomes the head
  // and the commit joins the list; a refused commit changes nothing.
  std::expected<const Document*, FoldError> fold_one(Commit commit);
  // The same, the fold sharing with `alike` the records the commit creates
  // equal to its own (Document::try_apply): for a document's creating
  // commit, the head holds that document's records.
  std::expected<const Document*, FoldError> fold_one(Commit commit, const Document& alike);

  // Folds the commit and records the new revision on the trail as an edit; a
  // refused commit leaves both alone.
  std::expected<Rev, FoldError> submit(Commit commit, Trail& trail);

  // Makes the restoration's content the head as a new revision, appends an
  // operation-less commit labelled "Undo …" or "Redo …", and records the step
  // on the trail. Whether the step may be taken is the trail owner's question,
  // asked before.
  Rev restore(Trail& trail, Restoration restoration);
  // The label of such a step: "Undo {label}" or "Redo {label}".
  static std::string step_label(bool redo, std::string_view label);

  // The revisions after `from` up to the head's, ascending.
  std::vector<Rev> revs_after(Rev from) const;

  const Document& head() const noexcept { return head_; }
  const std::vector<Commit>& commits() const noexcept { return commits_; }

 private:
  Document head_;
  std::vector<Commit> commits_;
};

}  // namespace tavrendol::doc
