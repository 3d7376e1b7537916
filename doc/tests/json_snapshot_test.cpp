/*
 * Tests the JSON form of a whole Snapshot, which holds eight lists: seven of (id, record) pairs
 * and one of assets. A snapshot is read from an object keyed by SnapshotField names, or from an
 * eight-element array in field order. It is written back as an object in that same order. Reading
 * keeps list order and repeated ids, skips unknown keys, and fails with a message and a place.
 * Writing refuses when an svg asset is not UTF-8.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "doc/json/snapshot.hpp"
#include "doc/snapshot.hpp"
#include "records_fixture.hpp"

namespace tavrendol::doc::json {
namespace json_snapshot_cases {

using namespace doc::testing;

// This holds the eight keys in field order, each with an empty list. Wrapped in braces it is 93
// characters long, which the trailing-characters row below relies on.
constexpr std::string_view EMPTY_LISTS =
    R"("blocks":[],"pins":[],"routes":[],"labels":[],"texts":[],"areas":[],"images":[],"assets":[])";

// Returns "ok" or the error text with its position. Unlike the generic testing helper, it reads
// only snapshots.
std::string outcome(std::string_view text) {
  auto got = read_snapshot(text);
  return got ? std::string("ok") : got.error().text();
}

// Keys must match exactly. A different case, a longer name such as route_labels, a singular form
// or an empty key gives no field.
TEST(SnapshotField, NamesTheFieldOfEachKeyExactly) {
  struct Row {
    std::string_view key;
    std::optional<SnapshotField> field;
  };
  const Row rows[] = {
      {"blocks", SnapshotField::Blocks}, {"pins", SnapshotField::Pins},     {"routes", SnapshotField::Routes},
      {"labels", SnapshotField::Labels}, {"texts", SnapshotField::Texts},   {"areas", SnapshotField::Areas},
      {"images", SnapshotField::Images}, {"assets", SnapshotField::Assets}, {"Blocks", std::nullopt},
      {"route_labels", std::nullopt},    {"block", std::nullopt},           {"", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(snapshot_field(row.key), row.field) << row.key;
}

// The lists are given out of field order, and b9 appears twice. Reading keeps each pair in text
// order without merging repeats, and skips the unknown top-level key whatever its value.
TEST(SnapshotText, ReadsEveryListInTheOrderOfTheTextRepeatsIncluded) {
  auto got = read_snapshot(
      R"({"assets":[{"svg":"<svg/>"},{"png":"AQID"}],"images":[["i2",{"owner":"b1"}]],"areas":[["a1",{}]],)"
      R"("texts":[["t3",{"text":"hi"}]],"labels":[["x1",{"owner":"r1"}]],"routes":[["r1",{"from":"p1","to":"p2"}]],)"
      R"("pins":[["p2",{}],["p1",{"owner":"b9"}]],"blocks":[["b9",{}],["b2",{"locked":true}],["b9",{"role":"Accent1"}]],)"
      R"("unknown":{"anything":[1,2,{}]}})");
  ASSERT_TRUE(got) << got.error().text();
  const Snapshot& s = *got;
  ASSERT_EQ(s.blocks.size(), 3u);
  EXPECT_EQ(s.blocks[0].first, BlockId{9});
  EXPECT_EQ(s.blocks[1].first, BlockId{2});
  EXPECT_TRUE(s.blocks[1].second.locked);
  EXPECT_EQ(s.blocks[2].first, BlockId{9});
  EXPECT_EQ(s.blocks[2].second.role, Role::Accent1);
  ASSERT_EQ(s.pins.size(), 2u);
  EXPECT_EQ(s.pins[0].first, PinId{2});
  EXPECT_EQ(s.pins[1].second, pin_on(9));
  ASSERT_EQ(s.routes.size(), 1u);
  EXPECT_EQ(s.routes[0].second, wire(0, 1, 2));
  ASSERT_EQ(s.labels.size(), 1u);
  EXPECT_EQ(s.labels[0].second.owner, RouteId{1});
  ASSERT_EQ(s.texts.size(), 1u);
  EXPECT_EQ(s.texts[0].second.text, "hi");
  ASSERT_EQ(s.areas.size(), 1u);
  ASSERT_EQ(s.images.size(), 1u);
  EXPECT_EQ(s.images[0].first, ImageId{2});
  // The svg payload keeps its source bytes, while the png string is base64, so AQID decodes to the
  // bytes 1, 2, 3.
  EXPECT_EQ(s.assets, (std::vector<Asset>{Asset::svg({'<', 's', 'v', 'g', '/', '>'}), Asset::png({1, 2, 3})}));
}

TEST(SnapshotText, ArrayFormHoldsTheEightListsInFieldOrder) {
  // Element i of the array is the i-th list, so the first holds blocks and the last holds assets.
  auto got = read_snapshot(R"([[["b1",{}]],[],[],[],[],[],[],[{"png":""}]])");
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_EQ(got->blocks.size(), 1u);
  EXPECT_EQ(got->assets.size(), 1u);
  EXPECT_EQ(outcome(std::string("{") + std::string(EMPTY_LISTS) + "}"), "ok");
}

TEST(SnapshotText, RefusesMalformedSnapshotsWithMessageAndPlace) {
  const std::string lists(EMPTY_LISTS);
  struct Row {
    std::string text;
    std::string error;
  };
  // An empty text fails at column 0. In the "{...} x" row the braces and lists take 93 characters,
  // then a space, so the x sits at column 95. The missing routes key is reported at the closing
  // brace, column 35, once all keys are seen. The repeated pins key fails at column 17, before the
  // unfinished object after it is read.
  const std::vector<Row> rows = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"5", "invalid type: integer `5`, expected struct Snapshot at line 1 column 1"},
      {R"("blocks")", "invalid type: string \"blocks\", expected struct Snapshot at line 1 column 8"},
      {"{" + lists + "} x", "trailing characters at line 1 column 95"},
      // Every key is required; the first missing one in field order is named.
      {R"({})", "missing field `blocks` at line 1 column 2"},
      {R"({"assets":[],"pins":[],"blocks":[]})", "missing field `routes` at line 1 column 35"},
      // A repeated key fails as soon as it is met.
      {R"({"pins":[],"pins":{)", "duplicate field `pins` at line 1 column 17"},
      // The array form.
      {R"([[],[],[]])", "invalid length 3, expected struct Snapshot with 8 elements at line 1 column 10"},
      {R"([[],[],[],[],[],[],[],[],[]])", "trailing characters at line 1 column 26"},
      {R"([[],[],[],[],[],[],[],[],])", "trailing comma at line 1 column 26"},
      // Lists and their pairs.
      {R"({"blocks":{}})", "invalid type: map, expected a sequence at line 1 column 10"},
      {R"({"blocks":[[]]})", "invalid length 0, expected a tuple of size 2 at line 1 column 13"},
      {R"({"blocks":[["b1"]]})", "invalid length 1, expected a tuple of size 2 at line 1 column 17"},
      {R"({"blocks":[["b1",{},{}]]})", "trailing characters at line 1 column 21"},
      {R"({"blocks":[["b1",{},]]})", "trailing comma at line 1 column 21"},
      {R"({"blocks":["b1"]})", "invalid type: string \"b1\", expected a tuple of size 2 at line 1 column 15"},
      {R"({"blocks":[["p1",{}]]})", "\"p1\" does not name a block id at line 1 column 16"},
      {R"({"labels":[["x1",{"owner":"b1"}]]})", "\"b1\" does not name a route id at line 1 column 30"},
      {R"({"assets":[{"png":"/w="}]})", "Invalid padding at line 1 column 23"},
      {R"({"assets":{}})", "invalid type: map, expected a sequence at line 1 column 10"},
  };
  for (const Row& row : rows) EXPECT_EQ(outcome(row.text), row.error) << "input: " << row.text;
}

// Writes the snapshot into a fresh buffer, or answers "refused" when write_snapshot fails.
std::string written(const Snapshot& snapshot) {
  std::string out;
  Writer w(out);
  if (!write_snapshot(w, snapshot)) return "refused";
  return out;
}

TEST(SnapshotText, WritesAllEightKeysInFieldOrderAndReadsBackEqual) {
  EXPECT_EQ(written(Snapshot{}), "{" + std::string(EMPTY_LISTS) + "}");

  // Pairs are written in list order, so b12 comes before b3. Reading the text back and writing it
  // again must give the same text.
  Snapshot s;
  s.blocks = {{BlockId{12}, {}}, {BlockId{3}, with<Block>([](Block& b) {
                                                  b.parent = BlockId{12};
                                                  b.rect = GridRect{{1, -2}, {4, 10}};
                                                })}};
  s.pins = {{PinId{3}, pin_on(12)}};
  s.routes = {{RouteId{1}, wire(12, 3, 3)}};
  s.labels = {{RouteLabelId{2}, {}}};
  s.texts = {{TextId{4}, {}}};
  s.areas = {{AreaId{5}, {}}};
  s.images = {{ImageId{6}, {}}};
  // The png bytes 0xFF, 0 are written as /wA=.
  s.assets = {Asset::svg({'<', 's', '/', '>'}), Asset::png({0xFF, 0})};
  const std::string text = written(s);
  EXPECT_TRUE(text.starts_with(R"({"blocks":[["b12",{}],["b3",{"parent":"b12","rect":)")) << text;
  EXPECT_TRUE(text.ends_with(R"("assets":[{"svg":"<s/>"},{"png":"/wA="}]})")) << text;
  auto back = read_snapshot(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, s);
  EXPECT_EQ(written(*back), text);
}

// The png payload also holds 0xFF but is written as base64. Only svg payloads must be UTF-8, and
// one bad svg refuses the whole snapshot.
TEST(SnapshotText, WritingRefusesAnSvgPayloadThatIsNotUtf8) {
  Snapshot s;
  s.assets = {Asset::png({0xFF}), Asset::svg({'<', 0xFF, '>'})};
  EXPECT_EQ(written(s), "refused");
}

}  // namespace
}  // namespace tavrendol::doc::json
