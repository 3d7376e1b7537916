#pragma once
// JSON forms of the grid and screen values.
//
// Grid points, sizes and pin slots are read as their raw forms and converted
// at once with the extent test; a refused conversion fails with the
// OutOfExtent text, placed where reading stopped. A FracVal is a bare integer
// of raw units, read as an i64 and tested against the screen range.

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
  static void write(Writer& w, GridPoint p) {
    Codec<RawGridPoint>::write(w, RawGridPoint{p.x, p.y});
  }
  static bool read(Reader& r, GridPoint& out) {
    return read_converted<RawGridPoint>(r, out, to_grid_point);
  }
};

template <>
struct Codec<GridSize> {
  static void write(Writer& w, GridSize s) {
    Codec<RawGridSize>::write(w, RawGridSize{s.w, s.h});
  }
  static bool read(Reader& r, GridSize& out) {
    return read_converted<RawGridSize>(r, out, to_grid_size);
  }
};

template <>
struct Codec<PinSlot> {
  static void write(Writer& w, const PinSlot& s) {
    Codec<RawPinSlot>::write(w, RawPinSlot{s.side, s.offset});
  }
  static bool read(Reader& r, PinSlot& out) {
    return read_converted<RawPinSlot>(r, out, to_pin_slot);
  }
};

template <>
struct Codec<FracVal> {
  static void write(Writer& w, FracVal v) { w.integer(v.raw); }
  static bool read(Reader& r, FracVal& out) {
    return read_converted<std::int64_t>(r, out, to_frac_val);
  }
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
