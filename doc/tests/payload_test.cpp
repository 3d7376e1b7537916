/*
 * Tests how an Asset is written to and read from JSON as a one-member object whose key, svg or
 * png, names the kind. Svg source is written as an escaped JSON string and must be UTF-8, while
 * png bytes are written as padded base64. Reading also accepts an array of byte values for either
 * kind. Errors carry the decoder's or the UTF-8 checker's message, and reads add a line and
 * column.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "doc/asset.hpp"
#include "doc/json/asset.hpp"
#include "doc/json/payload.hpp"
#include "doc/json/text.hpp"

namespace tavrendol::doc::json {
namespace payload_cases {

// Copies the characters of s into a byte vector, one byte each.
Bytes bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The asset's text, or the write error's message.
std::string written(const Asset& asset) {
  std::string out;
  Writer w(out);
  auto ok = write_asset(w, asset);
  return ok ? out : ok.error().message();
}

// Reads through AssetReader instead of the default codec for Asset.
std::expected<Asset, Error> read(std::string_view text) { return read_text<Asset, AssetReader>(text); }

// "svg:<bytes>" or "png:<bytes>", or the full error text.
std::string outcome(std::string_view text) {
  // The kind prefix makes svg and png reads of the same bytes differ.
  auto got = read(text);
  if (!got) return got.error().text();
  const auto p = got->payload();
  return std::string(got->kind() == Asset::Kind::Svg ? "svg:" : "png:") + std::string(p.begin(), p.end());
}

TEST(AssetPayload, PlainSvgSourceIsWrittenUnchangedAndReadsBackToTheSameDigest) {
  // The digest must survive the round trip, so the written text keeps the source bytes unchanged;
  // single quotes and slashes need no escaping.
  const std::string source = "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>";
  const Asset asset = Asset::svg(bytes(source));
  EXPECT_EQ(written(asset), "{\"svg\":\"" + source + "\"}");
  auto back = read(written(asset));
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, asset);
  EXPECT_EQ(back->hash(), asset.hash());
}

TEST(AssetPayload, SvgSourceIsEscapedAsEveryStringAndReadsBack) {
  const Asset asset = Asset::svg(bytes("<text>\"a\\b\"\n\x01 \xC3\xA9</text>"));
  EXPECT_EQ(written(asset), R"({"svg":"<text>\"a\\b\"\n\u0001 é</text>"})");
  EXPECT_EQ(read(written(asset)), asset);
}

// The index is the byte offset where the bad sequence starts: in 0123456789\xFF the bad byte sits
// at offset 10. A sequence cut off by the end of the payload is reported as incomplete. A sequence
// broken by other bytes is reported as invalid, with its length.
TEST(AssetPayload, SvgBytesThatAreNotUtf8CannotBeWritten) {
  struct Row {
    Bytes payload;
    std::string_view error;
  };
  const Row rows[] = {
      {bytes("<svg>\xC3"), "incomplete utf-8 byte sequence from index 5"},
      {bytes("<svg>\xE2\x82"), "incomplete utf-8 byte sequence from index 5"},
      {bytes("0123456789\xFF</svg>"), "invalid utf-8 sequence of 1 bytes from index 10"},
      {bytes("<\xE2\x82svg>"), "invalid utf-8 sequence of 2 bytes from index 1"},
  };
  for (const Row& row : rows) EXPECT_EQ(written(Asset::svg(row.payload)), row.error);
}

// A refused write appends nothing, so the bracket already in the buffer stays its whole content.
TEST(AssetPayload, FailedWriteLeavesTheBufferAsItWas) {
  std::string out = "[";
  Writer w(out);
  EXPECT_FALSE(write_asset(w, Asset::svg(bytes("\xFF"))));
  EXPECT_EQ(out, "[");
}

// Each 3 bytes become 4 characters, and the last group is padded with '='. One byte 255 gives
// /w==, two give //8=, and the 8 header bytes give 12 characters ending in one '='.
TEST(AssetPayload, PngBytesAreWrittenAsPaddedBase64) {
  struct Row {
    Bytes payload;
    std::string_view text;
  };
  const Row rows[] = {
      {{}, R"({"png":""})"},
      {{0, 0, 0}, R"({"png":"AAAA"})"},
      {{255}, R"({"png":"/w=="})"},
      {{255, 255}, R"({"png":"//8="})"},
      {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, R"({"png":"iVBORw0KGgo="})"},
  };
  for (const Row& row : rows) {
    const Asset asset = Asset::png(row.payload);
    EXPECT_EQ(written(asset), row.text);
    auto back = read(row.text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, asset) << row.text;
    EXPECT_EQ(back->payload().size(), row.payload.size());
  }
}

TEST(AssetPayload, PayloadsReadFromStringsOrArraysOfBytes) {
  struct Row {
    std::string_view text;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {R"({"png":[137,80,78,71]})", "png:\x89PNG"},
      {R"({"png":[]})", "png:"},
      {R"({"svg":[60,115,118,103,62]})", "svg:<svg>"},
      // Array bytes are not tested as UTF-8.
      {R"({"svg":[255,0]})", std::string("svg:\xFF\0", 6)},
      {R"( { "png" : "Zm9v" } )", "png:foo"},
      {R"({"svg":"a\u00e9\ud83d\ude00"})", "svg:a\xC3\xA9\xF0\x9F\x98\x80"},
      // Escapes are resolved before decoding.
      {R"({"png":"Zm\u0039v"})", "png:foo"},
  };
  for (const Row& row : rows) EXPECT_EQ(outcome(row.text), row.expected) << row.text;
}

// Array bytes skip the UTF-8 check on reading, so the read succeeds but writing the same asset
// fails at the 255 at index 1.
TEST(AssetPayload, SvgBytesReadFromAnArrayMayNotWriteBack) {
  auto got = read(R"({"svg":[60,255]})");
  ASSERT_TRUE(got);
  EXPECT_EQ(written(*got), "invalid utf-8 sequence of 1 bytes from index 1");
}

// Base64 faults are placed at the payload's closing quote: in {"png":"/w="} that quote is column
// 12. Only one member is taken, so a second key fails right after the first payload with "expected
// value". A bare known name fails as a unit variant, and a number, array or null fails at column
// 1.
TEST(AssetPayload, MalformedAssetsFailWithTheirMessageAndPlace) {
  struct Row {
    std::string_view text;
    std::string_view error;
  };
  const Row rows[] = {
      // Base64 faults, placed right after the payload string.
      {R"({"png":"/w="})", "Invalid padding at line 1 column 12"},
      {R"({"png":"/w"})", "Invalid padding at line 1 column 11"},
      {R"({"png":"/x=="})", "Invalid last symbol 120, offset 1. at line 1 column 13"},
      {R"({"png":"QR=="})", "Invalid last symbol 82, offset 1. at line 1 column 13"},
      {R"({"png":"AAAA\n"})", "Invalid symbol 10, offset 4. at line 1 column 15"},
      {R"({"png":"AAAAA"})", "Invalid input length: 5 at line 1 column 14"},
      {R"({"png":"===="})", "Invalid symbol 61, offset 0. at line 1 column 13"},
      {"{\"png\":\n  \"Zm9v Zm9v\"}", "Invalid symbol 32, offset 4. at line 2 column 13"},
      // Byte arrays.
      {R"({"png":[256]})", "invalid value: integer `256`, expected u8 at line 1 column 11"},
      {R"({"png":[-1]})", "invalid value: integer `-1`, expected u8 at line 1 column 10"},
      {R"({"png":[1.5]})", "invalid type: floating point `1.5`, expected u8 at line 1 column 11"},
      {R"({"svg":["a"]})", "invalid type: string \"a\", expected u8 at line 1 column 11"},
      {R"({"svg":[1,]})", "trailing comma at line 1 column 11"},
      // Payloads of another JSON type.
      {R"({"png":5})", "invalid type: integer `5`, expected a byte string, base64 text, or a sequence of bytes at "
                       "line 1 column 8"},
      {R"({"svg":null})", "invalid type: null, expected a byte string, source text, or a sequence of bytes at line 1 "
                          "column 11"},
      {R"({"svg":{}})", "invalid type: map, expected a byte string, source text, or a sequence of bytes at line 1 "
                        "column 7"},
      // The case name.
      {R"({"gif":""})", "unknown variant `gif`, expected `svg` or `png` at line 1 column 6"},
      {R"({"SVG":""})", "unknown variant `SVG`, expected `svg` or `png` at line 1 column 6"},
      {R"("gif")", "unknown variant `gif`, expected `svg` or `png` at line 1 column 5"},
      {R"("svg")", "invalid type: unit variant, expected newtype variant at line 1 column 5"},
      {R"("png")", "invalid type: unit variant, expected newtype variant at line 1 column 5"},
      {R"({5:""})", "invalid type: integer `5`, expected variant identifier at line 1 column 2"},
      // The object around it.
      {R"({"svg":"","png":""})", "expected value at line 1 column 9"},
      {R"({})", "expected value at line 1 column 2"},
      {R"({"svg" "x"})", "expected `:` at line 1 column 8"},
      {R"({"svg":"x")", "EOF while parsing an object at line 1 column 10"},
      {R"({"svg":"x)", "EOF while parsing a string at line 1 column 9"},
      {"{\"svg\":\"\xFF\"}", "invalid unicode code point at line 1 column 10"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"5", "expected value at line 1 column 1"},
      {"[]", "expected value at line 1 column 1"},
      {"null", "expected value at line 1 column 1"},
  };
  for (const Row& row : rows) EXPECT_EQ(outcome(row.text), row.error) << "input: " << row.text;
}

}  // namespace
}  // namespace tavrendol::doc::json
