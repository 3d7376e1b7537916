#pragma once
// The pull reader of document text.
//
// One reader walks one contiguous text (the bytes of a revision file, the
// clipboard text) once, from the front. Every read function fills its output
// and returns true, or returns false and leaves the one error of the read in
// the reader: the first failure ends the whole read, so callers simply return
// false upwards. `error()` then gives the message with its position.
//
// Errors, and where they are placed:
//   * Syntax errors are placed where they are found. `syntax` places them at
//     the current offset (the bytes read so far), `syntax_peek` one byte
//     further, on the byte that was looked at without being taken.
//   * The errors of the types read (custom errors: a bad identifier text, an
//     out-of-range coordinate; duplicate and missing keys; type, value and
//     length errors raised after a value was read) are raised unplaced with
//     `fail`, `invalid_type`, … They take the place where reading stopped: the
//     innermost object or array being read when the error passes out of it
//     places it after its closing bookkeeping (white space skipped, and the
//     closing bracket taken when it stands next), and the whole read places a
//     still unplaced error at the current offset. Errors raised while a plain
//     value is read (a number out of range, a string where a boolean belongs,
//     an unknown enumeration name) are placed right after that value;
//     `fail_here` does that for a codec's own checks of a plain value.
//
// Nesting: at most 127 arrays and objects (and braced enumeration values) may
// be open inside one another; opening one more fails with "recursion limit
// exceeded". Skipped values count like any other.
//
// Strings: `read_str` gives a view of the text, without copying when the
// string holds no escape; the view lives until the next read. Text inside
// strings must be UTF-8.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "doc/json/error.hpp"
#include "doc/json/unexpected.hpp"

namespace tavrendol::doc::json {

// The syntax errors of JSON text.
enum class Syntax : std::uint8_t {
  EofWhileParsingList,
  EofWhileParsingObject,
  EofWhileParsingString,
  EofWhileParsingValue,
  ExpectedColon,
  ExpectedListCommaOrEnd,
  ExpectedObjectCommaOrEnd,
  ExpectedSomeIdent,
  ExpectedSomeValue,
  InvalidEscape,
  InvalidNumber,
  NumberOutOfRange,
  InvalidUnicodeCodePoint,
  ControlCharacterWhileParsingString,
  KeyMustBeAString,
  LoneLeadingSurrogateInHexEscape,
  TrailingComma,
  TrailingCharacters,
  UnexpectedEndOfHexEscape,
  RecursionLimitExceeded,
};

// "EOF while parsing a list", "expected `:`", "trailing comma", …
std::string_view message(Syntax code) noexcept;

// What the next member or element is, when walking an object or an array.
enum class Step : std::uint8_t {
  Item,  // a member (its key has been read) or an element (it stands next)
  End,   // the closing bracket stands next
  Fail,  // the reader holds an error
};

class MapAccess;
class SeqAccess;

namespace detail {

// The first position at or after `pos` whose byte is a quote, a backslash, a
// control byte or not ASCII, looking at eight bytes at a time while eight
// remain; stops earlier (at most seven bytes short of the end) otherwise.
// Equality of the short names of fields and cases, compared inline: a call
// to memcmp costs more than these few bytes.
inline bool same_name(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

static_assert(std::endian::native == std::endian::little, "the word scan reads the lowest byte first");

inline std::size_t skip_plain_words(std::string_view text, std::size_t pos) noexcept {
  constexpr std::uint64_t ONES = 0x0101010101010101u;
  constexpr std::uint64_t HIGHS = 0x8080808080808080u;
  while (pos + 8 <= text.size()) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + pos, 8);
    const std::uint64_t quote = w ^ (ONES * '"');
    const std::uint64_t backslash = w ^ (ONES * '\\');
    // Each term marks its lowest matching byte exactly (borrows only ever
    // spoil the bytes above it), which is the only one used.
    const std::uint64_t special =
        (((quote - ONES) & ~quote) | ((backslash - ONES) & ~backslash) | ((w - ONES * 0x20) & ~w) | w) & HIGHS;
    if (special != 0) return pos + static_cast<std::size_t>(std::countr_zero(special) / 8);
    pos += 8;
  }
  return pos;
}

}  // namespace detail

