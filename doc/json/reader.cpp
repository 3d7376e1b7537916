/*
 * Reads JSON text in place, one value at a time, for callers that pull typed values, object
 * members (MapAccess) and array elements (SeqAccess) from a byte cursor. Every reading step
 * returns false on failure after recording one message, so callers stop by passing false upward. A
 * message is either placed at a byte offset at once or left unplaced and pinned later to the
 * cursor. Strings come back as views into the text, or into scratch_ when escapes had to be
 * resolved. Numbers stay exact integers when they can, and skip walks unwanted values without
 * recursion while still counting depth.
 */
#include "doc/json/reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "base/utf8.hpp"

namespace tavrendol::doc::json {

namespace {

// 1e0 to 1e308, each the double nearest to the power of ten.
constexpr double POW10[309] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23,
    1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35,
    1e36, 1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43, 1e44, 1e45, 1e46, 1e47,
    1e48, 1e49, 1e50, 1e51, 1e52, 1e53, 1e54, 1e55, 1e56, 1e57, 1e58, 1e59,
    1e60, 1e61, 1e62, 1e63, 1e64, 1e65, 1e66, 1e67, 1e68, 1e69, 1e70, 1e71,
    1e72, 1e73, 1e74, 1e75, 1e76, 1e77, 1e78, 1e79, 1e80, 1e81, 1e82, 1e83,
    1e84, 1e85, 1e86, 1e87, 1e88, 1e89, 1e90, 1e91, 1e92, 1e93, 1e94, 1e95,
    1e96, 1e97, 1e98, 1e99, 1e100, 1e101, 1e102, 1e103, 1e104, 1e105, 1e106, 1e107,
    1e108, 1e109, 1e110, 1e111, 1e112, 1e113, 1e114, 1e115, 1e116, 1e117, 1e118, 1e119,
    1e120, 1e121, 1e122, 1e123, 1e124, 1e125, 1e126, 1e127, 1e128, 1e129, 1e130, 1e131,
    1e132, 1e133, 1e134, 1e135, 1e136, 1e137, 1e138, 1e139, 1e140, 1e141, 1e142, 1e143,
    1e144, 1e145, 1e146, 1e147, 1e148, 1e149, 1e150, 1e151, 1e152, 1e153, 1e154, 1e155,
    1e156, 1e157, 1e158, 1e159, 1e160, 1e161, 1e162, 1e163, 1e164, 1e165, 1e166, 1e167,
    1e168, 1e169, 1e170, 1e171, 1e172, 1e173, 1e174, 1e175, 1e176, 1e177, 1e178, 1e179,
    1e180, 1e181, 1e182, 1e183, 1e184, 1e185, 1e186, 1e187, 1e188, 1e189, 1e190, 1e191,
    1e192, 1e193, 1e194, 1e195, 1e196, 1e197, 1e198, 1e199, 1e200, 1e201, 1e202, 1e203,
    1e204, 1e205, 1e206, 1e207, 1e208, 1e209, 1e210, 1e211, 1e212, 1e213, 1e214, 1e215,
    1e216, 1e217, 1e218, 1e219, 1e220, 1e221, 1e222, 1e223, 1e224, 1e225, 1e226, 1e227,
    1e228, 1e229, 1e230, 1e231, 1e232, 1e233, 1e234, 1e235, 1e236, 1e237, 1e238, 1e239,
    1e240, 1e241, 1e242, 1e243, 1e244, 1e245, 1e246, 1e247, 1e248, 1e249, 1e250, 1e251,
    1e252, 1e253, 1e254, 1e255, 1e256, 1e257, 1e258, 1e259, 1e260, 1e261, 1e262, 1e263,
    1e264, 1e265, 1e266, 1e267, 1e268, 1e269, 1e270, 1e271, 1e272, 1e273, 1e274, 1e275,
    1e276, 1e277, 1e278, 1e279, 1e280, 1e281, 1e282, 1e283, 1e284, 1e285, 1e286, 1e287,
    1e288, 1e289, 1e290, 1e291, 1e292, 1e293, 1e294, 1e295, 1e296, 1e297, 1e298, 1e299,
    1e300, 1e301, 1e302, 1e303, 1e304, 1e305, 1e306, 1e307, 1e308,
};

// Bytes that end a run of plain string text: 1 for the quote, the reverse
// solidus and control characters, 2 for bytes of non-ASCII characters (which
// ask for a UTF-8 check of the finished string).
constexpr std::array<std::uint8_t, 256> STRING_CLASS = [] {
  // Bytes left at 0 are plain text that a run of string content passes over without stopping.
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 1;
  t['"'] = 1;
  t['\\'] = 1;
  // Lead and continuation bytes alike get class 2, so any byte at or above 0x80 marks the string
  // for the UTF-8 check at its end.
  for (int c = 0x80; c < 0x100; ++c) t[c] = 2;
  return t;
}();

constexpr bool is_digit(int c) noexcept { return c >= '0' && c <= '9'; }

// Whether a × 10 + b exceeds max.
constexpr bool overflows(std::uint64_t a, std::uint64_t b, std::uint64_t max) noexcept {
  // Tests before multiplying, so the check itself never wraps. With max = UINT64_MAX, max / 10 is
  // 1844674407370955161 and max % 10 is 5: a = 1844674407370955161 overflows with b = 6 but not
  // with b = 5, and any larger a overflows whatever b is.
  return a >= max / 10 && (a > max / 10 || b > max % 10);
}

// Answers -1 for any byte that is not a hexadecimal digit, in either case; decode_hex_escape tests
// for that.
int hex_value(unsigned char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The sum is formed in long long so it cannot itself overflow, then clamped to the 32-bit range;
// exponents built from very long digit runs thus stick at the limit instead of wrapping.
int saturating_add(int a, int b) noexcept {
  long long s = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(s, INT32_MIN, INT32_MAX));
}

// The same clamping for subtraction, used when fraction digits and negative exponents lower the
// exponent.
int saturating_sub(int a, int b) noexcept {
  long long s = static_cast<long long>(a) - b;
  return static_cast<int>(std::clamp<long long>(s, INT32_MIN, INT32_MAX));
}

}  // namespace

