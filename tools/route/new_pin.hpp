#pragma once
// Free pin slots that blocks offer: where a new pin could go on a block's
// West or East side. The add-pin tool, the one-shape selection and the route
// tool show them as markers; the route tool ends a new wire on one, making
// the pin and the wire in one edit.

#include "doc/id.hpp"
#include "doc/values.hpp"
#include "geom/pos2.hpp"

namespace tavrendol::tools::new_pin {

struct SlotMarker {
  // Canvas units: one grid step outside the block's side.
  geom::Pos2 position;
  doc::id::BlockId block;
  // Canvas units below the first slot row: slot index × 45.
  float offset = 0.0f;
  doc::values::PinSide side = doc::values::PinSide::West;
  friend constexpr bool operator==(const SlotMarker&, const SlotMarker&) = default;
};

}  // namespace tavrendol::tools::new_pin
