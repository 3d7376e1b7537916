#include "geom/grid_rect.hpp"

#include <algorithm>

namespace tavrendol::geom {

namespace {

// Within the document extent nothing here can overflow 32 bits; the sums are
// taken in 64 bits so that values far beyond it stay defined.
std::uint32_t distance(std::int64_t a, std::int64_t b) noexcept {
  return static_cast<std::uint32_t>(a > b ? a - b : b - a);
}

}  // namespace

GridRect GridRect::from_two_pos(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) noexcept {
  return GridRect{{std::min(x0, x1), std::min(y0, y1)}, {distance(x0, x1), distance(y0, y1)}};
}

std::optional<GridRect> GridRect::intersection(const GridRect& other) const noexcept {
  const GridRect& a = *this;
  const GridRect& b = other;
  std::int64_t a_right = std::int64_t{a.top_left.x} + a.size.w;
  std::int64_t a_bottom = std::int64_t{a.top_left.y} + a.size.h;
  std::int64_t b_right = std::int64_t{b.top_left.x} + b.size.w;
  std::int64_t b_bottom = std::int64_t{b.top_left.y} + b.size.h;
  bool overlap = a.top_left.x < b_right && b.top_left.x < a_right && a.top_left.y < b_bottom && b.top_left.y < a_bottom;
  if (!overlap) return std::nullopt;
  std::int32_t x = std::max(a.top_left.x, b.top_left.x);
  std::int32_t y = std::max(a.top_left.y, b.top_left.y);
  return GridRect{{x, y}, {distance(std::min(a_right, b_right), x), distance(std::min(a_bottom, b_bottom), y)}};
}

}  // namespace tavrendol::geom
