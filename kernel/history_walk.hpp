#pragma once
// Moving the session through its history and through the document's stored
// revisions: undo and redo of editing states, walking the document along its
// trail to another revision, viewing an old revision read-only and going back
// to the head, tagging a revision, reading a revision's document, selecting a
// block from the navigation panel, and the camera and scope settling that
// follows each of them.
//
// Store refusals are logged (target `tavrendol_kernel::session`) and leave
// the session where it was; a step that cannot be taken is skipped quietly.
// While the session is read-only only steps that leave the document alone
// (the camera, the scope, the selection) are taken.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/rev.hpp"
#include "editor/model/deletable.hpp"
#include "kernel/session.hpp"
#include "tools/spotlight.hpp"

namespace tavrendol::kernel {

// The part of the diagram a walked revision touched: its scope block (none
// for the top level) and the grid rectangle to ring.
using WorkedRegion = tools::Lit;

// Undo (redo false) or redo one editing state: walks the document to the
// state's revision, restores its path, camera, selection and cause, owes the
// container its name when the state had another, and shows what the first
// document step changed.
void step_history(Session& session, bool redo);

// Steps the document along the trail, one step at a time, until the trail's
// top is `target`. The region of the first step only, when it touched one.
std::optional<WorkedRegion> walk_document(Session& session, doc::Rev target);

// The document of a stored revision; none (logged) when it cannot be read.
std::optional<doc::Document> document_at(Session& session, doc::Rev rev);

// Shows revision `rev` read-only, focused on what it changed.
void view_rev(Session& session, doc::Rev rev);
// Drops the old revision on view and shows the head again.
void view_head(Session& session);

// Tags (or, with `remove`, untags) a revision; the text is repaired to UTF-8.
void tag_rev(Session& session, doc::Rev rev, std::string text, bool remove);

// Selects a block picked in the navigation panel, opening the scope that
// shows it; with `extend` in the scope already open, toggles it in the
// selection.
void nav_select(Session& session, doc::BlockId block, bool extend);

// After the opened path changed: the select tool, a fit in the next frame.
void after_navigate(Session& session);
// After the document on view changed: the select tool, and the opening path
// with a fit when the opened path no longer exists in it.
void settle_on_viewed(Session& session);
// Rings the region and brings it into view, opening its scope when another
// one is open.
void show_what_changed(Session& session, const WorkedRegion& region);
// Brings the shapes of the current scope among `shapes` into view, animated.
void show_landed(Session& session, std::span<const editor::model::ShapeId> shapes);

}  // namespace tavrendol::kernel
