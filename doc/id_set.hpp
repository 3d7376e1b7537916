#pragma once
// Containers keyed by identifier for the document index. Both are values that
// share their parts: copying one copies a root pointer, and a change copies
// only the nodes on its path that another copy still shares, so that the
// index of a folded document can be derived from its source's index at the
// cost of the entries the commit touched, however large a scope grows.
//
// A set is a B-tree of shared, immutable-once-shared nodes whose leaves are
// runs of ascending identifiers: iteration comes out ascending and reads
// mostly contiguous memory, and since records are visited in identifier order
// almost every insertion is an append. A set of a few identifiers (a block's
// own pins, a pin's wires) is one leaf sized to it. A map is persistent.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/fatal.hpp"
#include "doc/id.hpp"
#include "doc/persistent_map.hpp"

namespace tavrendol::doc {

// Node sizes are parameters so that tests can make a few dozen identifiers
// span several levels.
template <class Id, std::size_t LeafCap = 64, std::size_t Fan = 32>
class IdSet {
  static_assert(std::is_trivially_copyable_v<Id>);
  static_assert(LeafCap >= 4 && LeafCap <= 4096 && Fan >= 4 && Fan <= 255);

  struct Node {
    std::atomic<std::uint32_t> refs{1};
    std::uint16_t count = 0;
    std::uint16_t cap;  // the room of a leaf; 0 marks a branch
    explicit Node(std::uint16_t room) : cap(room) {}
  };
  // The identifiers follow the header in the same allocation.
  struct Leaf : Node {
    explicit Leaf(std::uint16_t room) : Node(room) {}
    Id* ids() noexcept { return reinterpret_cast<Id*>(this + 1); }
    const Id* ids() const noexcept { return reinterpret_cast<const Id*>(this + 1); }
  };
  static_assert(sizeof(Leaf) % alignof(Id) == 0);
  // keys[i] is the least identifier under kids[i].
  struct Branch : Node {
    Branch() : Node(0) {}
    std::array<Id, Fan> keys;
    std::array<Node*, Fan> kids;
  };

