/*
 * Checks how identifiers and digests travel through JSON. Block, pin and route ids are strings of
 * a letter prefix and a decimal number. They read back in normal form, are refused with the
 * offending text when the prefix or the number is wrong, and serve as map keys ordered by number.
 * Asset digests are 64 hex characters, read in either case and written in lower case, and can also
 * be map keys. Pairs are two-element arrays.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "doc/block_model.hpp"
#include "doc/json/block_model.hpp"
#include "doc/json/ids.hpp"
#include "doc/json/text.hpp"
#include "json_support.hpp"

namespace tavrendol::doc::json {
namespace json_ids_cases {

using testing::outcome;
using testing::rewritten;

using BlockMap = std::map<BlockId, std::shared_ptr<const Block>>;
using AssetKeyed = std::map<AssetHash, std::uint8_t>;

// The number after "b" may carry a + sign or leading zeros and is written back bare, and b0 is the
// default, so it is dropped. 4294967296 is one past the u32 range and fails. The prefix is
// case-sensitive, another kind's letter is refused, and trailing white space inside the string is
// not trimmed. Errors sit at the string's closing quote: {"owner":"b4294967296" ends at column 22.
TEST(JsonIds, ValuesReadByTheirKindAndWriteTheirTextForm) {
  struct Row {
    std::string_view text;
    std::string expected;
  } rows[] = {
      {R"({"owner":"b0"})", "{}"},
      {R"({"owner":"b+5"})", R"({"owner":"b5"})"},
      {R"({"owner":"b007"})", R"({"owner":"b7"})"},
      {R"({"owner":"b4294967295"})", R"({"owner":"b4294967295"})"},
      {R"({"owner":"b4294967296"})", "\"b4294967296\" does not name a block id at line 1 column 22"},
      {R"({"owner":"b"})", "\"b\" does not name a block id at line 1 column 12"},
      {R"({"owner":"b-"})", "\"b-\" does not name a block id at line 1 column 13"},
      {R"({"owner":"B5"})", "\"B5\" does not name a block id at line 1 column 13"},
      {R"({"owner":"p3"})", "\"p3\" does not name a block id at line 1 column 13"},
      {R"({"owner":"b1\t"})", "\"b1\\t\" does not name a block id at line 1 column 15"},
      {R"({"owner":5})", "invalid type: integer `5`, expected a block id, spelled \"b7\" at line 1 column 10"},
      {R"({"owner":null})", "invalid type: null, expected a block id, spelled \"b7\" at line 1 column 13"},
  };
  for (const Row& row : rows) EXPECT_EQ(rewritten<Pin>(row.text), row.expected) << row.text;

  // Each id kind checks its own prefix, so a block id where a pin or route id is due fails.
  EXPECT_EQ(outcome<Route>(R"({"from":"b1"})"), "\"b1\" does not name a pin id at line 1 column 12");
  EXPECT_EQ(outcome<RouteLabel>(R"({"owner":"b1"})"), "\"b1\" does not name a route id at line 1 column 13");
  EXPECT_EQ(outcome<RouteLabel>(R"({"owner":1})"),
            "invalid type: integer `1`, expected a route id, spelled \"r7\" at line 1 column 10");
  EXPECT_EQ(rewritten<RouteLabel>(R"({"owner":"r3"})"), R"({"owner":"r3"})");
}

TEST(JsonIds, MapKeysReadAsIdentifiersInNumberOrder) {
  // Keys are parsed as block ids, so the map orders them by number: b2 comes before b10, although
  // "b10" sorts first as text.
  auto map = read_text<BlockMap>(R"({"b2":{},"b10":{"locked":true},"b2":{"role":"Accent1"}})");
  ASSERT_TRUE(map.has_value()) << map.error().text();
  ASSERT_EQ(map->size(), 2u);
  // A repeated key replaces the earlier record; b2 comes before b10.
  EXPECT_EQ(to_text(*map), R"({"b2":{"role":"Accent1"},"b10":{"locked":true}})");

  // For a bad key, the position is after the key and any white space before its colon, so {"p2"
  // followed by one space gives column 6.
  EXPECT_EQ(outcome<BlockMap>(R"({"b1":{},"p2":{}})"), "\"p2\" does not name a block id at line 1 column 13");
  EXPECT_EQ(outcome<BlockMap>(R"({"p2" : {}})"), "\"p2\" does not name a block id at line 1 column 6");
  // Escapes are resolved before the key is parsed as an id.
  EXPECT_EQ(outcome<BlockMap>(R"({"\u0062\u0031":{}})"), "ok");
  // A sequence is refused before its bracket is consumed, hence column 0.
  EXPECT_EQ(outcome<BlockMap>("[]"), "invalid type: sequence, expected a map at line 1 column 0");
  EXPECT_EQ(outcome<BlockMap>(R"({"b1":5})"), "invalid type: integer `5`, expected struct Block at line 1 column 7");
  EXPECT_EQ(to_text(BlockMap{}), "{}");
}

TEST(JsonDigests, ReadEitherCaseAndWriteLowerCase) {
  const std::string upper(64, 'A');
  // Two hex characters make one byte, so 64 'A's give 32 bytes of 0xAA.
  auto image = read_text<Image>(R"({"asset":")" + upper + R"("})");
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->asset.bytes[0], 0xAA);
  EXPECT_EQ(to_text(*image), R"({"asset":")" + std::string(64, 'a') + R"("})");
}

TEST(JsonDigests, RefuseWrongLengthsAndCharacters) {
  // The length counts bytes of the string, and every error here is placed after the closing quote.
  // The text before the digest is 10 characters, so 63 digits put the error at 10 + 63 + 1 = 74,
  // and a full-length digest puts it at 75 wherever the bad character sits.
  auto asset = [](std::string digest) { return outcome<Image>(R"({"asset":")" + digest + R"("})"); };
  std::string with_g(64, '0');
  with_g[9] = 'g';
  // The two-byte UTF-8 character keeps the total at 64 bytes, so the length check passes and its
  // first byte, 0xc3, is reported as the bad character.
  std::string with_e_acute = std::string(10, '0') + "\xc3\xa9" + std::string(52, '0');
  std::string with_quote(64, '0');
  with_quote[0] = '\'';
  EXPECT_EQ(asset(std::string(63, '0')), "expected 64 hex bytes, received 63 at line 1 column 74");
  EXPECT_EQ(asset(std::string(65, '0')), "expected 64 hex bytes, received 65 at line 1 column 76");
  EXPECT_EQ(asset(""), "expected 64 hex bytes, received 0 at line 1 column 11");
  EXPECT_EQ(asset(with_g), "invalid hex character: 'g' at line 1 column 75");
  EXPECT_EQ(asset(with_e_acute), "invalid hex character: 0xc3 at line 1 column 75");
  EXPECT_EQ(asset(with_quote), "invalid hex character: '\\'' at line 1 column 75");
  EXPECT_EQ(outcome<Image>(R"({"asset":5})"), "invalid type: integer `5`, expected a string at line 1 column 10");
}

TEST(JsonDigests, MapKeysReadAsDigests) {
  const std::string key(64, 'F');
  auto map = read_text<AssetKeyed>(R"({")" + key + R"(":7})");
  ASSERT_TRUE(map.has_value());
  EXPECT_EQ(to_text(*map), R"({")" + std::string(64, 'f') + R"(":7})");
  // "zz" fails the length check at column 5, the end of the key.
  EXPECT_EQ(outcome<AssetKeyed>(R"({"zz":1})"), "expected 64 hex bytes, received 2 at line 1 column 5");
}

TEST(JsonPairs, AreTwoElementArrays) {
  using Entry = std::pair<PinId, Pin>;
  auto entry = read_text<Entry>(R"(["p7",{"name":"s"}])");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->first, PinId(7));
  EXPECT_EQ(to_text(*entry), R"(["p7",{"name":"s"}])");
  // An empty array reports length 0 at its closing bracket. A third element is reported as
  // trailing characters at column 10, where it starts, and a comma with nothing after it is
  // reported as a trailing comma.
  EXPECT_EQ(outcome<Entry>("[]"), "invalid length 0, expected a tuple of size 2 at line 1 column 2");
  EXPECT_EQ(outcome<Entry>(R"(["p7"])"), "invalid length 1, expected a tuple of size 2 at line 1 column 6");
  EXPECT_EQ(outcome<Entry>(R"(["p7",{},{}])"), "trailing characters at line 1 column 10");
  EXPECT_EQ(outcome<Entry>(R"(["p7",{},])"), "trailing comma at line 1 column 10");
  EXPECT_EQ(outcome<Entry>(R"(["b7",{}])"), "\"b7\" does not name a pin id at line 1 column 5");
  EXPECT_EQ(outcome<Entry>("{}"), "invalid type: map, expected a tuple of size 2 at line 1 column 0");
}

}  // namespace
}  // namespace tavrendol::doc::json
