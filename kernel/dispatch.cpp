/*
 * Runs a transition on a fresh drawing inside a gesture named after the transition's label, then
 * carries out the applier's answer. A returned tool replaces the session's tool, Stay changes
 * nothing, and a handed-back action goes to `perform`. `perform` either changes session state
 * directly or, for an edit, opens a gesture of its own through `commit_gesture`. The order
 * begin_gesture, apply, end_gesture, carry_out matters: the drawing is dropped before its gesture
 * ends, and any handed-back edit starts only after that.
 */
#include "kernel/dispatch.hpp"

#include <string>
#include <type_traits>
#include <variant>

#include "base/fatal.hpp"
#include "base/overloaded.hpp"
#include "editor/widget/clipboard.hpp"
#include "kernel/export_bridge.hpp"
#include "kernel/history_walk.hpp"
#include "kernel/shell_acts.hpp"
#include "tools/apply.hpp"
#include "tools/effect.hpp"
#include "tools/history/undo_stack.hpp"

namespace tavrendol::kernel {

namespace action = tools::action;
using editor::edit::Clipboard;

namespace {

// What `copy` takes from a view of the session's drawing.
template <class Copy>
std::optional<Clipboard> copy_from(kernel::Session& session, Copy copy) {
  // A fresh view is taken for each copy, so the copy sees the document as the dispatch's gesture
  // left it.
  const editor::drawing::DrawingView drawing = session.drawing_view();
  return copy(drawing);
}

// A handed-back action: the session's part of it.
void perform(kernel::Session& session, const tools::Action& act, std::string_view label,
             paint::TextLayout& text) {
  // The diagnostics toggles flip a session flag with no gesture, so each repeat of the action
  // turns the flag back.
  std::visit(
      base::Overloaded{
          [&](const action::RouterDiagnostics&) { session.router_diagnostics = !session.router_diagnostics; },
          [&](const action::FrameRateDiagnostics&) { session.frame_rate = !session.frame_rate; },
          [&](const action::CopyShapes& a) {
            copied(session, copy_from(session, [&](const editor::drawing::DrawingView& d) {
                     return editor::widget::copy_selection(d, a.shapes);
                   }));
          },
          [&](const action::CopyPins& a) {
            copied(session,
                   copy_from(session, [&](const editor::drawing::DrawingView& d) { return editor::widget::copy_pins(d, a.pins); }));
          },
          // A cut is a gesture of its own after the dispatch's (empty) one;
          // what it selected is gone, so the select tool follows.
          [&](const action::CutShapes& a) {
            // The nonce is read before `commit_gesture` begins its gesture, and the cut receives
            // it as its key.
            const std::uint64_t key = session.nonce.value;
            copied(session, commit_gesture(session, label, [&](editor::drawing::Drawing& d) {
                     return editor::widget::cut_selection(d, a.shapes, key);
                   }));
            // A default Tool replaces the active one, because the shapes it held are gone.
            session.tool = tools::Tool{};
          },
          [&](const action::CutPins& a) {
            const std::uint64_t key = session.nonce.value;
            copied(session, commit_gesture(session, label, [&](editor::drawing::Drawing& d) {
                     return editor::widget::cut_pins(d, a.pins, key);
                   }));
            session.tool = tools::Tool{};
          },
          [&](const action::Paste& a) { paste(session, a.text); },
          [&](const action::ExpandBlock& a) {
            // Every change of path is followed by `after_navigate`.
            session.path.push(a.block);
            after_navigate(session);
          },
          [&](const action::Zoom& a) { zoom(session, a.out != 0); },
          [&](const action::SetPath& a) {
            session.path.ids = a.path;
            after_navigate(session);
          },
          [&](const action::GoUp&) {
            // At the outermost scope GoUp does nothing, and `after_navigate` is not called.
            if (session.path.ids.empty()) return;
            session.path.ids.pop_back();
            after_navigate(session);
          },
          [&](const action::Acknowledge& a) { session.notices.acknowledge(a.notice); },
          [&](const action::FitToRect& a) { session.fit_to_rect(a.rect); },
          [&](const action::NavSelect& a) { nav_select(session, a.block, a.extend != 0); },
          [&](const action::Undo&) { step_history(session, false); },
          [&](const action::Redo&) { step_history(session, true); },
          [&](const action::Nudge& a) { nudge_selection(session, a.dx, a.dy); },
          [&](const action::FitContent&) {
            // The next frame measures the content before its canvas is
            // drawn, so the fitted camera is what it shows.
            session.fit_pending = true;
            session.cause = tools::history::Cause::ZoomToFit;
          },
          [&](const action::Export& a) {
            ExportedFile content = export_content(session, text, a.format, a.shapes);
            // The exported content goes back to the shell as a file under the sheet's name.
            hands_back(session, Handoff{handoff::File{session.sheet.name, std::move(content)}});
          },
          [&](const action::SetIcon& a) { set_icon(session, a.block, a.asset, label); },
          [&](const action::PlaceImage& a) { place_picked_image(session, a.asset, label); },
          [&](const action::ViewRev& a) { view_rev(session, a.rev); },
          [&](const action::ViewHead&) { view_head(session); },
          [&](const action::PaintIn& a) { session.paint_in(a.palette); },
          [&](const action::TagRev& a) { tag_rev(session, a.rev, a.tag, a.remove != 0); },
          // The applier applies these itself and never hands them back.
          [&](const auto&) { base::unreachable(std::string(label) + " is not the dispatcher's to apply"); },
      },
      act.value);
}

}  // namespace

void dispatch(Session& session, tools::Transition transition, paint::TextLayout& text) {
  // The label is copied before the transition is moved into the applier, so it stays valid for
  // `carry_out` and `perform`.
  const std::string label(transition.label());
  session.begin_gesture(label);
  tools::ScriptedApply result = [&] {
    // The drawing exists only inside the lambda, so it is destroyed before `end_gesture` seals the
    // gesture.
    editor::drawing::Drawing drawing = session.drawing();
    return tools::apply_transition(std::move(transition), drawing);
  }();
  // The gesture is ended before `carry_out`, so a cut or another edit handed back opens its own
  // gesture and becomes a separate history entry.
  session.end_gesture();
  carry_out(session, std::move(result), label, text);
}

void carry_out(Session& session, tools::ScriptedApply result, std::string_view label,
               paint::TextLayout& text) {
  std::visit(base::Overloaded{
                 [&](tools::Tool& tool) { session.tool = std::move(tool); },
                 [](tools::scripted::Stay&) {},
                 [&](tools::scripted::HandBack& back) { perform(session, back.action, label, text); },
                 [](tools::Effect& effect) {
                   // Effects are the shell's to perform, so one reaching the dispatcher is fatal
                   // and the message names the effect.
                   base::unreachable("the shell performs " + std::string(tools::name(effect)) + " itself");
                 },
             },
             result.value);
}

}  // namespace tavrendol::kernel
