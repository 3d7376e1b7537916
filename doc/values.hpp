#pragma once
// Small enumerations shared by the records, each stored in one byte.

#include <cstdint>

namespace tavrendol::doc {

// The side of a block that a pin sits on.
enum class PinSide : std::uint8_t {
  West = 0,
  East = 1,
};

// Where a caption sits on its shape.
enum class LabelSide : std::uint8_t {
  Top = 0,
  Center = 1,
  Bottom = 2,
};

// The colour accent of a block, route, port, text box or area. Accent0 means
// no accent; Accent1 to Accent8 select the theme's eight accent roles.
enum class Role : std::uint8_t {
  Accent0 = 0,
  Accent1 = 1,
  Accent2 = 2,
  Accent3 = 3,
  Accent4 = 4,
  Accent5 = 5,
  Accent6 = 6,
  Accent7 = 7,
  Accent8 = 8,
};

// The direction of a pin; only the drawing of its port looks at it.
enum class PinDir : std::uint8_t {
  Input = 0,
  InOut = 1,
  Output = 2,
};

}  // namespace tavrendol::doc
