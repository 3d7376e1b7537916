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
//
// The storage is flat, so that filing a hundred thousand long wires costs
// neither an allocation per cell nor a copy of every box per cell: an entry
// is kept once, and a cell holds the numbers of its entries in blocks of a
// shared pool, found through an open table per level. A copy of the filing
// (a course table's copy before it folds its writes) is a copy of a few
// arrays.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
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
    std::uint32_t at;
    if (free_entries_.empty()) {
      at = static_cast<std::uint32_t>(entries_.size());
      entries_.push_back(Entry{item, box});
    } else {
      at = free_entries_.back();
      free_entries_.pop_back();
      entries_[at] = Entry{item, box};
    }
    const int level = level_of(box);
    if (level == LEVELS) {
      wide_.push_back(at);
      return;
    }
    Level& cells = levels_[level];
    const Span s = span(box, level);
    for (std::int64_t cx = s.cx0; cx <= s.cx1; ++cx) {
      for (std::int64_t cy = s.cy0; cy <= s.cy1; ++cy) push(cells, slot_made(cells, key(cx, cy)), at);
    }
  }
  // Contract: `box` is the box the item was filed with.
  void unfile(Item item, const router::Region& box) {
    const int level = level_of(box);
    if (level == LEVELS) {
      for (std::size_t i = 0; i < wide_.size(); ++i) {
        if (matches(wide_[i], item, box)) {
          free_entries_.push_back(wide_[i]);
          wide_[i] = wide_.back();
          wide_.pop_back();
          return;
        }
      }
      return;
    }
    Level& cells = levels_[level];
    const Span s = span(box, level);
    // Any cell of the box names the entry: the first one says which.
    const std::uint32_t first = slot_found(cells, key(s.cx0, s.cy0));
    if (first == NONE) return;
    std::uint32_t at = NONE;
    each_in(cells.slots[first], [&](std::uint32_t e) {
      if (at == NONE && matches(e, item, box)) at = e;
    });
    if (at == NONE) return;
    for (std::int64_t cx = s.cx0; cx <= s.cx1; ++cx) {
      for (std::int64_t cy = s.cy0; cy <= s.cy1; ++cy) {
        const std::uint32_t slot = slot_found(cells, key(cx, cy));
        if (slot != NONE) pull(cells, cells.slots[slot], at);
      }
    }
    free_entries_.push_back(at);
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
  static constexpr std::uint32_t NONE = 0xFFFFFFFFu;
  // A block of the pool: the next (older) block of its cell and the
  // numbers of BLOCK entries.
  static constexpr std::uint32_t BLOCK = 7;
  static constexpr std::uint32_t STRIDE = BLOCK + 1;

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
  // The lowest level at which the box spans fewer than SPREAD cells on both
  // axes; LEVELS for a wide one.
  static int level_of(const router::Region& box) noexcept {
    for (int level = 0; level < LEVELS; ++level) {
      const Span s = span(box, level);
      if (s.cx1 - s.cx0 < SPREAD && s.cy1 - s.cy0 < SPREAD) return level;
    }
    return LEVELS;
  }
  static std::uint64_t key(std::int64_t cx, std::int64_t cy) noexcept {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cy);
  }
  struct Entry {
    Item item;
    router::Region box;
  };
  // A cell: its key, its newest block (NONE when it holds nothing) and how
  // many entries it holds; the newest block is the one not yet full.
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t head = NONE;
    std::uint32_t count = 0;
  };
  // The cells of one level in an open table with linear probing. A cell
  // emptied keeps its place until the table grows, which drops it; `held`
  // counts the cells holding entries.
  struct Level {
    std::vector<Slot> slots;
    std::vector<std::uint8_t> used;
    std::size_t taken = 0;
    std::size_t held = 0;
  };

  bool matches(std::uint32_t at, const Item& item, const router::Region& box) const {
    // The box too: an item filed twice keeps the other box.
    return entries_[at].item == item && entries_[at].box == box;
  }
  static std::size_t hash(std::uint64_t k, std::size_t mask) noexcept {
    return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }
  static std::uint32_t slot_found(const Level& cells, std::uint64_t k) noexcept {
    if (cells.slots.empty()) return NONE;
    const std::size_t mask = cells.slots.size() - 1;
    for (std::size_t i = hash(k, mask);; i = (i + 1) & mask) {
      if (!cells.used[i]) return NONE;
      if (cells.slots[i].key == k) return static_cast<std::uint32_t>(i);
    }
  }
  static std::size_t place(Level& cells, std::uint64_t k) {
    const std::size_t mask = cells.slots.size() - 1;
    std::size_t i = hash(k, mask);
    while (cells.used[i] && cells.slots[i].key != k) i = (i + 1) & mask;
    return i;
  }
  std::uint32_t slot_made(Level& cells, std::uint64_t k) {
    if ((cells.taken + 1) * 2 > cells.slots.size()) grow(cells);
    const std::size_t i = place(cells, k);
    if (!cells.used[i]) {
      cells.used[i] = 1;
      cells.slots[i] = Slot{k, NONE, 0};
      ++cells.taken;
    }
    return static_cast<std::uint32_t>(i);
  }
  // Doubles the table when the cells holding entries fill it, else only
  // drops the emptied ones.
  static void grow(Level& cells) {
    std::vector<Slot> old = std::move(cells.slots);
    std::vector<std::uint8_t> old_used = std::move(cells.used);
    std::size_t size = 16;
    while (size < (cells.held + 1) * 4) size *= 2;
    cells.slots.assign(size, Slot{});
    cells.used.assign(size, 0);
    cells.taken = 0;
    for (std::size_t i = 0; i < old.size(); ++i) {
      if (!old_used[i] || old[i].count == 0) continue;
      const std::size_t at = place(cells, old[i].key);
      cells.used[at] = 1;
      cells.slots[at] = old[i];
      ++cells.taken;
    }
  }

  // Calls f on every entry number of the cell, newest block first.
  template <class F>
  void each_in(const Slot& slot, F&& f) const {
    std::uint32_t n = slot.count;
    if (n == 0) return;
    std::uint32_t block = slot.head;
    std::uint32_t in = (n - 1) % BLOCK + 1;
    while (n > 0) {
      const std::uint32_t* b = pool_.data() + std::size_t{block} * STRIDE;
      for (std::uint32_t i = 0; i < in; ++i) f(b[1 + i]);
      n -= in;
      in = BLOCK;
      block = b[0];
    }
  }
  void push(Level& cells, std::uint32_t at_slot, std::uint32_t entry) {
    Slot& slot = cells.slots[at_slot];
    if (slot.count % BLOCK == 0) {
      std::uint32_t block;
      if (free_blocks_ != NONE) {
        block = free_blocks_;
        free_blocks_ = pool_[std::size_t{block} * STRIDE];
      } else {
        block = static_cast<std::uint32_t>(pool_.size() / STRIDE);
        pool_.resize(pool_.size() + STRIDE);
      }
      pool_[std::size_t{block} * STRIDE] = slot.count == 0 ? NONE : slot.head;
      slot.head = block;
    }
    if (slot.count == 0) ++cells.held;
    pool_[std::size_t{slot.head} * STRIDE + 1 + slot.count % BLOCK] = entry;
    ++slot.count;
  }
  // Takes the entry out of the cell: the cell's newest entry moves into
  // its place.
  void pull(Level& cells, Slot& slot, std::uint32_t entry) {
    if (slot.count == 0) return;
    std::uint32_t* found = nullptr;
    std::uint32_t n = slot.count;
    std::uint32_t block = slot.head;
    std::uint32_t in = (n - 1) % BLOCK + 1;
    while (n > 0 && found == nullptr) {
      std::uint32_t* b = pool_.data() + std::size_t{block} * STRIDE;
      for (std::uint32_t i = 0; i < in; ++i) {
        if (b[1 + i] == entry) {
          found = b + 1 + i;
          break;
        }
      }
      n -= in;
      in = BLOCK;
      block = b[0];
    }
    if (found == nullptr) return;
    std::uint32_t* head = pool_.data() + std::size_t{slot.head} * STRIDE;
    const std::uint32_t last = (slot.count - 1) % BLOCK;
    *found = head[1 + last];
    --slot.count;
    if (last == 0) {
      const std::uint32_t older = head[0];
      head[0] = free_blocks_;
      free_blocks_ = slot.head;
      slot.head = slot.count == 0 ? NONE : older;
    }
    if (slot.count == 0) --cells.held;
  }

  // Calls f on every entry filed in the cells the region covers, and on the
  // wide ones; false, calling nothing, when the region covers more cells
  // than are filed.
  template <class F>
  bool each_near(const router::Region& region, F&& f) const {
    std::int64_t covered = 0;
    std::size_t filed = 0;
    for (int level = 0; level < LEVELS; ++level) {
      if (levels_[level].held == 0) continue;
      const Span s = span(region, level);
      covered += (s.cx1 - s.cx0 + 1) * (s.cy1 - s.cy0 + 1);
      filed += levels_[level].held;
    }
    if (covered > static_cast<std::int64_t>(filed)) return false;
    for (int level = 0; level < LEVELS; ++level) {
      const Level& cells = levels_[level];
      if (cells.held == 0) continue;
      const Span s = span(region, level);
      for (std::int64_t cx = s.cx0; cx <= s.cx1; ++cx) {
        for (std::int64_t cy = s.cy0; cy <= s.cy1; ++cy) {
          const std::uint32_t slot = slot_found(cells, key(cx, cy));
          if (slot == NONE) continue;
          each_in(cells.slots[slot], [&](std::uint32_t e) { f(entries_[e]); });
        }
      }
    }
    for (std::uint32_t e : wide_) f(entries_[e]);
    return true;
  }

  // Every entry filed, and those unfiled whose numbers wait in
  // free_entries_ to be used again.
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_entries_;
  std::array<Level, LEVELS> levels_;
  // The cells' blocks, STRIDE numbers each; the free ones are chained
  // through their first number from free_blocks_.
  std::vector<std::uint32_t> pool_;
  std::uint32_t free_blocks_ = NONE;
  std::vector<std::uint32_t> wide_;
};

}  // namespace tavrendol::editor::model
