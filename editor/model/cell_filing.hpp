#pragma once
// Items filed by the lattice cells their boxes cover, so that a query for a
// region names the items near it without walking them all: the courses of
// the presentation's routes, and the routing scene's shapes and waypoints.
//
// Cells are CELL × CELL lattice steps. An item whose box spans WIDE_CELLS
// cells or more on either axis is kept apart and named on every query, so
// that one long wire does not fill hundreds of cells. An item is filed and
// unfiled under the box it was filed with; filing it twice names it twice.

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "router/point.hpp"

namespace tavrendol::editor::model {

template <class Item>
class CellFiling {
 public:
  static constexpr std::int64_t CELL = 32;
  static constexpr std::int64_t WIDE_CELLS = 8;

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
    const std::int64_t cx0 = cell_of(region.x0);
    const std::int64_t cx1 = cell_of(region.x1);
    const std::int64_t cy0 = cell_of(region.y0);
    const std::int64_t cy1 = cell_of(region.y1);
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > static_cast<std::int64_t>(cells_.size())) return false;
    for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
      for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
        const auto it = cells_.find(key(cx, cy));
        if (it != cells_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
      }
    }
    out.insert(out.end(), wide_.begin(), wide_.end());
    return true;
  }

 private:
  static std::int64_t cell_of(std::int64_t v) noexcept { return v >= 0 ? v / CELL : -((-v + CELL - 1) / CELL); }
  static std::uint64_t key(std::int64_t cx, std::int64_t cy) noexcept {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cy);
  }
  // Calls f on the list of every cell the box covers (made when `make`,
  // else only the existing ones, dropping those left empty), or on the wide
  // list.
  template <class F>
  void each_cell(const router::Region& box, F&& f, bool make) {
    const std::int64_t cx0 = cell_of(box.x0);
    const std::int64_t cx1 = cell_of(box.x1);
    const std::int64_t cy0 = cell_of(box.y0);
    const std::int64_t cy1 = cell_of(box.y1);
    if (cx1 - cx0 >= WIDE_CELLS || cy1 - cy0 >= WIDE_CELLS) {
      f(wide_);
      return;
    }
    for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
      for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
        if (make) {
          f(cells_[key(cx, cy)]);
        } else if (auto it = cells_.find(key(cx, cy)); it != cells_.end()) {
          f(it->second);
          if (it->second.empty()) cells_.erase(it);
        }
      }
    }
  }

  std::unordered_map<std::uint64_t, std::vector<Item>> cells_;
  std::vector<Item> wide_;
};

}  // namespace tavrendol::editor::model
