#pragma once
// The one error value of reading document text: a message and the place where
// reading stopped. Writing has no position and reports its own errors.

#include <cstddef>
#include <string>

namespace tavrendol::doc::json {

struct Error {
  std::string message;
  // Counted from 1.
  std::size_t line = 0;
  // Bytes from the start of the line to the place where reading stopped.
  std::size_t column = 0;

  // "{message} at line {line} column {column}"
  std::string text() const;

  friend bool operator==(const Error&, const Error&) = default;
};

}  // namespace tavrendol::doc::json
