#pragma once
// Selecting pins of blocks (a pin shown as a port is selected as a shape
// instead). `SelectPin` holds one pin: it frames it, shows the placeholders
// of its empty labels so that they can be clicked, cycles the pin's direction
// when its stub is clicked and deletes it on the delete key.
// `MultiPinSelect` holds the pins a marquee found when it enclosed no shape:
// it frames them, deletes them together and moves them together when one of
// them is dragged.

#include <optional>
#include <span>
#include <vector>

#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::select {

struct SelectPin {
  // Without a pin the tool only paints the scene.
  std::optional<doc::PinId> pin;
  static SelectPin selecting(doc::PinId pin) { return SelectPin{pin}; }
  friend bool operator==(const SelectPin&, const SelectPin&) = default;
};
std::optional<Transition> widget(SelectPin& tool, const Frame& frame);
std::optional<editor::model::Deletable> selection(const SelectPin& tool);

struct MultiPinSelect {
  // In the order the marquee found them.
  std::vector<doc::PinId> pins;
  static MultiPinSelect selecting(std::vector<doc::PinId> pins) { return MultiPinSelect{std::move(pins)}; }
  friend bool operator==(const MultiPinSelect&, const MultiPinSelect&) = default;
};
std::optional<Transition> widget(MultiPinSelect& tool, const Frame& frame);
std::optional<editor::model::Deletable> selection(const MultiPinSelect& tool);

// The frame around the pins shown in the scope: the union of their extents
// grown by 2; nothing when none of them is shown.
void draw_pin_selection_frame(const editor::drawing::DrawingView& drawing, std::span<const doc::PinId> pins,
                              const editor::model::Style& style);

}  // namespace tavrendol::tools::select
