#pragma once
// The text last written for each of a few hundred floats, for a writer that
// meets the same numbers again and again (the outlines of many shapes drawn
// alike, the same offsets along many wires, the colours and widths of every
// path): a number met again is copied from its slot instead of formatted
// anew. The slot is picked by the number's bits; a number that takes the
// slot of another replaces it. Texts longer than a slot holds are written
// each time.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavrendol::base {

class FloatTextMemo {
 public:
  // Writes the text of `value` at `out` and answers its end: the text kept
  // for the same bits, else `format(out, value)`, which must answer the end
  // of what it wrote (and is kept when it fits a slot). `out` has room for
  // the longest text `format` writes.
  template <class Format>
  char* write(char* out, float value, Format&& format) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    Entry& entry = entries_[(bits * 0x9E3779B1u) >> (32 - SLOT_BITS)];
    if (entry.length != 0 && entry.bits == bits) {
      std::memcpy(out, entry.text, entry.length);
      return out + entry.length;
    }
    char* const end = format(out, value);
    const auto length = static_cast<std::size_t>(end - out);
    if (length <= sizeof entry.text) {
      entry.bits = bits;
      entry.length = static_cast<std::uint8_t>(length);
      std::memcpy(entry.text, out, length);
    }
    return end;
  }

 private:
  static constexpr unsigned SLOT_BITS = 8;
  struct Entry {
    std::uint32_t bits = 0;
    std::uint8_t length = 0;  // 0: empty
    char text[15];
  };
  Entry entries_[std::size_t{1} << SLOT_BITS];
};

}  // namespace tavrendol::base
