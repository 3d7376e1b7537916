#pragma once
// The grid and screen value types of the records, the raw forms that reading
// converts with a range test, and the range error of that test.
//
// Grid values are whole grid units (15 canvas units each). Screen values are
// fixed point: canvas units × 2^24.

#include <compare>
#include <cstdint>
#include <expected>
#include <string>

#include "doc/values.hpp"
#include "geom/grid_rect.hpp"

namespace tavrendol::doc {

using geom::GridPoint;
using geom::GridRect;
using geom::GridSize;

// Reading refuses grid coordinates, sizes and pin slots beyond ±2^20 grid
// units, and fixed-point values beyond ±2^48 raw units.
inline constexpr std::int64_t DOCUMENT_EXTENT = 1048576;
inline constexpr std::int64_t SCREEN_RANGE = 281474976710656;
// Raw fixed-point units per canvas unit.
inline constexpr std::int64_t FRAC_ONE = 16777216;

// A length or coordinate in canvas units with 24 fraction bits.
struct FracVal {
  std::int64_t raw = 0;

  // raw = c × 2^24 in double precision, truncated toward zero and saturated
  // to 64 bits; NaN gives 0. No range test: that is reading's.
  static FracVal from_canvas(double canvas) noexcept;
  // raw × 2^−24.
  float to_canvas() const noexcept;
  double to_canvas_f64() const noexcept;

  friend constexpr auto operator<=>(FracVal, FracVal) = default;
};

struct ScreenPoint {
  FracVal x;
  FracVal y;
  friend constexpr bool operator==(ScreenPoint, ScreenPoint) = default;
};

// A negative size is not refused.
struct ScreenSize {
  FracVal w;
  FracVal h;
  friend constexpr bool operator==(ScreenSize, ScreenSize) = default;
};

struct ScreenRect {
  ScreenPoint top_left;
  ScreenSize size;
  friend constexpr bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// A stored bend of a route. Route editing keeps the flag of a locked bend
// when it rebuilds the route from its corners.
struct Waypoint {
  GridPoint pos;
  bool locked = false;
  friend constexpr bool operator==(const Waypoint&, const Waypoint&) = default;
};

// Where a pin sits on its owner's outline: the side and the row, 0 = top.
struct PinSlot {
  PinSide side = PinSide::West;
  std::uint32_t offset = 0;
  friend constexpr bool operator==(const PinSlot&, const PinSlot&) = default;
};

// Raw forms exist only for reading; each is converted at once with a range
// test.
struct RawGridPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend constexpr bool operator==(RawGridPoint, RawGridPoint) = default;
};

struct RawGridSize {
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  friend constexpr bool operator==(RawGridSize, RawGridSize) = default;
};

struct RawPinSlot {
  PinSide side = PinSide::West;
  std::uint32_t offset = 0;
  friend constexpr bool operator==(const RawPinSlot&, const RawPinSlot&) = default;
};

// The range error of the conversions, holding the offending value.
struct OutOfExtent {
  enum class Case : std::uint8_t {
    Coordinate,  // a 32-bit signed coordinate
    Extent,      // a 32-bit unsigned size
    Slot,        // a 32-bit unsigned slot offset
    FixedPoint,  // a 64-bit signed raw value
  };
  Case which = Case::Coordinate;
  std::int64_t value = 0;

  // "coordinate -1048577 is outside the document extent (±1048576)", …
  std::string message() const;

  friend constexpr bool operator==(const OutOfExtent&, const OutOfExtent&) = default;
};

// The case and its value: Coordinate(-1048577), Extent(2000000), …
std::string debug_string(const OutOfExtent& error);

// The range-checked conversions. Bounds are inclusive; x is tested before y,
// w before h. Neither the side of a slot nor a rectangle as a whole is tested.
std::expected<GridPoint, OutOfExtent> to_grid_point(RawGridPoint raw) noexcept;
std::expected<GridSize, OutOfExtent> to_grid_size(RawGridSize raw) noexcept;
std::expected<PinSlot, OutOfExtent> to_pin_slot(RawPinSlot raw) noexcept;
std::expected<FracVal, OutOfExtent> to_frac_val(std::int64_t raw) noexcept;

}  // namespace tavrendol::doc
