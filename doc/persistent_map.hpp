#pragma once
// An ordered map that is a value: a B-tree of shared, reference-counted nodes.
// Copying a map copies its root pointer. A change copies only the nodes on the
// path to the entry it touches that another map still shares (path copying)
// and changes nodes it holds alone in place, so a commit of k operations on a
// map of n entries copies O(k log n) nodes and never the whole map, and
// building a map nobody else holds costs no copies at all.
//
// Iteration is in ascending key order. Entries are `std::pair<K, V>` read
// through const references; a value changes only through the map (`edit`,
// `operator[]`, `insert_or_assign`), which first makes its path private.
// Node counts are atomic, so maps may be handed between threads; one map
// value is used by one thread at a time, as any value is.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "base/fatal.hpp"

namespace tavrendol::doc {

template <class K, class V, std::size_t Cap = 16>
class PersistentMap {
  static_assert(Cap >= 4 && Cap <= 255);

 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<K, V>;
  using size_type = std::size_t;

 private:
  struct Node {
    std::atomic<std::uint32_t> refs{1};
    std::uint8_t count = 0;
    bool leaf;
    explicit Node(bool is_leaf) : leaf(is_leaf) {}
  };
  struct Leaf : Node {
    Leaf() : Node(true) {}
    std::array<value_type, Cap> entries;
  };
  // keys[i] is the least key under kids[i].
  struct Branch : Node {
    Branch() : Node(false) {}
    std::array<K, Cap> keys;
    std::array<Node*, Cap> kids;
  };

  // Far more than 2^32 entries need: every node but the last of a level is at
  // least half full once the tree has grown past it.
  static constexpr std::size_t MAX_DEPTH = 16;

 public:
// g++ 12 cannot see that an iterator's path is never longer than its array
// and warns about the steps it writes; the depth is bounded where trees grow.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
  class const_iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using iterator_concept = std::bidirectional_iterator_tag;
    using value_type = PersistentMap::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    const_iterator() = default;

    reference operator*() const { return leaf()->entries[path_[depth_ - 1].pos]; }
    pointer operator->() const { return &**this; }

    const_iterator& operator++() {
      if (depth_ == 0) return *this;  // the empty map's end stays put
      Step& last = path_[depth_ - 1];
      if (++last.pos < last.node->count) return *this;
      for (std::size_t d = depth_ - 1; d-- > 0;) {
        if (path_[d].pos + 1 < path_[d].node->count) {
          ++path_[d].pos;
          for (std::size_t e = d + 1; e < depth_; ++e) path_[e] = {as_branch(path_[e - 1].node)->kids[path_[e - 1].pos], 0};
          return *this;
        }
      }
      return *this;  // past the end: the last leaf, one beyond its last entry
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    const_iterator& operator--() {
      if (depth_ == 0) return *this;
      Step& last = path_[depth_ - 1];
      if (last.pos > 0) {
        --last.pos;
        return *this;
      }
      for (std::size_t d = depth_ - 1; d-- > 0;) {
        if (path_[d].pos > 0) {
          --path_[d].pos;
          for (std::size_t e = d + 1; e < depth_; ++e) {
            const Node* n = as_branch(path_[e - 1].node)->kids[path_[e - 1].pos];
            path_[e] = {n, static_cast<std::uint8_t>(n->count - 1)};
          }
          return *this;
        }
      }
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator old = *this;
      --*this;
      return old;
    }

    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      if (a.depth_ == 0 || b.depth_ == 0) return a.depth_ == b.depth_;
      return a.path_[a.depth_ - 1].node == b.path_[b.depth_ - 1].node &&
             a.path_[a.depth_ - 1].pos == b.path_[b.depth_ - 1].pos;
    }

   private:
    friend class PersistentMap;
    struct Step {
      const Node* node = nullptr;
      std::uint8_t pos = 0;
    };
    const Leaf* leaf() const { return static_cast<const Leaf*>(path_[depth_ - 1].node); }

