#pragma once
// The fuzz targets' reader of their input: bytes taken one at a time from the
// front, zeros once the input runs out, so that every input, however short,
// describes a whole run. Each target derives its own `Input` from it and adds
// the readers of the values it needs (coordinates, rectangles, texts).

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavrendol::fuzzing {

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

  // The next sizeof(T) bytes as a T, in the machine's byte order.
  template <class T>
  T raw() {
    std::uint8_t buf[sizeof(T)] = {};
    for (std::uint8_t& b : buf) b = byte();
    T v{};
    std::memcpy(&v, buf, sizeof(T));
    return v;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace tavrendol::fuzzing
