/*
 * Implements the fixed-point conversions of FracVal, both text forms of OutOfExtent, and the four
 * range-checked conversions from raw read values to grid and screen types. Each conversion tests
 * its fields in a set order and returns the first offending value wrapped in OutOfExtent. That
 * value is the number message() and debug_string() then print.
 */
#include "doc/geometry.hpp"

#include <cmath>

#include <fmt/format.h>

#include "base/sat.hpp"

namespace tavrendol::doc {

FracVal FracVal::from_canvas(double canvas) noexcept {
  // Scales by FRAC_ONE (2^24), so a canvas value of 1.5 gives raw 25165824.
  return FracVal{base::sat_i64(canvas * static_cast<double>(FRAC_ONE))};
}

float FracVal::to_canvas() const noexcept { return static_cast<float>(to_canvas_f64()); }

// ldexp by −24 divides by 2^24 exactly, e.g. raw 25165824 gives 1.5. Raw values above 2^53 in
// magnitude lose low bits in the cast to double.
double FracVal::to_canvas_f64() const noexcept { return std::ldexp(static_cast<double>(raw), -24); }

std::string OutOfExtent::message() const {
  switch (which) {
    case Case::Coordinate:
      return fmt::format("coordinate {} is outside the document extent (±{})", value, DOCUMENT_EXTENT);
    case Case::Extent:
      return fmt::format("extent {} exceeds the document extent ({})", value, DOCUMENT_EXTENT);
    case Case::Slot:
      return fmt::format("pin slot {} is outside the document extent ({})", value, DOCUMENT_EXTENT);
    case Case::FixedPoint:
      return fmt::format("fixed-point value {} is outside the screen range (±{})", value, SCREEN_RANGE);
  }
  // Reached only if which holds a value outside the four enumerators, which gives an empty string.
  return {};
}

std::string debug_string(const OutOfExtent& error) {
  // Preset so that a which outside the four enumerators still gets a name.
  const char* name = "Coordinate";
  switch (error.which) {
    case OutOfExtent::Case::Coordinate: name = "Coordinate"; break;
    case OutOfExtent::Case::Extent: name = "Extent"; break;
    case OutOfExtent::Case::Slot: name = "Slot"; break;
    case OutOfExtent::Case::FixedPoint: name = "FixedPoint"; break;
  }
  return fmt::format("{}({})", name, error.value);
}

namespace {

// Both ends are inclusive: ±1048576 pass and −1048577 fails.
constexpr bool in_extent(std::int64_t v) noexcept { return v >= -DOCUMENT_EXTENT && v <= DOCUMENT_EXTENT; }

}  // namespace

std::expected<GridPoint, OutOfExtent> to_grid_point(RawGridPoint raw) noexcept {
  // x is tested first, so when both are out of range only x is reported.
  if (!in_extent(raw.x)) return std::unexpected(OutOfExtent{OutOfExtent::Case::Coordinate, raw.x});
  if (!in_extent(raw.y)) return std::unexpected(OutOfExtent{OutOfExtent::Case::Coordinate, raw.y});
  return GridPoint{raw.x, raw.y};
}

std::expected<GridSize, OutOfExtent> to_grid_size(RawGridSize raw) noexcept {
  // The sizes are unsigned, so only the upper bound can fail, e.g. a w of 2000000 gives
  // Extent(2000000).
  if (raw.w > DOCUMENT_EXTENT) return std::unexpected(OutOfExtent{OutOfExtent::Case::Extent, raw.w});
  if (raw.h > DOCUMENT_EXTENT) return std::unexpected(OutOfExtent{OutOfExtent::Case::Extent, raw.h});
  return GridSize{raw.w, raw.h};
}

std::expected<PinSlot, OutOfExtent> to_pin_slot(RawPinSlot raw) noexcept {
  // Only the offset is tested; the side passes through as read.
  if (raw.offset > DOCUMENT_EXTENT) return std::unexpected(OutOfExtent{OutOfExtent::Case::Slot, raw.offset});
  return PinSlot{raw.side, raw.offset};
}

std::expected<FracVal, OutOfExtent> to_frac_val(std::int64_t raw) noexcept {
  // The bounds are ±2^48 raw, both inclusive.
  if (raw < -SCREEN_RANGE || raw > SCREEN_RANGE) return std::unexpected(OutOfExtent{OutOfExtent::Case::FixedPoint, raw});
  return FracVal{raw};
}

}  // namespace tavrendol::doc
