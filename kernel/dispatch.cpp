#include "kernel/dispatch.hpp"

#include <string>
#include <type_traits>
#include <variant>

#include "base/fatal.hpp"
#include "base/overloaded.hpp"
#include "tools/apply.hpp"
#include "tools/effect.hpp"
#include "tools/history/undo_stack.hpp"

namespace tavrendol::kernel {

namespace action = tools::action;

namespace {

// A handed-back action: the session's part of it.
void perform(session::Session& session, const tools::Action& act, std::string_view label) {
  std::visit(base::Overloaded{
                 [&](const action::RouterDiagnostics&) { session.router_diagnostics = !session.router_diagnostics; },
                 [&](const action::FrameRateDiagnostics&) { session.frame_rate = !session.frame_rate; },
                 [&](const action::Acknowledge& a) { session.notices.acknowledge(a.notice); },
                 [&](const action::FitToRect& a) { session.fit_to_rect(a.rect); },
                 [&](const action::FitContent&) {
                   // The next frame measures the content before its canvas
                   // is drawn, so the fitted camera is what it shows.
                   session.fit_pending = true;
                   session.cause = tools::history::Cause::ZoomToFit;
                 },
                 [&](const action::PaintIn& a) { session.paint_in(a.palette); },
                 // The session's side of these is still to come; they are
                 // accepted and change nothing until then.
                 [](const action::CopyShapes&) {}, [](const action::CopyPins&) {}, [](const action::CutShapes&) {},
                 [](const action::CutPins&) {}, [](const action::Paste&) {}, [](const action::ExpandBlock&) {},
                 [](const action::Zoom&) {}, [](const action::SetPath&) {}, [](const action::GoUp&) {},
                 [](const action::NavSelect&) {}, [](const action::Undo&) {}, [](const action::Redo&) {},
                 [](const action::Nudge&) {}, [](const action::Export&) {}, [](const action::SetIcon&) {},
                 [](const action::PlaceImage&) {}, [](const action::ViewRev&) {}, [](const action::ViewHead&) {},
                 [](const action::TagRev&) {},
                 // The applier applies these itself and never hands them back.
                 [&](const auto&) {
                   base::unreachable(std::string(label) + " is not the dispatcher's to apply");
                 },
             },
             act.value);
}

}  // namespace

void dispatch(session::Session& session, tools::Transition transition, paint::text::TextLayout&) {
  const std::string label(transition.label());
  session.begin_gesture(label);
  tools::ScriptedApply result = [&] {
    session::Drawing drawing = session.drawing();
    return tools::commands::apply_transition(std::move(transition), drawing);
  }();
  session.end_gesture();
  carry_out(session, std::move(result), label);
}

void carry_out(session::Session& session, tools::ScriptedApply result, std::string_view label) {
  std::visit(base::Overloaded{
                 [&](tools::Tool& tool) { session.tool = std::move(tool); },
                 [](tools::scripted::Stay&) {},
                 [&](tools::scripted::HandBack& back) { perform(session, back.action, label); },
                 [](tools::Effect& effect) {
                   base::unreachable("the shell performs " + std::string(tools::name(effect)) + " itself");
                 },
             },
             result.value);
}

}  // namespace tavrendol::kernel
