#pragma once
// A table from integer keys to small values, open-addressed over one flat
// array: for tables of thousands of entries filled and read in a hot loop,
// where a node per entry would cost an allocation each and scatter the
// entries over the heap. Probing is linear from the key's home slot, and the
// table is kept at most three quarters full. An erase shifts the entries
// after it back, so that no slot is ever a tombstone and a probe ends at the
// first free slot.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavrendol::base {

template <class Key, class Value>
class FlatTable {
  static_assert(std::is_unsigned_v<Key> && sizeof(Key) <= 8);

 public:
  // Room for `entries` without growing.
  void reserve(std::size_t entries) {
    std::size_t want = 16;
    while (3 * want < 4 * entries) want *= 2;
    if (want <= slots_.size()) return;
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(want));
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(want));
    for (const Slot& s : old) {
      if (s.used) slots_[probe(s.key)] = s;
    }
  }

  // The entry of `key` holding `value`, made where there was none.
  void insert_or_assign(Key key, Value value) {
    if (4 * (size_ + 1) > 3 * slots_.size()) reserve(size_ + 1);
    Slot& slot = slots_[probe(key)];
    if (!slot.used) {
      slot.used = true;
      slot.key = key;
      ++size_;
    }
    slot.value = std::move(value);
  }

  // The value of `key`; null without an entry.
  const Value* find(Key key) const noexcept {
    if (size_ == 0) return nullptr;
    const Slot& slot = slots_[probe(key)];
    return slot.used ? &slot.value : nullptr;
  }

  void erase(Key key) {
    if (size_ == 0) return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = probe(key);
    if (!slots_[hole].used) return;
    // Each entry after the hole, up to the next free slot, moves into it
    // unless its home lies cyclically after the hole, where a probe for it
    // would no longer pass the hole.
    for (std::size_t at = (hole + 1) & mask; slots_[at].used; at = (at + 1) & mask) {
      const std::size_t from_home = (at - home(slots_[at].key)) & mask;
      const std::size_t from_hole = (at - hole) & mask;
      if (from_home >= from_hole) {
        slots_[hole] = std::move(slots_[at]);
        hole = at;
      }
    }
    slots_[hole] = Slot{};
    --size_;
  }

  // Every entry dropped; the room stays.
  void clear() {
    for (Slot& s : slots_) s = Slot{};
    size_ = 0;
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

 private:
  struct Slot {
    Key key{};
    Value value{};
    bool used = false;
  };

  // Fibonacci hashing: keys often differ only in their low bits, and the
  // multiplication carries those into the high bits kept.
  std::size_t home(Key key) const noexcept {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  // The slot holding the key, or the free slot that ends its probe.
  std::size_t probe(Key key) const noexcept {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = home(key);
    while (slots_[at].used && slots_[at].key != key) at = (at + 1) & mask;
    return at;
  }

  std::vector<Slot> slots_;  // empty or a power of two long
  std::size_t size_ = 0;
  unsigned shift_ = 64;  // 64 − log2(slots_.size())
};

}  // namespace tavrendol::base
