#pragma once
// The rectangle that one pin of a block takes on the canvas, stub, labels and
// tag together, estimated from its texts without drawing: what selection
// bounds and the multi-pin tools measure pins by.

#include <cstdint>
#include <string_view>

#include "editor/model/style.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::render {

// The texts are borrowed; they must outlive the extent.
struct PinExtent {
  std::string_view name;
  std::string_view type_name;
  std::string_view tag;
  geom::Rect shape;  // the rectangle of the block that carries the pin
  std::uint32_t offset = 0;  // the pin's slot
  bool east = false;

  // The stub box (15 outward, 5 above and below the pin line) grown by the
  // name and type label boxes (placeholders included) and, for a tag that is
  // not empty, by the tag's box, whether the pin hides its tag or not: the
  // caller passes what it wants measured. A NaN never replaces a number.
  geom::Rect bbox(const model::Style& style) const;
};

}  // namespace tavrendol::editor::render
