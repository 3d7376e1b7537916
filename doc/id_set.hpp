#pragma once
// Containers keyed by identifier for the document index. A set is a flat
// sorted vector: records are visited in identifier order, which makes almost
// every insertion an append, and iteration comes out ascending for free. A
// map is persistent, so that the index of a folded document can be derived
// from its source's index by changing only the entries the commit touched,
// sharing all the others.

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "base/fatal.hpp"
#include "doc/id.hpp"
#include "doc/persistent_map.hpp"

namespace tavrendol::doc {

template <class Id>
class IdSet {
 public:
  using const_iterator = typename std::vector<Id>::const_iterator;

  // Adds the identifier unless it is present already.
  void insert(Id id) {
    if (ids_.empty() || ids_.back() < id) {
      ids_.push_back(id);
      return;
    }
    auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
    if (*it != id) ids_.insert(it, id);
  }
  // Removes the identifier if present.
  void erase(Id id) {
    auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
    if (it != ids_.end() && *it == id) ids_.erase(it);
  }
  // Removes those of the ascending identifiers that are present, moving
  // what stays once: taking many out one by one would move the tail each time.
  void erase_sorted(std::span<const Id> ids) {
    if (ids.empty()) return;
    auto out = std::lower_bound(ids_.begin(), ids_.end(), ids.front());
    std::size_t k = 0;
    for (auto in = out; in != ids_.end(); ++in) {
      while (k < ids.size() && ids[k] < *in) ++k;
      if (k < ids.size() && ids[k] == *in) continue;
      *out++ = *in;
    }
    ids_.erase(out, ids_.end());
  }
  bool contains(Id id) const { return std::binary_search(ids_.begin(), ids_.end(), id); }

  std::size_t size() const noexcept { return ids_.size(); }
  bool empty() const noexcept { return ids_.empty(); }
  const_iterator begin() const noexcept { return ids_.begin(); }
  const_iterator end() const noexcept { return ids_.end(); }

  friend bool operator==(const IdSet&, const IdSet&) = default;

 private:
  std::vector<Id> ids_;  // ascending, no repeats
};

template <class Id, class V>
class IdMap {
  using Map = PersistentMap<Id, V, 16>;

 public:
  using Entry = typename Map::value_type;
  using const_iterator = typename Map::const_iterator;
  using iterator = const_iterator;

  // Kept for callers that size a map before filling it; nodes grow as needed.
  void reserve(std::size_t) {}

  // The entry of the key, made with a default value when missing.
  V& operator[](Id id) { return map_[id]; }

  const V* find(Id id) const { return map_.get(id); }
  // The value for changing in place, or null; only its path is copied.
  V* find(Id id) { return map_.edit(id); }
  bool contains(Id id) const { return map_.contains(id); }
  // The value of a key that must be present.
  const V& at(Id id) const {
    const V* v = find(id);
    if (v == nullptr) base::fatal("an identifier map was asked for a key it does not hold");
    return *v;
  }
  // Removes the key; answers whether it was there.
  bool erase(Id id) { return map_.erase(id) != 0; }
  // Replaces the contents with entries ascending by key, each key once.
  void assign_sorted(std::vector<Entry>&& entries) {
    map_.assign_sorted(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  }

  std::size_t size() const noexcept { return map_.size(); }
  bool empty() const noexcept { return map_.empty(); }
  const_iterator begin() const noexcept { return map_.begin(); }
  const_iterator end() const noexcept { return map_.end(); }
  template <class F>
  void for_each(F&& f) const {
    map_.for_each(std::forward<F>(f));
  }

  friend bool operator==(const IdMap&, const IdMap&) = default;

 private:
  Map map_;
};

}  // namespace tavrendol::doc

