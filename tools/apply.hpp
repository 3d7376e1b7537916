#pragma once
// Applying what a tool or a command asks for. Every act that edits the
// drawing or picks a tool is applied here, through the drawing of the
// gesture the dispatcher opened (named by the transition's label) and seals
// afterwards, so that its edits are one history entry. Every other action
// goes back to the dispatcher; effects go to the shell.
//
// The drawing's read-only flag is the only state read besides the document.

#include "tools/act.hpp"
#include "tools/frame.hpp"
#include "tools/scripted_apply.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools {

ScriptedApply apply_transition(Transition transition, editor::drawing::Drawing& drawing);
ScriptedApply apply_scripted(Act act, editor::drawing::Drawing& drawing);

}  // namespace tavrendol::tools