class Reader {
 public:
  // Arrays and objects open inside one another, at most.
  static constexpr int NESTING_LIMIT = 127;

  explicit Reader(std::string_view input) noexcept : text_(input) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // ---- The outcome ------------------------------------------------------

  bool failed() const noexcept { return failed_; }
  // The error of the read, placed; an unplaced error takes the current offset.
  Error error() const;
  // The whole text must end after the value read: only white space may follow
  // ("trailing characters" otherwise).
  [[nodiscard]] bool end();

  std::string_view text() const noexcept { return text_; }
  std::size_t offset() const noexcept { return pos_; }

  // ---- Raising errors (each returns false) ------------------------------

  [[nodiscard]] bool fail(std::string message);       // custom error, unplaced
  [[nodiscard]] bool fail_here(std::string message);  // custom error, placed at the offset
  [[nodiscard]] bool syntax(Syntax code);             // placed at the offset
  [[nodiscard]] bool syntax_peek(Syntax code);        // placed one byte further
  // "invalid type: {}, expected {}", unplaced.
  [[nodiscard]] bool invalid_type(const Unexpected& found, std::string_view expecting);
  // "invalid value: {}, expected {}", unplaced.
  [[nodiscard]] bool invalid_value(const Unexpected& found, std::string_view expecting);
  // "invalid length {}, expected {}", unplaced.
  [[nodiscard]] bool invalid_length(std::size_t length, std::string_view expecting);
  // "missing field `{}`", "duplicate field `{}`", unplaced.
  [[nodiscard]] bool missing_field(std::string_view key);
  [[nodiscard]] bool duplicate_field(std::string_view key);
  // "unknown variant `{}`, expected {}" with the names listed as one_of()
  // does, unplaced.
  [[nodiscard]] bool unknown_variant(std::string_view name, std::span<const std::string_view> names);
  // Places an unplaced error at the current offset.
  void fix_position() noexcept;

  // ---- Plain values -------------------------------------------------------
  // Each skips white space first. A value of another kind fails with
  // "invalid type: {found}, expected {expecting}" (an object or array found is
  // named without being read), or "expected value" when the next byte starts
  // no JSON value at all.

  // true or false.
  [[nodiscard]] bool read_bool(bool& out, std::string_view expecting = "a boolean");
  // Any JSON number, classified (see Number).
  [[nodiscard]] bool read_number(Number& out, std::string_view expecting);
  // An integer of type I: a float fails with the type error, an integer
  // outside I's range with "invalid value: integer `{}`, expected {}".
  template <class I>
  [[nodiscard]] bool read_integer(I& out, std::string_view expecting);
  // A string, as a view valid until the next read.
  [[nodiscard]] bool read_str(std::string_view& out, std::string_view expecting = "a string");
  [[nodiscard]] bool read_string(std::string& out, std::string_view expecting = "a string");
  // null.
  [[nodiscard]] bool read_null(std::string_view expecting = "unit");
  // Skips one value whole, whatever it is (well-formed JSON required; its
  // arrays and objects count against the nesting limit).
  [[nodiscard]] bool skip();
  // Fails with the type error naming the value that stands next (reading it
  // when it is a plain value), placed after it; "expected value" when no value
  // starts there.
  [[nodiscard]] bool peek_invalid_type(std::string_view expecting);

  // null gives absent and reads nothing more; anything else gives present and
  // is read by `some()`.
  template <class Some>
  [[nodiscard]] bool read_option(bool& present, Some&& some);

  // ---- Objects and arrays ---------------------------------------------------
  // `visit_map(MapAccess&)` and `visit_seq(SeqAccess&)` read the members or
  // elements and return false on error; the reader then checks the closing
  // bracket ("trailing characters", "trailing comma" when members or elements
  // are left unread).

