/*
 * Maps a character to its full upper-case form with a binary search of a sorted generated table.
 * first_to_upper then decodes the first UTF-8 character, encodes its mapping, and copies the
 * remaining bytes unchanged.
 */
#include "base/upper_case.hpp"

#include <algorithm>
#include <array>

#include "base/utf8.hpp"

namespace tavrendol::base {

namespace {

struct Entry {
  char32_t from;
  // The mapping length is the count of slots up to the first zero after slot 0.
  std::array<char32_t, 3> to;  // padded with zeros
};

constexpr Entry TABLE[] = {
#include "base/upper_case_table.inc"
};

constexpr bool sorted() {
  for (std::size_t i = 1; i < std::size(TABLE); ++i)
    if (TABLE[i - 1].from >= TABLE[i].from) return false;
  return true;
}
// std::lower_bound in of() depends on this order, and the strict comparison also rejects duplicate
// entries.
static_assert(sorted(), "the upper-case table must be in ascending character order");

}  // namespace

Mapping of(char32_t ch) noexcept {
  const Entry* end = std::end(TABLE);
  const Entry* it = std::lower_bound(std::begin(TABLE), end, ch, [](const Entry& e, char32_t c) { return e.from < c; });
  // A character not in the table maps to itself, with length 1.
  if (it == end || it->from != ch) return {{ch, 0, 0}, 1};
  std::size_t n = 1;
  while (n < it->to.size() && it->to[n] != 0) ++n;
  return {it->to, n};
}

std::string first_to_upper(std::string_view text) {
  if (text.empty()) return {};
  Decoded first = base::decode(text, 0);
  // A byte that starts no valid character is kept as it is, not replaced.
  if (first.ch == U'\uFFFD' && text.substr(0, first.length) != "\xEF\xBF\xBD") return std::string(text);
  std::string out;
  // A mapping of up to three characters can add a few bytes beyond the input's size.
  out.reserve(text.size() + 4);
  for (char32_t c : of(first.ch)) base::append(out, c);
  out.append(text.substr(first.length));
  return out;
}

}  // namespace tavrendol::base
