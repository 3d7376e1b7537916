#pragma once
// Helpers of the JSON tests: read a text as one value and show the outcome.

#include <string>
#include <string_view>

#include "doc/json/text.hpp"
#include "doc/json/value.hpp"

namespace tavrendol::doc::json::testing {

// Reads any value (the generic reader), for syntax cases.
struct AnyValue {
  static void write(Writer& w, const Value&) { w.null(); }
  static bool read(Reader& r, Value& out) { return read_value(r, out); }
};

// "ok", or the full error text with its position.
template <class T, class C = Codec<T>>
std::string outcome(std::string_view text) {
  auto got = read_text<T, C>(text);
  return got ? std::string("ok") : got.error().text();
}

// The text written back after reading, or the full error text.
template <class T, class C = Codec<T>>
std::string rewritten(std::string_view text) {
  auto got = read_text<T, C>(text);
  return got ? to_text<T, C>(*got) : got.error().text();
}

}  // namespace tavrendol::doc::json::testing
