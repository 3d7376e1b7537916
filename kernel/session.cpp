/*
 * Implements the session's own methods: construction, which document is on view, gesture sealing
 * and submission, the clock and camera easing, text answers, undo recording and rename tracking,
 * and the view models the chrome reads each frame. An edit runs from begin_gesture to end_gesture,
 * which seals the gesture against the document on view, submits the commit and may rebuild part of
 * the presentation. state() captures where the session stands; record_history and
 * account_for_rename feed it to the undo stack. The `naming` variant records whether the
 * container's name was seen or is still owed to the shell.
 */
#include "kernel/session.hpp"

#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "editor/widget/routing_scene.hpp"
#include "kernel/chrome/history.hpp"
#include "kernel/chrome/storage.hpp"
#include "kernel/shell_text.hpp"
#include "store/history/wall_time.hpp"

namespace tavrendol::kernel {

using tools::history::State;
using base::Level;
using doc::Document;
using paint::Vantage;
using tools::history::Cause;

namespace {

// The inset rectangle before the shell sends one: empty, so that placements
// centre in the canvas.
constexpr geom::Rect NO_INSET{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};

// Why the gesture refused edits, as the session's notices.
void take_notices(editor::present::Gesture& gesture, chrome::Notices& notices) {
  // Each notice is moved out and the list is cleared, so a notice reaches the session once even
  // when this runs several times in one gesture.
  for (std::string& text : gesture.notices) notices.push(std::move(text));
  gesture.notices.clear();
}

}  // namespace

Session::Session(store::facade::Doc history_, store::record::Identity author_)
    : history(std::move(history_)), author(std::move(author_)) {
  // The starting vantage has no pan and zoom 1, and the target equals it, so no easing starts.
  camera.current = Vantage{{0.0f, 0.0f}, 1.0f};
  camera.target = camera.current;
  camera.canvas = geom::Rect{{0.0f, 0.0f}, {0.0f, 0.0f}};
  camera.inset = NO_INSET;
  // move_noted starts true, so the first record_history does not record a camera move.
  camera.move_noted = true;
  animations = std::make_shared<paint::Cell<paint::Easing>>();
  seen_head = history.head().rev();
  naming = naming::Seen{history.container_name()};
  // A nonce already in the store is kept; a fresh one is minted only when the store has none.
  nonce = history.nonce().value_or(store::facade::DocumentNonce::mint());
}

Session Session::opening(store::facade::Doc history, store::record::Identity author) {
  Session s(std::move(history), std::move(author));
  s.theme = paint::Theme::from_embedded();
  s.path = editor::model::BlockPath::opening(s.history.head());
  State opened;
  opened.path = s.path.ids;
  opened.name = s.history.container_name();
  opened.rev = s.history.trail().top;
  opened.camera = s.camera.current;
  opened.cause = Cause::CameraMove;
  // The undo stack is rebuilt from the stored trail, with the opening state as its current point.
  s.undo = tools::history::UndoStack::reconstructed(s.history.trail(), opened);
  s.naming = naming::Seen{s.history.container_name()};
  return s;
}

// ------------------------------------------------------------------ which document

bool Session::read_only() const noexcept { return chrome::read_only(history, viewed.has_value()); }

editor::drawing::Drawing Session::drawing() {
  const Document& document = on_view();
  // The index is pointed at the document on view before the drawing is built from both.
  index.view(document);
  return editor::drawing::Drawing::make(document, index, path.ids, presentation, gesture);
}

editor::drawing::DrawingView Session::drawing_view() {
  const Document& document = on_view();
  index.view(document);
  return editor::drawing::DrawingView::make(document, index, path.ids, presentation, &gesture);
}

chrome::ScopePath Session::standing() { return chrome::ScopePath::of(view(), path); }

// An owed name wins over the container's, so undo states carry the name the session asked for
// before the shell has carried it out.
std::optional<std::string> Session::pending_name() const {
  return std::visit(base::Overloaded{
                        [](const naming::Seen& seen) { return seen.name; },
                        [](const naming::Owed& owed) { return std::optional<std::string>(owed.name); },
                    },
                    naming);
}

State Session::state() const {
  State s;
  s.path = path.ids;
  s.name = pending_name();
  if (std::optional<editor::model::Deletable> selected = tool.selection()) {
    tools::history::Selection selection{std::move(*selected), std::nullopt};
    // A route mark is kept only while the tool is editing a route.
    if (const auto* edit = std::get_if<tools::route::EditRoute>(&tool.value))
      selection.route_mark = edit->mark();
    s.selection = std::move(selection);
  }
  s.rev = history.trail().top;
  s.camera = camera.current;
  s.cause = cause;
  return s;
}

// ------------------------------------------------------------------ gestures

void Session::begin_gesture(std::string_view name) {
  take_notices(gesture, notices);
  // read_only() is read when the gesture opens, and the new gesture is given that value.
  gesture = editor::present::Gesture::open(editor::edit::Label::verb(name), read_only());
}

void Session::end_gesture() {
  base::Span span(Level::Info, SESSION_TARGET, "end_gesture");
  take_notices(gesture, notices);
  std::optional<editor::present::Sealed> sealed =
      editor::present::seal(on_view(), index, path.ids, presentation, gesture);
  // Settling the wires may have been refused too.
  take_notices(gesture, notices);
  // A gesture that did not seal leaves the session unchanged.
  if (!sealed) return;
  // The stamp from before submitting lets keep_ridden_scene check that the new head folded
  // straight from it.
  const doc::DocStamp was = on_view().stamp();
  submit(std::move(sealed->commit));
  keep_ridden_scene(sealed->ridden, was);
  // The index is rebuilt and the presentation reconstructed only when the seal reports a rider
  // region, and only after the commit, so both see the new head.
  if (!sealed->rider_region) return;
  {
    base::Span rebuilding(Level::Info, SESSION_TARGET, "doc_index");
    index.view(on_view());
  }
  presentation.reconstruct_within(index.view(on_view()), path.ids, *sealed->rider_region);
}

void Session::keep_ridden_scene(std::optional<doc::DocStamp> ridden, doc::DocStamp was) {
  auto& scene = presentation.routing_scene;
  // The scene is kept only when it was built for exactly the prediction the seal rode on.
  if (!ridden || scene == nullptr || scene->stamp != *ridden) return;
  // The head folded from `was` with the sealed commit holds the records of
  // the prediction the scene was made for: a paste of many records would
  // otherwise index all of them a second time, record by record alike.
  const doc::Lineage* lineage = on_view().lineage();
  // When the head did not fold directly from `was` by this commit, the scene is left untouched.
  if (lineage == nullptr || lineage->from != was) return;
  scene = editor::widget::retargeted(std::move(scene), on_view());
}

store::handle::WriteContext Session::write_context(const chrome::ScopePath& scope) const {
  return store::handle::WriteContext{
      .author = author, .scope = scope.ids, .scope_names = scope.names, .camera = centre()};
}

store::record::Camera Session::centre() const noexcept {
  const Vantage& v = camera.current;
  const float w = camera.canvas.max.x - camera.canvas.min.x;
  const float h = camera.canvas.max.y - camera.canvas.min.y;
  // For example, an 800×600 canvas with pan (100, 50) and zoom 2 centres on world (150, 125).
  return store::record::Camera{(w / 2.0f - v.pan.x) / v.zoom, (h / 2.0f - v.pan.y) / v.zoom, v.zoom};
}

void Session::submit(doc::Commit commit) {
  base::Span span(Level::Info, SESSION_TARGET, "submit");
  // The commit is dropped here, before the store is touched.
  if (read_only()) {
    base::debug(SESSION_TARGET, "a read-only session sealed a gesture; it is not recorded");
    return;
  }
  const chrome::ScopePath scope = standing();
  auto written = history.submit(std::move(commit), write_context(scope));
  if (written) return;
  // The store is left as it was, or read-only when it could not write; the
  // next frame shows either.
  if (const auto* fold = std::get_if<store::refusal::Fold>(&written.error().value)) {
    base::error(SESSION_TARGET, "the document refused a gesture built on its own head: {}", fold->error.message());
  } else {
    base::warn(SESSION_TARGET, "the edit was not recorded: {}", written.error().message());
  }
}

// ------------------------------------------------------------------ clock, camera and text

void Session::ticks(const event::Tick& tick) {
  std::optional<Duration> elapsed;
  // `elapsed` stays empty when the clock went backwards.
  if (tick.now >= clock.instant) elapsed = tick.now - clock.instant;
  clock = paint::Tick{tick.now, tick.step}.after(clock);
  if (!camera.animating) return;

  // A backwards clock gives f = 0 and no motion this tick. A gap longer than EASING_CAP uses the
  // fixed capped factor. Otherwise f = 1 − e^(−rate·dt), so the same total time moves pan by the
  // same fraction however it is split into ticks.
  float f = CAPPED_EASING_FACTOR;
  if (!elapsed || *elapsed <= EASING_CAP) {
    const float dt = elapsed ? paint::secs_f32(*elapsed) : 0.0f;
    f = 1.0f - std::exp(-EASING_RATE * dt);
  }
  const Vantage& target = camera.target;
  Vantage& current = camera.current;
  const float zoom = current.zoom + (target.zoom - current.zoom) * f;
  const geom::Vec2 pan{current.pan.x + (target.pan.x - current.pan.x) * f,
                       current.pan.y + (target.pan.y - current.pan.y) * f};
  current.zoom = kernel::clamped_zoom(zoom);
  current.pan = pan;
  const float off = std::hypot(pan.x - target.pan.x, pan.y - target.pan.y);
  // The camera snaps to its target within 0.001 of zoom and half a unit of pan, which ends the
  // animation. Otherwise it asks for an immediate repaint so the easing goes on.
  if (std::fabs(zoom - target.zoom) < 0.001f && off < 0.5f) {
    current = target;
    camera.animating = false;
  } else {
    asked_repaint(Duration{0});
  }
}

void Session::text(event::Text answer) {
  // An answer for any field other than the one being edited is dropped.
  if (!edit_field || *edit_field != answer.field) return;
  std::visit(base::Overloaded{
                 [](paint::text_outcome::Commit& c) { c.text = repaired(std::move(c.text)); },
                 [](paint::text_outcome::Advance& a) { a.text = repaired(std::move(a.text)); },
                 [](paint::text_outcome::Cancel&) {},
             },
             answer.outcome.value);
  pending_text = std::move(answer.outcome);
}

// ------------------------------------------------------------------ undo recording and naming

void Session::record_history(const State& before, Duration now) {
  const bool new_revisions = history.head().rev() > seen_head;
  // new_revisions is computed before seen_head is raised, and std::max keeps seen_head from going
  // down.
  seen_head = std::max(seen_head, history.head().rev());
  if (landed) {
    // The state a history step landed on is an undo point at once.
    landed = false;
    undo.landed(state());
    return;
  }
  // observe clears move_noted when the user moves the camera. Here the move is noted once as the
  // cause.
  if (!camera.move_noted) {
    cause = Cause::CameraMove;
    camera.move_noted = true;
  }
  // New revisions override a camera-move cause.
  if (new_revisions) cause = Cause::Edit;
  const State after = state();
  if (new_revisions) {
    // With new revisions, the before/after pair is recorded as an edit; otherwise only the current
    // state is fed, with the time.
    undo.edited(now, before, after);
  } else {
    undo.feed(now, after);
  }
}

void Session::account_for_rename() {
  std::optional<std::string> current = history.container_name();
  // Each call resets `naming` to what the container is called now, so an owed name is settled
  // here.
  const Naming old = std::exchange(naming, naming::Seen{current});
  if (const auto* owed = std::get_if<naming::Owed>(&old)) {
    // The shell did not carry the rename out: where the session stands is
    // an undo point under the name the container kept.
    if (current != owed->name) undo.landed(state());
    return;
  }
  const std::optional<std::string>& previous = std::get<naming::Seen>(old).name;
  // A rename is recorded only when the container had a name both before and after and the two
  // differ. The before state carries the old name, and the after state carries the new one with
  // cause Rename.
  if (!previous || !current || *previous == *current) return;
  State before = state();
  before.name = previous;
  cause = Cause::Rename;
  const State after = state();
  undo.edited(clock.instant, before, after);
}

std::optional<tools::Effect> Session::owed_rename() const {
  const auto* owed = std::get_if<naming::Owed>(&naming);
  // Nothing is owed once the container already bears the owed name.
  if (owed == nullptr || history.container_name() == owed->name) return std::nullopt;
  return tools::Effect{tools::effect::RenameDocument{owed->name}};
}

// ------------------------------------------------------------------ title, palette, repaint, assets

std::string Session::window_title() const { return chrome::window_title(history); }

paint::Palette Session::palette() const { return theme.palette.toned(viewed.has_value()); }

void Session::paint_in(const paint::Palette& palette) {
  theme.palette = palette;
  asked_repaint(Duration{0});
}

void Session::asked_repaint(std::optional<Duration> delay) {
  if (!delay) return;
  // The earliest requested repaint wins; an empty delay requests nothing.
  if (!repaint || *delay < *repaint) repaint = delay;
}

void Session::hand_out_assets(paint::Images images) {
  for (auto& [digest, asset] : images) {
    // insert returns false for a digest handed out before, so each asset is handed off at most
    // once per session.
    if (!handed_out.insert(digest).second) continue;
    handoffs.push_back(Handoff{handoff::Asset{digest, std::move(asset)}});
  }
}

// ------------------------------------------------------------------ commands

bool Session::scope_unlocked() { return !drawing_view().current_locked(); }

Consequences Session::consequences() {
  const State current = state();
  const doc::Trail& trail = history.trail();
  auto consequence = [&](bool redo) -> std::optional<chrome::Consequence> {
    // The peeked state picks one of three labels. A revision change takes the label recorded for
    // the trail's last undo or redo entry, a name change takes a rename label, and anything else
    // takes its cause's label.
    std::optional<State> target = undo.peek(redo, current);
    if (!target) return std::nullopt;
    if (target->rev != current.rev) {
      const auto& stack = redo ? trail.redo : trail.undo;
      std::string label;
      if (!stack.empty())
        if (std::optional<std::string_view> recorded = history.label_at(stack.back().rev)) label = *recorded;
      return chrome::Consequence{std::move(label), 0};
    }
    if (target->name != current.name) {
      // A rename step needs a name on both sides; otherwise no consequence is offered.
      if (!target->name || !current.name) return std::nullopt;
      const std::string& from = redo ? *current.name : *target->name;
      const std::string& to = redo ? *target->name : *current.name;
      return chrome::Consequence{tools::history::Rename::label(from, to), 1};
    }
    return chrome::Consequence{std::string(tools::history::label(target->cause)), 2};
  };
  return Consequences{consequence(false), consequence(true)};
}

tools::CommandSet Session::available_commands(bool unlocked) {
  const Consequences steps = consequences();
  const editor::drawing::DrawingView d = drawing_view();
  return tools::CommandSet::available(tools::CommandContext{
      .viewed_rev = viewed_rev(),
      .tool = tool,
      .drawing = d,
      .undo = chrome::situation_of(steps.undo),
      .redo = chrome::situation_of(steps.redo),
      .pins_unlocked = unlocked,
      .read_only = chrome::container_read_only(history),
  });
}

// ------------------------------------------------------------------ view models

store::history::Rows Session::history_rows() { return history_shown.of(history.history_source(), history.tags()); }

chrome::NavTree Session::nav_tree() {
  // The previous tree is passed in along with the view, path and selected blocks, and the result
  // replaces the cache.
  nav_cache = chrome::NavTree::following(nav_cache, view(), path, chrome::selected_blocks(tool.selection()));
  return nav_cache;
}

chrome::Ground Session::ground() const { return chrome::ground(theme, palette()); }

editor::model::ToolKind displayed_kind(editor::model::ToolKind kind) noexcept {
  using editor::model::ToolKind;
  // Every tool not listed here is shown as Select.
  switch (kind) {
    case ToolKind::NewBlock:
    case ToolKind::NewArea:
    case ToolKind::AddPin:
    case ToolKind::AddPort:
    case ToolKind::AddText:
    case ToolKind::Route:
      return kind;
    default:
      return ToolKind::Select;
  }
}

editor::model::ToolKind Session::displayed_tool() const noexcept { return displayed_kind(tool.kind()); }

chrome::TopBar Session::top_bar(const store::history::Rows& rows) {
  Consequences steps = consequences();
  // The age of a viewed revision comes from the first row standing for it.
  std::span<const store::history::Row> viewed_row;
  if (viewed) {
    const std::uint64_t rev = viewed->rev.value;
    // Both sources give the row of rev r at index r − 1; a row found
    // elsewhere is looked for.
    if (rev >= 1 && rev <= rows.size() && rows[rev - 1].rev == rev) {
      viewed_row = std::span(&rows[rev - 1], 1);
    } else {
      // A linear search is the fallback; when no row matches, the top bar gets no row.
      const auto it = std::find_if(rows.begin(), rows.end(), [&](const store::history::Row& r) { return r.rev == rev; });
      if (it != rows.end()) viewed_row = std::span(&*it, 1);
    }
  }
  return chrome::top_bar(history, chrome::TopBarInput{
                                  .viewed = viewed ? std::optional(viewed->rev.value) : std::nullopt,
                                  .rows = viewed_row,
                                  .now = store::history::now(),
                                  .name = pending_name().value_or(std::string()),
                                  .path = standing(),
                                  .undo = std::move(steps.undo),
                                  .redo = std::move(steps.redo),
                              });
}

chrome::Reading Session::reading() {
  const std::optional<editor::model::Deletable> selection = tool.selection();
  return chrome::reading(history, chrome::ReadingInput{
                                  .author = author.name,
                                  .rev = rev_on_view(),
                                  .view = view(),
                                  .path = path,
                                  .selection = selection,
                                  .tool_kind = displayed_tool(),
                                  .hover = last_hover,
                                  .zoom = camera.current.zoom,
                              });
}

std::uint64_t Session::selection_count() const { return chrome::selection_count(tool.selection()); }

std::optional<chrome::Overlay> Session::overlay(const std::optional<geom::Rect>& rect,
                                                const tools::CommandSet& commands) {
  // There is no overlay without both a rectangle and a selection.
  if (!rect || !tool.selection()) return std::nullopt;
  return chrome::Overlay::of(drawing_view(), theme, *rect, selection_count(), commands);
}

std::vector<chrome::Notice> Session::notice_list() const { return chrome::notices(notices, history); }

std::optional<std::string> Session::landed_note(std::uint64_t head_before) const {
  return chrome::landed(history, head_before);
}

}  // namespace tavrendol::kernel
