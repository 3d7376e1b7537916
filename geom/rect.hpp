#pragma once
// A rectangle in canvas units by its corner of smallest coordinates and its
// corner of largest coordinates.

#include <optional>
#include <string>

#include <fmt/format.h>

#include "geom/pos2.hpp"

namespace tavrendol::geom {

struct Rect {
  Pos2 min;
  Pos2 max;
  friend constexpr bool operator==(Rect, Rect) = default;
};

// "[[0.0 0.0] - [10.0 20.0]]"; the precision is passed on to both corners.
std::string to_string(const Rect& r, std::optional<int> precision = std::nullopt);

}  // namespace tavrendol::geom

template <>
struct fmt::formatter<tavrendol::geom::Rect> {
  std::optional<int> precision;
  constexpr auto parse(format_parse_context& ctx) { return tavrendol::geom::detail::parse_precision(ctx, precision); }
  auto format(const tavrendol::geom::Rect& r, format_context& ctx) const {
    return fmt::format_to(ctx.out(), "{}", tavrendol::geom::to_string(r, precision));
  }
};
