/*
 * Wraps the C BLAKE3 hasher in a class whose state lives in a private byte array, so callers never
 * see the C type. The constructor initializes that state, each update feeds it bytes, and finalize
 * writes a 32-byte digest from it through a const pointer.
 */
#include "base/blake3.hpp"

#include <blake3.h>

namespace tavrendol::base {

// If the C hasher ever outgrows the 1920-byte array, the build fails here instead of overrunning
// the array.
static_assert(sizeof(blake3_hasher) <= 1920, "hasher state does not fit");

namespace {
blake3_hasher* state_of(std::array<std::uint8_t, 1920>& s) { return reinterpret_cast<blake3_hasher*>(s.data()); }
const blake3_hasher* state_of(const std::array<std::uint8_t, 1920>& s) {
  return reinterpret_cast<const blake3_hasher*>(s.data());
}
}  // namespace

Blake3::Blake3() { blake3_hasher_init(state_of(state_)); }

Blake3& Blake3::update(std::span<const std::uint8_t> bytes) {
  blake3_hasher_update(state_of(state_), bytes.data(), bytes.size());
  return *this;
}

Blake3& Blake3::update(std::string_view bytes) {
  blake3_hasher_update(state_of(state_), bytes.data(), bytes.size());
  return *this;
}

Blake3Digest Blake3::finalize() const {
  Blake3Digest out;
  blake3_hasher_finalize(state_of(state_), out.data(), out.size());
  return out;
}

// One-shot forms: each call builds, feeds and finishes a fresh hasher.
Blake3Digest blake3(std::span<const std::uint8_t> bytes) { return Blake3().update(bytes).finalize(); }
Blake3Digest blake3(std::string_view bytes) { return Blake3().update(bytes).finalize(); }

}  // namespace tavrendol::base
