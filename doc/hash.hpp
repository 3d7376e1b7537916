#pragma once
// Typed BLAKE3 digests. The document uses one kind: the digest that names an
// image payload (an asset).

#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace tavrendol::doc {

struct AssetKind {};

template <class K>
struct Hash {
  using Kind = K;
  std::array<std::uint8_t, 32> bytes{};

  bool is_zero() const noexcept {
    for (auto b : bytes)
      if (b != 0) return false;
    return true;
  }
  // Ordered byte by byte, first byte most significant.
  friend auto operator<=>(const Hash&, const Hash&) = default;
};

using AssetHash = Hash<AssetKind>;

// 64 lowercase hexadecimal digits.
std::string to_hex(const std::array<std::uint8_t, 32>& bytes);
template <class K>
std::string to_string(const Hash<K>& h) { return to_hex(h.bytes); }

// The debug form: the bytes in square brackets, each in lowercase hexadecimal
// without leading zero: [af, 13, 4, …].
std::string debug_bytes(const std::array<std::uint8_t, 32>& bytes);
template <class K>
std::string debug_string(const Hash<K>& h) { return debug_bytes(h.bytes); }

// Reads 64 hexadecimal digits in either case. The error is the message text:
// "expected 64 hex bytes, received {}", "invalid hex character: 'g'" or
// "invalid hex character: 0xc3".
std::expected<std::array<std::uint8_t, 32>, std::string> parse_hex(std::string_view text);

template <class K>
std::expected<Hash<K>, std::string> parse_hash(std::string_view text) {
  auto bytes = parse_hex(text);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return Hash<K>{*bytes};
}

}  // namespace tavrendol::doc

template <class K>
struct std::hash<tavrendol::doc::Hash<K>> {
  std::size_t operator()(const tavrendol::doc::Hash<K>& h) const noexcept {
    std::size_t v;
    std::memcpy(&v, h.bytes.data(), sizeof v);  // the digest is uniform already
    return v;
  }
};
