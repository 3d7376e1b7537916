#pragma once
// The open edit of a session: the operations one user action has authored so
// far, the document as it will look once they are folded (the prediction),
// the identifier counters new records take their identifiers from, and the
// read-only flag the action runs under.
//
// Every change goes through `Gesture::author`: an edit function reads the
// view and appends operations to the builder; the gesture then folds all of
// its operations onto the head again, so that later reads and later edits of
// the same gesture see the earlier ones. The prediction is always refolded
// from the head, never patched. Nothing reaches the store until the gesture
// is sealed.
//
// Contract for readers: a view taken from the gesture (its document, its
// index and every record read through them) is invalid after the next
// `author`, `restage` or `seal`. The prediction lives on the heap and is
// replaced whole, so a reference held across one of those is a use after
// free that the sanitizer build reports.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/index.hpp"
#include "editor/edit/describe.hpp"
#include "editor/present/presentation.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::present {

inline constexpr std::string_view GESTURE_TARGET = "tavrendol_editor::gesture";
// The authoring events go to a target of their own.
inline constexpr std::string_view EDIT_TARGET = "edit";

// The prediction: the head with every authored operation folded in, and the
// index of that document.
struct Staged {
  doc::DocIndex index;
  doc::Document document;
  // How many of the builder's operations it folds: fewer once a later step's
  // fold was refused.
  std::size_t ops = 0;
};

struct Gesture {
  // None until an edit first appends operations and the fold succeeds.
  std::unique_ptr<const Staged> staged;
  // Its own label stays empty: sealing labels the commit.
  doc::CommitBuilder builder{std::string()};
  edit::Label label = edit::Label::verb("Idle");
  doc::Allocator ids;
  bool read_only = false;
  // Why edits of this gesture were refused, for the session to show the
  // user; taken before the gesture is sealed or dropped.
  std::vector<std::string> notices;

  // An empty gesture under the given name.
  static Gesture open(edit::Label label, bool read_only);

  // What reads and edits see: the prediction when its index was built for
  // its document, else the head and the head's index. Chosen afresh at every
  // call; see the contract above.
  doc::DocIndex::View view(const doc::Document& head, const doc::DocIndex& head_index) const;

  // Authors one named edit: runs `edit(view, builder)` (or
  // `edit(document, builder)` for an edit that reads only the document),
  // which may only append operations, then refolds when it appended any.
  // Withheld under read_only; declined when nothing was appended; refused
  // whole, with a notice, when it creates a record under the zero
  // identifier (what minting gives once a kind has no identifiers left) or
  // when the fold refuses a record it leaves outside the document's extent
  // (which would make a revision that never reads back). Whether the edit's
  // operations were kept.
  template <class Edit>
  bool author(const doc::Document& head, const doc::DocIndex& head_index, std::string_view edit_name, Edit&& edit) {
    if (withheld(edit_name)) return false;
    base::Span span(base::Level::Info, GESTURE_TARGET, "author", "label={}", edit_name);
    const std::size_t before = builder.ops.size();
    const doc::DocIndex::View seen = view(head, head_index);
    if constexpr (std::is_invocable_v<Edit, const doc::Document&, doc::CommitBuilder&>) {
      std::forward<Edit>(edit)(seen.document, builder);
    } else {
      std::forward<Edit>(edit)(seen, builder);
    }
    return conclude(head, head_index, edit_name, before);
  }

  // Folds the head with all operations into a new prediction, its index
  // derived from the head's (built anew when that one indexes another
  // document). A refused fold keeps the previous prediction and the
  // operations, and is answered; it is logged as an error unless it is the
  // extent's, which `conclude` answers with a notice instead.
  std::optional<doc::FoldError> restage(const doc::Document& head, const doc::DocIndex& head_index);

  // The counters raised, kind by kind, to the prediction's allocator (or the
  // head's without a prediction). The gesture is not changed.
  doc::Allocator raised_ids(const doc::Document& head) const;

  // Takes the next identifier of kind K: raises `ids` in place, then counts
  // one up. Not undone when the edit is later withheld or declined. The
  // zero identifier once the kind has none left.
  template <class K>
  doc::Id<K> mint(const doc::Document& head) {
    ids = raised_ids(head);
    return ids.next<K>();
  }

  // Whether the operations, all folded, leave the head as it was (a value
  // set to the one it holds, a move there and back): cheap, in the cost of
  // what they name. False while the prediction does not fold every one.
  bool changes_nothing(const doc::Document& head) const;

  // Takes the gesture's contents, leaving an empty gesture named "Idle" with
  // the same read_only flag and the notices; the commit of the operations
  // under the given label, or none when there are none.
  std::optional<doc::Commit> seal(std::string label_text);

  // The authoring steps around the edit function, shared with sealing's rider
  // step. `withheld` logs and answers whether the gesture is read-only;
  // `conclude` narrates what was appended since `before` and refolds, or
  // drops it when it is refused, and answers whether it was kept.
  bool withheld(std::string_view edit_name) const;
  bool conclude(const doc::Document& head, const doc::DocIndex& head_index, std::string_view edit_name,
                std::size_t before);
};

// A sealed gesture: its commit, and the canvas area of the wires that the
// router settled while sealing (none when that step was withheld).
struct Sealed {
  doc::Commit commit;
  std::optional<geom::Rect> rider_region;
  // The stamp of the prediction the rider read, when the commit holds
  // exactly the operations folded into it (the rider settled no wire): the
  // head folded with the commit then has the same records, and what the
  // presentation keeps for the prediction (its routing scene) serves it.
  std::optional<doc::DocStamp> ridden;
};

// Ends a gesture: words the history label against the head, lets the router
// settle the wires riding on the blocks the gesture touched (appending their
// route edits), and seals. None, with the gesture untouched, when it holds no
// operation; none too, with the gesture emptied, when its operations leave
// the head as it was: such a commit would make a revision equal to the one
// before and an undo step that seems to do nothing. The session's index is
// brought to the head if it is not.
std::optional<Sealed> seal(const doc::Document& head, doc::DocIndex& index, std::span<const doc::BlockId> scope,
                           Presentation& presentation, Gesture& gesture);

}  // namespace tavrendol::editor::present
