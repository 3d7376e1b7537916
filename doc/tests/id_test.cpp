/*
 * Checks the text forms of identifiers and hashes and the identifier allocator. Parsing an
 * identifier takes one kind letter and an unsigned decimal number. Failures quote the input with
 * escapes and name the expected kind. The allocator counts each kind separately, can only be
 * raised, and stops minting at the largest value. It also checks hash hex parsing and its errors,
 * the text of entity references, and stamp order.
 */
#include <gtest/gtest.h>

#include "doc/entity_ref.hpp"
#include "doc/hash.hpp"
#include "doc/id.hpp"
#include "doc/rev.hpp"

namespace tavrendol::doc {
namespace id_cases {

// After the lowercase `b`, an optional single `+` and decimal digits may follow, and leading zeros
// are allowed. A minus sign, an empty number, trailing text and values above 4294967295 are all
// refused.
TEST(IdText, BlockIdentifiersParseByTheLetterAndUnsignedNumber) {
  struct Case {
    std::string_view text;
    std::optional<std::uint32_t> value;
  } cases[] = {
      {"b0", 0u},          {"b12", 12u},        {"b007", 7u},        {"b+5", 5u},
      {"b4294967295", 4294967295u},             {"b4294967296", {}}, {"b", {}},
      {"b+", {}},          {"b-", {}},          {"b-1", {}},         {"B5", {}},
      {"p5", {}},          {"", {}},            {"b1 ", {}},         {"b++1", {}},
  };
  for (const Case& c : cases) {
    auto got = parse_id<BlockKind>(c.text);
    if (c.value) {
      ASSERT_TRUE(got.has_value()) << c.text;
      EXPECT_EQ(got->value, *c.value) << c.text;
    } else {
      ASSERT_FALSE(got.has_value()) << c.text;
      EXPECT_EQ(got.error().message(), "\"" + std::string(c.text) + "\" does not name a block id");
    }
  }
}

// A valid identifier of another kind, such as `r3` read as a pin, is refused. A quote or tab in
// the input is escaped with a backslash in the message.
TEST(IdText, KindsDoNotMixAndMessagesEscape) {
  EXPECT_EQ(parse_id<PinKind>("r3").error().message(), "\"r3\" does not name a pin id");
  EXPECT_EQ(parse_id<PinKind>("b12x").error().message(), "\"b12x\" does not name a pin id");
  EXPECT_EQ(parse_id<RouteLabelKind>("x\"\t").error().message(),
            "\"x\\\"\\t\" does not name a route-label id");
  // Control characters other than tab, carriage return and line feed show
  // as their code in braces, NUL included.
  EXPECT_EQ(parse_id<BlockKind>(std::string_view("b\0", 2)).error().message(),
            "\"b\\u{0}\" does not name a block id");
  EXPECT_EQ(parse_id<BlockKind>("b\x1b\x7f").error().message(), "\"b\\u{1b}\\u{7f}\" does not name a block id");
  EXPECT_EQ(to_string(BlockId(12)), "b12");
  EXPECT_EQ(to_string(PinId(0)), "p0");
}

// Raising takes the larger counter kind by kind: {3,0,9,…} raised by {1,5,9,…} gives {3,5,9,…}.
// `next` then returns counter + 1 and advances, so b4 then b5.
TEST(Allocator, RaisesKindByKindAndNeverLowers) {
  Allocator a{{3, 0, 9, 0, 0, 0, 0}};
  a.raise_to(Allocator{{1, 5, 9, 2, 0, 0, 7}});
  EXPECT_EQ(a, (Allocator{{3, 5, 9, 2, 0, 0, 7}}));
  EXPECT_EQ(a.next<BlockKind>(), BlockId(4));
  EXPECT_EQ(a.next<BlockKind>(), BlockId(5));
}

// Counting on from the largest identifier would wrap to 0, which means
// none: minting stops there, answering the zero identifier every time.
TEST(Allocator, NeverMintsPastTheLargestIdentifier) {
  // From 4294967294, one more block id can be minted. After that the block counter stays put,
  // while the pin counter, at 7, still yields p8.
  Allocator a{{4294967294u, 7, 0, 0, 0, 0, 0}};
  EXPECT_FALSE(a.exhausted<BlockKind>());
  EXPECT_EQ(a.next<BlockKind>(), BlockId{4294967295u});
  EXPECT_TRUE(a.exhausted<BlockKind>());
  EXPECT_EQ(a.next<BlockKind>(), BlockId{});
  EXPECT_EQ(a.next<BlockKind>(), BlockId{});
  EXPECT_EQ(a.counter<BlockKind>(), 4294967295u);
  // Other kinds go on counting.
  EXPECT_EQ(a.next<PinKind>(), PinId{8});
}

// Uppercase hex is accepted and printed back in lowercase.
TEST(HashText, ReadsEitherCaseAndNamesTheFirstBadByte) {
  std::string upper(64, 'A');
  auto h = parse_hash<AssetKind>(upper);
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(to_string(*h), std::string(64, 'a'));

  std::string g(64, '0');
  g[9] = 'g';
  std::string non_ascii(62, '0');
  // "é" takes two bytes, which makes the text 64 bytes long. A byte outside ASCII is reported in
  // hex, here its first byte 0xc3.
  non_ascii = "0" + std::string("é") + non_ascii.substr(0, 61);
  ASSERT_EQ(non_ascii.size(), 64u);
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {std::string(63, '0'), "expected 64 hex bytes, received 63"},
      {std::string(65, '0'), "expected 64 hex bytes, received 65"},
      {g, "invalid hex character: 'g'"},
      {non_ascii, "invalid hex character: 0xc3"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_hash<AssetKind>(c.text).error(), c.message);
}

// Each byte is printed in lowercase hex without padding, so 0x0f shows as f.
TEST(HashText, DebugFormListsBytesWithoutLeadingZeros) {
  AssetHash h;
  h.bytes[0] = 0x0f;
  h.bytes[1] = 0xc3;
  EXPECT_EQ(debug_string(h).substr(0, 12), "[f, c3, 0, 0");
}

// Each reference prints a kind word, then its identifier text. An asset prints its full lowercase
// hex digest.
TEST(EntityRefText, EveryCase) {
  AssetHash h;
  h.bytes.fill(0xab);
  EXPECT_EQ(to_string(EntityRef(DocumentRef{})), "document");
  EXPECT_EQ(to_string(EntityRef(BlockId(3))), "block b3");
  EXPECT_EQ(to_string(EntityRef(RouteLabelId(7))), "route-label x7");
  EXPECT_EQ(to_string(EntityRef(ImageId(2))), "image i2");
  std::string hex;
  for (int i = 0; i < 32; ++i) hex += "ab";
  EXPECT_EQ(to_string(EntityRef(h)), "asset " + hex);
}

// Stamps taken one after another differ by exactly one.
TEST(Stamps, FreshStampsFollowOneAnother) {
  auto a = DocStamp::next();
  auto b = DocStamp::next();
  EXPECT_EQ(b.value, a.value + 1);
  EXPECT_EQ(debug_string(Rev(7)), "Rev(7)");
}

}  // namespace
}  // namespace tavrendol::doc
