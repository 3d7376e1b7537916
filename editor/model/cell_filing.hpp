#pragma once
// Items filed by the lattice cells their boxes cover, so that a query for a
// region names the items near it without walking them all: the courses of
// the presentation's routes, and the routing scene's shapes and waypoints.
//
// Cells come in levels: CELL × CELL lattice steps at level 0, each level's
// cells SPREAD times wider than the one below. An item goes to the lowest
// level at which its box spans fewer than SPREAD cells on both axes, so it
// sits in at most SPREAD² cells, and a query meets it only where the query
// comes within one cell of that level: a wire across the whole diagram is
// not named for every small region, as a single list of wide items would
// name it. Items too wide for every level are kept apart and named on every
// query. An item is filed and unfiled under the box it was filed with;
// filing it twice names it twice.

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "router/point.hpp"

namespace tavrendol::editor::model {

template <class Item>
class CellFiling {
 public:
  static constexpr std::int64_t CELL = 32;
  static constexpr std::int64_t SPREAD = 8;
  static constexpr int LEVELS = 8;

  void file(Item item, const router::Region& box) {
    each_cell(box, [&](std::vector<Item>& list) { list.push_back(item); }, true);
  }
  // Contract: `box` is the box the item was filed with.
  void unfile(Item item, const router::Region& box) {
    each_cell(box,
              [&](std::vector<Item>& list) {
                if (auto it = std::find(list.begin(), list.end(), item); it != list.end()) {
                  *it = list.back();
                  list.pop_back();
                }
              },
              false);
  }

  // Appends the items filed in the cells the region covers, and the wide
  // ones; repeats possible, and items near the region that do not meet it.
  // False, appending nothing, when the region covers more cells than are
  // filed: walking every item is then cheaper.
  bool candidates(const router::Region& region, std::vector<Item>& out) const {
    std::int64_t covered = 0;
    std::size_t filed = 0;
    for (int level = 0; level < LEVELS; ++level) {
      if (cells_[level].empty()) continue;
      const Span s = span(region, level);
      covered += (s.cx1 - s.cx0 + 1) * (s.cy1 - s.cy0 + 1);
      filed += cells_[level].size();
    }
    if (covered > static_cast<std::int64_t>(filed)) return false;
    for (int level = 0; level < LEVELS; ++level) {
      const auto& cells = cells_[level];
      if (cells.empty()) continue;
      const Span s = span(region, level);
      for (std::int64_t cx = s.cx0; cx <= s.cx1; ++cx) {
        for (std::int64_t cy = s.cy0; cy <= s.cy1; ++cy) {
          const auto it = cells.find(key(cx, cy));
          if (it != cells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        }
      }
    }
    out.insert(out.end(), wide_.begin(), wide_.end());
    return true;
  }

 private:
  // The cells a box covers at one level, inclusive.
  struct Span {
    std::int64_t cx0, cx1, cy0, cy1;
  };
  static std::int64_t cell_of(std::int64_t v, std::int64_t size) noexcept {
    return v >= 0 ? v / size : -((-v + size - 1) / size);
  }
  static Span span(const router::Region& box, int level) noexcept {
    std::int64_t size = CELL;
    for (int l = 0; l < level; ++l) size *= SPREAD;
    return {cell_of(box.x0, size), cell_of(box.x1, size), cell_of(box.y0, size), cell_of(box.y1, size)};
  }
  static std::uint64_t key(std::int64_t cx, std::int64_t cy) noexcept {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cy);
  }
  // Calls f on the list of every cell the box covers at its level (made
  // when `make`, else only the existing ones, dropping those left empty), or
  // on the wide list.
  template <class F>
  void each_cell(const router::Region& box, F&& f, bool make) {
    for (int level = 0; level < LEVELS; ++level) {
      const Span s = span(box, level);
      if (s.cx1 - s.cx0 >= SPREAD || s.cy1 - s.cy0 >= SPREAD) continue;
      auto& cells = cells_[level];
      for (std::int64_t cx = s.cx0; cx <= s.cx1; ++cx) {
        for (std::int64_t cy = s.cy0; cy <= s.cy1; ++cy) {
          if (make) {
            f(cells[key(cx, cy)]);
          } else if (auto it = cells.find(key(cx, cy)); it != cells.end()) {
            f(it->second);
            if (it->second.empty()) cells.erase(it);
          }
        }
      }
      return;
    }
    f(wide_);
  }

  std::array<std::unordered_map<std::uint64_t, std::vector<Item>>, LEVELS> cells_;
  std::vector<Item> wide_;
};

}  // namespace tavrendol::editor::model