  // A record: an object, or an array of its fields.
  template <class VisitMap, class VisitSeq>
  [[nodiscard]] bool read_struct(std::string_view expecting, VisitMap&& visit_map, VisitSeq&& visit_seq);
  // An object only; anything else fails with the type error.
  template <class VisitMap>
  [[nodiscard]] bool read_map(std::string_view expecting, VisitMap&& visit_map);
  // An array only; anything else fails with the type error.
  template <class VisitSeq>
  [[nodiscard]] bool read_seq(std::string_view expecting, VisitSeq&& visit_seq);

  // ---- Enumerations ---------------------------------------------------------
  // A case named by a string ("East"), or an object of one member whose key
  // names the case and whose value is its payload ({"East":null}). The name
  // is looked up in `names` (exactly, after escapes): `index` receives its
  // position; an unknown name fails with "unknown variant `{}`, expected {}".
  // Then `payload(index, braced)` runs: braced is false for the bare name
  // (nothing more to read), true in the object form with the reader standing
  // after the colon. A unit case reads `read_null()` when braced. Anything
  // but a string or an object fails with "expected value"; a non-string key
  // with the type error "variant identifier"; a second member with "expected
  // value".
  template <class Payload>
  [[nodiscard]] bool read_enum(std::span<const std::string_view> names, std::size_t& index, Payload&& payload);
  // The unit cases of an enumeration whose cases carry no data.
  [[nodiscard]] bool read_unit_enum(std::span<const std::string_view> names, std::size_t& index);

  // ---- Low level -------------------------------------------------------------

  // Skips white space; the next byte, or -1 at the end of the text.
  int peek_whitespace() noexcept {
    if (pos_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c > ' ') return c;
    }
    return skip_whitespace();
  }
  // Takes the byte that stands next.
  void advance() noexcept { ++pos_; }
  // Counts an opened array or object against the nesting limit; false (with
  // "recursion limit exceeded" placed on the bracket) when it is one too many.
  [[nodiscard]] bool enter();
  void leave() noexcept { ++remaining_depth_; }
  // The ':' after a key ("expected `:`", "EOF while parsing an object").
  [[nodiscard]] bool object_colon() {
    if (pos_ < text_.size() && text_[pos_] == ':') {
      ++pos_;
      return true;
    }
    return object_colon_slow();
  }
  // The string whose opening quote has been taken, as a view (see read_str).
  [[nodiscard]] bool parse_str(std::string_view& out) {
    // Most strings of document text are short keys and identifiers without
    // escapes: find their closing quote a word at a time, inline.
    const std::size_t end = detail::skip_plain_words(text_, pos_);
    if (end < text_.size() && text_[end] == '"') {
      out = text_.substr(pos_, end - pos_);
      pos_ = end + 1;
      return true;
    }
    return parse_str_slow(out);
  }

 private:
  friend class MapAccess;
  friend class SeqAccess;

  [[nodiscard]] bool parse_str_slow(std::string_view& out);
  int skip_whitespace() noexcept;
  [[nodiscard]] bool object_colon_slow();
  [[nodiscard]] bool parse_ident(const char* rest);
  [[nodiscard]] bool parse_integer(bool positive, Number& out);
  [[nodiscard]] bool parse_number(bool positive, std::uint64_t significand, Number& out);
  [[nodiscard]] bool parse_long_integer(bool positive, std::uint64_t significand, double& out);
  [[nodiscard]] bool parse_decimal(bool positive, std::uint64_t significand, int exponent_before, double& out);
  [[nodiscard]] bool parse_decimal_overflow(bool positive, std::uint64_t significand, int exponent, double& out);
  [[nodiscard]] bool parse_exponent(bool positive, std::uint64_t significand, int starting_exp, double& out);
  [[nodiscard]] bool parse_exponent_overflow(bool positive, bool zero_significand, bool positive_exp, double& out);
  [[nodiscard]] bool f64_from_parts(bool positive, std::uint64_t significand, int exponent, double& out);
  [[nodiscard]] bool parse_escape();
  [[nodiscard]] bool parse_unicode_escape();
  [[nodiscard]] bool decode_hex_escape(std::uint16_t& out);
  [[nodiscard]] bool ignore_str();
  [[nodiscard]] bool ignore_escape();
  [[nodiscard]] bool ignore_integer();
  [[nodiscard]] bool ignore_decimal();
  [[nodiscard]] bool ignore_exponent();
  // The closing bracket after the members or elements. Runs also after a
  // failed visit (it moves the place that an unplaced error will take), but
  // then reports nothing.
  [[nodiscard]] bool end_seq(bool report);
  [[nodiscard]] bool end_map(bool report);
  [[nodiscard]] bool variant_name(std::span<const std::string_view> names, std::size_t& index);
  [[nodiscard]] bool fail_placed(std::string message, std::size_t at);

  template <class I>
  [[nodiscard]] bool integer_from(const Number& n, I& out, std::string_view expecting);

  int peek_or_null() const noexcept { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : 0; }

  std::string_view text_;
  std::size_t pos_ = 0;
  int remaining_depth_ = NESTING_LIMIT + 1;
  std::string scratch_;   // unescaped string text
  std::string frames_;    // open brackets while skipping
  bool failed_ = false;
  bool placed_ = false;
  std::size_t error_at_ = 0;
  std::string message_;
};