    std::array<Step, MAX_DEPTH> path_{};
    std::uint8_t depth_ = 0;  // 0: the empty map's only position
  };
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  using iterator = const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  PersistentMap() = default;
  PersistentMap(const PersistentMap& other) noexcept : root_(other.root_), size_(other.size_) { retain(root_); }
  PersistentMap(PersistentMap&& other) noexcept : root_(std::exchange(other.root_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  PersistentMap& operator=(const PersistentMap& other) noexcept {
    retain(other.root_);
    release(root_);
    root_ = other.root_;
    size_ = other.size_;
    return *this;
  }
  PersistentMap& operator=(PersistentMap&& other) noexcept {
    if (this != &other) {
      release(root_);
      root_ = std::exchange(other.root_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~PersistentMap() { release(root_); }

  size_type size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  void clear() noexcept {
    release(root_);
    root_ = nullptr;
    size_ = 0;
  }

  // Whether two maps are the very same tree (a cheap test, never a false yes).
  bool shares_root_with(const PersistentMap& other) const noexcept { return root_ == other.root_; }

  // ---- Reading ----------------------------------------------------------------------------

  // The value of the key, or null. Valid until this map changes.
  const V* get(const K& key) const noexcept {
    const Node* n = root_;
    if (n == nullptr) return nullptr;
    while (!n->leaf) {
      const Branch* b = as_branch(n);
      n = b->kids[child_of(b, key)];
    }
    const Leaf* l = as_leaf(n);
    const std::size_t pos = lower(l, key);
    return pos < l->count && !(key < l->entries[pos].first) ? &l->entries[pos].second : nullptr;
  }
  bool contains(const K& key) const noexcept { return get(key) != nullptr; }
  size_type count(const K& key) const noexcept { return contains(key) ? 1 : 0; }

  const_iterator find(const K& key) const noexcept {
    const_iterator it;
    if (root_ == nullptr) return it;
    const Node* n = root_;
    while (!n->leaf) {
      const Branch* b = as_branch(n);
      const std::size_t i = child_of(b, key);
      it.path_[it.depth_++] = {n, static_cast<std::uint8_t>(i)};
      n = b->kids[i];
    }
    const Leaf* l = as_leaf(n);
    const std::size_t pos = lower(l, key);
    if (pos < l->count && !(key < l->entries[pos].first)) {
      it.path_[it.depth_++] = {n, static_cast<std::uint8_t>(pos)};
      return it;
    }
    return end();
  }

  const_iterator begin() const noexcept {
    const_iterator it;
    for (const Node* n = root_; n != nullptr; n = n->leaf ? nullptr : as_branch(n)->kids[0]) {
      it.path_[it.depth_++] = {n, 0};
    }
    return it;
  }
  const_iterator end() const noexcept {
    const_iterator it;
    for (const Node* n = root_; n != nullptr;) {
      if (n->leaf) {
        it.path_[it.depth_++] = {n, n->count};
        break;
      }
      it.path_[it.depth_++] = {n, static_cast<std::uint8_t>(n->count - 1)};
      n = as_branch(n)->kids[n->count - 1];
    }
    return it;
  }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  // Calls f(key, value) for every entry in key order; faster than iterators.
  template <class F>
  void for_each(F&& f) const {
    if (root_ != nullptr) walk(root_, f);
  }

  friend bool operator==(const PersistentMap& a, const PersistentMap& b) {
    if (a.size_ != b.size_) return false;
    if (a.root_ == b.root_) return true;
    return std::equal(a.begin(), a.end(), b.begin());
  }

  // ---- Changing ---------------------------------------------------------------------------

  // Inserts the entry unless the key is present; answers whether it did.
  template <class... Args>
  bool try_emplace(const K& key, Args&&... args) {
    bool inserted = false;
    put(key, inserted, [&] { return V(std::forward<Args>(args)...); });
    return inserted;
  }
  bool emplace(const K& key, V value) { return try_emplace(key, std::move(value)); }
  // Sets the key's value, inserting it when missing; answers whether it
  // inserted.
  bool insert_or_assign(const K& key, V value) {
    bool inserted = false;
    V* slot = put(key, inserted, [&] { return V(); });
    *slot = std::move(value);
    return inserted;
  }
  // The key's value, made (default) when missing; its path is private to this
  // map.
  V& operator[](const K& key) {
    bool inserted = false;
    return *put(key, inserted, [] { return V(); });
  }
  // The key's value for changing in place, or null when missing; only a
  // present key's path is made private.
  V* edit(const K& key) {
    if (!contains(key)) return nullptr;
    bool inserted = false;
    return put(key, inserted, [] { return V(); });
  }

  // Replaces the contents with the given entries, which must ascend by key
  // without repeats; builds full nodes bottom up, without searching.
  template <class It>
  void assign_sorted(It first, It last) {
    clear();
    std::vector<Node*> level;
    std::vector<K> least_keys;
    Leaf* leaf = nullptr;
    for (; first != last; ++first) {
      if (leaf == nullptr || leaf->count == Cap) {
        leaf = new Leaf;
        level.push_back(leaf);
        least_keys.push_back(first->first);
      }
      leaf->entries[leaf->count++] = std::move(*first);
      ++size_;
    }
    while (level.size() > 1) {
      std::vector<Node*> up;
      std::vector<K> up_keys;
      Branch* b = nullptr;
      for (std::size_t i = 0; i < level.size(); ++i) {
        if (b == nullptr || b->count == Cap) {
          b = new Branch;
          up.push_back(b);
          up_keys.push_back(least_keys[i]);
        }
        b->keys[b->count] = least_keys[i];
        b->kids[b->count++] = level[i];
      }
      level = std::move(up);
      least_keys = std::move(up_keys);
    }
    root_ = level.empty() ? nullptr : level[0];
  }

  // Removes the key; answers how many entries went (0 or 1).
  size_type erase(const K& key) {
    if (!contains(key)) return 0;
    erase_in(root_, key);
    --size_;
    if (root_->count == 0) {
      release(root_);
      root_ = nullptr;
    } else if (!root_->leaf && root_->count == 1) {
      Node* only = as_branch(root_)->kids[0];
      retain(only);
      release(root_);
      root_ = only;
    }
    return 1;
  }

 private:
  struct Split {
    K key{};
    Node* right = nullptr;
  };

  static Leaf* as_leaf(Node* n) { return static_cast<Leaf*>(n); }
  static const Leaf* as_leaf(const Node* n) { return static_cast<const Leaf*>(n); }
  static Branch* as_branch(Node* n) { return static_cast<Branch*>(n); }
  static const Branch* as_branch(const Node* n) { return static_cast<const Branch*>(n); }

  static void retain(Node* n) noexcept {
    if (n != nullptr) n->refs.fetch_add(1, std::memory_order_relaxed);
  }
  static void release(Node* n) noexcept {
    if (n == nullptr || n->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (n->leaf) {
      delete as_leaf(n);
      return;
    }
    Branch* b = as_branch(n);
    for (std::size_t i = 0; i < b->count; ++i) release(b->kids[i]);
    delete b;
  }

  // The slot's node, copied first when another map shares it.
  static Node* own(Node*& slot) {
    if (slot->refs.load(std::memory_order_acquire) == 1) return slot;
    Node* copy;
    if (slot->leaf) {
      Leaf* l = new Leaf;
      const Leaf* from = as_leaf(slot);
      std::copy_n(from->entries.begin(), from->count, l->entries.begin());
      l->count = from->count;
      copy = l;
    } else {
      Branch* b = new Branch;
      const Branch* from = as_branch(slot);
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

  static const K& least(const Node* n) { return n->leaf ? as_leaf(n)->entries[0].first : as_branch(n)->keys[0]; }

  static std::size_t lower(const Leaf* l, const K& key) {
    return static_cast<std::size_t>(
        std::lower_bound(l->entries.begin(), l->entries.begin() + l->count, key,
                         [](const value_type& e, const K& k) { return e.first < k; }) -
        l->entries.begin());
  }
  // The child whose range holds the key: the last one whose least key is not
  // above it, or the first.
  static std::size_t child_of(const Branch* b, const K& key) {
    auto it = std::upper_bound(b->keys.begin() + 1, b->keys.begin() + b->count, key);
    return static_cast<std::size_t>(it - b->keys.begin()) - 1;
  }

  template <class F>
  static void walk(const Node* n, F& f) {
    if (n->leaf) {
      const Leaf* l = as_leaf(n);
      for (std::size_t i = 0; i < l->count; ++i) f(l->entries[i].first, l->entries[i].second);
      return;
    }
    const Branch* b = as_branch(n);
    for (std::size_t i = 0; i < b->count; ++i) walk(b->kids[i], f);
  }

  template <class Make>
  V* put(const K& key, bool& inserted, Make&& make) {
    if (root_ == nullptr) root_ = new Leaf;
    Split split;
    V* value = put_in(root_, key, inserted, split, make, 0);
    if (split.right != nullptr) {
      Branch* top = new Branch;
      top->keys[0] = least(root_);
      top->kids[0] = root_;
      top->keys[1] = split.key;
      top->kids[1] = split.right;
      top->count = 2;
      root_ = top;
    }
    if (inserted) ++size_;
    return value;
  }

  template <class Make>
  static V* put_in(Node*& slot, const K& key, bool& inserted, Split& split, Make& make, std::size_t depth) {
    if (depth >= MAX_DEPTH) base::fatal("a persistent map grew deeper than it can");
    Node* n = own(slot);
    if (n->leaf) {
      Leaf* l = as_leaf(n);
      const std::size_t pos = lower(l, key);
      if (pos < l->count && !(key < l->entries[pos].first)) return &l->entries[pos].second;
      inserted = true;
      value_type entry(key, make());
      if (l->count < Cap) return &place(l, pos, std::move(entry))->second;
      Leaf* right = new Leaf;
      value_type* at;
      if (pos == Cap) {
        // Keys mostly arrive in ascending order: keep the full node full.
        right->entries[0] = std::move(entry);
        right->count = 1;
        at = &right->entries[0];
      } else {
        constexpr std::size_t half = Cap / 2;
        std::move(l->entries.begin() + half, l->entries.end(), right->entries.begin());
        right->count = Cap - half;
        l->count = half;
        at = pos < half ? place(l, pos, std::move(entry)) : place(right, pos - half, std::move(entry));
      }
      split = {right->entries[0].first, right};
      return &at->second;
    }
    Branch* b = as_branch(n);
    const std::size_t i = child_of(b, key);
    Split below;
    V* value = put_in(b->kids[i], key, inserted, below, make, depth + 1);
    if (key < b->keys[i]) b->keys[i] = key;
    if (below.right == nullptr) return value;
    const std::size_t pos = i + 1;
    if (b->count < Cap) {
      insert_kid(b, pos, below);
      return value;
    }
    Branch* right = new Branch;
    if (pos == Cap) {
      right->keys[0] = below.key;
      right->kids[0] = below.right;
      right->count = 1;
    } else {
      constexpr std::size_t half = Cap / 2;
      std::copy(b->keys.begin() + half, b->keys.end(), right->keys.begin());
      std::copy(b->kids.begin() + half, b->kids.end(), right->kids.begin());
      right->count = Cap - half;
      b->count = half;
      if (pos <= half) {
        insert_kid(b, pos, below);
      } else {
        insert_kid(right, pos - half, below);
      }
    }
    split = {right->keys[0], right};
    return value;
  }

  static value_type* place(Leaf* l, std::size_t pos, value_type&& entry) {
    std::move_backward(l->entries.begin() + pos, l->entries.begin() + l->count, l->entries.begin() + l->count + 1);
    l->entries[pos] = std::move(entry);
    ++l->count;
    return &l->entries[pos];
  }
  static void insert_kid(Branch* b, std::size_t pos, const Split& s) {
    std::copy_backward(b->keys.begin() + pos, b->keys.begin() + b->count, b->keys.begin() + b->count + 1);
    std::copy_backward(b->kids.begin() + pos, b->kids.begin() + b->count, b->kids.begin() + b->count + 1);
    b->keys[pos] = s.key;
    b->kids[pos] = s.right;
    ++b->count;
  }

  // Removes a key known to be present below the slot. A node left with few
  // entries is merged with a neighbour or takes some of its entries, so that
  // deleting keeps the tree shallow.
  static void erase_in(Node*& slot, const K& key) {
    Node* n = own(slot);
    if (n->leaf) {
      Leaf* l = as_leaf(n);
      const std::size_t pos = lower(l, key);
      std::move(l->entries.begin() + pos + 1, l->entries.begin() + l->count, l->entries.begin() + pos);
      --l->count;
      l->entries[l->count] = value_type();  // let go of the value now
      return;
    }
    Branch* b = as_branch(n);
    const std::size_t i = child_of(b, key);
    erase_in(b->kids[i], key);
    Node* kid = b->kids[i];
    if (kid->count == 0) {
      release(kid);
      remove_kid(b, i);
      return;
    }
    b->keys[i] = least(kid);
    if (kid->count >= Cap / 4 || b->count < 2) return;
    const std::size_t l = i > 0 ? i - 1 : i;
    Node* left = own(b->kids[l]);
    Node* right = own(b->kids[l + 1]);
    if (left->count + right->count <= Cap) {
      merge(left, right);
      release(right);
      remove_kid(b, l + 1);
    } else {
      balance(left, right);
      b->keys[l + 1] = least(right);
    }
  }

  static void remove_kid(Branch* b, std::size_t pos) {
    std::copy(b->keys.begin() + pos + 1, b->keys.begin() + b->count, b->keys.begin() + pos);
    std::copy(b->kids.begin() + pos + 1, b->kids.begin() + b->count, b->kids.begin() + pos);
    --b->count;
  }

  // Moves all of `right` into `left`; `right` is left empty (its children,
  // if any, now belong to `left`).
  static void merge(Node* left, Node* right) {
    if (left->leaf) {
      Leaf* a = as_leaf(left);
      Leaf* z = as_leaf(right);
      std::move(z->entries.begin(), z->entries.begin() + z->count, a->entries.begin() + a->count);
      a->count += z->count;
    } else {
      Branch* a = as_branch(left);
      Branch* z = as_branch(right);
      std::copy_n(z->keys.begin(), z->count, a->keys.begin() + a->count);
      std::copy_n(z->kids.begin(), z->count, a->kids.begin() + a->count);
      a->count += z->count;
    }
    right->count = 0;
  }

  // Evens out two neighbours whose entries do not fit in one node.
  static void balance(Node* left, Node* right) {
    const std::size_t total = left->count + right->count;
    const std::size_t want = total / 2;
    if (left->leaf) {
      Leaf* a = as_leaf(left);
      Leaf* z = as_leaf(right);
      if (a->count > want) {
        const std::size_t k = a->count - want;
        std::move_backward(z->entries.begin(), z->entries.begin() + z->count, z->entries.begin() + z->count + k);
        std::move(a->entries.begin() + want, a->entries.begin() + a->count, z->entries.begin());
        for (std::size_t j = want; j < a->count; ++j) a->entries[j] = value_type();
      } else {
        const std::size_t k = want - a->count;
        std::move(z->entries.begin(), z->entries.begin() + k, a->entries.begin() + a->count);
        std::move(z->entries.begin() + k, z->entries.begin() + z->count, z->entries.begin());
        for (std::size_t j = z->count - k; j < z->count; ++j) z->entries[j] = value_type();
      }
    } else {
      Branch* a = as_branch(left);
      Branch* z = as_branch(right);
      if (a->count > want) {
        const std::size_t k = a->count - want;
        std::copy_backward(z->keys.begin(), z->keys.begin() + z->count, z->keys.begin() + z->count + k);
        std::copy_backward(z->kids.begin(), z->kids.begin() + z->count, z->kids.begin() + z->count + k);
        std::copy(a->keys.begin() + want, a->keys.begin() + a->count, z->keys.begin());
        std::copy(a->kids.begin() + want, a->kids.begin() + a->count, z->kids.begin());
      } else {
        const std::size_t k = want - a->count;
        std::copy_n(z->keys.begin(), k, a->keys.begin() + a->count);
        std::copy_n(z->kids.begin(), k, a->kids.begin() + a->count);
        std::copy(z->keys.begin() + k, z->keys.begin() + z->count, z->keys.begin());
        std::copy(z->kids.begin() + k, z->kids.begin() + z->count, z->kids.begin());
      }
    }
    right->count = static_cast<std::uint8_t>(total - want);
    left->count = static_cast<std::uint8_t>(want);
  }

  Node* root_ = nullptr;
  size_type size_ = 0;
};

}  // namespace tavrendol::doc
