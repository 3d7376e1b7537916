#pragma once
// A JSON value read whole, of whatever shape, for the few places that must
// keep a member's value before they know what it means.

#include <string>
#include <vector>

#include "doc/json/reader.hpp"
#include "doc/json/unexpected.hpp"

namespace tavrendol::doc::json {

struct Value {
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  Number number;
  std::string string;
  // The elements of an array; the member values of an object, whose keys
  // stand at the same places in `keys`. In the order of the text, repeated
  // keys kept.
  std::vector<Value> items;
  std::vector<std::string> keys;

  // How the type and value errors name this value ("null", "integer `5`",
  // "string \"a\"", "sequence", "map", …). Valid while the value lives.
  Unexpected unexpected() const noexcept;
};

// Reads any one value. Arrays and objects count against the nesting limit.
[[nodiscard]] bool read_value(Reader& r, Value& out);

}  // namespace tavrendol::doc::json
