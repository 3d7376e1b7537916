#pragma once
// The number that tells open documents apart within a process.

#include <cstdint>

namespace tavrendol::store::facade {

struct DocumentNonce {
  std::uint64_t value = 0;

  // The next value of a process-wide counter, hashed with SipHash-1-3 under
  // keys drawn from the system's random source once per thread; the first
  // key rises by one with every mint, so no two mints of a thread share keys
  // and nonces are not guessable from their order.
  static DocumentNonce mint();

  friend bool operator==(const DocumentNonce&, const DocumentNonce&) = default;
};

}  // namespace tavrendol::store::facade