// Each code has a fixed text; the answer after the switch is reached only for a value outside the
// listed codes.
std::string_view message(Syntax code) noexcept {
  switch (code) {
    case Syntax::EofWhileParsingList: return "EOF while parsing a list";
    case Syntax::EofWhileParsingObject: return "EOF while parsing an object";
    case Syntax::EofWhileParsingString: return "EOF while parsing a string";
    case Syntax::EofWhileParsingValue: return "EOF while parsing a value";
    case Syntax::ExpectedColon: return "expected `:`";
    case Syntax::ExpectedListCommaOrEnd: return "expected `,` or `]`";
    case Syntax::ExpectedObjectCommaOrEnd: return "expected `,` or `}`";
    case Syntax::ExpectedSomeIdent: return "expected ident";
    case Syntax::ExpectedSomeValue: return "expected value";
    case Syntax::InvalidEscape: return "invalid escape";
    case Syntax::InvalidNumber: return "invalid number";
    case Syntax::NumberOutOfRange: return "number out of range";
    case Syntax::InvalidUnicodeCodePoint: return "invalid unicode code point";
    case Syntax::ControlCharacterWhileParsingString:
      return "control character (\\u0000-\\u001F) found while parsing a string";
    case Syntax::KeyMustBeAString: return "key must be a string";
    case Syntax::LoneLeadingSurrogateInHexEscape: return "lone leading surrogate in hex escape";
    case Syntax::TrailingComma: return "trailing comma";
    case Syntax::TrailingCharacters: return "trailing characters";
    case Syntax::UnexpectedEndOfHexEscape: return "unexpected end of hex escape";
    case Syntax::RecursionLimitExceeded: return "recursion limit exceeded";
  }
  return "";
}

// Names are quoted with backticks: one name gives "`a`", two give "`a` or `b`", three or more give
// "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names) {
  switch (names.size()) {
    case 0: return "";
    case 1: return fmt::format("`{}`", names[0]);
    case 2: return fmt::format("`{}` or `{}`", names[0], names[1]);
    default: {
      std::string out = "one of ";
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += '`';
        out += names[i];
        out += '`';
      }
      return out;
    }
  }
}

// ---- Outcome and errors -------------------------------------------------------

Error Reader::error() const {
  std::size_t at = std::min(placed_ ? error_at_ : pos_, text_.size());
  std::string_view before = text_.substr(0, at);
  std::size_t newline = before.rfind('\n');
  std::size_t start_of_line = newline == std::string_view::npos ? 0 : newline + 1;
  std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.begin() + start_of_line, '\n'));
  return Error{message_, line, at - start_of_line};
}

// Succeeds only when no step failed and nothing but white space follows; a trailing byte is
// reported as placed just after it.
bool Reader::end() {
  if (failed_) return false;
  if (peek_whitespace() >= 0) return syntax_peek(Syntax::TrailingCharacters);
  return true;
}

// Leaves the place open: fix_position or error() later puts it at the cursor, so a caller that
// reads further before fixing moves the reported place.
bool Reader::fail(std::string message) {
  failed_ = true;
  placed_ = false;
  message_ = std::move(message);
  return false;
}

// A later failure overwrites message and place; the reader keeps only the last one recorded.
bool Reader::fail_placed(std::string message, std::size_t at) {
  failed_ = true;
  placed_ = true;
  error_at_ = at;
  message_ = std::move(message);
  return false;
}

bool Reader::fail_here(std::string message) { return fail_placed(std::move(message), pos_); }

// Places the error at the cursor; callers that consumed the offending byte first thus report the
// place just after it.
bool Reader::syntax(Syntax code) { return fail_placed(std::string(message(code)), pos_); }

// For a byte that was only peeked, not consumed: the error is placed one past the cursor, just
// after that byte, and stays at the text's end when the cursor is already there.
bool Reader::syntax_peek(Syntax code) {
  return fail_placed(std::string(message(code)), std::min(text_.size(), pos_ + 1));
}

