#include <gtest/gtest.h>

#include <string>

#include "doc/block_model.hpp"
#include "doc/json/block_model.hpp"
#include "doc/json/text.hpp"
#include "doc/json/writer.hpp"

namespace tavrendol::doc::json {
namespace json_writer_cases {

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
  };
  for (const Case& c : cases) EXPECT_EQ(escaped(c.text), c.written);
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
