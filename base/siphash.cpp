/*
 * Implements SipHash-1-3 fed in pieces. Each write packs bytes little-endian into an 8-byte tail,
 * and every full tail is compressed with one round. Finish works on a copy of the state, so the
 * hasher can keep taking writes after a digest: it folds in the leftover tail with the total
 * length, then runs three more rounds. Every typed write goes through the byte-span write, so
 * feeding a u32 gives the same digest as feeding its four bytes in little-endian order.
 */
#include "base/siphash.hpp"

#include <bit>

namespace tavrendol::base {

namespace {
// One mixing round over the four state words, used once per compressed word and three more times
// in finish.
inline void round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) noexcept {
  v0 += v1; v1 = std::rotl(v1, 13); v1 ^= v0; v0 = std::rotl(v0, 32);
  v2 += v3; v3 = std::rotl(v3, 16); v3 ^= v2;
  v0 += v3; v3 = std::rotl(v3, 21); v3 ^= v0;
  v2 += v1; v1 = std::rotl(v1, 17); v1 ^= v2; v2 = std::rotl(v2, 32);
}
}  // namespace

SipHasher13::SipHasher13(std::uint64_t k0, std::uint64_t k1) noexcept
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHasher13::compress(std::uint64_t m) noexcept {
  v3_ ^= m;
  round(v0_, v1_, v2_, v3_);
  v0_ ^= m;
}

SipHasher13& SipHasher13::write(std::span<const std::uint8_t> bytes) noexcept {
  // The length is counted up front, so finish also counts bytes still waiting in tail_.
  length_ += bytes.size();
  for (std::uint8_t b : bytes) {
    // Byte i of the pending word lands in bits 8*i to 8*i+7, so the bytes 01 02 build tail_ =
    // 0x0201.
    tail_ |= static_cast<std::uint64_t>(b) << (8 * ntail_);
    if (++ntail_ == 8) {
      compress(tail_);
      tail_ = 0;
      ntail_ = 0;
    }
  }
  return *this;
}

SipHasher13& SipHasher13::write(std::string_view bytes) noexcept {
  return write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

SipHasher13& SipHasher13::write_u8(std::uint8_t v) noexcept { return write(std::span(&v, 1)); }

SipHasher13& SipHasher13::write_u16(std::uint16_t v) noexcept {
  std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  return write(b);
}

SipHasher13& SipHasher13::write_u32(std::uint32_t v) noexcept {
  std::uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  return write(b);
}

SipHasher13& SipHasher13::write_u64(std::uint64_t v) noexcept {
  std::uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  return write(b);
}

std::uint64_t SipHasher13::finish() const noexcept {
  std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  // Only the low eight bits of the length are kept, in the top byte. After any write tail_ holds
  // at most seven bytes, so the two never overlap.
  const std::uint64_t b = ((length_ & 0xFF) << 56) | tail_;
  v3 ^= b;
  round(v0, v1, v2, v3);
  v0 ^= b;
  v2 ^= 0xFF;
  round(v0, v1, v2, v3);
  round(v0, v1, v2, v3);
  round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace tavrendol::base
