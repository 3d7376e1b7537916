#pragma once
// JSON forms of the grid and screen values.
//
// Grid points, sizes and pin slots are read as their raw forms and converted
// at once with the extent test; a refused conversion fails with the
// OutOfExtent text, placed where reading stopped. A FracVal is a bare integer
// of raw units, read as an i64 and tested against the screen range.
//
// Each converting codec names its raw form (`raw`) and the conversion
// (`convert`) that reading applies to it, so that the walk over a record's
// values (doc/value_walk.hpp), for the extent and for folding, tests a value
// held in memory exactly as reading tests it.

#include <string_view>
#include <tuple>

#include "doc/geometry.hpp"
#include "doc/json/record.hpp"
#include "doc/json/values.hpp"

namespace tavrendol::doc::json {

template <>
struct Codec<RawGridPoint> : Record<RawGridPoint> {
  static constexpr std::string_view expecting = "struct RawGridPoint";
  static constexpr auto fields = std::tuple{
      field("x", &RawGridPoint::x),
      field("y", &RawGridPoint::y),
  };
};

template <>
struct Codec<RawGridSize> : Record<RawGridSize> {
  static constexpr std::string_view expecting = "struct RawGridSize";
  static constexpr auto fields = std::tuple{
      field("w", &RawGridSize::w),
      field("h", &RawGridSize::h),
  };
};

template <>
struct Codec<RawPinSlot> : Record<RawPinSlot> {
  static constexpr std::string_view expecting = "struct RawPinSlot";
  static constexpr auto fields = std::tuple{
      field("side", &RawPinSlot::side),
      field("offset", &RawPinSlot::offset),
  };
};

template <>
struct Codec<GridPoint> {
  static RawGridPoint raw(GridPoint p) noexcept { return RawGridPoint{p.x, p.y}; }
  static constexpr auto convert = to_grid_point;
  static void write(Writer& w, GridPoint p) { Codec<RawGridPoint>::write(w, raw(p)); }
  static bool read(Reader& r, GridPoint& out) { return read_converted<RawGridPoint>(r, out, convert); }
};

template <>
struct Codec<GridSize> {
  static RawGridSize raw(GridSize s) noexcept { return RawGridSize{s.w, s.h}; }
  static constexpr auto convert = to_grid_size;
  static void write(Writer& w, GridSize s) { Codec<RawGridSize>::write(w, raw(s)); }
  static bool read(Reader& r, GridSize& out) { return read_converted<RawGridSize>(r, out, convert); }
};

template <>
struct Codec<PinSlot> {
  static RawPinSlot raw(const PinSlot& s) noexcept { return RawPinSlot{s.side, s.offset}; }
  static constexpr auto convert = to_pin_slot;
  static void write(Writer& w, const PinSlot& s) { Codec<RawPinSlot>::write(w, raw(s)); }
  static bool read(Reader& r, PinSlot& out) { return read_converted<RawPinSlot>(r, out, convert); }
};

template <>
struct Codec<FracVal> {
  static std::int64_t raw(FracVal v) noexcept { return v.raw; }
  static constexpr auto convert = to_frac_val;
  static void write(Writer& w, FracVal v) { w.integer(raw(v)); }
  static bool read(Reader& r, FracVal& out) { return read_converted<std::int64_t>(r, out, convert); }
};

template <>
struct Codec<GridRect> : Record<GridRect> {
  static constexpr std::string_view expecting = "struct GridRect";
  static constexpr auto fields = std::tuple{
      field("top_left", &GridRect::top_left),
      field("size", &GridRect::size),
  };
};

template <>
struct Codec<ScreenPoint> : Record<ScreenPoint> {
  static constexpr std::string_view expecting = "struct ScreenPoint";
  static constexpr auto fields = std::tuple{
      field("x", &ScreenPoint::x),
      field("y", &ScreenPoint::y),
  };
};

template <>
struct Codec<ScreenSize> : Record<ScreenSize> {
  static constexpr std::string_view expecting = "struct ScreenSize";
  static constexpr auto fields = std::tuple{
      field("w", &ScreenSize::w),
      field("h", &ScreenSize::h),
  };
};

template <>
struct Codec<ScreenRect> : Record<ScreenRect> {
  static constexpr std::string_view expecting = "struct ScreenRect";
  static constexpr auto fields = std::tuple{
      field("top_left", &ScreenRect::top_left),
      field("size", &ScreenRect::size),
  };
};

template <>
struct Codec<Waypoint> : Record<Waypoint> {
  static constexpr std::string_view expecting = "struct Waypoint";
  static constexpr auto fields = std::tuple{
      field("pos", &Waypoint::pos),
      field("locked", &Waypoint::locked),
  };
};

}  // namespace tavrendol::doc::json