// The members of an object being read.
class MapAccess {
 public:
  explicit MapAccess(Reader& reader) noexcept : r_(reader) {}
  // Moves to the next member and reads its key (a view valid until the next
  // read). After Item, call `colon()` and then read the value (or skip it).
  [[nodiscard]] Step next_key(std::string_view& key) {
    // Compact text: the key's quote right after the brace or the comma.
    const std::string_view t = r_.text_;
    const std::size_t p = r_.pos_;
    if (p + 1 < t.size()) {
      if (t[p] == '}') return Step::End;
      const std::size_t quote = first_ ? p : p + 1;
      if ((first_ || t[p] == ',') && t[quote] == '"') {
        first_ = false;
        r_.pos_ = quote + 1;
        return r_.parse_str(key) ? Step::Item : Step::Fail;
      }
    }
    return next_key_slow(key);
  }
  [[nodiscard]] bool colon() { return r_.object_colon(); }

  // Calls on_key(key) for each member in turn, up to the closing bracket.
  // True when the members ran out; false as soon as reading fails or on_key
  // answers false.
  template <class F>
  [[nodiscard]] bool each_key(F&& on_key) {
    std::string_view key;
    for (;;) {
      switch (next_key(key)) {
        case Step::End: return true;
        case Step::Fail: return false;
        case Step::Item: break;
      }
      if (!on_key(key)) return false;
    }
  }

 private:
  [[nodiscard]] Step has_next_key();
  [[nodiscard]] Step next_key_slow(std::string_view& key);
  Reader& r_;
  bool first_ = true;
};

// The elements of an array being read.
class SeqAccess {
 public:
  explicit SeqAccess(Reader& reader) noexcept : r_(reader) {}
  // Moves to the next element: Item when one stands next (read it then).
  [[nodiscard]] Step next() {
    // Compact text: an element right after the bracket or the comma.
    const std::string_view t = r_.text_;
    const std::size_t p = r_.pos_;
    if (p + 1 < t.size()) {
      const char c = t[p];
      if (c == ']') return Step::End;
      const auto after = static_cast<unsigned char>(t[p + 1]);
      if (first_ && static_cast<unsigned char>(c) > ' ') {
        first_ = false;
        return Step::Item;
      }
      if (!first_ && c == ',' && after > ' ' && after != ']') {
        r_.pos_ = p + 1;
        return Step::Item;
      }
    }
    return next_slow();
  }

 private:
  [[nodiscard]] Step next_slow();
  Reader& r_;
  bool first_ = true;
};

// The list of accepted names in "unknown variant" messages: `A`, `A` or `B`,
// one of `A`, `B`, `C`.
std::string one_of(std::span<const std::string_view> names);

// ---- Template definitions ---------------------------------------------------