  // Every node but the last of a level is at least a quarter full once the
  // tree has grown past it, which no 32-bit identifier space can fill deeper.
  static constexpr std::size_t MAX_DEPTH = 12;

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
      while (n->cap == 0) n = as_branch(n)->kids[0];
      ids_ = as_leaf(n)->ids();
      count_ = n->count;
      pos_ = 0;
    }
    void next_leaf() noexcept {
      const Id last = ids_[count_ - 1];
      const Node* next = nullptr;  // the nearest subtree to the right of the way down
      for (const Node* n = root_; n->cap == 0;) {
        const Branch* b = as_branch(n);
        const std::size_t i = child_of(b, last);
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
  IdSet(const IdSet& other) noexcept : root_(other.root_), size_(other.size_), last_(other.last_) { retain(root_); }
  IdSet(IdSet&& other) noexcept
      : root_(std::exchange(other.root_, nullptr)), size_(std::exchange(other.size_, 0)), last_(other.last_) {}
  IdSet& operator=(const IdSet& other) noexcept {
    retain(other.root_);
    release(root_);
    root_ = other.root_;
    size_ = other.size_;
    last_ = other.last_;
    return *this;
  }
  IdSet& operator=(IdSet&& other) noexcept {
    if (this != &other) {
      release(root_);
      root_ = std::exchange(other.root_, nullptr);
      size_ = std::exchange(other.size_, 0);
      last_ = other.last_;
    }
    return *this;
  }
  ~IdSet() { release(root_); }

  // Adds the identifier unless it is present already.
  void insert(Id id) {
    if (root_ == nullptr) {
      Leaf* l = make_leaf(std::min<std::size_t>(4, LeafCap));
      l->ids()[0] = id;
      l->count = 1;
      root_ = l;
      size_ = 1;
      last_ = id;
      return;
    }
    if (last_ < id) {
      // An append goes straight into the last leaf when this set holds the
      // way there alone and the leaf has room: no search, no copy.
      if (Leaf* tail = private_tail(); tail != nullptr && tail->count < tail->cap) {
        tail->ids()[tail->count++] = id;
        ++size_;
        last_ = id;
        return;
      }
    } else if (contains(id)) {
      return;
    }
    Split split;
    put_in(root_, id, split, 0);
    if (split.right != nullptr) {
      Branch* top = new Branch;
      top->keys[0] = least(root_);
      top->kids[0] = root_;
      top->keys[1] = split.key;
      top->kids[1] = split.right;
      top->count = 2;
      root_ = top;
    }
    if (last_ < id) last_ = id;
    ++size_;
  }
  // Removes the identifier if present.
  void erase(Id id) {
    if (!contains(id)) return;
    if (size_ == 1) {
      release(root_);
      root_ = nullptr;
      size_ = 0;
      return;
    }
    erase_in(root_, id);
    --size_;
    if (root_->count == 0) {
      release(root_);
      root_ = nullptr;
      return;
    }
    while (root_->cap == 0 && root_->count == 1) {
      Node* only = as_branch(root_)->kids[0];
      retain(only);
      release(root_);
      root_ = only;
    }
    if (id == last_) last_ = greatest();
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
    const Node* n = root_;
    while (n->cap == 0) {
      const Branch* b = as_branch(n);
      n = b->kids[child_of(b, id)];
    }
    const Id* ids = as_leaf(n)->ids();
    return std::binary_search(ids, ids + n->count, id);
  }

  // Appends the identifiers, ascending, a leaf at a time: copying a large
  // set out this way costs a copy of its runs, not a walk.
  void append_to(std::vector<Id>& out) const {
    // Grown as push_back grows it: callers append many small sets in turn,
    // and room for exactly one more each time would copy the whole vector
    // for every set.
    if (out.capacity() - out.size() < size_) out.reserve(std::max(out.size() + size_, 2 * out.capacity()));
    if (root_ != nullptr) append_from(root_, out);
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const_iterator begin() const noexcept {
    const_iterator it;
    if (root_ == nullptr) return it;
    it.root_ = root_;
    it.first_from(root_);
    return it;
  }
  const_iterator end() const noexcept { return {}; }

  friend bool operator==(const IdSet& a, const IdSet& b) noexcept {
    if (a.size_ != b.size_) return false;
    if (a.root_ == b.root_) return true;
    return std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  struct Split {
    Id key{};
    Node* right = nullptr;
  };

  static Leaf* as_leaf(Node* n) noexcept { return static_cast<Leaf*>(n); }
  static const Leaf* as_leaf(const Node* n) noexcept { return static_cast<const Leaf*>(n); }
  static Branch* as_branch(Node* n) noexcept { return static_cast<Branch*>(n); }
  static const Branch* as_branch(const Node* n) noexcept { return static_cast<const Branch*>(n); }

  static Leaf* make_leaf(std::size_t room) {
    void* at = ::operator new(sizeof(Leaf) + room * sizeof(Id));
    return new (at) Leaf(static_cast<std::uint16_t>(room));
  }
  static void retain(Node* n) noexcept {
    if (n != nullptr) n->refs.fetch_add(1, std::memory_order_relaxed);
  }
  static void release(Node* n) noexcept {
    if (n == nullptr) return;
    // A node held once is held by this set alone, which no other thread
    // reads meanwhile: it goes without the cost of an atomic decrement.
    if (n->refs.load(std::memory_order_acquire) != 1 && n->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (n->cap != 0) {
      as_leaf(n)->~Leaf();
      ::operator delete(n);
      return;
    }
    Branch* b = as_branch(n);
    for (std::size_t i = 0; i < b->count; ++i) release(b->kids[i]);
    delete b;
  }

  // The slot's node, copied first when another set shares it; a leaf is
  // also moved to a larger one when it has less than `room`.
  static Node* own(Node*& slot, std::size_t room = 0) {
    if (slot->refs.load(std::memory_order_acquire) == 1 && (slot->cap == 0 || slot->cap >= room)) return slot;
    Node* copy;
    if (slot->cap != 0) {
      const Leaf* from = as_leaf(slot);
      Leaf* l = make_leaf(std::max<std::size_t>(from->cap, room));
      std::copy_n(from->ids(), from->count, l->ids());
      l->count = from->count;
      copy = l;
    } else {
      const Branch* from = as_branch(slot);
      Branch* b = new Branch;
      std::copy_n(from->keys.begin(), from->count, b->keys.begin());
      std::copy_n(from->kids.begin(), from->count, b->kids.begin());
      for (std::size_t i = 0; i < from->count; ++i) retain(b->kids[i]);
      b->count = from->count;
      copy = b;
    }
    release(slot);
    slot = copy;
    return copy;
  }

  Leaf* private_tail() noexcept {
    for (Node* n = root_;; n = as_branch(n)->kids[n->count - 1]) {
      if (n->refs.load(std::memory_order_acquire) != 1) return nullptr;
      if (n->cap != 0) return as_leaf(n);
    }
  }
  static void append_from(const Node* n, std::vector<Id>& out) {
    if (n->cap != 0) {
      out.insert(out.end(), as_leaf(n)->ids(), as_leaf(n)->ids() + n->count);
      return;
    }
    for (std::size_t i = 0; i < n->count; ++i) append_from(as_branch(n)->kids[i], out);
  }
  static Id least(const Node* n) noexcept { return n->cap != 0 ? as_leaf(n)->ids()[0] : as_branch(n)->keys[0]; }
  Id greatest() const noexcept {
    const Node* n = root_;
    while (n->cap == 0) n = as_branch(n)->kids[n->count - 1];
    return as_leaf(n)->ids()[n->count - 1];
  }
  static std::size_t lower(const Leaf* l, Id id) noexcept {
    return static_cast<std::size_t>(std::lower_bound(l->ids(), l->ids() + l->count, id) - l->ids());
  }
  // The child whose range holds the identifier: the last one whose least
  // identifier is not above it, or the first.
  static std::size_t child_of(const Branch* b, Id id) noexcept {
    auto it = std::upper_bound(b->keys.begin() + 1, b->keys.begin() + b->count, id);
    return static_cast<std::size_t>(it - b->keys.begin()) - 1;
  }

  static void place(Leaf* l, std::size_t pos, Id id) noexcept {
    Id* ids = l->ids();
    std::copy_backward(ids + pos, ids + l->count, ids + l->count + 1);
    ids[pos] = id;
    ++l->count;
  }
  static void insert_kid(Branch* b, std::size_t pos, const Split& s) noexcept {
    std::copy_backward(b->keys.begin() + pos, b->keys.begin() + b->count, b->keys.begin() + b->count + 1);
    std::copy_backward(b->kids.begin() + pos, b->kids.begin() + b->count, b->kids.begin() + b->count + 1);
    b->keys[pos] = s.key;
    b->kids[pos] = s.right;
    ++b->count;
  }
  static void remove_kid(Branch* b, std::size_t pos) noexcept {
    std::copy(b->keys.begin() + pos + 1, b->keys.begin() + b->count, b->keys.begin() + pos);
    std::copy(b->kids.begin() + pos + 1, b->kids.begin() + b->count, b->kids.begin() + pos);
    --b->count;
  }

  // Adds an identifier known to be absent below the slot. A full node splits
  // in two halves, except that an identifier beyond all of it starts a new
  // node and leaves the full one full, so that appending packs the tree.
  static void put_in(Node*& slot, Id id, Split& split, std::size_t depth) {
    if (depth >= MAX_DEPTH) base::fatal("an identifier set grew deeper than it can");
    if (slot->cap != 0) {
      const std::size_t count = slot->count;
      if (count < LeafCap) {
        const std::size_t cap = slot->cap;
        Leaf* l = as_leaf(own(slot, cap > count ? cap : std::min<std::size_t>(2 * cap, LeafCap)));
        place(l, lower(l, id), id);
        return;
      }
      Leaf* l = as_leaf(own(slot));
      const std::size_t pos = lower(l, id);
      Leaf* right = make_leaf(LeafCap);
      if (pos == LeafCap) {
        right->ids()[0] = id;
        right->count = 1;
      } else {
        constexpr std::size_t half = LeafCap / 2;
        std::copy(l->ids() + half, l->ids() + LeafCap, right->ids());
        right->count = LeafCap - half;
        l->count = half;
        if (pos <= half) {
          place(l, pos, id);
        } else {
          place(right, pos - half, id);
        }
      }
      split = {right->ids()[0], right};
      return;
    }
    Branch* b = as_branch(own(slot));
    const std::size_t i = child_of(b, id);
    Split below;
    put_in(b->kids[i], id, below, depth + 1);
    if (id < b->keys[i]) b->keys[i] = id;
    if (below.right == nullptr) return;
    const std::size_t pos = i + 1;
    if (b->count < Fan) {
      insert_kid(b, pos, below);
      return;
    }
    Branch* right = new Branch;
    if (pos == Fan) {
      right->keys[0] = below.key;
      right->kids[0] = below.right;
      right->count = 1;
    } else {
      constexpr std::size_t half = Fan / 2;
      std::copy(b->keys.begin() + half, b->keys.end(), right->keys.begin());
      std::copy(b->kids.begin() + half, b->kids.end(), right->kids.begin());
      right->count = Fan - half;
      b->count = half;
      if (pos <= half) {
        insert_kid(b, pos, below);
      } else {
        insert_kid(right, pos - half, below);
      }
    }
    split = {right->keys[0], right};
  }

  // Removes an identifier known to be present below the slot. A node left
  // with few entries is merged with a neighbour or takes some of its
  // entries, so that erasing keeps the tree shallow.
  static void erase_in(Node*& slot, Id id) {
    if (slot->cap != 0) {
      Leaf* l = as_leaf(own(slot));
      Id* ids = l->ids();
      const std::size_t pos = lower(l, id);
      std::copy(ids + pos + 1, ids + l->count, ids + pos);
      --l->count;
      return;
    }
    Branch* b = as_branch(own(slot));
    const std::size_t i = child_of(b, id);
    erase_in(b->kids[i], id);
    Node* kid = b->kids[i];
    if (kid->count == 0) {
      release(kid);
      remove_kid(b, i);
      return;
    }
    b->keys[i] = least(kid);
    const std::size_t full = kid->cap != 0 ? LeafCap : Fan;
    if (kid->count >= full / 4 || b->count < 2) return;
    const std::size_t l = i > 0 ? i - 1 : i;
    Node* left = own(b->kids[l]);
    Node* right = own(b->kids[l + 1]);
    if (left->count + right->count <= full) {
      merge(left, right);
      release(right);
      remove_kid(b, l + 1);
    } else {
      balance(left, right);
      b->keys[l + 1] = least(right);
    }
  }

  // Moves all of `right` into `left`, two nodes of one level; `right` is
  // left empty (its children, if any, now belong to `left`).
  static void merge(Node* left, Node* right) noexcept {
    if (left->cap != 0) {
      std::copy_n(as_leaf(right)->ids(), right->count, as_leaf(left)->ids() + left->count);
    } else {
      Branch* a = as_branch(left);
      Branch* z = as_branch(right);
      std::copy_n(z->keys.begin(), z->count, a->keys.begin() + a->count);
      std::copy_n(z->kids.begin(), z->count, a->kids.begin() + a->count);
    }
    left->count = static_cast<std::uint16_t>(left->count + right->count);
    right->count = 0;
  }

  // Evens out two neighbours whose entries do not fit in one node.
  static void balance(Node* left, Node* right) noexcept {
    const std::size_t total = left->count + right->count;
    const std::size_t want = total / 2;
    auto shift = [&](auto* a, auto* z) {
      if (left->count > want) {
        const std::size_t k = left->count - want;
        std::copy_backward(z, z + right->count, z + right->count + k);
        std::copy(a + want, a + left->count, z);
      } else {
        const std::size_t k = want - left->count;
        std::copy_n(z, k, a + left->count);
        std::copy(z + k, z + right->count, z);
      }
    };
    if (left->cap != 0) {
      shift(as_leaf(left)->ids(), as_leaf(right)->ids());
    } else {
      shift(as_branch(left)->keys.data(), as_branch(right)->keys.data());
      shift(as_branch(left)->kids.data(), as_branch(right)->kids.data());
    }
    right->count = static_cast<std::uint16_t>(total - want);
    left->count = static_cast<std::uint16_t>(want);
  }

  // Replaces the contents with ascending identifiers, packing full leaves
  // bottom up without searching.
  void assign_sorted(const std::vector<Id>& ids) {
    release(root_);
    root_ = nullptr;
    size_ = static_cast<std::uint32_t>(ids.size());
    if (ids.empty()) return;
    last_ = ids.back();
    if (ids.size() <= LeafCap) {
      Leaf* l = make_leaf(std::max<std::size_t>(ids.size(), std::min<std::size_t>(4, LeafCap)));
      std::copy(ids.begin(), ids.end(), l->ids());
      l->count = static_cast<std::uint16_t>(ids.size());
      root_ = l;
      return;
    }
    std::vector<Node*> level;
    for (std::size_t i = 0; i < ids.size(); i += LeafCap) {
      const std::size_t n = std::min(LeafCap, ids.size() - i);
      Leaf* l = make_leaf(LeafCap);
      std::copy_n(ids.begin() + static_cast<std::ptrdiff_t>(i), n, l->ids());
      l->count = static_cast<std::uint16_t>(n);
      level.push_back(l);
    }
    while (level.size() > 1) {
      std::vector<Node*> up;
      for (std::size_t i = 0; i < level.size(); i += Fan) {
        Branch* b = new Branch;
        for (std::size_t j = i; j < std::min(level.size(), i + Fan); ++j) {
          b->keys[b->count] = least(level[j]);
          b->kids[b->count++] = level[j];
        }
        up.push_back(b);
      }
      level = std::move(up);
    }
    root_ = level[0];
  }

  Node* root_ = nullptr;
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

