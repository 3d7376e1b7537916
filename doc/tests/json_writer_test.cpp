/*
 * Checks the low-level output of the JSON Writer: how strings are escaped, how keys and array
 * elements get their separating commas, and that values are written compactly with no spaces.
 */
#include <gtest/gtest.h>

#include <string>

#include "doc/block_model.hpp"
#include "doc/json/block_model.hpp"
#include "doc/json/text.hpp"
#include "doc/json/writer.hpp"

namespace tavrendol::doc::json {
namespace json_writer_cases {

// Returns the string quoted and escaped exactly as the writer emits it.
std::string escaped(std::string_view text) {
  std::string out;
  Writer(out).string(text);
  return out;
}

TEST(JsonWriter, EscapesStringsOneWayOnly) {
  struct Case {
    std::string text;
    std::string written;
  } cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string("\0\x01\x1b\x1f", 4), "\"\\u0000\\u0001\\u001b\\u001f\""},
      {"\x7f/ \xc3\xa9\xe2\x80\x94", "\"\x7f/ \xc3\xa9\xe2\x80\x94\""},
      {"", "\"\""},
      // Longer texts, escaped at their end or their start or not at all.
      {std::string(60, 'x'), "\"" + std::string(60, 'x') + "\""},
      {std::string(61, 'x'), "\"" + std::string(61, 'x') + "\""},
      {std::string(59, 'x') + "\"", "\"" + std::string(59, 'x') + "\\\"\""},
      {std::string(60, 'x') + "\n", "\"" + std::string(60, 'x') + "\\n\""},
      {"\\" + std::string(200, 'y'), "\"\\\\" + std::string(200, 'y') + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    EXPECT_EQ(escaped(c.text), c.written);
  }
}

// A field name of any length goes in whole, after a comma when a member
// comes before it.
TEST(JsonWriter, WritesPlainKeysOfAnyLength) {
  for (const std::size_t length : {std::size_t{1}, std::size_t{59}, std::size_t{60}, std::size_t{61}, std::size_t{300}}) {
    SCOPED_TRACE(length);
    const std::string a(length, 'a'), b(length, 'b');
    std::string out;
    Writer w(out);
    w.begin_object();
    w.plain_key(a);
    w.integer(1);
    w.plain_key(b);
    w.null();
    w.end_object();
    EXPECT_EQ(out, "{\"" + a + "\":1,\"" + b + "\":null}");
  }
}

TEST(JsonWriter, ANameWithQuoteTabControlAndLetterReadsBackUnchanged) {
  Label label;
  label.name = "a\"\t\x01\xc3\xa9";
  const std::string text = to_text(label);
  EXPECT_EQ(text, "{\"name\":\"a\\\"\\t\\u0001\xc3\xa9\"}");
  auto back = read_text<Label>(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->name, label.name);
}

// element() goes before each array element and adds a comma only before the second and later ones.
// key escapes its text, as a" shows, and the largest uint64 is written in full.
TEST(JsonWriter, SeparatesMembersAndElementsCompactly) {
  std::string out;
  Writer w(out);
  w.begin_object();
  w.key("a\"");
  w.begin_array();
  w.element();
  w.integer(-1);
  w.element();
  w.begin_object();
  w.end_object();
  w.element();
  w.null();
  w.end_array();
  w.plain_key("b");
  w.boolean(true);
  w.plain_key("c");
  w.integer(std::uint64_t{18446744073709551615u});
  w.end_object();
  EXPECT_EQ(out, R"({"a\"":[-1,{},null],"b":true,"c":18446744073709551615})");
}

}  // namespace
}  // namespace tavrendol::doc::json
