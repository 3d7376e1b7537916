#pragma once
// Where a block's (or an area's) title and type label stand. A title is
// centred on the shape, a type label starts at the left edge; either sits
// above the top edge, in the middle or below the bottom edge by its side, and
// is moved sideways by its stored offset. The drawn labels keep the offset
// within the shape's width; the "Add type" placeholder and the title anchor
// that the move-title tool grabs use the stored offset as it is.

#include <string_view>

#include "doc/block_model.hpp"
#include "doc/values.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/renderer.hpp"

namespace tavrendol::editor::model {

// A label as drawn: its text, its offset in canvas units (the stored fixed
// point narrowed to 32 bits), its side and whether it is hidden. The text is
// borrowed from the record.
struct LabelView {
  std::string_view text;
  float offset = 0.0f;
  doc::LabelSide side = doc::LabelSide::Top;
  bool hidden = false;

  static LabelView of(const doc::Label& label) noexcept;
};

// A text's position and which point of its box lies there.
struct Placement {
  geom::Pos2 pos;
  paint::Anchor anchor;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// x = left edge + offset, anchored at its start.
Placement block_type_position(const geom::Rect& rect, const LabelView& label) noexcept;
// x = horizontal centre + offset, anchored at its centre.
Placement block_title_position(const geom::Rect& rect, const LabelView& label) noexcept;

// The offset kept within the rectangle for a label `width` wide anchored by
// `h`: with free = max(rect width − width, 0), the range is [0, free] for
// start, [−free/2, free/2] for centre and [−free, 0] for end. NaN never
// escapes: a NaN offset takes the range's low end.
float clamp_label_offset(const geom::Rect& rect, paint::HAlign h, float width, float offset) noexcept;

Placement clamped_block_type_position(const geom::Rect& rect, const LabelView& label, float width) noexcept;
Placement clamped_block_title_position(const geom::Rect& rect, const LabelView& label, float width) noexcept;

}  // namespace tavrendol::editor::model