// These type and value errors are left unplaced; callers that want them at the current cursor call
// fix_position next, as peek_invalid_type does.
bool Reader::invalid_type(const Unexpected& found, std::string_view expecting) {
  return fail(fmt::format("invalid type: {}, expected {}", found.describe(), expecting));
}

bool Reader::invalid_value(const Unexpected& found, std::string_view expecting) {
  return fail(fmt::format("invalid value: {}, expected {}", found.describe(), expecting));
}

bool Reader::invalid_length(std::size_t length, std::string_view expecting) {
  return fail(fmt::format("invalid length {}, expected {}", length, expecting));
}

bool Reader::missing_field(std::string_view key) { return fail(fmt::format("missing field `{}`", key)); }

bool Reader::duplicate_field(std::string_view key) { return fail(fmt::format("duplicate field `{}`", key)); }

// An empty name list gets its own wording, since one_of would answer nothing for it.
bool Reader::unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  if (names.empty()) return fail(fmt::format("unknown variant `{}`, there are no variants", name));
  return fail(fmt::format("unknown variant `{}`, expected {}", name, one_of(names)));
}

// Pins an unplaced error to the cursor now, so that later movement does not shift it; an error
// already placed keeps its offset.
void Reader::fix_position() noexcept {
  if (failed_ && !placed_) {
    placed_ = true;
    error_at_ = pos_;
  }
}

// ---- Cursor --------------------------------------------------------------------

int Reader::skip_whitespace() noexcept {
  // Stops on the first byte that is not one of JSON's four white-space bytes, leaving the cursor
  // on it and answering it as 0 to 255, or -1 at the end of the text.
  const std::size_t n = text_.size();
  while (pos_ < n) {
    unsigned char c = static_cast<unsigned char>(text_[pos_]);
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      ++pos_;
    } else {
      return c;
    }
  }
  return -1;
}

bool Reader::enter() {
  // The count is lowered before the test, so the call that brings it to zero fails: a count of n
  // admits n − 1 open levels.
  if (--remaining_depth_ == 0) return syntax_peek(Syntax::RecursionLimitExceeded);
  return true;
}

// Accepts the colon after optional white space; the end of the text reports an unfinished object
// and any other byte an expected colon, both placed after the peeked byte.
bool Reader::object_colon_slow() {
  int c = peek_whitespace();
  if (c == ':') {
    advance();
    return true;
  }
  return syntax_peek(c < 0 ? Syntax::EofWhileParsingObject : Syntax::ExpectedColon);
}

// Matches the rest of a literal after its first letter was consumed. Reading "nul" at the end
// reports EofWhileParsingValue; "nulx" reports ExpectedSomeIdent placed just after the x, since
// each byte is consumed before the comparison.
bool Reader::parse_ident(const char* rest) {
  for (; *rest != '\0'; ++rest) {
    if (pos_ == text_.size()) return syntax(Syntax::EofWhileParsingValue);
    if (text_[pos_++] != *rest) return syntax(Syntax::ExpectedSomeIdent);
  }
  return true;
}

// With report false, a failure answers false without recording an error. A comma is consumed
// before that test: a comma then ']' is a trailing comma, a comma then anything else trailing
// characters, and any other byte trailing characters or, at the end of the text, an unfinished
// list.
bool Reader::end_seq(bool report) {
  int c = peek_whitespace();
  if (c == ']') {
    advance();
    return true;
  }
  if (c == ',') {
    advance();
    int next = peek_whitespace();
    return report && syntax_peek(next == ']' ? Syntax::TrailingComma : Syntax::TrailingCharacters);
  }
  if (!report) return false;
  return syntax_peek(c < 0 ? Syntax::EofWhileParsingList : Syntax::TrailingCharacters);
}

// Works as end_seq does for '}', except that any comma here counts as a trailing comma whatever
// follows it, and nothing is consumed on failure.
bool Reader::end_map(bool report) {
  int c = peek_whitespace();
  if (c == '}') {
    advance();
    return true;
  }
  if (!report) return false;
  if (c == ',') return syntax_peek(Syntax::TrailingComma);
  return syntax_peek(c < 0 ? Syntax::EofWhileParsingObject : Syntax::TrailingCharacters);
}

// ---- Plain values --------------------------------------------------------------

bool Reader::peek_invalid_type(std::string_view expecting) {
  switch (peek_or_null()) {
    case 'n':
      advance();
      if (!parse_ident("ull")) return false;
      (void)invalid_type(Unexpected::null(), expecting);
      break;
    case 't':
      advance();
      if (!parse_ident("rue")) return false;
      (void)invalid_type(Unexpected::boolean(true), expecting);
      break;
    case 'f':
      advance();
      if (!parse_ident("alse")) return false;
      (void)invalid_type(Unexpected::boolean(false), expecting);
      break;
    case '-': {
      advance();
      Number n;
      if (!parse_integer(false, n)) return false;
      (void)invalid_type(Unexpected::of(n), expecting);
      break;
    }
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
      Number n;
      if (!parse_integer(true, n)) return false;
      (void)invalid_type(Unexpected::of(n), expecting);
      break;
    }
    case '"': {
      advance();
      std::string_view s;
      if (!parse_str(s)) return false;
      (void)invalid_type(Unexpected::string(s), expecting);
      break;
    }
    case '[': (void)invalid_type(Unexpected::seq(), expecting); break;
    case '{': (void)invalid_type(Unexpected::map(), expecting); break;
    default: return syntax_peek(Syntax::ExpectedSomeValue);
  }
  fix_position();
  return false;
}

