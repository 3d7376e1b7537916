#pragma once
// The editing session of one open document: the document facade and its
// caches, the open gesture, the undo history, the theme, the active tool,
// the opened block path, the camera, the pointer resolver, the clock, the
// repaint request, the notices and what waits to be handed to the shell. The
// caller owns the session and passes it to every frame.
//
// Sections: the session's state; which document a frame works on and when
// the session is read-only; the gesture life cycle (begin, end, submit); the
// clock and the camera's easing; the per-frame undo recording and the
// bookkeeping of the container's name; the window title, palette, repaint
// request and asset handoffs; the commands on offer; the panels' view
// models.
//
// Storage refusals never leave the session: they are logged where they
// happen, and a store that can no longer write leaves the session read-only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/hash.hpp"
#include "doc/index.hpp"
#include "doc/rev.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/path.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"
#include "editor/widget/spatial.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "kernel/camera.hpp"
#include "kernel/chrome/ground.hpp"
#include "kernel/chrome/nav_tree.hpp"
#include "kernel/chrome/notices.hpp"
#include "kernel/chrome/overlay.hpp"
#include "kernel/chrome/reading.hpp"
#include "kernel/chrome/scope_path.hpp"
#include "kernel/chrome/top_bar.hpp"
#include "kernel/event.hpp"
#include "kernel/handoff.hpp"
#include "kernel/pointer.hpp"
#include "kernel/sheet.hpp"
#include "paint/easing.hpp"
#include "paint/interaction.hpp"
#include "paint/palette.hpp"
#include "paint/record.hpp"
#include "paint/theme.hpp"
#include "store/facade/doc.hpp"
#include "store/facade/document_nonce.hpp"
#include "store/history/row.hpp"
#include "store/history/rows.hpp"
#include "store/record/identity.hpp"
#include "tools/command.hpp"
#include "tools/effect.hpp"
#include "tools/history/undo_stack.hpp"
#include "tools/spotlight.hpp"
#include "tools/tool.hpp"

namespace tavrendol::kernel {

inline constexpr std::string_view SESSION_TARGET = "tavrendol_kernel::session";

// Whether the container's name is as last seen, or owed: a history step
// restored another name that the shell has yet to give the container.
namespace naming {
struct Seen {
  std::optional<std::string> name;
  friend bool operator==(const Seen&, const Seen&) = default;
};
struct Owed {
  std::string name;
  friend bool operator==(const Owed&, const Owed&) = default;
};
}  // namespace naming
using Naming = std::variant<naming::Seen, naming::Owed>;

// An old revision on view, read-only.
struct Viewed {
  doc::Document document;
  doc::Rev rev;
};

// What the next undo and the next redo would do.
struct Consequences {
  std::optional<chrome::Consequence> undo;
  std::optional<chrome::Consequence> redo;
};

// The easing of the camera above this much time per tick stays at the
// factor of 100 ms, so that a stalled frame does not jump to the target.
inline constexpr Duration EASING_CAP = std::chrono::milliseconds{100};
inline constexpr float EASING_RATE = 16.0f;             // per second
inline constexpr float CAPPED_EASING_FACTOR = 0.79810345f;  // 1 − e^(−1.6)

struct Session {
  // --- state -------------------------------------------------------------------
  // The diagram's stored history (the store's facade): its head, trail and
  // every revision, wherever they are kept.
  store::facade::Doc history;
  store::record::Identity author;
  doc::DocIndex index;
  editor::present::Presentation presentation;
  editor::widget::CachedIndex spatial;
  // What the last frame's drawing found of its routes, for the next one's.
  editor::drawing::RoutesMemo drawn_routes;
  // The visible blocks, pins and wires the last frame's drawing listed.
  editor::drawing::SceneLists drawn_lists;
  editor::present::Gesture gesture;
  paint::Theme theme;
  editor::model::BlockPath path;
  tools::history::UndoStack undo;
  Naming naming;
  std::vector<Handoff> handoffs;
  chrome::Notices notices;
  tools::Tool tool;
  Camera camera;
  Resolver resolver;
  tools::Spotlighter spotlight;
  // The last tick: its step (elapsed) and its time (instant).
  paint::Tick clock;
  std::optional<Duration> repaint;
  // The animations of every frame's recording, kept across frames.
  paint::SharedEasing animations;
  // The head revision the undo recording last saw.
  doc::Rev seen_head;
  std::optional<Viewed> viewed;
  std::set<doc::AssetHash> handed_out;
  // The pointer over the canvas in screen pixels, as the resolver last saw it.
  std::optional<geom::Pos2> pointer;
  // World points the kernel frame remembers for pasting, placing and the
  // status line.
  std::optional<geom::Pos2> last_hover;
  std::optional<geom::Pos2> last_click;
  // The identity of the edit field the previous frame showed.
  std::optional<std::uint64_t> edit_field;
  // How many operations and points the previous frame drew: the next
  // frame's recording takes that room up front, so that it grows in place.
  std::size_t drawn_ops = 0;
  std::size_t drawn_points = 0;
  std::optional<paint::TextOutcome> pending_text;
  // A history step landed this frame.
  bool landed = false;
  bool router_diagnostics = false;
  bool frame_rate = false;
  // Fit the camera to the content at the start of the next frame.
  bool fit_pending = false;
  tools::history::Cause cause = tools::history::Cause::CameraMove;
  // The last navigation tree, whose nodes the next one shares while the
  // document on view is the same value.
  chrome::NavTree nav_cache;
  // The history panel's rows as the last frame showed them, followed to
  // the history as it stands by the next one.
  store::history::Following history_shown;
  // The name, title block and colour scheme exports are handed out with.
  Sheet sheet;
  // The key a cut records and a paste compares: the container's nonce, or
  // one minted for the session when the history lives in memory.
  store::facade::DocumentNonce nonce;

