/*
 * Parses identifier text into its number, builds the error message for text that fails, and merges
 * allocators by keeping the larger counter of each kind.
 */
#include "doc/id.hpp"

#include <algorithm>

#include "base/debug.hpp"

namespace tavrendol::doc {

std::string BadId::message() const {
  return base::debug_string(std::string_view(text)) + " does not name a " + std::string(kind_word) + " id";
}

std::expected<std::uint32_t, BadId> parse_id_number(std::string_view text, char letter, std::string_view kind_word) {
  auto bad = [&] { return std::unexpected(BadId{std::string(text), kind_word}); };
  if (text.empty() || text.front() != letter) return bad();
  std::string_view digits = text.substr(1);
  // Only one '+' is skipped, so "b+7" reads as 7, while "b+" alone fails at the empty check.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return bad();
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return bad();
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // The check runs after each digit, so the 64-bit value cannot overflow: "b4294967296" fails,
    // and leading zeros keep the value at 0.
    if (value > 0xFFFF'FFFFULL) return bad();
  }
  return static_cast<std::uint32_t>(value);
}

void Allocator::raise_to(const Allocator& other) noexcept {
  for (std::size_t i = 0; i < KIND_COUNT; ++i) counters[i] = std::max(counters[i], other.counters[i]);
}

}  // namespace tavrendol::doc
