/*
 * Moves the session through its history and revisions. step_history and walk_document undo or redo
 * along the trail, view_rev shows an older revision beside the one it was made from, and the
 * navigation helpers move the scope path, tool and camera. Wherever the camera is placed here,
 * fit_pending is cleared with it, so the next kernel frame does not fit over that placement. What
 * a step worked on becomes a spotlight ring through light: the ring is lit at the session clock's
 * instant, and an immediate repaint draws it.
 */
#include "kernel/history_walk.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "editor/model/path.hpp"
#include "editor/model/units.hpp"
#include "kernel/shell_text.hpp"
#include "tools/history/tool_for.hpp"
#include "tools/select/select_tool.hpp"

namespace tavrendol::kernel {

using doc::Document;
using doc::Rev;
using editor::model::BlockPath;
using editor::model::ShapeId;
using editor::model::ShapeKind;
using tools::history::Cause;
using tools::history::State;

namespace {

// The ring starts now, on the session's clock, and the next frame comes at
// once to draw it.
void light(Session& s, const WorkedRegion& region) {
  s.spotlight.lit = WorkedRegion{region.scope, region.region, s.clock.instant};
  s.asked_repaint(Duration{0});
}

// Whether stepping from `current` to `target` changes the document: another
// revision, or another name where both have one.
bool changes_document(const State& current, const State& target) {
  // A step changes the document if the revision differs, or if both states carry names and those
  // names differ; a name on one side only counts as no change.
  if (target.rev != current.rev) return true;
  return target.name && current.name && *target.name != *current.name;
}

// The presentation when it presents `document`, else an empty one, so that
// routes ring by their records: a revision read back from the store, or one
// passed over inside a walk of several steps, has never been presented.
const editor::present::Presentation& presenting(const editor::present::Presentation& presentation,
                                                     const Document& document) {
  // The empty presentation is a function-local static, so the returned reference stays valid after
  // the call.
  static const editor::present::Presentation none;
  return presentation.routes_stamp == document.stamp() ? presentation : none;
}

}  // namespace

// ------------------------------------------------------------------ undo and redo

void step_history(Session& s, bool redo) {
  const State current = s.state();
  // peek shows where a step would land without taking it, so a read-only session can decline
  // before the undo stack moves.
  const std::optional<State> target = s.undo.peek(redo, current);
  if (!target) return;
  // Camera, scope and selection steps go through in a read-only session;
  // only a step that would write the document is held back.
  if (changes_document(current, *target) && s.read_only()) return;
  std::optional<State> landed = s.undo.step(redo, current);
  if (!landed) return;
  s.landed = true;

  // A landed name that differs from the current one is owed to the shell as a rename.
  if (landed->name && landed->name != current.name) s.naming = naming::Owed{*landed->name};

  // The document is walked to the landed revision first; region is what that walk's first step
  // worked on.
  const std::optional<WorkedRegion> region = walk_document(s, landed->rev);

  if (landed->path != s.path.ids) {
    s.path.ids = landed->path;
    s.tool = tools::Tool{};
  }
  // The recorded camera is restored outright and a pending fit is cancelled; show_what_changed
  // below may still move the camera to the worked region.
  s.camera.current = landed->camera;
  s.camera.animating = false;
  s.fit_pending = false;

  // The selection the user had a moment ago is the likelier one to still
  // make sense; the one recorded with the landed state comes next.
  std::vector<tools::history::Selection> candidates;
  if (current.selection) candidates.push_back(*current.selection);
  if (landed->selection) candidates.push_back(*landed->selection);
  {
    const editor::drawing::DrawingView drawing = s.drawing_view();
    s.tool = tools::history::tool_for(drawing, candidates);
  }
  s.cause = landed->cause;
  if (region) show_what_changed(s, *region);
}

// Steps the trail one revision at a time until its top is the target, taking undo when the target
// lies below the top and redo otherwise. The walk stops early when the needed stack is empty, when
// a step is refused, or when a step leaves the top where it was, which would otherwise loop
// forever. Only the first step's worked region is computed: walking from 7 to 4 rings what the
// step from 7 to 6 undid.
std::optional<WorkedRegion> walk_document(Session& s, Rev target) {
  std::optional<WorkedRegion> first;
  bool stepped = false;
  while (s.history.trail().top != target) {
    const Document before = s.history.head();
    const Rev top_before = s.history.trail().top;
    const bool backward = target < top_before;
    const auto& stack = backward ? s.history.trail().undo : s.history.trail().redo;
    if (stack.empty()) {
      base::debug(SESSION_TARGET, "the trail no longer holds the step the stack asked for");
      break;
    }
    const Rev named = stack.back().rev;
    const chrome::ScopePath standing = s.standing();
    auto landed = s.history.step(named, !backward, s.write_context(standing));
    if (!landed) {
      base::debug(SESSION_TARGET, "the trail would not take the step: {}", landed.error().message());
      break;
    }
    if (s.history.trail().top == top_before) {
      base::error(SESSION_TARGET, "a history step left the document where it was");
      break;
    }
    // Later steps only move the trail; their worked regions are never read.
    if (stepped) continue;
    stepped = true;
    if (std::optional<store::worked::Worked> worked = s.history.worked_at(*landed)) {
      // before is the document prior to this first step, so presenting falls back to the empty
      // presentation unless the session presents exactly that document.
      first = tools::worked(before, s.history.head(), presenting(s.presentation, before), *worked).lit;
    }
  }
  return first;
}

// ------------------------------------------------------------------ revisions

std::optional<Document> document_at(Session& s, Rev rev) {
  base::Span span(base::Level::Info, SESSION_TARGET, "read_rev", "rev={}", rev.value);
  auto read = s.history.document_at(rev);
  // A failed read is logged with the store's message and becomes none.
  if (!read) {
    base::error(SESSION_TARGET, "{}", read.error().message());
    return std::nullopt;
  }
  return std::move(*read);
}

void view_rev(Session& s, Rev rev) {
  // Asking for the revision already on view changes nothing, not even the camera.
  if (rev.value == s.rev_on_view()) return;
  const std::optional<store::worked::Worked> worked = s.history.worked_at(rev);
  std::optional<Document> document = document_at(s, rev);
  // Revision 0 is never viewed, which also keeps rev.value - 1 below from wrapping.
  if (rev.value < 1 || !document) return;
  // A revision is shown only with the one it was made from, whether or not
  // it recorded what it worked on.
  const std::optional<Document> earlier = document_at(s, Rev{rev.value - 1});
  if (!earlier) return;
  std::optional<WorkedRegion> region;
  if (worked) region = tools::worked(*earlier, *document, presenting(s.presentation, *earlier), *worked).lit;

  // The revision goes on view even when no worked region was recorded for it; settle_on_viewed
  // then keeps the scope path only if this document still holds it.
  s.viewed = Viewed{std::move(*document), rev};
  settle_on_viewed(s);
  if (!region) return;

  const std::optional<store::record::Camera> recorded = s.history.camera_at(rev);
  if (!recorded) {
    show_what_changed(s, *region);
    return;
  }
  // Stand where the author stood when making the change.
  if (std::optional<BlockPath> path = BlockPath::showing(s.on_view(), region->scope); path && *path != s.path) {
    s.path = std::move(*path);
    s.tool = tools::Tool{};
  }
  light(s, *region);
  // fit_pending is cleared so the next frame does not replace this camera with a fit.
  s.fit_pending = false;
  // The recorded point is placed at the canvas centre: with an 800 by 600 canvas, zoom 2 and point
  // (100, 50), the pan becomes (400 − 200, 300 − 100) = (200, 200).
  const float zoom = kernel::clamped_zoom(recorded->zoom);
  const geom::Rect& canvas = s.camera.canvas;
  const float w = canvas.max.x - canvas.min.x;
  const float h = canvas.max.y - canvas.min.y;
  s.camera.current = paint::Vantage{{w / 2.0f - zoom * recorded->x, h / 2.0f - zoom * recorded->y}, zoom};
  s.camera.animating = false;
  s.cause = Cause::Focus;
}

void view_head(Session& s) {
  if (!s.viewed) return;
  s.viewed.reset();
  settle_on_viewed(s);
}

void tag_rev(Session& s, Rev rev, std::string text, bool remove) {
  text = repaired(std::move(text));
  const chrome::ScopePath standing = s.standing();
  std::expected<void, store::Refusal> tagged;
  // With a store, the tag goes through the store. Without one, a revision from 1 to the head is
  // tagged on the shelf, and tagged keeps its default success; any other revision is refused as
  // NoSuchRev.
  if (store::handle::Store* store = s.history.store()) {
    tagged = store->tag(rev, text, remove, s.write_context(standing));
  } else if (rev.value >= 1 && rev <= s.history.head().rev()) {
    s.history.shelf_tags()->apply(rev.value, text, remove);
  } else {
    tagged = std::unexpected(store::Refusal{store::refusal::NoSuchRev{rev}});
  }
  if (!tagged) base::warn(SESSION_TARGET, "rev {} was not tagged: {}", rev.value, tagged.error().message());
}

// ------------------------------------------------------------------ navigation

void nav_select(Session& s, doc::BlockId block, bool extend) {
  std::vector<ShapeId> ids;
  // Selecting a block moves to its parent's scope, and extend keeps the current shapes only when
  // that scope is already shown. A block with no parent path leaves the path alone and starts a
  // fresh selection.
  if (std::optional<BlockPath> path = BlockPath::to_parent_of(s.on_view(), block)) {
    if (*path == s.path && extend) {
      if (std::optional<editor::model::Deletable> selected = s.tool.selection())
        ids = selected->shapes().value_or(std::vector<ShapeId>{});
    } else if (*path != s.path) {
      s.path = std::move(*path);
    }
  }
  const ShapeId shape{ShapeKind::Block, block.value};
  s.tool = tools::select::extend_with_shape(ids, shape);
  std::optional<geom::Rect> rect;
  {
    const editor::drawing::DrawingView drawing = s.drawing_view();
    if (std::optional<editor::model::ShapeRef> found = drawing.shape(shape)) rect = found->gui_rect();
  }
  // A block the drawing cannot find stays selected, but the camera and cause are left alone.
  if (!rect) return;
  s.camera.focus_on(*rect, false);
  s.cause = Cause::Focus;
}

void after_navigate(Session& s) {
  s.tool = tools::Tool{};
  s.fit_pending = true;
  s.cause = Cause::ChangeOfScope;
}

// The tool always resets; the path and a fit change only when the document on view no longer holds
// the current path.
void settle_on_viewed(Session& s) {
  s.tool = tools::Tool{};
  if (s.path.is_held_by(s.on_view())) return;
  s.path = BlockPath::opening(s.on_view());
  s.fit_pending = true;
  s.cause = Cause::ZoomToFit;
}

// A region whose scope has no path in the document on view lights nothing and moves nothing. In
// the same scope the camera only brings the region into view. Otherwise the scope changes, the
// tool resets, and the pending fit is cancelled so the focus survives the next frame.
void show_what_changed(Session& s, const WorkedRegion& region) {
  std::optional<BlockPath> path = BlockPath::showing(s.on_view(), region.scope);
  if (!path) return;
  light(s, region);
  const geom::Rect world = editor::model::to_canvas(region.region);
  if (*path == s.path) {
    s.camera.bring_into_view(world, true);
  } else {
    s.path = std::move(*path);
    s.tool = tools::Tool{};
    s.fit_pending = false;
    s.camera.focus_on(world, true);
  }
  s.cause = Cause::Focus;
}

// Unions the rectangles of the shapes the drawing still finds, widening min and max per axis; when
// none are found, the camera is left as it was.
void show_landed(Session& s, std::span<const ShapeId> shapes) {
  std::optional<geom::Rect> all;
  {
    const editor::drawing::DrawingView drawing = s.drawing_view();
    for (const ShapeId& id : shapes) {
      const std::optional<editor::model::ShapeRef> shape = drawing.shape(id);
      if (!shape) continue;
      const geom::Rect r = shape->gui_rect();
      if (!all) {
        all = r;
        continue;
      }
      all->min = {std::fminf(all->min.x, r.min.x), std::fminf(all->min.y, r.min.y)};
      all->max = {std::fmaxf(all->max.x, r.max.x), std::fmaxf(all->max.y, r.max.y)};
    }
  }
  if (all) s.camera.bring_into_view(*all, false);
}

}  // namespace tavrendol::kernel
