#pragma once
// Whole-grid-unit points, sizes and rectangles: what the document stores for
// everything that sits on the drawing grid. One grid unit is 15 canvas units.

#include <compare>
#include <cstdint>
#include <optional>

namespace tavrendol::geom {

struct GridPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend constexpr bool operator==(GridPoint, GridPoint) = default;
};

struct GridSize {
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  friend constexpr bool operator==(GridSize, GridSize) = default;
};

// Half-open: the cells from top_left up to, not including, top_left + size.
struct GridRect {
  GridPoint top_left;
  GridSize size;

  // The rectangle spanned by two points given in either order; no cell is
  // added, so two equal points span a 0 × 0 rectangle.
  static GridRect from_two_pos(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) noexcept;

  // The overlap of two rectangles, none when they only touch or are apart.
  std::optional<GridRect> intersection(const GridRect& other) const noexcept;

  friend constexpr bool operator==(const GridRect&, const GridRect&) = default;
};

}  // namespace tavrendol::geom
