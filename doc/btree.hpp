#pragma once
// The B-tree beneath the document's persistent containers. A tree is a value:
// copying one copies its root pointer. Nodes are reference counted; a change
// copies only the nodes on its path that another tree still shares (path
// copying) and changes the nodes it holds alone in place, so k changes to a
// tree of n entries copy O(k log n) nodes and never the whole tree, and
// building a tree nobody else holds costs no copies at all.
//
// A branch copied along a path does not count a reference on each of its
// children: it holds one on the branch it was copied from (its lender),
// which keeps the children alive, and counts only the children that it
// replaces or that join it. A copy then costs two counts however wide the
// branch, not two per child, which is most of what a path copy cost in a
// deep tree. Lenders are always branches that hold all their children, so
// lending never chains, and a branch that has replaced more than a quarter
// of its children takes references on the rest and lets its lender go, so
// that the old children a lender keeps alive stay few.
//
// A policy says what the tree holds:
//   Key, Entry          entries ascend by key; `key_of(entry)` reads it
//   LEAF_CAP, FAN       the most entries of a leaf and children of a branch
//   FIRST_LEAF          the room of a tree's first leaf; a leaf with less
//                       room than LEAF_CAP doubles it when full, so that a
//                       small tree is one leaf sized to it
//   MAX_DEPTH, TOO_DEEP the deepest a tree may grow, and what to say beyond
//
// Node counts are atomic, so trees may be handed between threads; one tree
// value is used by one thread at a time, as any value is.

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/fatal.hpp"

