#pragma once
// Points and displacements in canvas units (world pixels, before the camera's
// pan and zoom), the geometry of drawing and hit testing.

#include <optional>
#include <string>

#include <fmt/format.h>

namespace tavrendol::geom {

struct Pos2 {
  float x = 0.0f;
  float y = 0.0f;
  friend constexpr bool operator==(Pos2, Pos2) = default;
};

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  friend constexpr bool operator==(Vec2, Vec2) = default;
};

// The diagnostic form used in log fields: "[1.0 2.5]", each number in plain
// decimal notation with `precision` digits after the point, one when no
// precision is given. A point and a displacement share the form.
std::string to_string(Pos2 p, std::optional<int> precision = std::nullopt);
std::string to_string(Vec2 v, std::optional<int> precision = std::nullopt);

namespace detail {
// Parses an optional ".N" precision from the format string; constexpr because fmt
// checks format strings at compile time.
constexpr fmt::format_parse_context::iterator parse_precision(fmt::format_parse_context& ctx,
                                                              std::optional<int>& precision) {
  auto it = ctx.begin();
  auto end = ctx.end();
  if (it != end && *it == '.') {
    ++it;
    int value = 0;
    bool any = false;
    while (it != end && *it >= '0' && *it <= '9') {
      value = value * 10 + (*it - '0');
      any = true;
      ++it;
    }
    if (!any) throw fmt::format_error("missing precision");
    precision = value;
  }
  if (it != end && *it != '}') throw fmt::format_error("invalid format for a geometry value");
  return it;
}
}  // namespace detail

}  // namespace tavrendol::geom

// fmt::format("{}", p) and fmt::format("{:.3}", p) give the diagnostic form.
template <>
struct fmt::formatter<tavrendol::geom::Pos2> {
  std::optional<int> precision;
  constexpr auto parse(format_parse_context& ctx) { return tavrendol::geom::detail::parse_precision(ctx, precision); }
  auto format(tavrendol::geom::Pos2 p, format_context& ctx) const {
    return fmt::format_to(ctx.out(), "{}", tavrendol::geom::to_string(p, precision));
  }
};

template <>
struct fmt::formatter<tavrendol::geom::Vec2> {
  std::optional<int> precision;
  constexpr auto parse(format_parse_context& ctx) { return tavrendol::geom::detail::parse_precision(ctx, precision); }
  auto format(tavrendol::geom::Vec2 v, format_context& ctx) const {
    return fmt::format_to(ctx.out(), "{}", tavrendol::geom::to_string(v, precision));
  }
};
