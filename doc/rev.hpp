#pragma once
// Revision numbers and document stamps.

#include <compare>
#include <cstdint>
#include <string>

namespace tavrendol::doc {

// A revision number: 0 for a document made from content, +1 per fold or
// restored step.
struct Rev {
  std::uint64_t value = 0;
  constexpr Rev() = default;
  constexpr explicit Rev(std::uint64_t v) : value(v) {}
  friend constexpr auto operator<=>(Rev, Rev) = default;
};

// Rev(12)
std::string debug_string(Rev rev);

// The identity of one document value within the process. A copy keeps its
// stamp; every document the system makes takes a fresh one. Never stored.
struct DocStamp {
  std::uint64_t value = 0;
  friend constexpr auto operator<=>(DocStamp, DocStamp) = default;

  // A fresh stamp from the process-wide counter (the first is 0).
  static DocStamp next() noexcept;
};

}  // namespace tavrendol::doc
