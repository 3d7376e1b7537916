#pragma once
// Carrying out what a frame asked for: each act that is not a shell request,
// and the transition the active tool returned. A dispatch names a gesture
// after the request, lets the tools' applier apply whatever edits the
// drawing or picks a tool inside it, seals it into at most one commit, and
// then performs itself the session-level requests the applier hands back:
// diagnostics toggles, notices, the camera, the palette and the rest.
//
// Every request that edits the document opens a gesture of its own after the
// dispatch's, so it is one history entry. Effects and acts the applier keeps
// for itself never reach here from valid input; they are fatal.

#include <string_view>
#include <type_traits>
#include <utility>

#include "kernel/session.hpp"
#include "paint/text.hpp"
#include "tools/scripted_apply.hpp"
#include "tools/transition.hpp"

namespace tavrendol::kernel {

// An action is dispatched as the transition that carries it.
void dispatch(Session& session, tools::Transition transition, paint::TextLayout& text);

// What the dispatcher does with the applier's answer, after the gesture it
// was applied in has ended; `label` names that gesture, and exports lay text
// out through `text`. A handed-back action the applier keeps for itself, or
// an effect, is fatal.
void carry_out(Session& session, tools::ScriptedApply result, std::string_view label,
               paint::TextLayout& text);

// Runs one edit over the session's drawing in a gesture of its own, named
// `name`, sealed and submitted at once; the edit's result.
template <class Edit>
auto commit_gesture(Session& session, std::string_view name, Edit&& edit) {
  session.begin_gesture(name);
  if constexpr (std::is_void_v<std::invoke_result_t<Edit, editor::drawing::Drawing&>>) {
    {
      editor::drawing::Drawing drawing = session.drawing();
      std::forward<Edit>(edit)(drawing);
    }
    session.end_gesture();
  } else {
    auto result = [&] {
      editor::drawing::Drawing drawing = session.drawing();
      return std::forward<Edit>(edit)(drawing);
    }();
    session.end_gesture();
    return result;
  }
}

}  // namespace tavrendol::kernel
