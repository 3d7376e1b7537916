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
//
// Each entry keeps its box beside the item, so that a query can drop the
// items of its cells whose box misses it without reading anything of the
// item itself: in a large diagram a coarse cell holds many long items far
// from the region asked.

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
    each_cell(box, [&](std::vector<Entry>& list) { list.push_back(Entry{item, box}); }, true);
  }
  // Contract: `box` is the box the item was filed with.
  void unfile(Item item, const router::Region& box) {
    each_cell(box,
              [&](std::vector<Entry>& list) {
                // The box too: an item filed twice keeps the other box.
                const Entry filed{item, box};
                auto it = std::find_if(list.begin(), list.end(),
                                       [&](const Entry& e) { return e.item == filed.item && e.box == filed.box; });
                if (it != list.end()) {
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
    return each_near(region, [&](const Entry& e) { out.push_back(e.item); });
  }
  // As candidates, but only the items whose filed box meets the region,
  // bounds included; repeats still possible.
  bool meeting(const router::Region& region, std::vector<Item>& out) const {
    return each_near(region, [&](const Entry& e) {
      if (e.box.x0 <= region.x1 && region.x0 <= e.box.x1 && e.box.y0 <= region.y1 && region.y0 <= e.box.y1) {
        out.push_back(e.item);
      }
    });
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
  struct Entry {
    Item item;
    router::Region box;
  };

  // Calls f on every entry filed in the cells the region covers, and on the
  // wide ones; false, calling nothing, when the region covers more cells
  // than are filed.
  template <class F>
  bool each_near(const router::Region& region, F&& f) const {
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
          if (it == cells.end()) continue;
          for (const Entry& e : it->second) f(e);
        }
      }
    }
    for (const Entry& e : wide_) f(e);
    return true;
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

  std::array<std::unordered_map<std::uint64_t, std::vector<Entry>>, LEVELS> cells_;
  std::vector<Entry> wide_;
};

}  // namespace tavrendol::editor::model