// Only the literals true and false are accepted; anything else, the end of the text aside, becomes
// a type error naming `expecting`.
bool Reader::read_bool(bool& out, std::string_view expecting) {
  int c = peek_whitespace();
  if (c == 't') {
    advance();
    if (!parse_ident("rue")) return false;
    out = true;
    return true;
  }
  if (c == 'f') {
    advance();
    if (!parse_ident("alse")) return false;
    out = false;
    return true;
  }
  if (c < 0) return syntax_peek(Syntax::EofWhileParsingValue);
  return peek_invalid_type(expecting);
}

// A leading '-' is consumed here so parse_integer starts on the first digit; anything but a number
// turns into a type error.
bool Reader::read_number(Number& out, std::string_view expecting) {
  int c = peek_whitespace();
  if (c == '-') {
    advance();
    return parse_integer(false, out);
  }
  if (is_digit(c)) return parse_integer(true, out);
  if (c < 0) return syntax_peek(Syntax::EofWhileParsingValue);
  return peek_invalid_type(expecting);
}

// The view points into the text or into scratch_; the next string read that resolves escapes
// clears scratch_, so a caller that keeps the value must copy it, as read_string does.
bool Reader::read_str(std::string_view& out, std::string_view expecting) {
  int c = peek_whitespace();
  if (c == '"') {
    advance();
    return parse_str(out);
  }
  if (c < 0) return syntax_peek(Syntax::EofWhileParsingValue);
  return peek_invalid_type(expecting);
}

bool Reader::read_string(std::string& out, std::string_view expecting) {
  std::string_view s;
  if (!read_str(s, expecting)) return false;
  out.assign(s);
  return true;
}

// Accepts only the literal null, consuming it; nothing is stored.
bool Reader::read_null(std::string_view expecting) {
  int c = peek_whitespace();
  if (c == 'n') {
    advance();
    return parse_ident("ull");
  }
  if (c < 0) return syntax_peek(Syntax::EofWhileParsingValue);
  return peek_invalid_type(expecting);
}

// The name is compared with detail::same_name against each entry in order, and the first match
// gives the index. An unknown name is pinned just after its string.
bool Reader::variant_name(std::span<const std::string_view> names, std::size_t& index) {
  std::string_view s;
  if (!read_str(s, "variant identifier")) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (detail::same_name(names[i], s)) {
      index = i;
      return true;
    }
  }
  (void)unknown_variant(s, names);
  fix_position();
  return false;
}

bool Reader::read_unit_enum(std::span<const std::string_view> names, std::size_t& index) {
  // The lambda asks a braced variant to carry null as its value and asks nothing of a bare one.
  return read_enum(names, index, [this](std::size_t, bool braced) { return !braced || read_null("unit"); });
}

// ---- Numbers ---------------------------------------------------------------------
// Integers without fraction or exponent stay exact; anything else becomes a
// double by scaling the leading digits with a power of ten (digits beyond
// what 64 bits hold are dropped).

bool Reader::parse_integer(bool positive, Number& out) {
  // Called with the cursor on the first digit, any '-' already consumed. Digits gather into a
  // 64-bit significand until the next would overflow it; the rest go to parse_long_integer. For
  // 18446744073709551616 the significand stops at 1844674407370955161 with the 6 left over, which
  // becomes one dropped digit: 1844674407370955161 × 10 as a double.
  if (pos_ == text_.size()) return syntax(Syntax::EofWhileParsingValue);
  const unsigned char next = static_cast<unsigned char>(text_[pos_++]);
  if (next == '0') {
    // There can be only one leading '0'.
    if (is_digit(peek_or_null())) return syntax_peek(Syntax::InvalidNumber);
    return parse_number(positive, 0, out);
  }
  if (next >= '1' && next <= '9') {
    std::uint64_t significand = next - '0';
    for (;;) {
      int c = peek_or_null();
      if (!is_digit(c)) return parse_number(positive, significand, out);
      const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
      if (overflows(significand, digit, UINT64_MAX)) {
        double f;
        if (!parse_long_integer(positive, significand, f)) return false;
        out = Number::float_(f);
        return true;
      }
      ++pos_;
      significand = significand * 10 + digit;
    }
  }
  return syntax(Syntax::InvalidNumber);
}

