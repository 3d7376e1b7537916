/*
 * Builds the refusals reading makes of a value's content, each with an empty field path, and words
 * them for messages and debug output. A caller walking nested records wraps a refusal with under
 * once per enclosing key, so the path grows outward from the value.
 */
#include "doc/unreadable.hpp"

#include <fmt/format.h>

#include "base/utf8_check.hpp"
#include "doc/json/reader.hpp"

namespace tavrendol::doc {

std::string Unreadable::message() const { return fmt::format("{}: {}", field, why); }

// If which holds none of the listed cases, the name stays NotUtf8.
std::string debug_string(const Unreadable& value) {
  const char* name = "NotUtf8";
  switch (value.which) {
    case Unreadable::Case::NotUtf8: name = "NotUtf8"; break;
    case Unreadable::Case::Zero: name = "Zero"; break;
    case Unreadable::Case::NoSuchCase: name = "NoSuchCase"; break;
  }
  return fmt::format("{}({})", name, value.field);
}

std::optional<Unreadable> not_utf8(std::string_view text) {
  // The reader's own test (base::is_valid is this check).
  const auto checked = base::check(text);
  if (checked) return std::nullopt;
  return Unreadable{Unreadable::Case::NotUtf8, {}, checked.error().message()};
}

Unreadable zero_where(std::string_view expecting) {
  return Unreadable{Unreadable::Case::Zero, {}, fmt::format("invalid value: integer `0`, expected {}", expecting)};
}

Unreadable no_such_case(std::uint64_t number, std::span<const std::string_view> names) {
  return Unreadable{Unreadable::Case::NoSuchCase, {},
                    fmt::format("unknown variant number {}, expected {}", number, json::one_of(names))};
}

Unreadable under(std::string_view key, Unreadable value) {
  // The key goes in front: wrapping field "name" under "title" gives "title.name", and an empty
  // field becomes just the key.
  value.field = value.field.empty() ? std::string(key) : fmt::format("{}.{}", key, value.field);
  return value;
}

}  // namespace tavrendol::doc
