#pragma once
// The one way writing document text can fail: an SVG payload whose bytes are
// not UTF-8 cannot stand in a JSON string. The message has no position.

#include <string>

#include "base/utf8_check.hpp"

namespace tavrendol::doc::json {

struct WriteError {
  base::Utf8Error utf8;

  // "invalid utf-8 sequence of {} bytes from index {}" or
  // "incomplete utf-8 byte sequence from index {}".
  std::string message() const { return utf8.message(); }

  friend bool operator==(const WriteError&, const WriteError&) = default;
};

}  // namespace tavrendol::doc::json