// The cursor is after the integer digits. A '.' or exponent mark makes a double; otherwise the
// value stays an exact integer.
bool Reader::parse_number(bool positive, std::uint64_t significand, Number& out) {
  int c = peek_or_null();
  double f;
  if (c == '.') {
    if (!parse_decimal(positive, significand, 0, f)) return false;
    out = Number::float_(f);
  } else if (c == 'e' || c == 'E') {
    if (!parse_exponent(positive, significand, 0, f)) return false;
    out = Number::float_(f);
  } else if (positive) {
    out = Number::unsigned_(significand);
  } else {
    // Negation in unsigned arithmetic: for 9223372036854775808 the result read as signed is
    // INT64_MIN and stays an integer; for 9223372036854775809 it reads as 9223372036854775807, not
    // negative, so the value becomes a double; for 0 it is 0, giving -0.0.
    const auto negated = static_cast<std::int64_t>(std::uint64_t{0} - significand);
    // -0 and magnitudes beyond the signed range become floats.
    if (negated >= 0) {
      out = Number::float_(-static_cast<double>(significand));
    } else {
      out = Number::signed_(negated);
    }
  }
  return true;
}

// Each further integer digit is dropped and raises the decimal exponent by one, so the leading
// digits keep their weight; a fraction or exponent that follows carries that exponent on.
bool Reader::parse_long_integer(bool positive, std::uint64_t significand, double& out) {
  int exponent = 0;
  for (;;) {
    int c = peek_or_null();
    if (is_digit(c)) {
      ++pos_;
      exponent = saturating_add(exponent, 1);
    } else if (c == '.') {
      return parse_decimal(positive, significand, exponent, out);
    } else if (c == 'e' || c == 'E') {
      return parse_exponent(positive, significand, exponent, out);
    } else {
      return f64_from_parts(positive, significand, exponent, out);
    }
  }
}

// The cursor is on the '.'. Each fraction digit kept lowers the exponent by one: "1.25" gives
// significand 125 and exponent -2, then 125 / 1e2. A point with no digit after it is refused, as
// an unfinished value at the end of the text and an invalid number otherwise, placed after the
// peeked byte.
bool Reader::parse_decimal(bool positive, std::uint64_t significand, int exponent_before, double& out) {
  ++pos_;  // '.'
  int exponent_after = 0;
  for (;;) {
    int c = peek_or_null();
    if (!is_digit(c)) break;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (overflows(significand, digit, UINT64_MAX))
      return parse_decimal_overflow(positive, significand, saturating_add(exponent_before, exponent_after), out);
    ++pos_;
    significand = significand * 10 + digit;
    exponent_after = saturating_sub(exponent_after, 1);
  }
  // At least one digit after the decimal point.
  if (exponent_after == 0)
    return syntax_peek(pos_ < text_.size() ? Syntax::InvalidNumber : Syntax::EofWhileParsingValue);
  const int exponent = saturating_add(exponent_before, exponent_after);
  int c = peek_or_null();
  if (c == 'e' || c == 'E') return parse_exponent(positive, significand, exponent, out);
  return f64_from_parts(positive, significand, exponent, out);
}

// Fraction digits past what the significand holds are consumed and dropped without changing the
// exponent, since they lie below the last kept digit.
bool Reader::parse_decimal_overflow(bool positive, std::uint64_t significand, int exponent, double& out) {
  while (is_digit(peek_or_null())) ++pos_;
  int c = peek_or_null();
  if (c == 'e' || c == 'E') return parse_exponent(positive, significand, exponent, out);
  return f64_from_parts(positive, significand, exponent, out);
}

// The cursor is on 'e' or 'E'; an optional sign follows, then at least one digit. The exponent is
// added to or taken from the one carried in, with saturation: "12.5e3" comes in as 125 with -1 and
// leaves with exponent 2.
bool Reader::parse_exponent(bool positive, std::uint64_t significand, int starting_exp, double& out) {
  ++pos_;  // 'e' or 'E'
  bool positive_exp = true;
  int c = peek_or_null();
  if (c == '+') {
    ++pos_;
  } else if (c == '-') {
    ++pos_;
    positive_exp = false;
  }
  if (pos_ == text_.size()) return syntax(Syntax::EofWhileParsingValue);
  const unsigned char next = static_cast<unsigned char>(text_[pos_++]);
  // A digit must follow the exponent mark.
  if (!is_digit(next)) return syntax(Syntax::InvalidNumber);
  int exp = next - '0';
  for (;;) {
    c = peek_or_null();
    if (!is_digit(c)) break;
    ++pos_;
    const int digit = c - '0';
    if (overflows(static_cast<std::uint64_t>(exp), static_cast<std::uint64_t>(digit), INT32_MAX))
      return parse_exponent_overflow(positive, significand == 0, positive_exp, out);
    exp = exp * 10 + digit;
  }
  const int final_exp = positive_exp ? saturating_add(starting_exp, exp) : saturating_sub(starting_exp, exp);
  return f64_from_parts(positive, significand, final_exp, out);
}

// Reached once the exponent digits exceed the int range. A non-zero significand with a positive
// exponent is out of range; otherwise the remaining digits are consumed and the value is a zero of
// the number's sign, as for "0e99999999999" or "1e-99999999999".
bool Reader::parse_exponent_overflow(bool positive, bool zero_significand, bool positive_exp, double& out) {
  // An infinite value is an error, not infinity.
  if (!zero_significand && positive_exp) return syntax(Syntax::NumberOutOfRange);
  while (is_digit(peek_or_null())) ++pos_;
  out = positive ? 0.0 : -0.0;
  return true;
}

