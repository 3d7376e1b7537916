#pragma once
// SipHash-1-3, fed incrementally. With zero keys (the default) it gives the
// engine's stable digests: widget identities and the document nonce. Integers
// are fed in little-endian byte order.

#include <cstdint>
#include <span>
#include <string_view>

namespace tavrendol::base {

class SipHasher13 {
 public:
  explicit SipHasher13(std::uint64_t k0 = 0, std::uint64_t k1 = 0) noexcept;

  SipHasher13& write(std::span<const std::uint8_t> bytes) noexcept;
  SipHasher13& write(std::string_view bytes) noexcept;
  SipHasher13& write_u8(std::uint8_t v) noexcept;
  SipHasher13& write_u16(std::uint16_t v) noexcept;
  SipHasher13& write_u32(std::uint32_t v) noexcept;
  SipHasher13& write_u64(std::uint64_t v) noexcept;

  // The digest of everything written so far; the state is left as it was.
  std::uint64_t finish() const noexcept;

 private:
  void compress(std::uint64_t m) noexcept;

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;    // bytes not yet compressed, little-endian
  unsigned ntail_ = 0;        // how many bytes tail_ holds
  std::uint64_t length_ = 0;  // total bytes written
};

}  // namespace tavrendol::base
