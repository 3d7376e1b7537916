// Stand-in frames of the creation and text-editing tools, until they are built: each paints the scope
// and asks for nothing. Delete this file with the commit that builds them.

#include "editor/widget/display.hpp"
#include "paint/canvas.hpp"
#include "tools/create/block_edit.hpp"
#include "tools/create/stamp.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::create {

namespace {

// Renders the scope in the frame's style and returns no transition, so the tool keeps its state.
std::optional<Transition> paint_only(const Frame& frame) {
  editor::widget::display::render(frame.drawing, frame.style);
  return std::nullopt;
}

}  // namespace

// Each frame below only paints through paint_only; none reads the interaction or the tool's own
// state, so none ever opens a field or leaves.
std::optional<Transition> widget(NewBlock&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(NewArea&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(AddPin&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(EditTextBox&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(RenamePin&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(RetypePin&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(RenameTitle&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(RenameBlockType&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(RenameRoute&, const Frame& frame) { return paint_only(frame); }

// No block is ever made from the two corners, so a drag or two-click creation ends with no
// transition.
std::optional<Transition> new_block::create(Drawing&, geom::Pos2, geom::Pos2) { return std::nullopt; }

// Each maker here returns none, so a caller never gets a naming tool to switch to.
std::optional<RenamePin> RenamePin::new_with_anchor(const Drawing&, PinId, bool) { return std::nullopt; }
std::optional<RetypePin> RetypePin::new_with_anchor(const Drawing&, PinId) { return std::nullopt; }
std::optional<RenameTitle> RenameTitle::new_with_shape(const Drawing&, ShapeKind, std::uint32_t) {
  return std::nullopt;
}
// Goes straight to selecting the shape with the resize tool instead of naming its title.
Transition RenameTitle::action(const Drawing&, ShapeKind kind, std::uint32_t id) {
  return Transition{Tool{select::ResizeBlock::selecting(ShapeId{kind, id})}};
}
std::optional<RenameBlockType> RenameBlockType::new_with_rect(const Drawing&, BlockId) { return std::nullopt; }
std::optional<RenameRoute> RenameRoute::new_with_route_and_label(const Drawing&, RouteId, RouteLabelId,
                                                                 const Style&) {
  return std::nullopt;
}
std::optional<EditTextBox> EditTextBox::new_for(const Drawing&, TextId) { return std::nullopt; }

// Each key hashes a fixed string together with the ids the field edits; the route and text-box
// keys hash only their string, so every field of either kind shares one key.
std::uint64_t RenamePin::field_key() const noexcept { return paint::canvas::hash_of("pin_edit", pin.value, tag); }
std::uint64_t RetypePin::field_key() const noexcept { return paint::canvas::hash_of("pin_type_edit", pin.value); }
std::uint64_t RenameTitle::field_key() const noexcept {
  return paint::canvas::hash_of("title_edit", ShapeId{kind, id});
}
std::uint64_t RenameBlockType::field_key() const noexcept {
  return paint::canvas::hash_of("block_type_edit", block.value);
}
std::uint64_t RenameRoute::field_key() const noexcept { return paint::canvas::hash_of("route_name_edit"); }
std::uint64_t EditTextBox::field_key() const noexcept { return paint::canvas::hash_of("text_box_edit"); }

}  // namespace tavrendol::tools::create

namespace tavrendol::tools::stamp {

// This stamp creates nothing and stays, whatever kind byte and point it gets.
ScriptedApply stamp(Drawing&, std::uint8_t, geom::Pos2) { return ScriptedApply::stay(); }

}  // namespace tavrendol::tools::stamp

namespace tavrendol::tools::block_edit {

// For the block edit cycle: no tool for any target, an empty cycle, a default target, and no
// transition for an advance.
std::optional<Tool> tool_for_target(const Drawing&, std::uint32_t, std::uint32_t) { return std::nullopt; }
std::vector<EditTarget> edit_cycle(const Drawing&, BlockId) { return {}; }
EditTarget next_target(const Drawing&, BlockId, EditTarget) { return EditTarget{}; }
std::optional<Transition> advance(const Drawing&, BlockId, EditTarget) { return std::nullopt; }

}  // namespace tavrendol::tools::block_edit
