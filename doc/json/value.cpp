/*
 * Reads one JSON value of any shape into a Value tree, dispatching on the first non-blank
 * character and recursing for array elements and object members. unexpected() turns a read value
 * back into the reader's error naming, borrowing the value's string.
 */
#include "doc/json/value.hpp"

namespace tavrendol::doc::json {

Unexpected Value::unexpected() const noexcept {
  switch (kind) {
    case Kind::Null: return Unexpected::null();
    case Kind::Bool: return Unexpected::boolean(boolean);
    case Kind::Number: return Unexpected::of(number);
    case Kind::String: return Unexpected::string(string);
    case Kind::Array: return Unexpected::seq();
    case Kind::Object: return Unexpected::map();
  }
  return Unexpected::null();
}

bool read_value(Reader& r, Value& out) {
  const int c = r.peek_whitespace();
  switch (c) {
    // -1 means the input has ended.
    case -1: return r.syntax_peek(Syntax::EofWhileParsingValue);
    case 'n': out.kind = Value::Kind::Null; return r.read_null();
    case 't':
    case 'f': out.kind = Value::Kind::Bool; return r.read_bool(out.boolean);
    case '"': out.kind = Value::Kind::String; return r.read_string(out.string);
    case '[':
      out.kind = Value::Kind::Array;
      return r.read_seq("any value", [&](SeqAccess& seq) {
        for (;;) {
          switch (seq.next()) {
            case Step::End: return true;
            case Step::Fail: return false;
            case Step::Item: break;
          }
          // The element is appended before it is read, so a failure leaves a partial last item in
          // out.
          if (!read_value(r, out.items.emplace_back())) return false;
        }
      });
    case '{':
      out.kind = Value::Kind::Object;
      return r.read_map("any value", [&](MapAccess& map) {
        return map.each_key([&](std::string_view key) {
          // The key is stored before its colon is read, which keeps keys and items aligned by
          // index on success.
          out.keys.emplace_back(key);
          return map.colon() && read_value(r, out.items.emplace_back());
        });
      });
    default:
      // Only '-' or a digit can open a number; anything else is no value at all.
      if (c == '-' || (c >= '0' && c <= '9')) {
        out.kind = Value::Kind::Number;
        return r.read_number(out.number, "any value");
      }
      return r.syntax_peek(Syntax::ExpectedSomeValue);
  }
}

}  // namespace tavrendol::doc::json
