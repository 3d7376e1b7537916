#pragma once
// BLAKE3 digests (32 bytes) over the official C implementation.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tavrendol::base {

using Blake3Digest = std::array<std::uint8_t, 32>;

class Blake3 {
 public:
  Blake3();
  Blake3& update(std::span<const std::uint8_t> bytes);
  Blake3& update(std::string_view bytes);
  Blake3Digest finalize() const;

 private:
  // Storage for the C hasher state (blake3_hasher is 1912 bytes); kept opaque
  // so that only blake3.cpp includes the C header.
  alignas(8) std::array<std::uint8_t, 1920> state_;
};

Blake3Digest blake3(std::span<const std::uint8_t> bytes);
Blake3Digest blake3(std::string_view bytes);

}  // namespace tavrendol::base
