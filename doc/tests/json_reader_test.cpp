/*
 * Checks the JSON reader itself: where syntax errors are placed, the number and string grammar,
 * escape resolution, line and column counting, the nesting limit, skipping of unknown keys,
 * integer ranges per type, float text and the wording of type errors. Generic values are read into
 * Value through the AnyValue codec, and geometry through GridPoint. Three local record codecs
 * cover integer widths, required fields and an object-only form. Every error ends with "at line L
 * column C", where C counts bytes from the start of the line to where the reader stopped.
 */
#include <gtest/gtest.h>

#include <string>

#include "doc/geometry.hpp"
#include "doc/json/geometry.hpp"
#include "doc/json/reader.hpp"
#include "doc/json/text.hpp"
#include "doc/json/value.hpp"
#include "json_support.hpp"

namespace tavrendol::doc::json {
namespace json_reader_cases {

using testing::AnyValue;
using testing::outcome;

struct Row {
  std::string text;
  std::string expected;
};

// read turns text into "ok" or the error message; the input is shown when a row fails.
void expect_rows(const std::vector<Row>& rows, std::string (*read)(std::string_view)) {
  for (const Row& row : rows) EXPECT_EQ(read(row.text), row.expected) << "input: " << row.text;
}

// One field per integer width, so each range check can be hit on its own.
struct Wide {
  std::int64_t i = 0;
  std::uint64_t u = 0;
  std::int8_t s8 = 0;
  std::uint16_t u16 = 0;
  friend bool operator==(const Wide&, const Wide&) = default;
};
// A record declares its fields as a tuple of name and member pointer; expecting is the name used
// in type errors.
struct WideCodec : Record<Wide, WideCodec> {
  static constexpr std::string_view expecting = "struct Wide";
  static constexpr auto fields =
      std::tuple{field("i", &Wide::i), field("u", &Wide::u), field("s8", &Wide::s8), field("u16", &Wide::u16)};
};

struct Pair {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
};
struct PairCodec : Record<Pair, PairCodec> {
  static constexpr std::string_view expecting = "struct Pair";
  // b is required while a is optional, which changes both reading and writing.
  static constexpr auto fields = std::tuple{field("a", &Pair::a), required_field("b", &Pair::b)};
};
// Same fields as PairCodec, but Form::ObjectOnly refuses the positional array form.
struct MapOnly : Record<Pair, MapOnly> {
  static constexpr std::string_view expecting = "struct Pair";
  static constexpr Form form = Form::ObjectOnly;
  static constexpr auto fields = std::tuple{field("a", &Pair::a), field("b", &Pair::b)};
};

// any accepts every well-formed JSON value, so its failures are syntax errors only.
std::string any(std::string_view text) { return outcome<Value, AnyValue>(text); }
std::string point(std::string_view text) { return outcome<GridPoint>(text); }

// Errors sit at the character where reading stopped, or at the number of characters consumed when
// input runs out: "" gives column 0 and three spaces give column 3. A complete value followed by
// more text fails as trailing characters at the first extra character, as "1 2" does at column 3.
TEST(JsonSyntax, ErrorsArePlacedWhereTheReaderStopped) {
  expect_rows(
      {
          {"", "EOF while parsing a value at line 1 column 0"},
          {"   ", "EOF while parsing a value at line 1 column 3"},
          {"x", "expected value at line 1 column 1"},
          {"[", "EOF while parsing a list at line 1 column 1"},
          {"[1", "EOF while parsing a list at line 1 column 2"},
          {"[1,]", "trailing comma at line 1 column 4"},
          {"[1 2]", "expected `,` or `]` at line 1 column 4"},
          {"[,1]", "expected value at line 1 column 2"},
          {"[1,", "EOF while parsing a value at line 1 column 3"},
          {"{", "EOF while parsing an object at line 1 column 1"},
          {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
          {"{\"a\" 1}", "expected `:` at line 1 column 6"},
          {"{\"a\":1,}", "trailing comma at line 1 column 8"},
          {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
          {"{1:2}", "key must be a string at line 1 column 2"},
          {"{\"a\":1,2}", "key must be a string at line 1 column 8"},
          {"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
          {"nul", "EOF while parsing a value at line 1 column 3"},
          {"nulx", "expected ident at line 1 column 4"},
          {"trux", "expected ident at line 1 column 4"},
          {"fals", "EOF while parsing a value at line 1 column 4"},
          {"1 2", "trailing characters at line 1 column 3"},
          {"[1] x", "trailing characters at line 1 column 5"},
          {"{} {}", "trailing characters at line 1 column 4"},
      },
      any);
}

// A leading zero, a lone minus, or a dot or exponent with no digits fails; at the end of the text
// these fail as EOF instead. 1e400 overflows a double and fails after its last digit. Results that
// round to zero are accepted, and so are integers too long for 64 bits.
TEST(JsonSyntax, NumbersFollowTheGrammarAndRange) {
  expect_rows(
      {
          {"01", "invalid number at line 1 column 2"},
          {"-", "EOF while parsing a value at line 1 column 1"},
          {"-a", "invalid number at line 1 column 2"},
          {"+1", "expected value at line 1 column 1"},
          {".5", "expected value at line 1 column 1"},
          {"1.", "EOF while parsing a value at line 1 column 2"},
          {"1.a", "invalid number at line 1 column 3"},
          {"1e", "EOF while parsing a value at line 1 column 2"},
          {"1e+", "EOF while parsing a value at line 1 column 3"},
          {"1ea", "invalid number at line 1 column 3"},
          {"1e400", "number out of range at line 1 column 5"},
          {"-1e400", "number out of range at line 1 column 6"},
          // The exponent overflows 32 bits at its tenth digit.
          {"1e99999999999", "number out of range at line 1 column 12"},
          {"0e99999999999", "ok"},
          {"1e-99999999999", "ok"},
          {"1e-400", "ok"},
          {"123456789012345678901234567890", "ok"},
          {"-0", "ok"},
      },
      any);
}

TEST(JsonSyntax, StringsNeedValidEscapesAndUtf8) {
  expect_rows(
      {
          {"\"abc", "EOF while parsing a string at line 1 column 4"},
          {"\"a\\", "EOF while parsing a string at line 1 column 3"},
          {"\"a\\x\"", "invalid escape at line 1 column 4"},
          {"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
          {"\"\\u12G4\"", "invalid escape at line 1 column 7"},
          {"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
          {"\"\\uD800\"", "unexpected end of hex escape at line 1 column 8"},
          {"\"\\uD800\\n\"", "unexpected end of hex escape at line 1 column 9"},
          {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
          {"\"\\uD83D\\uDE00\"", "ok"},
          {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
          {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
          {"\"\xc3\"", "invalid unicode code point at line 1 column 3"},
          {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},
          {"\"\xc3\xa9\\n\"", "ok"},
          {"\"\\/\\b\\f\\n\\r\\t\\\"\\\\\"", "ok"},
      },
      any);
}

TEST(JsonSyntax, EscapesResolveToTheirCharacters) {
  auto v = read_text<Value, AnyValue>(R"(["\u00e9\/\b\f\n\r\t\"\\", "\uD83D\uDE00", "x\u0000y"])");
  ASSERT_TRUE(v.has_value());
  ASSERT_EQ(v->items.size(), 3u);
  EXPECT_EQ(v->items[0].string, "\xc3\xa9/\b\f\n\r\t\"\\");
  EXPECT_EQ(v->items[1].string, "\xf0\x9f\x98\x80");
  EXPECT_EQ(v->items[2].string, std::string("x\0y", 3));
}

TEST(JsonSyntax, AFailureOnTheThirdLineCountsColumnsFromThatLine) {
  EXPECT_EQ(point("{\n\"x\": 1,\n\"y\": true}"), "invalid type: boolean `true`, expected i32 at line 3 column 9");
  EXPECT_EQ(any("[\r\n1,\r\n  x]"), "expected value at line 3 column 3");
  EXPECT_EQ(any("[1,\n\n"), "EOF while parsing a value at line 3 column 0");
}

// The limit is 127 open brackets, and the failing column is where the 128th opens. For arrays that
// is column 128. For objects each level adds the five characters {"a":, so the 128th brace is at
// 127 × 5 + 1 = 636.
TEST(JsonNesting, OneHundredAndTwentySevenLevelsReadAndOneMoreFails) {
  // Builds depth opening brackets, giving each object level the key "a", then inner, then the
  // matching closers.
  auto nested = [](int depth, char open, const char* inner, char close) {
    std::string s;
    for (int i = 0; i < depth; ++i) {
      s += open;
      if (open == '{') s += "\"a\":";
    }
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  EXPECT_EQ(any(nested(127, '[', "", ']')), "ok");
  EXPECT_EQ(any(nested(128, '[', "", ']')), "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(any(nested(127, '{', "1", '}')), "ok");
  EXPECT_EQ(any(nested(128, '{', "1", '}')), "recursion limit exceeded at line 1 column 636");
  // Skipped values count like any other: the point's object is the first
  // level, so 126 arrays under an unknown key read and 127 do not.
  auto deep_unknown = [&](int depth) { return "{\"z\":" + nested(depth, '[', "", ']') + ",\"x\":4}"; };
  auto p = read_text<GridPoint>(deep_unknown(126));
  ASSERT_TRUE(p.has_value()) << p.error().text();
  EXPECT_EQ(p->x, 4);
  for (int depth : {127, 200, 500}) {
    auto refused = read_text<GridPoint>(deep_unknown(depth));
    ASSERT_FALSE(refused.has_value()) << depth;
    // {"z": is 5 characters, so the 127th bracket of the skipped value, the 128th level, is at
    // column 132. Deeper inputs stop at the same place.
    EXPECT_EQ(refused.error().text(), "recursion limit exceeded at line 1 column 132") << depth;
  }
}

TEST(JsonNesting, ABracedEnumerationCountsAsALevel) {
  // 126 arrays, then the slot object and its braced side: the side's '{' is
  // the 128th level.
  std::string text;
  for (int i = 0; i < 126; ++i) text += '[';
  text += "{\"side\":{\"East\":null}}";
  for (int i = 0; i < 126; ++i) text += ']';
  struct Nested {
    // Reads depth nested one-element sequences and then a PinSlot, so every level counts toward
    // the same limit as the slot and its side.
    static bool read(Reader& r, PinSlot& out, int depth) {
      if (depth == 0) return Codec<PinSlot>::read(r, out);
      return r.read_seq("a sequence", [&](SeqAccess& seq) {
        // An empty sequence, or any other step, ends the recursion without a slot and succeeds
        // unless the reader has recorded a failure.
        if (seq.next() != Step::Item) return !r.failed();
        // Each level must close right after its one item.
        return read(r, out, depth - 1) && seq.next() == Step::End;
      });
    }
  };
  Reader r(text);
  PinSlot slot;
  EXPECT_FALSE(Nested::read(r, slot, 126));
  // The 126 brackets, the slot's { at column 127 and the seven characters "side": put the side's
  // brace at column 126 + 1 + 7 + 1 = 135.
  EXPECT_EQ(r.error().text(), "recursion limit exceeded at line 1 column 135");
}

// Skipped values are still checked for JSON structure, numbers and escapes, but not for UTF-8,
// surrogate pairing or number range. Number errors show here as "invalid number" at the next
// character, because a closing brace follows, whereas the top-level tests hit the end of the text.
TEST(JsonSkipping, UnknownKeysAreSkippedWhateverTheirValue) {
  expect_rows(
      {
          {R"({"z":{"a":[1,{"b":null}],"c":"\u0041"},"x":1,"z":[true,false,-1.5e3]})", "ok"},
          {"{\"z\":\"\xff\",\"x\":1}", "ok"},  // skipped text is not checked for UTF-8
          {R"({"z":[1,],"x":1})", "expected value at line 1 column 9"},
          {R"({"z":{"a":1,},"x":1})", "key must be a string at line 1 column 13"},
          {R"({"z":{"a" 1}})", "expected `:` at line 1 column 11"},
          {R"({"z":{"a":1 "b":2}})", "expected `,` or `}` at line 1 column 13"},
          {R"({"z":[1 2]})", "expected `,` or `]` at line 1 column 9"},
          {R"({"z":-})", "invalid number at line 1 column 7"},
          {R"({"z":1.})", "invalid number at line 1 column 8"},
          {R"({"z":1e})", "invalid number at line 1 column 8"},
          {R"({"z":01})", "invalid number at line 1 column 7"},
          {R"({"z":1e999999999999})", "ok"},
          {"{\"z\":\"a\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 7"},
          {R"({"z":"\q"})", "invalid escape at line 1 column 8"},
          {R"({"z":"\uDC00"})", "ok"},
          {R"({"z":[)", "EOF while parsing a list at line 1 column 6"},
          {R"({"z":{)", "EOF while parsing an object at line 1 column 6"},
          {R"({"z":)", "EOF while parsing a value at line 1 column 5"},
          {R"({"z":x})", "expected value at line 1 column 6"},
      },
      point);
}

// Field names are matched after escapes are resolved, so an escaped x and a plain x clash as
// duplicates.
TEST(JsonKeys, EscapedKeysAreTheSameKeys) {
  auto p = read_text<GridPoint>(R"({"\u0078":1,"\u0079":2})");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p, (GridPoint{1, 2}));
  EXPECT_EQ(point(R"({"\u0078":1,"x":2})"), "duplicate field `x` at line 1 column 15");
  // Case matters: "X" names no field and is skipped.
  EXPECT_EQ(read_text<GridPoint>(R"({"X":1})")->x, 0);
}

// Integers that fit 64 bits are range-checked against the field type and named as integers.
// Numbers beyond that, -0, and anything with a fraction or exponent are floats and fail as an
// invalid type instead. 9223372036854775808 still fits u64, so it stays an integer, while
// -9223372036854775809 does not and shows as -9.223372036854776e18.
TEST(JsonNumbers, IntegersAreRangeCheckedPerType) {
  auto wide = [](std::string_view text) { return outcome<Wide, WideCodec>(text); };
  EXPECT_EQ(wide(R"({"i":-9223372036854775808,"u":18446744073709551615,"s8":-128,"u16":65535})"), "ok");
  EXPECT_EQ(wide(R"({"i":9223372036854775808})"),
            "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 24");
  EXPECT_EQ(wide(R"({"i":-9223372036854775809})"),
            "invalid type: floating point `-9.223372036854776e18`, expected i64 at line 1 column 25");
  EXPECT_EQ(wide(R"({"u":18446744073709551616})"),
            "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 25");
  EXPECT_EQ(wide(R"({"u":-1})"), "invalid value: integer `-1`, expected u64 at line 1 column 7");
  EXPECT_EQ(wide(R"({"s8":128})"), "invalid value: integer `128`, expected i8 at line 1 column 9");
  EXPECT_EQ(wide(R"({"s8":-129})"), "invalid value: integer `-129`, expected i8 at line 1 column 10");
  EXPECT_EQ(wide(R"({"u16":65536})"), "invalid value: integer `65536`, expected u16 at line 1 column 12");
  EXPECT_EQ(wide(R"({"u16":-0})"), "invalid type: floating point `-0.0`, expected u16 at line 1 column 9");
  EXPECT_EQ(wide(R"({"u16":1E2})"), "invalid type: floating point `100.0`, expected u16 at line 1 column 10");
  EXPECT_EQ(wide(R"({"u16":2.50})"), "invalid type: floating point `2.5`, expected u16 at line 1 column 11");
}

// Whole values keep a ".0". Values up to 1e15 are written in full and 1e16 switches to exponent
// form; at the small end the switch comes between 0.00001 and 1e-6. The ends of the double range,
// 1.7976931348623157e308 and 5e-324, keep only the digits shown.
TEST(JsonNumbers, FloatsAreShownInTheirShortestForm) {
  struct Case {
    double value;
    std::string_view text;
  } cases[] = {
      {1.0, "1.0"},
      {1.5, "1.5"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {100.0, "100.0"},
      {0.001, "0.001"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {123.456, "123.456"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.25e20, "1.25e20"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {5e-324, "5e-324"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_float(c.value), c.text) << c.value;
}

// Scalars are named with their value and placed after it. A sequence or map is placed just before
// its opening bracket, after any white space, as {"x": {}} at column 6 shows. Strings are shown
// with their escapes.
TEST(JsonTypeErrors, NameTheValueFoundAndTheExpectation) {
  expect_rows(
      {
          {"5", "invalid type: integer `5`, expected struct RawGridPoint at line 1 column 1"},
          {"-5", "invalid type: integer `-5`, expected struct RawGridPoint at line 1 column 2"},
          {"-1.5e3", "invalid type: floating point `-1500.0`, expected struct RawGridPoint at line 1 column 6"},
          {"null", "invalid type: null, expected struct RawGridPoint at line 1 column 4"},
          {"true", "invalid type: boolean `true`, expected struct RawGridPoint at line 1 column 4"},
          {" false", "invalid type: boolean `false`, expected struct RawGridPoint at line 1 column 6"},
          {R"("a\"b\tc")", "invalid type: string \"a\\\"b\\tc\", expected struct RawGridPoint at line 1 column 9"},
          {R"({"x":"1"})", "invalid type: string \"1\", expected i32 at line 1 column 8"},
          {R"({"x":[]})", "invalid type: sequence, expected i32 at line 1 column 5"},
          {R"({"x": {}})", "invalid type: map, expected i32 at line 1 column 6"},
          {R"({"x":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 15"},
          {R"({"x":-2147483649})", "invalid value: integer `-2147483649`, expected i32 at line 1 column 16"},
          {R"({"x":nul})", "expected ident at line 1 column 9"},
          {R"({"x":})", "expected value at line 1 column 6"},
          {R"({"x":)", "EOF while parsing a value at line 1 column 5"},
      },
      point);
}

// Only known fields are checked for repeats: "zz" repeats freely because unknown keys are skipped.
TEST(JsonRecords, RepeatedKeysFailWhenTheKeyIsMet) {
  expect_rows(
      {
          {R"({"x":1,"x":1})", "duplicate field `x` at line 1 column 10"},
          // The value after the repeated key is never read.
          {R"({"x":1,"x":[)", "duplicate field `x` at line 1 column 10"},
          // The place is where reading stopped: white space before the colon
          // is passed over first.
          {R"({"x":1,"x" :2})", "duplicate field `x` at line 1 column 11"},
          {R"({"zz":1,"zz":2,"y":3})", "ok"},
      },
      point);
}

// Two fields allow at most two elements, and fewer leave the rest at their defaults, as [-3]
// leaves y at 0.
TEST(JsonRecords, ArrayFormTakesTheFieldsInOrder) {
  expect_rows(
      {
          {"[3,4]", "ok"},
          {"[]", "ok"},
          {"[ 3 ]", "ok"},
          {"[1,2,3]", "trailing characters at line 1 column 6"},
          {"[1,2,]", "trailing comma at line 1 column 6"},
          {"[1,2 , ]", "trailing comma at line 1 column 8"},
          {"[1,2", "EOF while parsing a list at line 1 column 4"},
          {"[1 2]", "expected `,` or `]` at line 1 column 4"},
          {"[1,]", "trailing comma at line 1 column 4"},
      },
      point);
  EXPECT_EQ(*read_text<GridPoint>("[3,4]"), (GridPoint{3, 4}));
  EXPECT_EQ(*read_text<GridPoint>("[-3]"), (GridPoint{-3, 0}));
}

// A missing required field is reported at the end of the object or array. Writing includes the
// required b even when it is 0, while an optional a at 0 is dropped.
TEST(JsonRecords, RequiredFieldsAreMissingByNameOrByLength) {
  auto pair = [](std::string_view text) { return outcome<Pair, PairCodec>(text); };
  EXPECT_EQ(pair(R"({"a":1})"), "missing field `b` at line 1 column 7");
  EXPECT_EQ(pair(R"({"b":1})"), "ok");
  EXPECT_EQ(pair("[1]"), "invalid length 1, expected struct Pair with 2 elements at line 1 column 3");
  EXPECT_EQ(pair("[]"), "invalid length 1, expected struct Pair with 2 elements at line 1 column 2");
  EXPECT_EQ((to_text<Pair, PairCodec>(Pair{})), R"({"b":0})");
  EXPECT_EQ((outcome<Pair, MapOnly>("[1,2]")), "invalid type: sequence, expected struct Pair at line 1 column 0");
}

TEST(JsonValue, KeepsEveryShapeAndNamesItForErrors) {
  // Value keeps repeated keys in order, with keys and items at matching positions.
  auto v = read_text<Value, AnyValue>(R"({"a":[null,true,-2,3,4.5,"s"],"a":{}})");
  ASSERT_TRUE(v.has_value());
  ASSERT_EQ(v->keys, (std::vector<std::string>{"a", "a"}));
  const auto& items = v->items[0].items;
  ASSERT_EQ(items.size(), 6u);
  std::vector<std::string> names;
  // describe gives the same wording that type errors use for the value found.
  for (const Value& item : items) names.push_back(item.unexpected().describe());
  const std::vector<std::string> expected{"null",       "boolean `true`",        "integer `-2`",
                                          "integer `3`", "floating point `4.5`", "string \"s\""};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(v->items[1].unexpected().describe(), "map");
}

}  // namespace
}  // namespace tavrendol::doc::json
