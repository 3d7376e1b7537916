#pragma once
// A file's bytes held as a run of shared, immutable fragments. Copies share the
// fragments, so a file that repeats most of another (the next revision of a
// document) is made of the other's fragments and its own few new ones, and
// handing it to a storage that can keep fragments copies no bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tavrendol::store::storage {

using Bytes = std::vector<std::uint8_t>;
using Fragment = std::shared_ptr<const Bytes>;

class Fragments {
 public:
  Fragments() = default;
  // One fragment holding a copy of the bytes.
  explicit Fragments(std::span<const std::uint8_t> bytes);
  explicit Fragments(Bytes bytes);

  // Adds the fragment at the end; an empty or missing one adds nothing.
  void add(Fragment fragment);
  void add(Bytes bytes) { add(std::make_shared<const Bytes>(std::move(bytes))); }
  // Room for `count` fragments in all, added without moving the ones held.
  void reserve(std::size_t count) { fragments_.reserve(count); }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::span<const Fragment> fragments() const noexcept { return fragments_; }
  // The bytes in one slice.
  Bytes joined() const;
  // Calls `f` with each fragment's bytes in order.
  template <class F>
  void each(F&& f) const {
    for (const Fragment& p : fragments_) f(std::span<const std::uint8_t>(*p));
  }

  // Equal bytes, however they are cut; fragments held by both are not looked at.
  friend bool operator==(const Fragments& a, const Fragments& b);
  friend bool operator==(const Fragments& a, std::span<const std::uint8_t> b);

 private:
  std::vector<Fragment> fragments_;
  std::size_t size_ = 0;
};

}  // namespace tavrendol::store::storage
