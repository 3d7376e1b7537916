/*
 * Checks the canonical JSON writer and the manifest's row, digest and fault types by comparing
 * exact output text. Two helpers wrap write_canonical and write_float, so each case is a plain
 * string comparison. The float, escape, nesting and key-order cases fix the bytes a Json value
 * becomes. The Row cases start from seed_row and check several things: canonical_bytes keeps keys
 * in byte order, writes optional members only when they are set, and caps touched at 64; digest()
 * hashes exactly those bytes, so each row's parent can chain to the row before. The Fault cases
 * fix the wording of every break message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "store/manifest/canonical.hpp"
#include "store/manifest/fault.hpp"
#include "store/manifest/row.hpp"
#include "store/record/digest.hpp"

namespace tavrendol::store::manifest {
namespace manifest_cases {

using doc::BlockId;
using record::Digest;

// Starts from an empty string and returns everything write_canonical appends for value, so each
// case sees only its own output.
std::string canonical(const Json& value) {
  std::string out;
  write_canonical(value, out);
  return out;
}

// Does the same for a lone double through write_float, without a Json wrapper around it.
std::string float_text(double v) {
  std::string out;
  write_float(v, out);
  return out;
}

TEST(Digest, GenesisIsTheDigestOfTheFormatTag) {
  // The tag is 21 bytes, the same as the literal hashed on the next line, so genesis is the digest
  // of exactly those characters with no terminator.
  EXPECT_EQ(record::MANIFEST_FORMAT.size(), 21u);
  EXPECT_EQ(Digest::genesis(), Digest::of(std::string_view("tavrendol.manifest.v1")));
  const std::string text = Digest::genesis().to_string();
  EXPECT_EQ(text.size(), 64u);
  EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Genesis and the digest of empty input are distinct values.
  EXPECT_NE(Digest::genesis(), Digest::of(std::string_view("")));
  // The text form is two digits a byte, first byte first.
  Digest d;
  d.bytes[0] = 0x0a;
  d.bytes[31] = 0xf0;
  // bytes[0] = 0x0a gives the leading "0a", the 30 zero bytes between give 60 '0' characters, and
  // bytes[31] = 0xf0 gives the trailing "f0". Hex digits are lowercase.
  EXPECT_EQ(d.to_string(), "0a" + std::string(60, '0') + "f0");
  // Formatting through fmt yields the same text as to_string.
  EXPECT_EQ(fmt::format("{}", d), d.to_string());
}

TEST(Canonical, WritesFloatsInTheirShortestForm) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    std::string_view text;
  };
  // These cases fix where the notation changes. Integral values up to 9007199254740992.0 print in
  // full and keep ".0", while 1e16 and above take an exponent with no "+" sign. 0.00001 and
  // 0.000015 stay fixed, while 1e-6 and smaller take an exponent. A value widened from a 32-bit
  // float prints the shortest text for the double, not for the float, so 0.1f gives 17 significant
  // digits.
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-2.5, "-2.5"},
      {12.34, "12.34"},
      {0.3, "0.3"},
      {static_cast<double>(0.1f), "0.10000000149011612"},  // a camera value widened from 32 bits
      {static_cast<double>(1.3f), "1.2999999523162842"},
      {123456.0, "123456.0"},
      {1e15, "1000000000000000.0"},
      {9007199254740992.0, "9007199254740992.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {1.2345678901234568e17, "1.2345678901234568e17"},
      {0.001234, "0.001234"},
      {1e-5, "0.00001"},
      {1.5e-5, "0.000015"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {static_cast<double>(std::numeric_limits<float>::max()), "3.4028234663852886e38"},
      {nan, "null"},
      {inf, "null"},
      {-inf, "null"},
  };
  // The expected text is streamed on failure, so the failing case is named in the report.
  for (const Case& c : cases) EXPECT_EQ(float_text(c.value), c.text) << c.text;
  // Through write_canonical a non-finite number also becomes null, since JSON has no NaN or
  // infinity.
  EXPECT_EQ(canonical(Json::number(nan)), "null");
  EXPECT_EQ(canonical(Json::number(-inf)), "null");
  EXPECT_EQ(canonical(Json::number(0.5)), "0.5");
}

TEST(Canonical, FloatTextsReadBackToTheSameValue) {
  // The short form must still be exact: strtod of each text returns an equal double, including
  // thirds, 1e-300, and values on either side of the switch to an exponent at 1e16.
  for (double v : {0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e20, 6.02214076e23, 1e-300, 123.456e-10, 4.35e15, 8.5e16}) {
    std::string text = float_text(v);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
  }
}

TEST(Canonical, EscapesStringsByTheOneTable) {
  struct Case {
    std::string_view text;
    std::string_view json;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string_view("\x00\x01\x1b\x1f", 4), "\"\\u0000\\u0001\\u001b\\u001f\""},
      {"\x7f/é — ✓", "\"\x7f/é — ✓\""},  // DEL, the solidus and non-ASCII as they are
  };
  for (const Case& c : cases) EXPECT_EQ(canonical(Json{std::string(c.text)}), c.json) << c.json;
}

TEST(Canonical, WritesScalarsAndNestingCompactly) {
  EXPECT_EQ(canonical(Json{nullptr}), "null");
  EXPECT_EQ(canonical(Json{true}), "true");
  EXPECT_EQ(canonical(Json{false}), "false");
  EXPECT_EQ(canonical(Json{std::int64_t{-42}}), "-42");
  // The unsigned and signed 64-bit extremes print as exact integers; a trip through double would
  // have lost their low digits.
  EXPECT_EQ(canonical(Json{std::numeric_limits<std::uint64_t>::max()}), "18446744073709551615");
  EXPECT_EQ(canonical(Json{std::numeric_limits<std::int64_t>::min()}), "-9223372036854775808");
  EXPECT_EQ(canonical(Json{JsonArray{}}), "[]");
  EXPECT_EQ(canonical(Json{JsonObject{}}), "{}");
  JsonArray nested{Json{std::uint64_t{1}}, Json{JsonArray{Json{nullptr}}}, Json{JsonObject{{"k", Json{false}}}}};
  // There is no whitespace anywhere: commas and colons sit directly between items.
  EXPECT_EQ(canonical(Json{nested}), "[1,[null],{\"k\":false}]");
}

TEST(Canonical, SortsKeysByTheirBytesAtEveryDepth) {
  JsonObject inner{{"zoom", Json{1.0}}, {"y", Json{0.0}}, {"x", Json{0.0}}};
  // Keys compare as raw bytes. "" comes first, uppercase "Z" comes before lowercase, "scope" comes
  // before "scope_names" because it is a prefix of it, and "é" comes last because its UTF-8 lead
  // byte 0xC3 is above every ASCII byte.
  JsonObject outer{{"scope_names", Json{JsonArray{}}}, {"é", Json{true}}, {"scope", Json{JsonArray{}}},
                   {"b", Json{inner}},                 {"Z", Json{true}}, {"", Json{nullptr}},
                   {"a", Json{std::uint64_t{1}}}};
  const std::string expected =
      "{\"\":null,\"Z\":true,\"a\":1,\"b\":{\"x\":0.0,\"y\":0.0,\"zoom\":1.0},\"scope\":[],\"scope_names\":[],\"é\":"
      "true}";
  EXPECT_EQ(canonical(Json{outer}), expected);
  // Members collected in any order give the same text.
  JsonObject reversed(outer.rbegin(), outer.rend());
  // A reversed member list gives the same text, so the order comes from sorting and not from
  // insertion.
  EXPECT_EQ(canonical(Json{reversed}), expected);
  // More keys than a short insertion sort would take.
  JsonObject many;
  // Keys go in from k29 down to k00. Zero padding makes byte order match numeric order, so k00
  // must come out first and k29 last.
  for (int i = 29; i >= 0; --i) many.emplace_back(fmt::format("k{:02}", i), Json{std::int64_t{i}});
  std::string text = canonical(Json{many});
  EXPECT_TRUE(text.starts_with("{\"k00\":0,\"k01\":1,")) << text;
  EXPECT_TRUE(text.ends_with("\"k29\":29}")) << text;
}

// A minimal edit row that every Row case starts from: no author id, empty scope, nothing touched,
// and genesis as parent, as for a first row.
Row seed_row() {
  Row row;
  row.kind = row_kind::Edit{};
  row.author = {"ann", std::nullopt};
  row.label = "Generated";
  row.rev = 1;
  row.wall_time = 1700000000000;
  row.hash = Digest::of(std::string_view("revision one"));
  row.parent = Digest::genesis();
  row.camera = {0.0f, 0.0f, 1.0f};
  return row;
}

TEST(Row, WritesTheMinimalRowWithItsKeysInByteOrder) {
  const Row row = seed_row();
  // The author id is written as null and scope as [] even when empty, while scope_names, touched
  // and truncated are left out of the minimal row.
  const std::string expected = fmt::format(
      "{{\"author\":{{\"id\":null,\"name\":\"ann\"}},\"camera\":{{\"x\":0.0,\"y\":0.0,\"zoom\":1.0}},"
      "\"hash\":\"{}\",\"kind\":\"edit\",\"label\":\"Generated\",\"parent\":\"{}\",\"rev\":1,\"scope\":[],"
      "\"wall_time\":1700000000000}}",
      row.hash.to_string(), Digest::genesis().to_string());
  EXPECT_EQ(row.canonical_bytes(), expected);
  // The row digest is the digest of exactly these canonical bytes.
  EXPECT_EQ(row.digest(), Digest::of(expected));
}

TEST(Row, WritesOptionalMembersOnlyWhenTheyHoldSomething) {
  Row row = seed_row();
  row.author.id = "u-7";
  row.scope = {BlockId(3), BlockId(12)};
  row.scope_names = {"Top", "Adder \"A\""};
  // Each entity kind has its own text form: a block as "block b3", a route label as "route-label
  // x2", and the document as "document".
  row.set_touched({doc::EntityRef{BlockId(3)}, doc::EntityRef{doc::RouteLabelId(2)},
                   doc::EntityRef{doc::DocumentRef{}}});
  const std::string text = row.canonical_bytes();
  EXPECT_NE(text.find("\"author\":{\"id\":\"u-7\",\"name\":\"ann\"}"), std::string::npos) << text;
  EXPECT_NE(text.find("\"rev\":1,\"scope\":[\"b3\",\"b12\"],\"scope_names\":[\"Top\",\"Adder \\\"A\\\"\"],"
                      "\"touched\":[\"block b3\",\"route-label x2\",\"document\"],\"wall_time\":"),
            std::string::npos)
      << text;
  // Three touched entities are under the cap, so no truncated member appears.
  EXPECT_EQ(text.find("truncated"), std::string::npos);
}

TEST(Row, WritesEachKind) {
  struct Case {
    RowKind kind;
    std::string_view json;
  };
  // Undo and redo are written as objects naming the rev they step, and the largest 64-bit rev
  // still prints exactly. Edit, tag and untag are plain strings.
  const Case cases[] = {
      {row_kind::Edit{}, "\"kind\":\"edit\""},
      {row_kind::Undo{5}, "\"kind\":{\"undo\":{\"of\":5}}"},
      {row_kind::Redo{18446744073709551615u}, "\"kind\":{\"redo\":{\"of\":18446744073709551615}}"},
      {row_kind::Tag{}, "\"kind\":\"tag\""},
      {row_kind::Untag{}, "\"kind\":\"untag\""},
  };
  for (const Case& c : cases) {
    Row row = seed_row();
    row.kind = c.kind;
    EXPECT_NE(row.canonical_bytes().find(c.json), std::string::npos) << c.json;
  }
}

TEST(Row, WritesCameraValuesWidenedAndNonFiniteAsNull) {
  Row row = seed_row();
  // Camera floats are widened to double before writing: NaN and -infinity become null, and 0.1f
  // prints with 17 digits.
  row.camera = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(), 0.1f};
  EXPECT_NE(row.canonical_bytes().find("\"camera\":{\"x\":null,\"y\":null,\"zoom\":0.10000000149011612}"),
            std::string::npos);
  // 1e20f widens to 1.0000000200408773e20, which is above the 1e16 switch, so it takes an
  // exponent.
  row.camera = {-12.5f, 1e20f, 2.0f};
  EXPECT_NE(row.canonical_bytes().find("\"camera\":{\"x\":-12.5,\"y\":1.0000000200408773e20,\"zoom\":2.0}"),
            std::string::npos)
      << row.canonical_bytes();
}

TEST(Row, KeepsItselfOnOneLine) {
  Row row = seed_row();
  // A newline, a carriage return, a tab and a control byte must all come out escaped, so the
  // written row holds no raw line break.
  row.label = "two\nlines\r\tand a \x01";
  row.scope_names = {"a\nb"};
  const std::string text = row.canonical_bytes();
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_NE(text.find("\"label\":\"two\\nlines\\r\\tand a \\u0001\""), std::string::npos) << text;
}

// touched keeps at most 64 entries, the first 64 given, and sets truncated when more were passed.
TEST(Row, TruncatesTouchedPastSixtyFour) {
  auto blocks = [](std::uint32_t n) {
    std::vector<doc::EntityRef> list;
    for (std::uint32_t i = 1; i <= n; ++i) list.emplace_back(BlockId(i));
    return list;
  };
  struct Case {
    std::uint32_t count;
    std::size_t kept;
    bool truncated;
  };
  // With 0 entries touched is left out of the text, and 64 entries are kept whole. 65 and 2501
  // entries are both cut to 64, with truncated set.
  for (Case c : {Case{0, 0, false}, Case{1, 1, false}, Case{64, 64, false}, Case{65, 64, true}, Case{2501, 64, true}}) {
    Row row = seed_row();
    row.set_touched(blocks(c.count));
    EXPECT_EQ(row.touched.size(), c.kept) << c.count;
    EXPECT_EQ(row.truncated, c.truncated) << c.count;
    if (c.kept > 0) {
      // The last kept entry is BlockId(kept), so the first entries given are the ones kept.
      EXPECT_EQ(row.touched.back(), doc::EntityRef(BlockId(static_cast<std::uint32_t>(c.kept))));
    }
    const std::string text = row.canonical_bytes();
    // "truncated" sorts after "touched" and before "wall_time", so it sits directly before
    // wall_time.
    EXPECT_EQ(text.find("\"truncated\":true,\"wall_time\"") != std::string::npos, c.truncated) << c.count;
    EXPECT_EQ(text.find("\"touched\":") != std::string::npos, c.kept > 0) << c.count;
  }
  // A seed row of a large diagram reads in this order.
  Row row = seed_row();
  row.set_touched(blocks(100));
  const std::string text = row.canonical_bytes();
  EXPECT_TRUE(text.starts_with("{\"author\":{\"id\":null,\"name\":\"ann\"},\"camera\":{\"x\":0.0,\"y\":0.0,\"zoom\":1.0},"
                               "\"hash\":\""))
      << text;
  EXPECT_NE(text.find("\"kind\":\"edit\",\"label\":\"Generated\",\"parent\":\""), std::string::npos);
  EXPECT_NE(text.find("\"rev\":1,\"scope\":[],\"touched\":[\"block b1\","), std::string::npos);
  EXPECT_NE(text.find("\"block b64\"],\"truncated\":true,\"wall_time\":1700000000000}"), std::string::npos);
}

TEST(Row, AssetsAreTouchedByTheirDigest) {
  Row row = seed_row();
  doc::AssetHash asset;
  // An asset is touched by its 32-byte digest, written in hex: 0xab in every byte gives "asset "
  // followed by 64 hex digits.
  asset.bytes.fill(0xab);
  row.set_touched({doc::EntityRef{asset}});
  std::string hex;
  for (int i = 0; i < 32; ++i) hex += "ab";
  EXPECT_NE(row.canonical_bytes().find("\"touched\":[\"asset " + hex + "\"]"), std::string::npos);
}

TEST(Row, ChainsEachRowToTheDigestOfTheOneBefore) {
  Digest head = Digest::genesis();
  std::vector<Row> rows;
  for (std::uint64_t rev = 1; rev <= 3; ++rev) {
    Row row = seed_row();
    row.rev = rev;
    // Rev 3 is an undo of rev 2. Each row's parent is set to the running head before its digest is
    // taken, because the parent is part of the hashed bytes.
    row.kind = rev == 3 ? RowKind(row_kind::Undo{2}) : RowKind(row_kind::Edit{});
    row.parent = head;
    head = row.digest();
    rows.push_back(row);
  }
  EXPECT_EQ(rows[0].parent, Digest::genesis());
  EXPECT_EQ(rows[1].parent, Digest::of(rows[0].canonical_bytes()));
  EXPECT_EQ(rows[2].parent, rows[1].digest());
  EXPECT_EQ(head, rows[2].digest());
  // Any change to a row changes its digest, and so every parent after it.
  Row changed = rows[0];
  // One millisecond more in wall_time already gives a different digest, so rows[1] no longer links
  // to the changed row.
  changed.wall_time += 1;
  EXPECT_NE(changed.digest(), rows[1].parent);
  changed = rows[0];
  // The smallest float step above 1.0 still widens to a different double, and so to different text
  // and a different digest.
  changed.camera.zoom = std::nextafter(1.0f, 2.0f);
  EXPECT_NE(changed.digest(), rows[1].parent);
}

TEST(Fault, ReadsInFixedWords) {
  Digest before = Digest::of(std::string_view("before"));
  Digest links = Digest::of(std::string_view("links"));
  struct Case {
    Fault fault;
    std::string text;
  };
  const Case cases[] = {
      {fault::Unparsable{"expected value at line 1 column 1"}, "the row does not parse: expected value at line 1 column 1"},
      {fault::Rewritten{before, links},
       "the row links to " + links.to_string() + ", but the row before it hashes to " + before.to_string() +
           " — the manifest has been rewritten here"},
      {fault::Misnumbered{4, 9}, "the row claims rev 9, but the manifest reaches 4"},
      {fault::Unstepped{7}, "the row steps rev 7, which no row before it holds"},
      {fault::Unbacked{3, "entity not found"}, "the row names rev 3, whose file this container cannot show: entity not found"},
  };
  // Each fault kind has fixed wording; Unbacked appends the storage error text after a colon.
  for (const Case& c : cases) EXPECT_EQ(message(c.fault), c.text);
  EXPECT_EQ((Located{3, 1}.message()), "line 3, column 1");
  // BreakReport puts the location text first and then the fault message, joined by ": ".
  EXPECT_EQ((BreakReport{fault::Unstepped{7}, Located{3, 1}}.message()),
            "line 3, column 1: the row steps rev 7, which no row before it holds");
}

}  // namespace
}  // namespace tavrendol::store::manifest
