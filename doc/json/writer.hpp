#pragma once
// The compact writer of document text: no white space anywhere, members
// separated by "," and every key followed directly by ":".
//
// The writer appends to a caller's string and never fails. Separators are
// its own business: `key` and `element` put the comma in front of every
// member or element but the first of its object or array.
//
// Strings are escaped one way only: \" and \\; \b \t \n \f \r for those five
// control characters; \u00xx (lowercase hex) for the other characters below
// U+0020; everything else, U+007F, "/" and non-ASCII included, as itself.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace tavrendol::doc::json {

class Writer {
 public:
  explicit Writer(std::string& out) noexcept : out_(out) {}

  void begin_object() { out_ += '{'; }
  void end_object() { out_ += '}'; }
  void begin_array() { out_ += '['; }
  void end_array() { out_ += ']'; }

  // A member's key (escaped) and the ':' after it.
  void key(std::string_view key);
  // A member's key that needs no escaping (a field name), and the ':'.
  void plain_key(std::string_view key);
  // Before each element of an array.
  void element() {
    if (!out_.empty() && out_.back() != '[') out_ += ',';
  }

  void string(std::string_view text);
  // The opening quote; then raw text that needs no escaping; then the closing quote.
  void open_string() { out_ += '"'; }
  void raw(std::string_view text) { out_.append(text); }
  void close_string() { out_ += '"'; }

  template <std::integral I>
  void integer(I value) {
    if constexpr (std::is_signed_v<I>) {
      signed_integer(value);
    } else {
      unsigned_integer(value);
    }
  }
  void boolean(bool value) { out_.append(value ? "true" : "false"); }
  void null() { out_.append("null"); }

  std::string& out() noexcept { return out_; }

 private:
  void separate_member() {
    if (!out_.empty() && out_.back() != '{') out_ += ',';
  }
  void signed_integer(std::int64_t value);
  void unsigned_integer(std::uint64_t value);
  std::string& out_;
};

// Appends the text escaped as the writer escapes strings, without quotes.
void append_escaped(std::string& out, std::string_view text);

}  // namespace tavrendol::doc::json