namespace tavrendol::doc {

template <class Policy>
class BTree {
 public:
  using Key = typename Policy::Key;
  using Entry = typename Policy::Entry;
  static constexpr std::size_t LEAF_CAP = Policy::LEAF_CAP;
  static constexpr std::size_t FAN = Policy::FAN;
  static constexpr std::size_t MAX_DEPTH = Policy::MAX_DEPTH;
  static_assert(LEAF_CAP >= 4 && LEAF_CAP <= 4096 && FAN >= 4 && FAN <= 64);
  static_assert(Policy::FIRST_LEAF >= 1 && Policy::FIRST_LEAF <= LEAF_CAP);
  static_assert(alignof(Entry) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

  struct Node {
    std::atomic<std::uint32_t> refs{1};
    std::uint16_t count = 0;
    std::uint16_t cap;  // the room of a leaf; 0 marks a branch
    explicit Node(std::uint16_t room) : cap(room) {}
  };
  // The entries follow the header in the same allocation.
  struct Leaf : Node {
    static constexpr std::size_t ITEMS_AT = (sizeof(Node) + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
    explicit Leaf(std::uint16_t room) : Node(room) {}
    Entry* items() noexcept { return reinterpret_cast<Entry*>(reinterpret_cast<char*>(this) + ITEMS_AT); }
    const Entry* items() const noexcept {
      return reinterpret_cast<const Entry*>(reinterpret_cast<const char*>(this) + ITEMS_AT);
    }
  };
  // One bit per child of a branch.
  using Mask = std::uint64_t;
  // keys[i] is the least key under kids[i]. The branch holds a reference on
  // kids[i] when bit i of `held` is set; the other children are kept alive
  // by `lender`, on which it holds one reference.
  struct Branch : Node {
    Branch() : Node(0) {}
    Branch* lender = nullptr;
    Mask held = 0;
    std::array<Key, FAN> keys;
    std::array<Node*, FAN> kids;
  };

  BTree() = default;
  BTree(const BTree& other) noexcept : root_(other.root_) { retain(root_); }
  BTree(BTree&& other) noexcept : root_(std::exchange(other.root_, nullptr)) {}
  BTree& operator=(const BTree& other) noexcept {
    retain(other.root_);
    release(root_);
    root_ = other.root_;
    return *this;
  }
  BTree& operator=(BTree&& other) noexcept {
    if (this != &other) {
      release(root_);
      root_ = std::exchange(other.root_, nullptr);
    }
    return *this;
  }
  ~BTree() { release(root_); }

  const Node* root() const noexcept { return root_; }
  void clear() noexcept {
    release(root_);
    root_ = nullptr;
  }

  static bool is_leaf(const Node* n) noexcept { return n->cap != 0; }
  static const Leaf* as_leaf(const Node* n) noexcept { return static_cast<const Leaf*>(n); }
  static const Branch* as_branch(const Node* n) noexcept { return static_cast<const Branch*>(n); }
  static const Key& key_of(const Entry& e) noexcept { return Policy::key_of(e); }

  // The child whose range holds the key: the last one whose least key is not
  // above it, or the first.
  static std::size_t child_of(const Branch* b, const Key& key) noexcept {
    auto it = std::upper_bound(b->keys.begin() + 1, b->keys.begin() + b->count, key);
    return static_cast<std::size_t>(it - b->keys.begin()) - 1;
  }
  static std::size_t lower(const Leaf* l, const Key& key) noexcept {
    const Entry* items = l->items();
    return static_cast<std::size_t>(
        std::lower_bound(items, items + l->count, key, [](const Entry& e, const Key& k) { return key_of(e) < k; }) -
        items);
  }

  // ---- Reading ----------------------------------------------------------------------------

  // The entry of the key, or null. Valid until this tree changes.
  const Entry* find(const Key& key) const noexcept {
    const Node* n = root_;
    if (n == nullptr) return nullptr;
    while (!is_leaf(n)) {
      const Branch* b = as_branch(n);
      n = b->kids[child_of(b, key)];
    }
    const Leaf* l = as_leaf(n);
    const std::size_t pos = lower(l, key);
    return pos < l->count && !(key < key_of(l->items()[pos])) ? l->items() + pos : nullptr;
  }
  // The greatest entry of a tree that is not empty.
  const Entry& back() const noexcept {
    const Node* n = root_;
    while (!is_leaf(n)) n = as_branch(n)->kids[n->count - 1];
    return as_leaf(n)->items()[n->count - 1];
  }
  // Calls f(entries, count) for the run of every leaf in key order.
  template <class F>
  void for_each_run(F&& f) const {
    if (root_ != nullptr) walk(root_, f);
  }

  // ---- Changing ---------------------------------------------------------------------------

  // The entry of the key with its path private to this tree; when missing,
  // made by `make()` (an Entry of that key) and `inserted` is set.
  template <class Make>
  Entry* put(const Key& key, bool& inserted, Make&& make) {
    if (root_ == nullptr) {
      inserted = true;
      return start(make());
    }
    Split split;
    Entry* entry = put_in(root_, true, key, inserted, split, make, 0);
    if (split.right != nullptr) {
      Branch* top = new Branch;
      top->keys[0] = least(root_);
      top->kids[0] = root_;
      top->keys[1] = split.key;
      top->kids[1] = split.right;
      top->count = 2;
      top->held = all(2);
      root_ = top;
    }
    return entry;
  }

  // The entry of the key with its path private to this tree, or null when
  // the key is missing, and then nothing is copied. The way down is searched
  // once and copied along the children it took.
  Entry* edit(const Key& key) {
    if (root_ == nullptr) return nullptr;
    std::array<std::uint8_t, MAX_DEPTH> way;
    std::size_t depth = 0;
    const Node* n = root_;
    for (; !is_leaf(n); ++depth) {
      if (depth >= MAX_DEPTH) base::fatal(Policy::TOO_DEEP);
      const Branch* b = as_branch(n);
      way[depth] = static_cast<std::uint8_t>(child_of(b, key));
      n = b->kids[way[depth]];
    }
    const std::size_t pos = lower(as_leaf(n), key);
    if (pos == n->count || key < key_of(as_leaf(n)->items()[pos])) return nullptr;
    Node** slot = &root_;
    bool held = true;
    Branch* above = nullptr;
    for (std::size_t d = 0;; ++d) {
      Node* mine = own(*slot, held);
      // The branch above holds its new child now: it may settle.
      if (above != nullptr && crowded(above)) settle(above);
      if (d == depth) return as_leaf(mine)->items() + pos;
      Branch* b = as_branch(mine);
      const std::size_t i = way[d];
      held = holds(b, i);
      b->held |= bit(i);
      slot = &b->kids[i];
      above = b;
    }
  }

  // Makes an empty tree hold the entry.
  Entry* start(Entry&& entry) {
    Leaf* l = make_leaf(Policy::FIRST_LEAF);
    l->items()[0] = std::move(entry);
    l->count = 1;
    root_ = l;
    return l->items();
  }

  // Adds an entry whose key is beyond all others straight to the end of the
  // last leaf of a tree that is not empty, without a search or a copy, when
  // this tree holds the way there alone and the leaf has room; answers
  // whether it did.
  bool try_append(Entry&& entry) {
    for (Node* n = root_;;) {
      if (n->refs.load(std::memory_order_acquire) != 1) return false;
      if (is_leaf(n)) {
        if (n->count == n->cap) return false;
        as_leaf(n)->items()[n->count++] = std::move(entry);
        return true;
      }
      // A child the branch borrows is its lender's too.
      Branch* b = as_branch(n);
      if (!holds(b, b->count - 1u)) return false;
      n = b->kids[b->count - 1];
    }
  }

  // Removes a key known to be present.
  void erase(const Key& key) {
    if (is_leaf(root_) && root_->count == 1) {
      clear();
      return;
    }
    erase_in(root_, true, key);
    if (root_->count == 0) {
      clear();
      return;
    }
    while (!is_leaf(root_) && root_->count == 1) {
      Node* only = as_branch(root_)->kids[0];
      retain(only);
      release(root_);
      root_ = only;
    }
  }

  // Replaces the contents with the given entries, which must ascend by key
  // without repeats; packs full nodes bottom up, without searching. The first
  // leaf has `first_room` (LEAF_CAP when more entries follow). Answers how
  // many entries there are.
  template <class It>
  std::size_t assign_sorted(It first, It last, std::size_t first_room) {
    clear();
    std::vector<Node*> level;
    Leaf* leaf = nullptr;
    std::size_t size = 0;
    for (; first != last; ++first, ++size) {
      if (leaf == nullptr || leaf->count == leaf->cap) {
        leaf = make_leaf(level.empty() ? first_room : LEAF_CAP);
        level.push_back(leaf);
      }
      leaf->items()[leaf->count++] = *first;
    }
    while (level.size() > 1) {
      std::vector<Node*> up;
      Branch* b = nullptr;
      for (Node* n : level) {
        if (b == nullptr || b->count == FAN) {
          b = new Branch;
          up.push_back(b);
        }
        b->keys[b->count] = least(n);
        b->held |= bit(b->count);
        b->kids[b->count++] = n;
      }
      level = std::move(up);
    }
    root_ = level.empty() ? nullptr : level[0];
    return size;
  }

 private:
  // Trivial entries live in raw room; others are made for every slot of a
  // leaf, and a slot an entry leaves is reset so that its value goes then.
  static constexpr bool PLAIN = std::is_trivially_copyable_v<Entry> && std::is_trivially_destructible_v<Entry>;

  struct Split {
    Key key{};
    Node* right = nullptr;
  };

  static Leaf* as_leaf(Node* n) noexcept { return static_cast<Leaf*>(n); }
  static Branch* as_branch(Node* n) noexcept { return static_cast<Branch*>(n); }

  static std::size_t leaf_bytes(std::size_t room) noexcept { return Leaf::ITEMS_AT + room * sizeof(Entry); }
  static Leaf* make_leaf(std::size_t room) {
    Leaf* l = new (::operator new(leaf_bytes(room))) Leaf(static_cast<std::uint16_t>(room));
    if constexpr (!PLAIN) std::uninitialized_default_construct_n(l->items(), room);
    return l;
  }
  // A leaf with room for `room` entries holding copies of the `count` at
  // `from`, each made as a copy rather than made and then assigned.
  static Leaf* copy_leaf(std::size_t room, const Entry* from, std::size_t count) {
    Leaf* l = new (::operator new(leaf_bytes(room))) Leaf(static_cast<std::uint16_t>(room));
    if constexpr (PLAIN) {
      std::copy_n(from, count, l->items());
    } else {
      std::uninitialized_copy_n(from, count, l->items());
      std::uninitialized_default_construct_n(l->items() + count, room - count);
    }
    l->count = static_cast<std::uint16_t>(count);
    return l;
  }
  static void retain(Node* n) noexcept {
    if (n != nullptr) n->refs.fetch_add(1, std::memory_order_relaxed);
  }
  static void release(Node* n) noexcept {
    if (n == nullptr) return;
    // A node held once is held by this tree alone, which no other thread
    // reads meanwhile: it goes without the cost of an atomic decrement.
    if (n->refs.load(std::memory_order_acquire) != 1 && n->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    destroy(n);
  }
  // Kept out of line so that letting go of an empty or shared tree stays a
  // test where it is inlined.
  [[gnu::noinline]] static void destroy(Node* n) noexcept {
    if (is_leaf(n)) {
      Leaf* l = as_leaf(n);
      const std::size_t room = l->cap;
      if constexpr (!PLAIN) std::destroy_n(l->items(), room);
      l->~Leaf();
      ::operator delete(l);
      return;
    }
    Branch* b = as_branch(n);
    for (Mask m = b->held; m != 0; m &= m - 1) release(b->kids[std::countr_zero(m)]);
    release(b->lender);
    delete b;
  }
  static void reset(Entry* from, Entry* to) {
    if constexpr (!PLAIN) {
      for (; from != to; ++from) *from = Entry();
    }
  }

  static constexpr Mask bit(std::size_t i) noexcept { return Mask{1} << i; }
  static constexpr Mask all(std::size_t count) noexcept { return count == 64 ? ~Mask{0} : bit(count) - 1; }
  static bool holds(const Branch* b, std::size_t i) noexcept { return (b->held >> i & 1) != 0; }

  // The slot's node, copied first unless `held` (the slot holds a reference
  // on it) and no other tree or lender shares it; a leaf is also moved to a
  // larger one when it has less than `room`. The slot then holds its node.
  static Node* own(Node*& slot, bool held, std::size_t room = 0) {
    if (held && slot->refs.load(std::memory_order_acquire) == 1 && (!is_leaf(slot) || slot->cap >= room)) return slot;
    return copy_into(slot, held, room);
  }
  // Kept out of line so that the test above stays small where it is inlined.
  [[gnu::noinline]] static Node* copy_into(Node*& slot, bool held, std::size_t room) {
    Node* copy;
    if (is_leaf(slot)) {
      const Leaf* from = as_leaf(slot);
      copy = copy_leaf(std::max<std::size_t>(from->cap, room), from->items(), from->count);
    } else {
      Branch* from = as_branch(slot);
      Branch* b = new Branch;
      std::copy_n(from->keys.begin(), from->count, b->keys.begin());
      std::copy_n(from->kids.begin(), from->count, b->kids.begin());
      b->count = from->count;
      if (from->lender == nullptr) {
        // Borrows every child from the branch it copies.
        b->lender = from;
        retain(from);
      } else {
        b->lender = from->lender;
        b->held = from->held;
        retain(b->lender);
        for (Mask m = b->held; m != 0; m &= m - 1) retain(b->kids[std::countr_zero(m)]);
        if (crowded(b)) settle(b);
      }
      copy = b;
    }
    if (held) release(slot);
    slot = copy;
    return copy;
  }

  // Whether a branch has replaced so many of its lender's children that the
  // lender should go.
  static bool crowded(const Branch* b) noexcept {
    if (b->lender == nullptr) return false;
    // Counts set bits only as far as the limit: a borrower holds one or two
    // children as a rule.
    Mask m = b->held;
    for (std::size_t k = 0; k <= FAN / 4; ++k, m &= m - 1)
      if (m == 0) return false;
    return true;
  }
  // Makes the branch hold all its children itself and lets its lender go:
  // when it grows crowded, and before children move between branches.
  static void settle(Branch* b) noexcept {
    if (b->lender == nullptr) return;
    for (Mask m = all(b->count) & ~b->held; m != 0; m &= m - 1) retain(b->kids[std::countr_zero(m)]);
    b->held = all(b->count);
    release(std::exchange(b->lender, nullptr));
  }
  // Makes kids[i] private to the branch, which must be private itself,
  // copying the child when the branch borrows it or another tree shares it.
  static Node* own_kid(Branch* b, std::size_t i) {
    Node* kid = own(b->kids[i], holds(b, i));
    b->held |= bit(i);
    return kid;
  }

  static Key least(const Node* n) noexcept { return is_leaf(n) ? key_of(as_leaf(n)->items()[0]) : as_branch(n)->keys[0]; }

  template <class F>
  static void walk(const Node* n, F& f) {
    if (is_leaf(n)) {
      f(as_leaf(n)->items(), static_cast<std::size_t>(n->count));
      return;
    }
    const Branch* b = as_branch(n);
    for (std::size_t i = 0; i < b->count; ++i) walk(b->kids[i], f);
  }

  static Entry* place(Leaf* l, std::size_t pos, Entry&& entry) {
    Entry* items = l->items();
    std::move_backward(items + pos, items + l->count, items + l->count + 1);
    items[pos] = std::move(entry);
    ++l->count;
    return items + pos;
  }
  // Puts a new child, held by the branch, at `pos`.
  static void insert_kid(Branch* b, std::size_t pos, const Split& s) noexcept {
    std::copy_backward(b->keys.begin() + pos, b->keys.begin() + b->count, b->keys.begin() + b->count + 1);
    std::copy_backward(b->kids.begin() + pos, b->kids.begin() + b->count, b->kids.begin() + b->count + 1);
    b->keys[pos] = s.key;
    b->kids[pos] = s.right;
    const Mask below = b->held & (bit(pos) - 1);
    b->held = below | (b->held & ~(bit(pos) - 1)) << 1 | bit(pos);
    ++b->count;
  }
  // Takes the child at `pos` out; the caller has let go of it.
  static void remove_kid(Branch* b, std::size_t pos) noexcept {
    std::copy(b->keys.begin() + pos + 1, b->keys.begin() + b->count, b->keys.begin() + pos);
    std::copy(b->kids.begin() + pos + 1, b->kids.begin() + b->count, b->kids.begin() + pos);
    const Mask below = b->held & (bit(pos) - 1);
    b->held = below | (b->held >> 1 & ~(bit(pos) - 1));
    --b->count;
  }

  // Finds or adds the key below the slot. A full node splits in two halves,
  // except that a key beyond all of it starts a new node and leaves the full
  // one full: keys mostly arrive ascending, and appending packs the tree.
  template <class Make>
  static Entry* put_in(Node*& slot, bool held, const Key& key, bool& inserted, Split& split, Make& make,
                       std::size_t depth) {
    if (depth >= MAX_DEPTH) base::fatal(Policy::TOO_DEEP);
    if (is_leaf(slot)) {
      const std::size_t cap = slot->cap;
      const bool grow = slot->count == cap && cap < LEAF_CAP;
      Leaf* l = as_leaf(own(slot, held, grow ? std::min<std::size_t>(2 * cap, LEAF_CAP) : 0));
      const std::size_t pos = lower(l, key);
      if (pos < l->count && !(key < key_of(l->items()[pos]))) return l->items() + pos;
      inserted = true;
      Entry entry = make();
      if (l->count < l->cap) return place(l, pos, std::move(entry));
      Leaf* right = make_leaf(LEAF_CAP);
      Entry* at;
      if (pos == LEAF_CAP) {
        right->items()[0] = std::move(entry);
        right->count = 1;
        at = right->items();
      } else {
        constexpr std::size_t half = LEAF_CAP / 2;
        Entry* items = l->items();
        std::move(items + half, items + LEAF_CAP, right->items());
        right->count = LEAF_CAP - half;
        l->count = half;
        at = pos <= half ? place(l, pos, std::move(entry)) : place(right, pos - half, std::move(entry));
      }
      split = {key_of(right->items()[0]), right};
      return at;
    }
    Branch* b = as_branch(own(slot, held));
    const std::size_t i = child_of(b, key);
    Split below;
    // A branch without a lender holds every child already.
    const bool lent = b->lender != nullptr;
    Entry* entry = put_in(b->kids[i], !lent || holds(b, i), key, inserted, below, make, depth + 1);
    if (lent) b->held |= bit(i);
    if (key < b->keys[i]) b->keys[i] = key;
    if (below.right == nullptr) {
      if (lent && crowded(b)) settle(b);
      return entry;
    }
    const std::size_t pos = i + 1;
    if (b->count < FAN) {
      insert_kid(b, pos, below);
      if (crowded(b)) settle(b);
      return entry;
    }
    // Half of the children move to a new branch, which holds them.
    settle(b);
    Branch* right = new Branch;
    if (pos == FAN) {
      right->keys[0] = below.key;
      right->kids[0] = below.right;
      right->count = 1;
      right->held = all(1);
    } else {
      constexpr std::size_t half = FAN / 2;
      std::copy(b->keys.begin() + half, b->keys.end(), right->keys.begin());
      std::copy(b->kids.begin() + half, b->kids.end(), right->kids.begin());
      right->count = FAN - half;
      right->held = all(FAN - half);
      b->count = half;
      b->held = all(half);
      if (pos <= half) {
        insert_kid(b, pos, below);
      } else {
        insert_kid(right, pos - half, below);
      }
    }
    split = {right->keys[0], right};
    return entry;
  }

  // Removes a key known to be present below the slot. A node left with few
  // entries is merged with a neighbour or takes some of its entries, so that
  // erasing keeps the tree shallow.
  static void erase_in(Node*& slot, bool held, const Key& key) {
    if (is_leaf(slot)) {
      Leaf* l = as_leaf(own(slot, held));
      Entry* items = l->items();
      const std::size_t pos = lower(l, key);
      std::move(items + pos + 1, items + l->count, items + pos);
      --l->count;
      reset(items + l->count, items + l->count + 1);
      return;
    }
    Branch* b = as_branch(own(slot, held));
    const std::size_t i = child_of(b, key);
    erase_in(b->kids[i], holds(b, i), key);
    b->held |= bit(i);
    Node* kid = b->kids[i];
    if (kid->count == 0) {
      release(kid);
      remove_kid(b, i);
      if (crowded(b)) settle(b);
      return;
    }
    b->keys[i] = least(kid);
    const std::size_t full = is_leaf(kid) ? LEAF_CAP : FAN;
    if (kid->count >= full / 4 || b->count < 2) {
      if (crowded(b)) settle(b);
      return;
    }
    const std::size_t l = i > 0 ? i - 1 : i;
    // Once a tree has more than one leaf every leaf has the full room, so
    // neighbours that fit in one node fit in the left one. Branches among
    // them hold all their children before children move between them.
    Node* left = own_kid(b, l);
    Node* right = own_kid(b, l + 1);
    if (!is_leaf(left)) {
      settle(as_branch(left));
      settle(as_branch(right));
    }
    if (left->count + right->count <= full) {
      merge(left, right);
      release(right);
      remove_kid(b, l + 1);
    } else {
      balance(left, right);
      b->keys[l + 1] = least(right);
    }
    if (crowded(b)) settle(b);
  }

  // Moves all of `right` into `left`, two nodes of one level; `right` is
  // left empty (its children, if any, now belong to `left`).
  static void merge(Node* left, Node* right) {
    if (is_leaf(left)) {
      Entry* z = as_leaf(right)->items();
      std::move(z, z + right->count, as_leaf(left)->items() + left->count);
    } else {
      Branch* a = as_branch(left);
      Branch* z = as_branch(right);
      std::copy_n(z->keys.begin(), z->count, a->keys.begin() + a->count);
      std::copy_n(z->kids.begin(), z->count, a->kids.begin() + a->count);
      a->held = all(a->count + z->count);
      z->held = 0;
    }
    left->count = static_cast<std::uint16_t>(left->count + right->count);
    right->count = 0;
  }

  // Evens out two neighbours whose entries do not fit in one node.
  static void balance(Node* left, Node* right) {
    const std::size_t total = left->count + right->count;
    const std::size_t want = total / 2;
    auto shift = [&](auto* a, auto* z) {
      if (left->count > want) {
        const std::size_t k = left->count - want;
        std::move_backward(z, z + right->count, z + right->count + k);
        std::move(a + want, a + left->count, z);
        reset_any(a + want, a + left->count);
      } else {
        const std::size_t k = want - left->count;
        std::move(z, z + k, a + left->count);
        std::move(z + k, z + right->count, z);
        reset_any(z + right->count - k, z + right->count);
      }
    };
    if (is_leaf(left)) {
      shift(as_leaf(left)->items(), as_leaf(right)->items());
    } else {
      shift(as_branch(left)->keys.data(), as_branch(right)->keys.data());
      shift(as_branch(left)->kids.data(), as_branch(right)->kids.data());
      as_branch(left)->held = all(want);
      as_branch(right)->held = all(total - want);
    }
    right->count = static_cast<std::uint16_t>(total - want);
    left->count = static_cast<std::uint16_t>(want);
  }
  template <class T>
  static void reset_any(T* from, T* to) {
    if constexpr (std::is_same_v<T, Entry>) reset(from, to);
  }

  Node* root_ = nullptr;
};

}  // namespace tavrendol::doc
