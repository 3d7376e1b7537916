#pragma once
// An ordered map that is a value: a B-tree (doc/btree.hpp) of fixed leaves
// of key/value pairs. Copying a map copies its root pointer; a commit of k
// operations on a map of n entries copies O(k log n) nodes and never the
// whole map.
//
// Iteration is in ascending key order. Entries are `std::pair<K, V>` read
// through const references; a value changes only through the map (`edit`,
// `operator[]`, `insert_or_assign`), which first makes its path private.
// Maps may be handed between threads; one map value is used by one thread at
// a time, as any value is.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "doc/btree.hpp"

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
  struct Policy {
    using Key = K;
    using Entry = value_type;
    static constexpr std::size_t LEAF_CAP = Cap;
    static constexpr std::size_t FAN = Cap;
    static constexpr std::size_t FIRST_LEAF = Cap;
    // Far more than 2^32 entries need: every node but the last of a level is
    // at least half full once the tree has grown past it.
    static constexpr std::size_t MAX_DEPTH = 16;
    static constexpr const char* TOO_DEEP = "a persistent map grew deeper than it can";
    static const K& key_of(const value_type& e) noexcept { return e.first; }
  };
  using Tree = BTree<Policy>;
  using Node = typename Tree::Node;
  using Leaf = typename Tree::Leaf;
  using Branch = typename Tree::Branch;

  // Whether the branches hold a child in common. Both runs of children
  // ascend by least key: one merge-like pass.
  static bool share_a_child(const Branch* x, const Branch* y) noexcept {
    std::size_t i = 0, j = 0;
    while (i < x->count && j < y->count) {
      if (x->kids[i] == y->kids[j]) return true;
      if (x->keys[i] < y->keys[j]) {
        ++i;
      } else {
        ++j;
      }
    }
    return false;
  }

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

    reference operator*() const { return Tree::as_leaf(path_[depth_ - 1].node)->items()[path_[depth_ - 1].pos]; }
    pointer operator->() const { return &**this; }

    const_iterator& operator++() {
      if (depth_ == 0) return *this;  // the empty map's end stays put
      Step& last = path_[depth_ - 1];
      if (++last.pos < last.node->count) return *this;
      for (std::size_t d = depth_ - 1; d-- > 0;) {
        if (path_[d].pos + 1 < path_[d].node->count) {
          ++path_[d].pos;
          for (std::size_t e = d + 1; e < depth_; ++e) path_[e] = {kid(path_[e - 1]), 0};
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
            const Node* n = kid(path_[e - 1]);
            path_[e] = {n, static_cast<std::uint16_t>(n->count - 1)};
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
      std::uint16_t pos = 0;
    };
    static const Node* kid(const Step& s) { return Tree::as_branch(s.node)->kids[s.pos]; }

    std::array<Step, Tree::MAX_DEPTH> path_{};
    std::uint8_t depth_ = 0;  // 0: the empty map's only position
  };
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  using iterator = const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  PersistentMap() = default;
  PersistentMap(const PersistentMap& other) noexcept = default;
  PersistentMap(PersistentMap&& other) noexcept : tree_(std::move(other.tree_)), size_(std::exchange(other.size_, 0)) {}
  PersistentMap& operator=(const PersistentMap& other) noexcept = default;
  PersistentMap& operator=(PersistentMap&& other) noexcept {
    if (this != &other) {
      tree_ = std::move(other.tree_);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~PersistentMap() = default;

  size_type size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  void clear() noexcept {
    tree_.clear();
    size_ = 0;
  }

  // Whether two maps are the very same tree (a cheap test, never a false yes).
  bool shares_root_with(const PersistentMap& other) const noexcept { return tree_.root() == other.tree_.root(); }

  // Whether the two maps hold a node in common at their top three levels: a
  // map and one derived from it by a few changes mostly do (all but the
  // smallest maps), maps built apart never. A cheap test, never a false yes.
  // The third level counts where the root has few children: a few changes
  // spread over the keys may then have copied every one of them.
  bool shares_nodes_with(const PersistentMap& other) const noexcept {
    const Node* a = tree_.root();
    const Node* b = other.tree_.root();
    if (a == nullptr || b == nullptr) return false;
    if (a == b) return true;
    if (Tree::is_leaf(a) || Tree::is_leaf(b)) return false;
    const Branch* x = Tree::as_branch(a);
    const Branch* y = Tree::as_branch(b);
    if (share_a_child(x, y)) return true;
    // The children whose key ranges meet, pair by pair, in one merge-like
    // pass: child i holds the keys from keys[i] up to keys[i + 1].
    std::size_t i = 0, j = 0;
    while (i < x->count && j < y->count) {
      const Node* p = x->kids[i];
      const Node* q = y->kids[j];
      if (!Tree::is_leaf(p) && !Tree::is_leaf(q) && share_a_child(Tree::as_branch(p), Tree::as_branch(q))) {
        return true;
      }
      const bool x_last = i + 1 == x->count;
      const bool y_last = j + 1 == y->count;
      if (x_last && y_last) break;
      if (!x_last && (y_last || x->keys[i + 1] < y->keys[j + 1])) {
        ++i;
      } else if (!y_last && (x_last || y->keys[j + 1] < x->keys[i + 1])) {
        ++j;
      } else {
        ++i;
        ++j;
      }
    }
    return false;
  }

  // ---- Reading ----------------------------------------------------------------------------
  // ---- Reading ----------------------------------------------------------------------------

  // The value of the key, or null. Valid until this map changes.
  const V* get(const K& key) const noexcept {
    const value_type* e = tree_.find(key);
    return e != nullptr ? &e->second : nullptr;
  }
  bool contains(const K& key) const noexcept { return tree_.find(key) != nullptr; }
  size_type count(const K& key) const noexcept { return contains(key) ? 1 : 0; }

  const_iterator find(const K& key) const noexcept {
    const_iterator it;
    const Node* n = descend(key, it);
    if (n == nullptr) return it;
    const Leaf* l = Tree::as_leaf(n);
    const std::size_t pos = Tree::lower(l, key);
    if (pos < l->count && !(key < l->items()[pos].first)) {
      it.path_[it.depth_++] = {n, static_cast<std::uint16_t>(pos)};
      return it;
    }
    return end();
  }

  // The first entry whose key is not below `key`, or end().
  const_iterator lower_bound(const K& key) const noexcept {
    const_iterator it;
    const Node* n = descend(key, it);
    if (n == nullptr) return it;
    const std::size_t pos = Tree::lower(Tree::as_leaf(n), key);
    it.path_[it.depth_++] = {n, static_cast<std::uint16_t>(pos)};
    // Past the leaf's last entry: the first entry of the next leaf, or the
    // end, which is the last leaf one beyond its last entry.
    if (pos == n->count && pos > 0) {
      --it.path_[it.depth_ - 1].pos;
      ++it;
    }
    return it;
  }

  const_iterator begin() const noexcept {
    const_iterator it;
    for (const Node* n = tree_.root(); n != nullptr; n = Tree::is_leaf(n) ? nullptr : Tree::as_branch(n)->kids[0]) {
      it.path_[it.depth_++] = {n, 0};
    }
    return it;
  }
  const_iterator end() const noexcept {
    const_iterator it;
    for (const Node* n = tree_.root(); n != nullptr;) {
      if (Tree::is_leaf(n)) {
        it.path_[it.depth_++] = {n, static_cast<std::uint16_t>(n->count)};
        break;
      }
      it.path_[it.depth_++] = {n, static_cast<std::uint16_t>(n->count - 1)};
      n = Tree::as_branch(n)->kids[n->count - 1];
    }
    return it;
  }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  // Calls f(key, value) for every entry in key order; faster than iterators.
  template <class F>
  void for_each(F&& f) const {
    tree_.for_each_run([&](const value_type* run, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) f(run[i].first, run[i].second);
    });
  }

  // Calls f(key, before, after) for every key whose entry differs between
  // this map (before) and `after`, ascending: `before` or `after` is null
  // where that side lacks the key, and values are compared with ==. Nodes
  // the two maps share are passed over unopened, so the maps of a document
  // and of one folded from it compare in the cost of the fold's changes.
  // `f` answers whether to go on; answers whether every difference was told.
  template <class F>
  bool diff(const PersistentMap& after, F&& f) const {
    if (shares_root_with(after)) return true;
    DiffCursor a(tree_.root()), b(after.tree_.root());
    while (!a.done() && !b.done()) {
      if (!a.at_entry() && !b.at_entry()) {
        if (a.subtree() == b.subtree()) {
          a.next();
          b.next();
          continue;
        }
        // The side whose subtree starts first opens it; at one start, the
        // taller opens, or both, so that equal heights meet again.
        const K& ka = a.least();
        const K& kb = b.least();
        if (ka < kb) {
          a.enter();
        } else if (kb < ka) {
          b.enter();
        } else if (a.height() != b.height()) {
          (a.height() > b.height() ? a : b).enter();
        } else {
          a.enter();
          b.enter();
        }
        continue;
      }
      if (!a.at_entry()) {
        // An entry of `after` before the whole subtree is new.
        if (b.least() < a.least()) {
          if (!f(b.least(), static_cast<const V*>(nullptr), &b.entry().second)) return false;
          b.next();
        } else {
          a.enter();
        }
        continue;
      }
      if (!b.at_entry()) {
        if (a.least() < b.least()) {
          if (!f(a.least(), &a.entry().second, static_cast<const V*>(nullptr))) return false;
          a.next();
        } else {
          b.enter();
        }
        continue;
      }
      const value_type& ea = a.entry();
      const value_type& eb = b.entry();
      if (ea.first < eb.first) {
        if (!f(ea.first, &ea.second, static_cast<const V*>(nullptr))) return false;
        a.next();
      } else if (eb.first < ea.first) {
        if (!f(eb.first, static_cast<const V*>(nullptr), &eb.second)) return false;
        b.next();
      } else {
        if (!(ea.second == eb.second) && !f(ea.first, &ea.second, &eb.second)) return false;
        a.next();
        b.next();
      }
    }
    for (; !a.done(); a.next()) {
      while (!a.at_entry()) a.enter();
      if (!f(a.entry().first, &a.entry().second, static_cast<const V*>(nullptr))) return false;
    }
    for (; !b.done(); b.next()) {
      while (!b.at_entry()) b.enter();
      if (!f(b.entry().first, static_cast<const V*>(nullptr), &b.entry().second)) return false;
    }
    return true;
  }

  friend bool operator==(const PersistentMap& a, const PersistentMap& b) {
    if (a.size_ != b.size_) return false;
    if (a.shares_root_with(b)) return true;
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
    value_type* e = tree_.edit(key);
    return e != nullptr ? &e->second : nullptr;
  }

  // Replaces the contents with the given entries, which must ascend by key
  // without repeats; builds full nodes bottom up, without searching.
  template <class It>
  void assign_sorted(It first, It last) {
    size_ = tree_.assign_sorted(first, last, Cap);
  }

  // Removes the key; answers how many entries went (0 or 1).
  size_type erase(const K& key) {
    if (!contains(key)) return 0;
    tree_.erase(key);
    --size_;
    return 1;
  }

 private:
  // The leaf where `key` belongs, with the branches above it and the child
  // taken at each put on `it`'s path; null for an empty map.
  const Node* descend(const K& key, const_iterator& it) const noexcept {
    const Node* n = tree_.root();
    if (n == nullptr) return nullptr;
    while (!Tree::is_leaf(n)) {
      const Branch* b = Tree::as_branch(n);
      const std::size_t i = Tree::child_of(b, key);
      it.path_[it.depth_++] = {n, static_cast<std::uint16_t>(i)};
      n = b->kids[i];
    }
    return n;
  }

  template <class Make>
  V* put(const K& key, bool& inserted, Make&& make) {
    value_type* entry = tree_.put(key, inserted, [&] { return value_type(key, make()); });
    if (inserted) ++size_;
    return &entry->second;
  }

  // A walk of one tree for `diff` that stands either on an entry or on a
  // whole subtree not yet opened.
  class DiffCursor {
   public:
    explicit DiffCursor(const Node* root) {
      if (root == nullptr) return;
      std::uint8_t h = 0;
      for (const Node* n = root; !Tree::is_leaf(n); n = Tree::as_branch(n)->kids[0]) ++h;
      push(root, h);
    }
    bool done() const noexcept { return depth_ == 0; }
    // On an entry of a leaf, else on the subtree below a branch.
    bool at_entry() const noexcept { return top().height == 0; }
    const value_type& entry() const noexcept { return Tree::as_leaf(top().node)->items()[top().pos]; }
    const Node* subtree() const noexcept { return Tree::as_branch(top().node)->kids[top().pos]; }
    // The height of the subtree stood on (a leaf is 0).
    std::uint8_t height() const noexcept { return static_cast<std::uint8_t>(top().height - 1); }
    // The least key of the entry or subtree stood on, read from the subtree
    // itself rather than from the branch's copy of it.
    const K& least() const noexcept {
      if (at_entry()) return entry().first;
      const Node* n = subtree();
      while (!Tree::is_leaf(n)) n = Tree::as_branch(n)->kids[0];
      return Tree::as_leaf(n)->items()[0].first;
    }
    void enter() { push(subtree(), height()); }
    void next() noexcept {
      while (depth_ > 0) {
        Frame& f = path_[depth_ - 1];
        if (++f.pos < f.node->count) return;
        --depth_;
      }
    }

   private:
    struct Frame {
      const Node* node = nullptr;
      std::uint16_t pos = 0;
      std::uint8_t height = 0;
    };
    const Frame& top() const noexcept { return path_[depth_ - 1]; }
    void push(const Node* n, std::uint8_t height) {
      path_[depth_++] = Frame{n, 0, height};
      // Only a root may be empty.
      if (n->count == 0) {
        --depth_;
        next();
      }
    }
    std::array<Frame, Tree::MAX_DEPTH + 1> path_{};
    std::size_t depth_ = 0;
  };

  Tree tree_;
  size_type size_ = 0;
};

}  // namespace tavrendol::doc