template <class I>
bool Reader::integer_from(const Number& n, I& out, std::string_view expecting) {
  static_assert(std::is_integral_v<I> && !std::is_same_v<I, bool>);
  using L = std::numeric_limits<I>;
  // Refusals are placed right after the number.
  switch (n.kind) {
    case Number::Kind::Unsigned:
      if (n.u <= static_cast<std::uint64_t>(L::max())) {
        out = static_cast<I>(n.u);
        return true;
      }
      (void)invalid_value(Unexpected::unsigned_(n.u), expecting);
      break;
    case Number::Kind::Signed:
      if constexpr (L::is_signed) {
        if (n.i >= static_cast<std::int64_t>(L::min()) && n.i <= static_cast<std::int64_t>(L::max())) {
          out = static_cast<I>(n.i);
          return true;
        }
      } else {
        if (n.i >= 0 && static_cast<std::uint64_t>(n.i) <= static_cast<std::uint64_t>(L::max())) {
          out = static_cast<I>(n.i);
          return true;
        }
      }
      (void)invalid_value(Unexpected::signed_(n.i), expecting);
      break;
    case Number::Kind::Float:
      (void)invalid_type(Unexpected::float_(n.f), expecting);
      break;
  }
  fix_position();
  return false;
}

template <class I>
bool Reader::read_integer(I& out, std::string_view expecting) {
  Number n;
  return read_number(n, expecting) && integer_from(n, out, expecting);
}

template <class Some>
bool Reader::read_option(bool& present, Some&& some) {
  if (peek_whitespace() == 'n') {
    advance();
    if (!parse_ident("ull")) return false;
    present = false;
    return true;
  }
  present = true;
  return some();
}

template <class VisitMap, class VisitSeq>
bool Reader::read_struct(std::string_view expecting, VisitMap&& visit_map, VisitSeq&& visit_seq) {
  int c = peek_whitespace();
  bool ok;
  if (c == '{') {
    if (!enter()) return false;
    advance();
    MapAccess map(*this);
    ok = visit_map(map);
    leave();
    ok = end_map(ok) && ok;
  } else if (c == '[') {
    if (!enter()) return false;
    advance();
    SeqAccess seq(*this);
    ok = visit_seq(seq);
    leave();
    ok = end_seq(ok) && ok;
  } else if (c < 0) {
    return syntax_peek(Syntax::EofWhileParsingValue);
  } else {
    return peek_invalid_type(expecting);
  }
  if (!ok) fix_position();
  return ok;
}

template <class VisitMap>
bool Reader::read_map(std::string_view expecting, VisitMap&& visit_map) {
  int c = peek_whitespace();
  if (c < 0) return syntax_peek(Syntax::EofWhileParsingValue);
  if (c != '{') return peek_invalid_type(expecting);
  if (!enter()) return false;
  advance();
  MapAccess map(*this);
  bool ok = visit_map(map);
  leave();
  ok = end_map(ok) && ok;
  if (!ok) fix_position();
  return ok;
}

template <class VisitSeq>
bool Reader::read_seq(std::string_view expecting, VisitSeq&& visit_seq) {
  int c = peek_whitespace();
  if (c < 0) return syntax_peek(Syntax::EofWhileParsingValue);
  if (c != '[') return peek_invalid_type(expecting);
  if (!enter()) return false;
  advance();
  SeqAccess seq(*this);
  bool ok = visit_seq(seq);
  leave();
  ok = end_seq(ok) && ok;
  if (!ok) fix_position();
  return ok;
}

template <class Payload>
bool Reader::read_enum(std::span<const std::string_view> names, std::size_t& index, Payload&& payload) {
  int c = peek_whitespace();
  if (c == '"') return variant_name(names, index) && payload(index, false);
  if (c == '{') {
    if (!enter()) return false;
    advance();
    bool ok = variant_name(names, index) && object_colon() && payload(index, true);
    leave();
    if (!ok) return false;
    c = peek_whitespace();
    if (c == '}') {
      advance();
      return true;
    }
    return syntax(c < 0 ? Syntax::EofWhileParsingObject : Syntax::ExpectedSomeValue);
  }
  if (c < 0) return syntax_peek(Syntax::EofWhileParsingValue);
  return syntax_peek(Syntax::ExpectedSomeValue);
}

}  // namespace tavrendol::doc::json
