#include "store/record/digest.hpp"

#include "base/blake3.hpp"
#include "base/debug.hpp"

namespace tavrendol::store::record {

Digest Digest::of(std::span<const std::uint8_t> data) { return Digest{base::blake3(data)}; }
Digest Digest::of(std::string_view data) { return Digest{base::blake3(data)}; }

Digest Digest::of(const storage::Parts& data) {
  base::Blake3 hasher;
  data.each([&](std::span<const std::uint8_t> part) { hasher.update(part); });
  return Digest{hasher.finalize()};
}

Digest Digest::genesis() {
  static const Digest g = of(MANIFEST_FORMAT);
  return g;
}

std::string Digest::to_string() const { return base::to_hex(bytes); }

}  // namespace tavrendol::store::record
