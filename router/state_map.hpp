#pragma once
// The states a plain search reaches, by state number, in a small
// open-addressing table: what the leg search keeps of a state (its cost so
// far, whether it was taken, the way it was reached) without a slot for
// every state of the lattice. A leg searched before the router has prepared
// its tables reaches a few dozen states of a lattice that may hold hundreds
// of thousands of nodes; a flat table of them would cost more to make than
// such a search. The table keeps its room from search to search and forgets
// the last search's states at once, by stamp, without a pass over them.
// Internal to the router's sources.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrendol::router {

namespace detail {

// Slot is what the search keeps per state; a slot made for a state starts
// as Slot{}.
template <class Slot>
class StateMap {
 public:
  // Forgets every state: the next search starts from none.
  void start() noexcept {
    ++stamp_;
    count_ = 0;
    if (stamp_ == 0) {
      // Wrapped around: stamps of old searches could pass for this one's.
      for (Entry& e : entries_) e.stamp = 0;
      stamp_ = 1;
    }
  }

  // The slot of `state` in this search, or null where it has none. Valid
  // until the next make().
  Slot* find(std::uint32_t state) noexcept {
    if (entries_.empty()) return nullptr;
    for (std::size_t i = home(state);; i = (i + 1) & mask()) {
      Entry& e = entries_[i];
      if (e.stamp != stamp_) return nullptr;
      if (e.state == state) return &e.slot;
    }
  }

  // The slot of `state`, made as Slot{} where it has none. Valid until the
  // next make().
  Slot& make(std::uint32_t state) {
    if (Slot* s = find(state)) return *s;
    // At most half full, so that a miss ends after a few probes.
    if (2 * (count_ + 1) > entries_.size()) grow();
    ++count_;
    return place(state, Slot{});
  }

  // States in this search.
  std::size_t size() const noexcept { return count_; }

 private:
  struct Entry {
    std::uint32_t stamp = 0;
    std::uint32_t state = 0;
    Slot slot{};
  };
  static constexpr std::size_t FIRST_ROOM = 256;

  std::size_t mask() const noexcept { return entries_.size() - 1; }
  // Fibonacci hashing: state numbers of one search lie close together,
  // and the top bits of their product spread them over the table.
  std::size_t home(std::uint32_t state) const noexcept {
    return static_cast<std::size_t>((std::uint64_t{state} * 0x9E3779B97F4A7C15ull) >> (64 - shift_));
  }
  Slot& place(std::uint32_t state, const Slot& slot) noexcept {
    std::size_t i = home(state);
    while (entries_[i].stamp == stamp_) i = (i + 1) & mask();
    entries_[i] = Entry{stamp_, state, slot};
    return entries_[i].slot;
  }
  void grow() {
    std::vector<Entry> old;
    old.swap(entries_);
    const std::size_t room = old.empty() ? FIRST_ROOM : 2 * old.size();
    entries_.assign(room, Entry{});
    shift_ = static_cast<unsigned>(__builtin_ctzll(room));
    // The new table's entries carry stamp 0, which no search has.
    for (const Entry& e : old) {
      if (e.stamp == stamp_) place(e.state, e.slot);
    }
  }

  std::vector<Entry> entries_;
  unsigned shift_ = 0;
  std::uint32_t stamp_ = 1;
  std::size_t count_ = 0;
};

}  // namespace detail

}  // namespace tavrendol::router