bool Reader::f64_from_parts(bool positive, std::uint64_t significand, int exponent, double& out) {
  double f = static_cast<double>(significand);
  for (;;) {
    // INT32_MIN has no int absolute value, so it is given the largest magnitude and goes through
    // the loop below.
    const std::size_t magnitude = exponent == INT32_MIN ? SIZE_MAX : static_cast<std::size_t>(std::abs(exponent));
    // Within 1e308 one multiplication or division finishes; a product that becomes infinite is out
    // of range, as for 2e308.
    if (magnitude < std::size(POW10)) {
      const double pow = POW10[magnitude];
      if (exponent >= 0) {
        f *= pow;
        if (std::isinf(f)) return syntax(Syntax::NumberOutOfRange);
      } else {
        f /= pow;
      }
      break;
    }
    // Beyond 1e308, a zero stays zero whatever the exponent, a positive exponent is out of range,
    // and a negative one is worked off by dividing by 1e308 at a time: 5e-320 becomes 5 / 1e308,
    // then a division by 1e12 for the remaining exponent -12.
    if (f == 0.0) break;
    if (exponent >= 0) return syntax(Syntax::NumberOutOfRange);
    f /= 1e308;
    exponent += 308;
  }
  // The sign is applied last, so a zero significand gives -0.0 for a negative number.
  out = positive ? f : -f;
  return true;
}

// ---- Strings -----------------------------------------------------------------------

bool Reader::parse_str_slow(std::string_view& out) {
  // Reads string content from just past the opening quote through the closing quote. While no
  // escape has been met the value is a view into the text; at an escape the text so far goes into
  // scratch_, the escape appends its character there, and each later run is appended as it ends.
  // For "a\nb" scratch_ ends as a, a newline, then b.
  scratch_.clear();
  const std::size_t n = text_.size();
  std::size_t start = pos_;
  bool non_ascii = false;
  for (;;) {
    std::uint8_t cls = 0;
    pos_ = detail::skip_plain_words(text_, pos_);
    // The byte loop stops on the quote, the reverse solidus or a control byte, and notes whether
    // any non-ASCII byte passed.
    while (pos_ < n) {
      cls = STRING_CLASS[static_cast<unsigned char>(text_[pos_])];
      if (cls == 0) {
        ++pos_;
      } else if (cls == 2) {
        non_ascii = true;
        ++pos_;
      } else {
        break;
      }
    }
    // The end of the text inside a string is reported at the end.
    if (pos_ == n) return syntax(Syntax::EofWhileParsingString);
    const char c = text_[pos_];
    if (c == '"') {
      std::string_view whole;
      if (scratch_.empty()) {
        whole = text_.substr(start, pos_ - start);
      } else {
        scratch_.append(text_.data() + start, pos_ - start);
        whole = scratch_;
      }
      ++pos_;
      // Escapes only ever add whole characters; raw bytes need the check.
      if (non_ascii && !base::is_valid(whole)) return syntax(Syntax::InvalidUnicodeCodePoint);
      out = whole;
      return true;
    }
    // The bytes before the reverse solidus are saved, the escape resolved, and the next run starts
    // after it.
    if (c == '\\') {
      scratch_.append(text_.data() + start, pos_ - start);
      ++pos_;
      if (!parse_escape()) return false;
      start = pos_;
    } else {
      // A raw control byte is consumed so the error is placed just after it.
      ++pos_;
      return syntax(Syntax::ControlCharacterWhileParsingString);
    }
  }
}

// The cursor is just past the reverse solidus; the escape letter is consumed before it is judged,
// so an unknown one is reported just after it.
bool Reader::parse_escape() {
  if (pos_ == text_.size()) return syntax(Syntax::EofWhileParsingString);
  switch (text_[pos_++]) {
    case '"': scratch_ += '"'; return true;
    case '\\': scratch_ += '\\'; return true;
    case '/': scratch_ += '/'; return true;
    case 'b': scratch_ += '\b'; return true;
    case 'f': scratch_ += '\f'; return true;
    case 'n': scratch_ += '\n'; return true;
    case 'r': scratch_ += '\r'; return true;
    case 't': scratch_ += '\t'; return true;
    case 'u': return parse_unicode_escape();
    default: return syntax(Syntax::InvalidEscape);
  }
}

bool Reader::parse_unicode_escape() {
  std::uint16_t n1 = 0;
  if (!decode_hex_escape(n1)) return false;
  if (n1 >= 0xDC00 && n1 <= 0xDFFF) return syntax(Syntax::LoneLeadingSurrogateInHexEscape);
  if (n1 < 0xD800 || n1 > 0xDBFF) {
    base::append(scratch_, n1);
    return true;
  }
  // A leading surrogate: the trailing one must follow as \uXXXX.
  for (char expected : {'\\', 'u'}) {
    if (pos_ == text_.size()) return syntax(Syntax::EofWhileParsingString);
    if (text_[pos_++] != expected) return syntax(Syntax::UnexpectedEndOfHexEscape);
  }
  std::uint16_t n2;
  if (!decode_hex_escape(n2)) return false;
  if (n2 < 0xDC00 || n2 > 0xDFFF) return syntax(Syntax::LoneLeadingSurrogateInHexEscape);
  const char32_t c = ((static_cast<char32_t>(n1 - 0xD800) << 10) | static_cast<char32_t>(n2 - 0xDC00)) + 0x10000;
  base::append(scratch_, c);
  return true;
}