  // --- opening -----------------------------------------------------------------
  // Every field but the two given at its default; `opening` makes a session
  // ready for its first frame.
  Session(store::facade::Doc history, store::record::Identity author);

  // The head document's opening path, the undo history rebuilt from the
  // document's trail, the container's name as seen; everything else at its
  // default.
  static Session opening(store::facade::Doc history, store::record::Identity author);

  // --- which document ----------------------------------------------------------
  const doc::Document& head() const noexcept { return history.head(); }
  // The old revision being viewed, else the head.
  const doc::Document& on_view() const noexcept { return viewed ? viewed->document : history.head(); }
  std::uint64_t rev_on_view() const noexcept { return (viewed ? viewed->rev : history.head().rev()).value; }
  std::optional<doc::Rev> viewed_rev() const noexcept {
    return viewed ? std::optional(viewed->rev) : std::nullopt;
  }
  // The container refuses writes, or an old revision is on view.
  bool read_only() const noexcept;
  // The document on view with its index, brought up to date.
  doc::DocIndex::View view() { return index.view(on_view()); }
  // The frame's editing view of the opened scope; reads see the gesture's
  // prediction.
  editor::drawing::Drawing drawing();
  // The same view for a query that authors nothing: it holds neither the
  // presentation nor the gesture.
  editor::drawing::DrawingView drawing_view();
  // The opened path with its blocks' names in the document on view.
  chrome::ScopePath standing();
  // The undo point of where the session stands now.
  tools::history::State state() const;
  // The document's pending name: the owed one, else the one last seen.
  std::optional<std::string> pending_name() const;
  // What a step, a tag or a submission records about where the session
  // stands: the author, the opened path with its names and the camera.
  // The path and names live in `scope`, which must outlive the context.
  store::handle::WriteContext write_context(const chrome::ScopePath& scope) const;

  // --- gestures ----------------------------------------------------------------
  // Drops the open gesture unsealed and opens an empty one under `name`,
  // read-only when the session is.
  void begin_gesture(std::string_view name);
  // Seals what the gesture authored into one commit and submits it; when
  // sealing settled wires, rebuilds the index for the new head and the routes
  // within the settled region. Both take over, as session notices, why the
  // gesture refused edits.
  void end_gesture();
  // Records the commit as the next revision. A read-only session drops it;
  // refusals are logged.
  void submit(doc::Commit commit);
  // Brings the presentation's routing scene, made for the prediction whose
  // stamp is `ridden`, to the head when the head was just folded from the
  // value stamped `was` with a commit of that prediction's operations alone.
  void keep_ridden_scene(std::optional<doc::DocStamp> ridden, doc::DocStamp was);

  // --- clock, camera and text answers --------------------------------------------
  // Advances the clock and eases the camera toward its target.
  void ticks(const event::Tick& tick);
  // Keeps the answer when it names the field the previous frame showed; the
  // edited text is repaired to UTF-8 first.
  void text(event::Text text);
  // The world point at the canvas centre and the zoom, as steps record them.
  store::record::Camera centre() const noexcept;
  // The camera's placements the kernel and the dispatcher ask for.
  void fit_content(const geom::Rect& world) { camera.fit_content(world); }
  void fit_to_rect(const geom::Rect& world) { camera.fit_to_rect(world); }

  // --- undo recording and the container's name ----------------------------------
  // Once per frame after dispatch: the frame's undo point.
  void record_history(const tools::history::State& before, Duration now);
  // At the start of every frame: notices a container renamed since the last
  // frame, or a rename that was owed and not carried out.
  void account_for_rename();
  // The rename the shell still owes the container.
  std::optional<tools::Effect> owed_rename() const;

  // --- title, palette, repaint, assets --------------------------------------------
  std::string window_title() const;
  paint::Palette palette() const;
  void paint_in(const paint::Palette& palette);
  // Keeps the earliest request until the view takes it; none asks nothing.
  void asked_repaint(std::optional<Duration> delay);
  // Queues every image the frame drew that was not handed out before, in
  // digest order.
  void hand_out_assets(paint::Images images);

  // --- commands ------------------------------------------------------------------
  // The opened scope block's pins may change (it is not locked).
  bool scope_unlocked();
  tools::CommandSet available_commands(bool unlocked);
  // What the next undo and redo would do, for the commands and the top bar.
  Consequences consequences();

  // --- view models -----------------------------------------------------------------
  // The history rows, shared with the ones the last frame showed where the
  // history has not changed.
  store::history::Rows history_rows();
  chrome::NavTree nav_tree();
  chrome::Ground ground() const;
  editor::model::ToolKind displayed_tool() const noexcept;
  // The age of a viewed revision comes from these rows (`history_rows`).
  chrome::TopBar top_bar(const store::history::Rows& rows);
  chrome::Reading reading();
  std::optional<chrome::Overlay> overlay(const std::optional<geom::Rect>& rect,
                                         const tools::CommandSet& commands);
  std::vector<chrome::Notice> notice_list() const;
  std::optional<std::string> landed_note(std::uint64_t head_before) const;
  std::uint64_t selection_count() const;
};

// The kind a tool shows as active: the creation tools and the route tool
// show themselves, every other tool shows Select.
editor::model::ToolKind displayed_kind(editor::model::ToolKind kind) noexcept;

}  // namespace tavrendol::kernel
