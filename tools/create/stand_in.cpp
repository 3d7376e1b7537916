// Stand-in frames of the creation and text-editing tools, until they are built: each paints the scope
// and asks for nothing. Delete this file with the commit that builds them.

#include "editor/widget/display.hpp"
#include "tools/create/block_edit.hpp"
#include "tools/create/stamp.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::create {

namespace {

std::optional<Transition> paint_only(const Frame& frame) {
  editor::widget::display::render(frame.drawing, frame.style);
  return std::nullopt;
}

}  // namespace

std::optional<Transition> widget(NewBlock&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(NewArea&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(AddPin&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(EditTextBox&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(RenamePin&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(RetypePin&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(RenameTitle&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(RenameBlockType&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(RenameRoute&, const Frame& frame) { return paint_only(frame); }

}  // namespace tavrendol::tools::create

namespace tavrendol::tools::stamp {

ScriptedApply stamp(Drawing&, std::uint8_t, geom::Pos2) { return ScriptedApply::stay(); }

}  // namespace tavrendol::tools::stamp

namespace tavrendol::tools::block_edit {

std::optional<Tool> tool_for_target(const Drawing&, std::uint32_t, std::uint32_t) { return std::nullopt; }

}  // namespace tavrendol::tools::block_edit
