#pragma once
// The history panel's rows: made afresh from the rows a container-backed
// store keeps or from a shelf's commits, or followed from the rows shown
// last, in the cost of what changed since.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "doc/commit.hpp"
#include "store/history/row.hpp"
#include "store/manifest/row.hpp"
#include "store/tags/tags.hpp"

namespace tavrendol::store::history {

namespace source {
// A store's kept manifest rows: the row at index i stands for rev i + 1.
struct Kept {
  std::span<const manifest::Row> rows;
};
// A shelf's commits: the commit at index i produced rev i + 1.
struct Shelf {
  std::span<const doc::Commit> commits;
};
}  // namespace source

using Source = std::variant<source::Kept, source::Shelf>;

// One display row per revision of the source, in order, each with a copy of
// its revision's tags. Tag and untag rows stand for no revision and give no
// display row.
std::vector<Row> rows(const Source& source, const tags::Tags& tags);

// A list of rows whose copies share their rows: copying one costs a pointer
// per BLOCK rows, and a list changed after it was copied copies only the
// block it changes. No copy ever sees another's changes.
class Rows {
 public:
  static constexpr std::size_t BLOCK = 64;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Row;
    using difference_type = std::ptrdiff_t;
    using pointer = const Row*;
    using reference = const Row&;

    const_iterator() = default;
    const_iterator(const Rows* rows, std::size_t i) : rows_(rows), i_(i) {}
    reference operator*() const { return (*rows_)[i_]; }
    pointer operator->() const { return &(*rows_)[i_]; }
    reference operator[](difference_type n) const { return (*rows_)[i_ + static_cast<std::size_t>(n)]; }
    const_iterator& operator++() { ++i_; return *this; }
    const_iterator operator++(int) { const_iterator t = *this; ++i_; return t; }
    const_iterator& operator--() { --i_; return *this; }
    const_iterator operator--(int) { const_iterator t = *this; --i_; return t; }
    const_iterator& operator+=(difference_type n) { i_ += static_cast<std::size_t>(n); return *this; }
    const_iterator& operator-=(difference_type n) { i_ -= static_cast<std::size_t>(n); return *this; }
    friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
    friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
    friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

   private:
    const Rows* rows_ = nullptr;
    std::size_t i_ = 0;
  };
  using value_type = Row;
  using iterator = const_iterator;

  Rows() = default;
  explicit Rows(const std::vector<Row>& rows);

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const Row& operator[](std::size_t i) const { return (*blocks_[i / BLOCK])[i % BLOCK]; }
  const Row& back() const { return (*this)[size_ - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

  void push_back(Row row);
  // Replaces the row at `i`.
  void set(std::size_t i, Row row);
  void clear() noexcept;

  std::vector<Row> to_vector() const { return {begin(), end()}; }

  friend bool operator==(const Rows& a, const Rows& b);

 private:
  // The block at `b` held by this list alone, copied first when shared.
  std::vector<Row>& own(std::size_t b);

  std::vector<std::shared_ptr<std::vector<Row>>> blocks_;
  std::size_t size_ = 0;
};

// The rows of one source as last shown, followed to the source as it stands:
// rows written since are appended and rows whose tags changed made again;
// anything else (another source, a source that is not the last one grown)
// makes them all afresh. Equal to rows(source, tags) after every call.
class Following {
 public:
  const Rows& of(const Source& source, const tags::Tags& tags);

 private:
  // What the shown rows were made from: the kind of source, how many of its
  // entries were taken, and the last of them (a kept manifest row, chained
  // by digest to all before it, or where the shelf's commits lay and the
  // last one's label and size).
  struct Taken {
    std::size_t kind = 0;
    std::size_t count = 0;
    std::optional<manifest::Row> last_kept;
    const doc::Commit* commits = nullptr;
    std::string last_label;
    std::size_t last_size = 0;
  };
  bool grew_from_taken(const Source& source) const;
  void retag(const tags::Tags& tags);

  Rows rows_;
  Taken taken_;
  // Every row stands for a later revision than the one before it.
  bool ascending_ = true;
  std::map<std::uint64_t, std::vector<std::string>> tags_;
};

}  // namespace tavrendol::store::history
