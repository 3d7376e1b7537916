#pragma once
// Giving one shape a new extent. The resize tool has already snapped,
// proportioned and clamped the requested rectangle; this edit only stores it
// in the form each record keeps: grid rectangles for blocks and areas, a
// horizontal extent for ports, a position and a wrapping width for text
// boxes, fixed point for images and icons.
//
// A block that gets shorter slides its pins up together when the lowest
// rows no longer fit, and its icon keeps its place relative to the block's
// centre (held inside the block).

#include <variant>

#include "doc/commit.hpp"
#include "doc/id.hpp"
#include "doc/index.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::edit {

using View = doc::DocIndex::View;
using doc::CommitBuilder;

// What a resize acts on; the cases in their fixed order.
namespace resize_target {
struct Block {
  doc::BlockId block;
  friend constexpr bool operator==(Block, Block) = default;
};
struct Port {
  doc::PinId pin;
  friend constexpr bool operator==(Port, Port) = default;
};
struct Area {
  doc::AreaId area;
  friend constexpr bool operator==(Area, Area) = default;
};
struct Image {
  doc::ImageId image;
  friend constexpr bool operator==(Image, Image) = default;
};
// The icon of a block.
struct Icon {
  doc::BlockId block;
  friend constexpr bool operator==(Icon, Icon) = default;
};
struct Text {
  doc::TextId text;
  friend constexpr bool operator==(Text, Text) = default;
};
}  // namespace resize_target
using ResizeTarget = std::variant<resize_target::Block, resize_target::Port, resize_target::Area,
                                  resize_target::Image, resize_target::Icon, resize_target::Text>;

// Pushes what gives the target the requested rectangle (pixels, min and max
// corners), only the values that change. A block's updates come as: pin
// slots (ascending pin), rectangle, icon. A port keeps its row and is two
// grid units high; a text box keeps its content's height and is at least one
// grid unit wide; an icon keeps the requested size and is only shifted to
// stay inside its block. Missing records push nothing.
void resize(View view, const ResizeTarget& target, const geom::Rect& requested, CommitBuilder& builder);

}  // namespace tavrendol::editor::edit
