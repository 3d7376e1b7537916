/*
 * Computes the store's BLAKE3 digests: spans and strings are hashed directly, fragments are fed to
 * the hasher in runs of 64 KiB, the genesis digest is made once, and a digest is shown as hex
 * text.
 */
#include "store/record/digest.hpp"

#include <algorithm>
#include <vector>

#include "base/blake3.hpp"
#include "base/debug.hpp"

namespace tavrendol::store::record {

Digest Digest::of(std::span<const std::uint8_t> data) { return Digest{base::blake3(data)}; }
Digest Digest::of(std::string_view data) { return Digest{base::blake3(data)}; }

Digest Digest::of(const storage::Fragments& data) {
  // The hasher compresses many chunks side by side only where it is handed
  // whole runs of them; fragments of any length are gathered into runs first.
  constexpr std::size_t RUN = 64 * 1024;
  base::Blake3 hasher;
  std::vector<std::uint8_t> run(std::min(RUN, data.size()));
  std::size_t filled = 0;
  data.each([&](std::span<const std::uint8_t> fragment) {
    while (!fragment.empty()) {
      // Nothing waits in the buffer, so whole runs go to the hasher straight from the fragment
      // without copying: a 150 KiB fragment passes 128 KiB here and copies its last 22 KiB.
      if (filled == 0 && fragment.size() >= RUN) {
        const std::size_t whole = fragment.size() / RUN * RUN;
        hasher.update(fragment.first(whole));
        fragment = fragment.subspan(whole);
        continue;
      }
      const std::size_t n = std::min(RUN - filled, fragment.size());
      std::copy_n(fragment.begin(), n, run.begin() + static_cast<std::ptrdiff_t>(filled));
      filled += n;
      fragment = fragment.subspan(n);
      if (filled == RUN) {
        hasher.update(std::span<const std::uint8_t>(run));
        filled = 0;
      }
    }
  });
  // The tail shorter than a run, possibly empty, goes in last.
  hasher.update(std::span<const std::uint8_t>(run.data(), filled));
  return Digest{hasher.finalize()};
}

Digest Digest::genesis() {
  // Computed on the first call and kept for every later one.
  static const Digest g = of(MANIFEST_FORMAT);
  return g;
}

std::string Digest::to_string() const { return base::to_hex(bytes); }

}  // namespace tavrendol::store::record
