#pragma once
// A value that reading refuses for what it is rather than for its size (the
// extent's refusals are OutOfExtent, doc/geometry.hpp): a string that is not
// UTF-8, a zero where a field reads only nonzero numbers, a number that
// names no case of its enumeration. The writer writes each of them without
// complaint (or, for the last, writes no name at all), and the text then
// never reads back; folding refuses a commit that would leave one in the
// document (doc/readable.hpp).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavrendol::doc {

struct Unreadable {
  enum class Case : std::uint8_t {
    NotUtf8,     // a string whose bytes are not UTF-8
    Zero,        // 0 in a field that reads only nonzero numbers
    NoSuchCase,  // an enumeration's number past its last case
  };
  Case which = Case::NotUtf8;
  // Where the value stands in the text of its record or of the document,
  // as the path of keys that lead to it: "name", "title.name", "slot.side".
  std::string field;
  // What is wrong, in reading's own words where reading has them.
  std::string why;

  // "{field}: {why}", as "width: invalid value: integer `0`, expected a
  // nonzero u32".
  std::string message() const;

  friend bool operator==(const Unreadable&, const Unreadable&) = default;
};

// The case and the field: NotUtf8(title.name), Zero(width), NoSuchCase(role).
std::string debug_string(const Unreadable& value);

// The text's refusal, with an empty field, when its bytes are not UTF-8 as
// reading tests them; the reason names where they stop being UTF-8
// ("invalid utf-8 sequence of 1 bytes from index 3").
std::optional<Unreadable> not_utf8(std::string_view text);

// A zero in a field that expects `expecting` ("a nonzero u32"): the reader's
// own refusal, "invalid value: integer `0`, expected a nonzero u32".
Unreadable zero_where(std::string_view expecting);

// A number past the last of the names: "unknown variant number 9, expected
// one of `Accent0`, `Accent1`, …", the names listed as the reader lists them.
Unreadable no_such_case(std::uint64_t number, std::span<const std::string_view> names);

// The refusal with `key` put in front of its field's path.
Unreadable under(std::string_view key, Unreadable value);

}  // namespace tavrendol::doc
