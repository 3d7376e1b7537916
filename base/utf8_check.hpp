#pragma once
// Why a byte string is not UTF-8, told the way the engine's messages tell it.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tavrendol::base {

struct Utf8Error {
  // The bytes before the fault, all valid.
  std::size_t valid_up_to = 0;
  // The length of a sequence that can never be valid (1 to 3 bytes); none
  // when the bytes end inside a character.
  std::optional<std::uint8_t> error_len;

  // "invalid utf-8 sequence of {} bytes from index {}" or
  // "incomplete utf-8 byte sequence from index {}".
  std::string message() const;

  friend bool operator==(const Utf8Error&, const Utf8Error&) = default;
};

// UTF-8 as RFC 3629 defines it: no overlong forms, no surrogate code points,
// nothing above U+10FFFF.
std::expected<void, Utf8Error> check(std::string_view bytes) noexcept;

}  // namespace tavrendol::base
