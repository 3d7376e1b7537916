/*
 * Lists a block's editable texts in a fixed cycle, finds the entry after a given one, and maps an
 * edit target's code and id to the text tool that edits it. advance chains these steps: it
 * rebuilds the cycle from the drawing on each call, looks up the next target, and returns a tool
 * switch only when that target has a tool.
 */
#include "tools/create/block_edit.hpp"

#include <algorithm>
#include <utility>

#include "tools/create/text_edit.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::create {

using doc::BlockId;
using doc::PinId;
using editor::drawing::Drawing;
using editor::drawing::DrawingView;
using doc::PinSide;

std::vector<EditTarget> edit_cycle(const DrawingView& drawing, BlockId block) {
  std::vector<EditTarget> cycle;
  const editor::model::ShapeId shape{editor::model::ShapeKind::Block, block.value};
  const std::optional<editor::model::ShapeRef> found = drawing.shape(shape);
  // A block not shown in this drawing gives an empty cycle, so next_target finds nothing and
  // advance ends.
  if (!found) return cycle;
  cycle.push_back({target::BLOCK_TITLE, block.value});
  // The type label is left out of the cycle while the block's owner is locked.
  if (!drawing.shape_owner_locked(shape)) cycle.push_back({target::TYPE_LABEL, block.value});

  struct Row {
    PinSide side;
    std::uint32_t slot;
    PinId pin;
  };
  std::vector<Row> rows;
  found->with_pins([&](PinId pin, const doc::Pin& record) {
    rows.push_back({record.slot.side, record.slot.offset, pin});
  });
  // West before East, by slot; the pins arrive by id, which breaks ties.
  std::ranges::stable_sort(rows, [](const Row& a, const Row& b) {
    const bool a_west = a.side == PinSide::West;
    const bool b_west = b.side == PinSide::West;
    if (a_west != b_west) return a_west;
    return a.slot < b.slot;
  });
  cycle.reserve(cycle.size() + 3 * rows.size());
  for (const Row& row : rows) {
    // Each side in the order its words stand from the outside in: a West
    // pin's tag stands outside its name, an East pin's beyond it.
    const std::uint32_t id = row.pin.value;
    if (row.side == PinSide::West) {
      cycle.push_back({target::PIN_TAG, id});
      cycle.push_back({target::PIN_NAME, id});
    } else {
      cycle.push_back({target::PIN_NAME, id});
      cycle.push_back({target::PIN_TAG, id});
    }
    cycle.push_back({target::PIN_TYPE, id});
  }
  return cycle;
}

EditTarget next_target(const DrawingView& drawing, BlockId block, EditTarget current) {
  const std::vector<EditTarget> cycle = edit_cycle(drawing, block);
  // Only the first equal entry counts. When current is the last entry the walk wraps to the title,
  // and a one-entry cycle returns current itself.
  const auto at = std::ranges::find(cycle, current);
  if (at == cycle.end()) return EditTarget{};
  const auto next = std::next(at);
  return next == cycle.end() ? cycle.front() : *next;
}

std::optional<Tool> tool_for_target(const DrawingView& drawing, std::uint32_t code, std::uint32_t id) {
  auto as_tool = [](auto made) -> std::optional<Tool> {
    if (!made) return std::nullopt;
    return Tool{std::move(*made)};
  };
  // Codes 0 to 5 are shape kinds, each opening the title of a shape of that kind.
  if (code <= 5) return as_tool(RenameTitle::new_with_shape(drawing, static_cast<editor::model::ShapeKind>(code), id));
  switch (code) {
    case target::TYPE_LABEL: return as_tool(RenameBlockType::new_with_rect(drawing, BlockId{id}));
    case target::PIN_NAME: return as_tool(RenamePin::new_with_anchor(drawing, PinId{id}, false));
    case target::PIN_TYPE: return as_tool(RetypePin::new_with_anchor(drawing, PinId{id}));
    case target::PIN_TAG: return as_tool(RenamePin::new_with_anchor(drawing, PinId{id}, true));
    case target::TEXT_BOX: return as_tool(EditTextBox::new_for(drawing, doc::TextId{id}));
    default: return std::nullopt;
  }
}

std::optional<Transition> advance(const DrawingView& drawing, BlockId block, EditTarget current) {
  const EditTarget next = next_target(drawing, block, current);
  if (next.kind == target::NONE) return std::nullopt;
  std::optional<Tool> tool = tool_for_target(drawing, next);
  if (!tool) return std::nullopt;
  return Transition{std::move(*tool)};
}

}  // namespace tavrendol::tools::create
