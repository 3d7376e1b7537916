#pragma once
// One shape of the scope on view, borrowed for measuring and drawing: a child
// block, a port, a text box, an area, or a picture (an image or a block's
// icon). The questions that hit testing, the tools, routing and export ask
// of any shape (its rectangle, its title anchor, the rectangles of a pin's
// labels, tag and stub, where a dragged pin would land, a walk over the pins
// it shows) are answered here by matching on the kind.
//
// A ShapeRef reads the records of the document as predicted when it was
// made and dies with that prediction: never keep one across an edit.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "doc/block_model.hpp"
#include "doc/id.hpp"
#include "doc/values.hpp"
#include "editor/model/artwork.hpp"
#include "editor/model/block_shape.hpp"
#include "editor/model/deletable.hpp"
#include "editor/model/port_shape.hpp"
#include "editor/model/style.hpp"
#include "editor/model/text_shape.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::model {

struct ShapeRef {
  // The five cases in their fixed order; the area is its record.
  using Case = std::variant<BlockShape, PortShape, TextShape, const doc::Area*, Artwork>;
  Case value;

  // The shape's rectangle in canvas units.
  geom::Rect gui_rect() const noexcept;

  // Where a block's or an area's title hangs from: the horizontal centre plus
  // the title's offset, on the row of its side. None for other kinds.
  std::optional<geom::Pos2> title_anchor() const noexcept;

  // The rectangles of a pin's name and type labels; none unless the shape
  // shows that pin.
  std::optional<geom::Rect> pin_text_rect(doc::PinId pin, const Style& style) const;
  std::optional<geom::Rect> pin_type_rect(doc::PinId pin, const Style& style) const;

  // Where `tag` (in the tag font) would stand beside the pin: 3.75 outside
  // the pin's edge, centred 9.45 above its line.
  std::optional<geom::Rect> tag_text_rect_for(doc::PinId pin, std::string_view tag, const Style& style) const;

  // The stub at which the pin's wires attach: 15 outward from its edge, 5
  // above and below its line.
  std::optional<geom::Rect> pin_stub_rect(doc::PinId pin) const noexcept;

  // Where a pin of a block being dragged would land; none for other kinds.
  std::optional<std::uint32_t> pin_drop_candidate(doc::PinId pin, doc::PinSide side,
                                                  float offset) const noexcept;

  // Calls f(pin id, pin record) for each pin the shape shows: a block's in
  // ascending id, a port's one pin; never for other kinds.
  template <class F>
  void with_pins(F&& f) const {
    if (const auto* b = std::get_if<BlockShape>(&value)) {
      for (const BlockPin& entry : b->pins) f(entry.id, *entry.pin);
    } else if (const auto* p = std::get_if<PortShape>(&value)) {
      f(p->id, *p->pin);
    }
  }
};

}  // namespace tavrendol::editor::model
