#pragma once
// Flat, sorted containers keyed by identifier. The document index is rebuilt
// for every document value a session or gesture reads, so it is built from
// contiguous vectors rather than hash nodes: records are visited in
// identifier order, which makes almost every insertion an append, and
// iteration comes out in ascending order for free.

#include <algorithm>
#include <utility>
#include <vector>

#include "base/fatal.hpp"
#include "doc/id.hpp"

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
 public:
  using Entry = std::pair<Id, V>;
  using iterator = typename std::vector<Entry>::iterator;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  void reserve(std::size_t n) { entries_.reserve(n); }

  // The entry of the key, made with a default value when missing.
  V& operator[](Id id) {
    if (entries_.empty() || entries_.back().first < id) return entries_.emplace_back(id, V{}).second;
    auto it = lower(id);
    if (it == entries_.end() || it->first != id) it = entries_.emplace(it, id, V{});
    return it->second;
  }

  const V* find(Id id) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, Id key) { return e.first < key; });
    return it != entries_.end() && it->first == id ? &it->second : nullptr;
  }
  V* find(Id id) { return const_cast<V*>(std::as_const(*this).find(id)); }
  bool contains(Id id) const { return find(id) != nullptr; }
  // The value of a key that must be present.
  const V& at(Id id) const {
    const V* v = find(id);
    if (v == nullptr) base::fatal("an identifier map was asked for a key it does not hold");
    return *v;
  }

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  iterator begin() noexcept { return entries_.begin(); }
  iterator end() noexcept { return entries_.end(); }
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }

 private:
  iterator lower(Id id) {
    return std::lower_bound(entries_.begin(), entries_.end(), id,
                            [](const Entry& e, Id key) { return e.first < key; });
  }

  std::vector<Entry> entries_;  // ascending by key
};

}  // namespace tavrendol::doc

