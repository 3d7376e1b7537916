#pragma once
// A file's bytes held as a run of shared, immutable fragments. Copies share the
// fragments, so a file that repeats most of another (the next revision of a
// document) is made of the other's fragments and its own few new ones, and
// handing it to a storage that can keep fragments copies no bytes.
//
// Fragments may be gathered into groups, themselves shared and immutable: a
// file names a group as one part, and a later file that repeats the group's
// bytes names the same group. Copying a file, or telling where two files hold
// the same parts, then costs the parts named at the top and inside the groups
// that differ, not every fragment.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace tavrendol::store::storage {

using Bytes = std::vector<std::uint8_t>;
using Fragment = std::shared_ptr<const Bytes>;

class Fragments {
 public:
  // Fragments gathered to be named as one part of many files.
  using Group = std::shared_ptr<const Fragments>;

  Fragments() = default;
  // One fragment holding a copy of the bytes.
  explicit Fragments(std::span<const std::uint8_t> bytes);
  explicit Fragments(Bytes bytes);

  // Adds the fragment at the end; an empty or missing one adds nothing.
  void add(Fragment fragment);
  void add(Bytes bytes) { add(std::make_shared<const Bytes>(std::move(bytes))); }
  // Adds the group's bytes at the end as one part; an empty or missing group
  // adds nothing.
  void add(Group group);
  // Room for `count` parts in all, added without moving the ones held.
  void reserve(std::size_t count) { parts_.reserve(count); }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  // The bytes in one slice.
  Bytes joined() const;
  // Calls `f` with each fragment in order, the groups' ones in their place.
  template <class F>
  void each_fragment(F&& f) const {
    for (const Part& p : parts_) {
      if (p.group) {
        p.group->each_fragment(f);
      } else {
        f(p.bytes);
      }
    }
  }
  // Calls `f` with each fragment's bytes in order.
  template <class F>
  void each(F&& f) const {
    each_fragment([&f](const Fragment& p) { f(std::span<const std::uint8_t>(*p)); });
  }
  // The `n` bytes at `at` (all within the bytes held): in place where one
  // fragment holds them all, else copied into `room`.
  const std::uint8_t* read(std::size_t at, std::size_t n, std::uint8_t* room) const;

  // The stretches of bytes [from, to), ascending, where `a` and `b` hold one
  // fragment or group at one place, so that the bytes there are alike; those
  // that meet are joined. Stretches that start at or past `limit` are not
  // looked for. Only the parts that differ are opened.
  using Stretches = std::vector<std::pair<std::size_t, std::size_t>>;
  static void alike(const Fragments& a, const Fragments& b, std::size_t limit, Stretches& out);

  // Equal bytes, however they are cut; parts held by both at one place are
  // not looked at.
  friend bool operator==(const Fragments& a, const Fragments& b);
  friend bool operator==(const Fragments& a, std::span<const std::uint8_t> b);

 private:
  // A fragment or a group, and the length of its bytes, so that walking the
  // parts reads nothing of what they hold.
  struct Part {
    Fragment bytes;
    Group group;
    std::size_t size = 0;
    const void* identity() const noexcept {
      return group ? static_cast<const void*>(group.get()) : static_cast<const void*>(bytes.get());
    }
  };
  class Walk;

  // Calls `f` with the bytes [from, to), fragment by fragment.
  template <class F>
  void visit(std::size_t from, std::size_t to, F&& f) const;
  // Copies the bytes [from, to) to `out`.
  void copy(std::size_t from, std::size_t to, std::uint8_t* out) const;

  std::vector<Part> parts_;
  std::size_t size_ = 0;
};

}  // namespace tavrendol::store::storage
