#pragma once
// Dragging one pin to another slot, on either side of its block
// (`MovePin`), or several selected pins together by whole slots
// (`MoveMultiPin`). Both show the pins where they would land, guides to the
// other pins' rows and previews of the moving pins' wires, and author the
// relocation on release.
//
// Slots are 45 canvas units apart; drags are kept unsnapped.

#include <cstdint>
#include <optional>
#include <vector>

#include "doc/id.hpp"
#include "doc/values.hpp"
#include "editor/widget/alignment.hpp"
#include "geom/pos2.hpp"
#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::move {

struct MovePin {
  // Canvas units since the press; the vertical part is clamped to the block.
  geom::Vec2 drag{};
  // None while waiting for a drag to start on a pin part.
  std::optional<doc::PinId> pin;
  // The pin's position along its side at the press (canvas units).
  float start = 0.0f;
  doc::PinSide side = doc::PinSide::West;

  // Dragging the pin from where the press found it, drag (0, 0).
  static MovePin dragging(doc::PinId pin, float start, doc::PinSide side) { return MovePin{{}, pin, start, side}; }
  friend bool operator==(const MovePin&, const MovePin&) = default;
};
void preview(MovePin& tool, const Frame& frame);
std::optional<Transition> widget(MovePin& tool, const Frame& frame);

// The slot the pin would take on `side` at `position` along it; none when
// the pin or the shape showing it is not in the scope or is not a block.
std::optional<std::uint32_t> drop_candidate(const editor::drawing::DrawingView& drawing, doc::PinId pin, doc::PinSide side,
                                            float position);

struct MoveMultiPin {
  std::vector<doc::PinId> pins;
  // Canvas units since the press.
  geom::Vec2 drag{};
  // The last pointer position, starting at the press point.
  geom::Pos2 pointer{};

  // Dragging these pins from the press point, drag (0, 0).
  static MoveMultiPin dragging(std::vector<doc::PinId> pins, geom::Pos2 press) {
    return MoveMultiPin{std::move(pins), {}, press};
  }
  // One request per listed pin found in the scope, in list order: the
  // group's common slot step, clamped so that every pin stays on its block,
  // and the sides (switched together when all share one, kept otherwise).
  static std::vector<editor::widget::PinDragRequest> moves(const MoveMultiPin& tool,
                                                           const editor::drawing::DrawingView& drawing);
  friend bool operator==(const MoveMultiPin&, const MoveMultiPin&) = default;
};
void preview(MoveMultiPin& tool, const Frame& frame);
std::optional<Transition> widget(MoveMultiPin& tool, const Frame& frame);

}  // namespace tavrendol::tools::move
