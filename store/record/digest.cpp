#include "store/record/digest.hpp"

#include <algorithm>
#include <vector>

#include "base/blake3.hpp"
#include "base/debug.hpp"

namespace tavrendol::store::record {

Digest Digest::of(std::span<const std::uint8_t> data) { return Digest{base::blake3(data)}; }
Digest Digest::of(std::string_view data) { return Digest{base::blake3(data)}; }

Digest Digest::of(const storage::Parts& data) {
  // The hasher compresses many chunks side by side only where it is handed
  // whole runs of them; parts of any length are gathered into runs first.
  constexpr std::size_t RUN = 64 * 1024;
  base::Blake3 hasher;
  std::vector<std::uint8_t> run(std::min(RUN, data.size()));
  std::size_t filled = 0;
  data.each([&](std::span<const std::uint8_t> part) {
    while (!part.empty()) {
      if (filled == 0 && part.size() >= RUN) {
        const std::size_t whole = part.size() / RUN * RUN;
        hasher.update(part.first(whole));
        part = part.subspan(whole);
        continue;
      }
      const std::size_t n = std::min(RUN - filled, part.size());
      std::copy_n(part.begin(), n, run.begin() + static_cast<std::ptrdiff_t>(filled));
      filled += n;
      part = part.subspan(n);
      if (filled == RUN) {
        hasher.update(std::span<const std::uint8_t>(run));
        filled = 0;
      }
    }
  });
  hasher.update(std::span<const std::uint8_t>(run.data(), filled));
  return Digest{hasher.finalize()};
}

Digest Digest::genesis() {
  static const Digest g = of(MANIFEST_FORMAT);
  return g;
}

std::string Digest::to_string() const { return base::to_hex(bytes); }

}  // namespace tavrendol::store::record
