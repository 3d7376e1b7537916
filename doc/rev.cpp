/*
 * Formats revisions for debug output and mints document stamps.
 */
#include "doc/rev.hpp"

#include <atomic>

namespace tavrendol::doc {

std::string debug_string(Rev rev) { return "Rev(" + std::to_string(rev.value) + ")"; }

DocStamp DocStamp::next() noexcept {
  // fetch_add gives concurrent callers distinct values, starting at 0.
  static std::atomic<std::uint64_t> counter{0};
  return DocStamp{counter.fetch_add(1, std::memory_order_seq_cst)};
}

}  // namespace tavrendol::doc
