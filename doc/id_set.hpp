#pragma once
// Containers keyed by identifier for the document index. Both are values that
// share their parts: copying one copies a root pointer, and a change copies
// only the nodes on its path that another copy still shares, so that the
// index of a folded document can be derived from its source's index at the
// cost of the entries the commit touched, however large a scope grows.
//
// A set is a B-tree (doc/btree.hpp) whose leaves are runs of ascending
// identifiers: iteration comes out ascending and reads mostly contiguous
// memory, and since records are visited in identifier order almost every
// insertion is an append. A set of a few identifiers (a block's
// own pins, a pin's wires) is one leaf sized to it. A map is persistent.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/fatal.hpp"
#include "doc/btree.hpp"
#include "doc/id.hpp"
#include "doc/persistent_map.hpp"

namespace tavrendol::doc {

// Node sizes are parameters so that tests can make a few dozen identifiers
// span several levels.
template <class Id, std::size_t LeafCap = 64, std::size_t Fan = 32>
class IdSet {
  static_assert(std::is_trivially_copyable_v<Id>);

  struct Policy {
    using Key = Id;
    using Entry = Id;
    static constexpr std::size_t LEAF_CAP = LeafCap;
    static constexpr std::size_t FAN = Fan;
    static constexpr std::size_t FIRST_LEAF = std::min<std::size_t>(4, LeafCap);
    // Every node but the last of a level is at least a quarter full once the
    // tree has grown past it, which no 32-bit identifier space can fill deeper.
    static constexpr std::size_t MAX_DEPTH = 12;
    static constexpr const char* TOO_DEEP = "an identifier set grew deeper than it can";
    static const Id& key_of(const Id& id) noexcept { return id; }
  };
  using Tree = BTree<Policy>;
  using Node = typename Tree::Node;

 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using iterator_concept = std::forward_iterator_tag;
    using value_type = Id;
    using difference_type = std::ptrdiff_t;
    using pointer = const Id*;
    using reference = const Id&;

    const_iterator() = default;

    reference operator*() const noexcept { return ids_[pos_]; }
    pointer operator->() const noexcept { return ids_ + pos_; }
    const_iterator& operator++() noexcept {
      if (++pos_ < count_) return *this;
      next_leaf();
      return *this;
    }
    const_iterator operator++(int) noexcept {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    // The end is the position without a leaf.
    friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept {
      return a.ids_ == b.ids_ && a.pos_ == b.pos_;
    }

   private:
    friend class IdSet;

    // A walk keeps no path: the leaf after this one is found from the root
    // by its last identifier, once per leaf of up to `LeafCap` identifiers.
    void first_from(const Node* n) noexcept {
      while (!Tree::is_leaf(n)) n = Tree::as_branch(n)->kids[0];
      ids_ = Tree::as_leaf(n)->items();
      count_ = n->count;
      pos_ = 0;
    }
    void next_leaf() noexcept {
      const Id last = ids_[count_ - 1];
      const Node* next = nullptr;  // the nearest subtree to the right of the way down
      for (const Node* n = root_; !Tree::is_leaf(n);) {
        const auto* b = Tree::as_branch(n);
        const std::size_t i = Tree::child_of(b, last);
        if (i + 1 < b->count) next = b->kids[i + 1];
        n = b->kids[i];
      }
      if (next != nullptr) {
        first_from(next);
      } else {
        ids_ = nullptr;
        pos_ = count_ = 0;
      }
    }

    const Node* root_ = nullptr;
    const Id* ids_ = nullptr;
    std::uint32_t pos_ = 0;
    std::uint32_t count_ = 0;
  };

  IdSet() = default;
  IdSet(const IdSet& other) noexcept = default;
  IdSet(IdSet&& other) noexcept
      : tree_(std::move(other.tree_)), size_(std::exchange(other.size_, 0)), last_(other.last_) {}
  IdSet& operator=(const IdSet& other) noexcept = default;
  IdSet& operator=(IdSet&& other) noexcept {
    if (this != &other) {
      tree_ = std::move(other.tree_);
      size_ = std::exchange(other.size_, 0);
      last_ = other.last_;
    }
    return *this;
  }
  ~IdSet() = default;

  // Adds the identifier unless it is present already.
  void insert(Id id) {
    if (size_ == 0) {
      tree_.start(Id(id));
      size_ = 1;
      last_ = id;
      return;
    }
    if (last_ < id) {
      // An append goes straight into the last leaf when this set holds the
      // way there alone and the leaf has room: no search, no copy.
      if (tree_.try_append(Id(id))) {
        ++size_;
        last_ = id;
        return;
      }
    } else if (contains(id)) {
      return;
    }
    add(id);
  }
  // Removes the identifier if present.
  void erase(Id id) {
    if (!contains(id)) return;
    tree_.erase(id);
    --size_;
    if (size_ != 0 && id == last_) last_ = tree_.back();
  }
  // Removes those of the ascending identifiers that are present. A few go
  // one by one along their paths; when many go, what stays is rebuilt in one
  // pass, which costs less than reshaping the tree at every step.
  void erase_sorted(std::span<const Id> ids) {
    if (ids.empty() || size_ == 0) return;
    if (size_ <= LeafCap || ids.size() * 16 < size_) {
      for (Id id : ids) erase(id);
      return;
    }
    std::vector<Id> kept;
    kept.reserve(size_);
    std::size_t k = 0;
    for (Id id : *this) {
      while (k < ids.size() && ids[k] < id) ++k;
      if (k < ids.size() && ids[k] == id) continue;
      kept.push_back(id);
    }
    if (kept.size() != size_) assign_sorted(kept);
  }
  bool contains(Id id) const noexcept {
    if (size_ == 0 || last_ < id) return false;
    return tree_.find(id) != nullptr;
  }

  // Appends the identifiers, ascending, a leaf at a time: copying a large
  // set out this way costs a copy of its runs, not a walk.
  void append_to(std::vector<Id>& out) const {
    // Grown as push_back grows it: callers append many small sets in turn,
    // and room for exactly one more each time would copy the whole vector
    // for every set.
    if (out.capacity() - out.size() < size_) out.reserve(std::max(out.size() + size_, 2 * out.capacity()));
    tree_.for_each_run([&](const Id* run, std::size_t n) { out.insert(out.end(), run, run + n); });
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const_iterator begin() const noexcept {
    const_iterator it;
    if (size_ == 0) return it;
    it.root_ = tree_.root();
    it.first_from(it.root_);
    return it;
  }
  const_iterator end() const noexcept { return {}; }

  friend bool operator==(const IdSet& a, const IdSet& b) noexcept {
    if (a.size_ != b.size_) return false;
    if (a.tree_.root() == b.tree_.root()) return true;
    return std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  // Adds an absent identifier along its path; kept out of line so that the
  // appends above stay short.
  [[gnu::noinline]] void add(Id id) {
    bool inserted = false;
    tree_.put(id, inserted, [id] { return id; });
    if (last_ < id) last_ = id;
    ++size_;
  }

  // Replaces the contents with ascending identifiers; a set that fits in one
  // leaf gets a leaf sized to it.
  void assign_sorted(const std::vector<Id>& ids) {
    const std::size_t room = ids.size() <= LeafCap ? std::max(ids.size(), Policy::FIRST_LEAF) : LeafCap;
    size_ = static_cast<std::uint32_t>(tree_.assign_sorted(ids.begin(), ids.end(), room));
    if (size_ != 0) last_ = ids.back();
  }

  Tree tree_;
  std::uint32_t size_ = 0;
  Id last_{};  // the greatest identifier while not empty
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