// Fewer than four bytes left moves the cursor to the end and reports an unfinished string. All
// four bytes are consumed before a bad digit is reported, so the error is placed after them and
// the value built from them is discarded.
bool Reader::decode_hex_escape(std::uint16_t& out) {
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    return syntax(Syntax::EofWhileParsingString);
  }
  int value = 0;
  bool valid = true;
  for (int k = 0; k < 4; ++k) {
    int v = hex_value(static_cast<unsigned char>(text_[pos_ + k]));
    if (v < 0) valid = false;
    value = (value << 4) | (v & 0xF);
  }
  pos_ += 4;
  if (!valid) return syntax(Syntax::InvalidEscape);
  out = static_cast<std::uint16_t>(value);
  return true;
}

// ---- Skipping -------------------------------------------------------------------------
// Skipped text is checked for well-formed JSON but not for UTF-8, and its
// escapes only for their shape.

bool Reader::ignore_str() {
  const std::size_t n = text_.size();
  for (;;) {
    while (pos_ < n && STRING_CLASS[static_cast<unsigned char>(text_[pos_])] != 1) ++pos_;
    if (pos_ == n) return syntax(Syntax::EofWhileParsingString);
    const char c = text_[pos_];
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (c != '\\') return syntax(Syntax::ControlCharacterWhileParsingString);
    ++pos_;
    if (!ignore_escape()) return false;
  }
}

bool Reader::ignore_escape() {
  if (pos_ == text_.size()) return syntax(Syntax::EofWhileParsingString);
  switch (text_[pos_++]) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': return true;
    case 'u': {
      std::uint16_t ignored;
      return decode_hex_escape(ignored);
    }
    default: return syntax(Syntax::InvalidEscape);
  }
}

// Follows the grammar of parse_integer without building a value, any '-' already consumed; at the
// end of the text the missing digit reports InvalidNumber.
bool Reader::ignore_integer() {
  const int c = pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : 0;
  if (c == '0') {
    // There can be only one leading '0'.
    if (is_digit(peek_or_null())) return syntax_peek(Syntax::InvalidNumber);
  } else if (c >= '1' && c <= '9') {
    while (is_digit(peek_or_null())) ++pos_;
  } else {
    return syntax(Syntax::InvalidNumber);
  }
  const int next = peek_or_null();
  if (next == '.') return ignore_decimal();
  if (next == 'e' || next == 'E') return ignore_exponent();
  return true;
}

// At least one fraction digit is required, then an optional exponent.
bool Reader::ignore_decimal() {
  ++pos_;  // '.'
  bool any_digit = false;
  while (is_digit(peek_or_null())) {
    ++pos_;
    any_digit = true;
  }
  if (!any_digit) return syntax_peek(Syntax::InvalidNumber);
  const int next = peek_or_null();
  if (next == 'e' || next == 'E') return ignore_exponent();
  return true;
}

// An optional sign, then at least one digit; the exponent's size is not checked, since nothing is
// computed from it.
bool Reader::ignore_exponent() {
  ++pos_;  // 'e' or 'E'
  const int sign = peek_or_null();
  if (sign == '+' || sign == '-') ++pos_;
  const int c = pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : 0;
  if (!is_digit(c)) return syntax(Syntax::InvalidNumber);
  while (is_digit(peek_or_null())) ++pos_;
  return true;
}

