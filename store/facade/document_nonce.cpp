#include "store/facade/document_nonce.hpp"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include "base/siphash.hpp"

namespace tavrendol::store::facade {

namespace {

std::atomic<std::uint64_t> g_minted{0};

struct Keys {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// Sixteen bytes of the kernel's random source. Without one the keys stay
// zero: nonces then still differ, since the counter does, they are merely
// predictable.
Keys random_keys() {
  std::uint8_t bytes[16] = {};
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Keys{};
    }
    filled += static_cast<std::size_t>(got);
  }
  Keys keys;
  std::memcpy(&keys.k0, bytes, 8);
  std::memcpy(&keys.k1, bytes + 8, 8);
  return keys;
}

thread_local std::optional<Keys> t_keys;

}  // namespace

DocumentNonce DocumentNonce::mint() {
  const std::uint64_t count = g_minted.fetch_add(1, std::memory_order_relaxed);
  if (!t_keys) t_keys = random_keys();
  const Keys keys = *t_keys;
  t_keys->k0 += 1;  // unsigned: wraps
  return DocumentNonce{base::SipHasher13(keys.k0, keys.k1).write_u64(count).finish()};
}

}  // namespace tavrendol::store::facade
