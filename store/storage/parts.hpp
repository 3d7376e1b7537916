#pragma once
// A file's bytes held as a run of shared, immutable parts. Copies share the
// parts, so a file that repeats most of another (the next revision of a
// document) is made of the other's parts and its own few new ones, and
// handing it to a storage that can keep parts copies no bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tavrendol::store::storage {

using Bytes = std::vector<std::uint8_t>;
using Part = std::shared_ptr<const Bytes>;

class Parts {
 public:
  Parts() = default;
  // One part holding a copy of the bytes.
  explicit Parts(std::span<const std::uint8_t> bytes);
  explicit Parts(Bytes bytes);

  // Adds the part at the end; an empty or missing one adds nothing.
  void add(Part part);
  void add(Bytes bytes) { add(std::make_shared<const Bytes>(std::move(bytes))); }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::span<const Part> parts() const noexcept { return parts_; }
  // The bytes in one piece.
  Bytes joined() const;
  // Calls `f` with each part's bytes in order.
  template <class F>
  void each(F&& f) const {
    for (const Part& p : parts_) f(std::span<const std::uint8_t>(*p));
  }

  // Equal bytes, however they are cut; parts held by both are not looked at.
  friend bool operator==(const Parts& a, const Parts& b);
  friend bool operator==(const Parts& a, std::span<const std::uint8_t> b);

 private:
  std::vector<Part> parts_;
  std::size_t size_ = 0;
};

}  // namespace tavrendol::store::storage