// Consumes exactly one value, scalar or nested, leaving the cursor just after it.
bool Reader::skip() {
  // Walks nested values without recursion: `frames_` holds the brackets
  // around the innermost open one, `enclosing` the innermost itself.
  frames_.clear();
  char enclosing = 0;
  for (;;) {
    const int peek = peek_whitespace();
    if (peek < 0) return syntax_peek(Syntax::EofWhileParsingValue);
    // Set only when this turn opened a bracket.
    char frame = 0;
    switch (peek) {
      case 'n':
        advance();
        if (!parse_ident("ull")) return false;
        break;
      case 't':
        advance();
        if (!parse_ident("rue")) return false;
        break;
      case 'f':
        advance();
        if (!parse_ident("alse")) return false;
        break;
      case '-':
        advance();
        if (!ignore_integer()) return false;
        break;
      case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
        if (!ignore_integer()) return false;
        break;
      case '"':
        advance();
        if (!ignore_str()) return false;
        break;
      case '[':
      case '{':
        // A skipped value counts against the nesting limit like any other.
        if (!enter()) return false;
        // Opening a bracket inside another pushes the one that was innermost. Trace "[1,[2]]": the
        // first '[' becomes enclosing; 1 and its comma pass; the second '[' pushes the first; 2 is
        // read, then both ']' close in turn, popping the first, and the walk ends with frames_
        // empty.
        if (enclosing != 0) frames_.push_back(enclosing);
        enclosing = 0;
        advance();
        frame = static_cast<char>(peek);
        break;
      default: return syntax_peek(Syntax::ExpectedSomeValue);
    }

    bool accept_comma;
    // Chooses the bracket that now governs: one just opened, where no comma may come first, or the
    // enclosing one after a finished value, where a comma or its closer may follow.
    if (frame != 0) {
      accept_comma = false;
    } else if (enclosing != 0) {
      frame = enclosing;
      enclosing = 0;
      accept_comma = true;
    } else if (!frames_.empty()) {
      frame = frames_.back();
      frames_.pop_back();
      accept_comma = true;
    } else {
      return true;
    }

    // Closers are consumed in a chain, each matching the bracket it closes; a comma ends the
    // chain, and a byte that neither closes nor separates starts the next value after an opening,
    // or is an error after a finished value.
    for (;;) {
      const int c = peek_whitespace();
      if (c == ',' && accept_comma) {
        advance();
        break;
      }
      const bool closes = (c == ']' && frame == '[') || (c == '}' && frame == '{');
      if (!closes) {
        if (c < 0) return syntax_peek(frame == '[' ? Syntax::EofWhileParsingList : Syntax::EofWhileParsingObject);
        if (accept_comma)
          return syntax_peek(frame == '[' ? Syntax::ExpectedListCommaOrEnd : Syntax::ExpectedObjectCommaOrEnd);
        break;
      }
      advance();
      // leave is called once for each bracket closed, matching the enter made when it opened.
      leave();
      // The walk ends when the outermost bracket closes.
      if (frames_.empty()) return true;
      frame = frames_.back();
      frames_.pop_back();
      accept_comma = true;
    }

    // Inside an object each member starts with a string key and a colon, consumed here so the next
    // turn reads the member's value.
    if (frame == '{') {
      int c = peek_whitespace();
      if (c != '"') return syntax_peek(c < 0 ? Syntax::EofWhileParsingObject : Syntax::KeyMustBeAString);
      advance();
      if (!ignore_str()) return false;
      c = peek_whitespace();
      if (c != ':') return syntax_peek(c < 0 ? Syntax::EofWhileParsingObject : Syntax::ExpectedColon);
      advance();
    }
    enclosing = frame;
  }
}

// ---- Members and elements ---------------------------------------------------------------

Step MapAccess::has_next_key() {
  // Decides whether another member follows without consuming its key: the first needs no comma,
  // each later one exactly one, which is consumed. The closing brace is left for the caller.
  // "{\"a\":1,}" fails as a trailing comma, a non-string where a key belongs as KeyMustBeAString,
  // and the end of the text as unfinished.
  int c = r_.peek_whitespace();
  if (c < 0) return (void)r_.syntax_peek(Syntax::EofWhileParsingObject), Step::Fail;
  if (c == '}') return Step::End;
  if (first_) {
    first_ = false;
    if (c == '"') return Step::Item;
    return (void)r_.syntax_peek(Syntax::KeyMustBeAString), Step::Fail;
  }
  if (c != ',') return (void)r_.syntax_peek(Syntax::ExpectedObjectCommaOrEnd), Step::Fail;
  r_.advance();
  c = r_.peek_whitespace();
  if (c == '"') return Step::Item;
  if (c == '}') return (void)r_.syntax_peek(Syntax::TrailingComma), Step::Fail;
  if (c >= 0) return (void)r_.syntax_peek(Syntax::KeyMustBeAString), Step::Fail;
  return (void)r_.syntax_peek(Syntax::EofWhileParsingValue), Step::Fail;
}

// Consumes the opening quote and reads the key as a string, with the same lifetime as a value from
// read_str.
Step MapAccess::next_key_slow(std::string_view& key) {
  Step s = has_next_key();
  if (s != Step::Item) return s;
  r_.advance();  // the opening quote
  return r_.parse_str(key) ? Step::Item : Step::Fail;
}

// The same rules for array elements: the cursor is left on the element's first byte and the
// closing bracket is not consumed. Only the first element may come without a comma; "[1,]" fails
// as a trailing comma and "[1 2]" as ExpectedListCommaOrEnd.
Step SeqAccess::next_slow() {
  int c = r_.peek_whitespace();
  if (c == ']') return Step::End;
  if (c == ',' && !first_) {
    r_.advance();
    c = r_.peek_whitespace();
  } else if (c >= 0) {
    if (!first_) return (void)r_.syntax_peek(Syntax::ExpectedListCommaOrEnd), Step::Fail;
    first_ = false;
  } else {
    return (void)r_.syntax_peek(Syntax::EofWhileParsingList), Step::Fail;
  }
  if (c == ']') return (void)r_.syntax_peek(Syntax::TrailingComma), Step::Fail;
  if (c >= 0) return Step::Item;
  return (void)r_.syntax_peek(Syntax::EofWhileParsingValue), Step::Fail;
}

}  // namespace tavrendol::doc::json
