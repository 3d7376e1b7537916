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
struct Codec<geometry::RawGridPoint> : Record<geometry::RawGridPoint> {
  static constexpr std::string_view expecting = "struct RawGridPoint";
  static constexpr auto fields = std::tuple{
      field("x", &geometry::RawGridPoint::x),
      field("y", &geometry::RawGridPoint::y),
  };
};

template <>
struct Codec<geometry::RawGridSize> : Record<geometry::RawGridSize> {
  static constexpr std::string_view expecting = "struct RawGridSize";
  static constexpr auto fields = std::tuple{
      field("w", &geometry::RawGridSize::w),
      field("h", &geometry::RawGridSize::h),
  };
};

template <>
struct Codec<geometry::RawPinSlot> : Record<geometry::RawPinSlot> {
  static constexpr std::string_view expecting = "struct RawPinSlot";
  static constexpr auto fields = std::tuple{
      field("side", &geometry::RawPinSlot::side),
      field("offset", &geometry::RawPinSlot::offset),
  };
};

template <>
struct Codec<geometry::GridPoint> {
  static void write(Writer& w, geometry::GridPoint p) {
    Codec<geometry::RawGridPoint>::write(w, geometry::RawGridPoint{p.x, p.y});
  }
  static bool read(Reader& r, geometry::GridPoint& out) {
    return read_converted<geometry::RawGridPoint>(r, out, geometry::to_grid_point);
  }
};

template <>
struct Codec<geometry::GridSize> {
  static void write(Writer& w, geometry::GridSize s) {
    Codec<geometry::RawGridSize>::write(w, geometry::RawGridSize{s.w, s.h});
  }
  static bool read(Reader& r, geometry::GridSize& out) {
    return read_converted<geometry::RawGridSize>(r, out, geometry::to_grid_size);
  }
};

template <>
struct Codec<geometry::PinSlot> {
  static void write(Writer& w, const geometry::PinSlot& s) {
    Codec<geometry::RawPinSlot>::write(w, geometry::RawPinSlot{s.side, s.offset});
  }
  static bool read(Reader& r, geometry::PinSlot& out) {
    return read_converted<geometry::RawPinSlot>(r, out, geometry::to_pin_slot);
  }
};

template <>
struct Codec<geometry::FracVal> {
  static void write(Writer& w, geometry::FracVal v) { w.integer(v.raw); }
  static bool read(Reader& r, geometry::FracVal& out) {
    return read_converted<std::int64_t>(r, out, geometry::to_frac_val);
  }
};

template <>
struct Codec<geometry::GridRect> : Record<geometry::GridRect> {
  static constexpr std::string_view expecting = "struct GridRect";
  static constexpr auto fields = std::tuple{
      field("top_left", &geometry::GridRect::top_left),
      field("size", &geometry::GridRect::size),
  };
};

template <>
struct Codec<geometry::ScreenPoint> : Record<geometry::ScreenPoint> {
  static constexpr std::string_view expecting = "struct ScreenPoint";
  static constexpr auto fields = std::tuple{
      field("x", &geometry::ScreenPoint::x),
      field("y", &geometry::ScreenPoint::y),
  };
};

template <>
struct Codec<geometry::ScreenSize> : Record<geometry::ScreenSize> {
  static constexpr std::string_view expecting = "struct ScreenSize";
  static constexpr auto fields = std::tuple{
      field("w", &geometry::ScreenSize::w),
      field("h", &geometry::ScreenSize::h),
  };
};

template <>
struct Codec<geometry::ScreenRect> : Record<geometry::ScreenRect> {
  static constexpr std::string_view expecting = "struct ScreenRect";
  static constexpr auto fields = std::tuple{
      field("top_left", &geometry::ScreenRect::top_left),
      field("size", &geometry::ScreenRect::size),
  };
};

template <>
struct Codec<geometry::Waypoint> : Record<geometry::Waypoint> {
  static constexpr std::string_view expecting = "struct Waypoint";
  static constexpr auto fields = std::tuple{
      field("pos", &geometry::Waypoint::pos),
      field("locked", &geometry::Waypoint::locked),
  };
};

}  // namespace tavrendol::doc::json
