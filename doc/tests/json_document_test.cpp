/*
 * Tests writing documents to JSON text and reading them back: `text_of` writes, `read_document`
 * parses into a document, and `check_document` walks the same text without keeping anything.
 * `outcome` and `rewritten` run both on each input and require the same result, so every refusal
 * row also tests that checking matches reading. The refusal rows pin the exact message and its
 * line and column. The last group tests `attach_assets`: it asks a caller's fetcher for each asset
 * that records name but the map lacks, in digest order, and stops at the first fault.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "doc/fixtures/scale.hpp"
#include "doc/json/document.hpp"
#include "doc/json/snapshot.hpp"
#include "records_fixture.hpp"

namespace tavrendol::doc::json {
namespace json_document_cases {

using namespace doc::testing;

// On a failed write this records a test failure with the message and returns an empty string, so
// the caller's comparison fails too rather than reading an empty expected.
std::string text_of(const Document& document) {
  auto text = document_text(document);
  EXPECT_TRUE(text) << text.error().message();
  return text ? *text : std::string();
}

// "ok", or the full error text with its position.
std::string read_outcome(std::string_view text) {
  auto got = read_document(text);
  return got ? std::string("ok") : got.error().text();
}

// The same for the check that keeps nothing.
std::string check_outcome(std::string_view text) {
  auto got = check_document(text);
  return got ? std::string("ok") : got.error().text();
}

// The outcome of reading, which checking must give too.
std::string outcome(std::string_view text) {
  // Reading decides the returned outcome, and checking must agree. The input is cut to 80 bytes in
  // the failure message because some inputs are long runs of nested arrays.
  std::string read = read_outcome(text);
  EXPECT_EQ(check_outcome(text), read) << "checking, input: " << text.substr(0, 80);
  return read;
}

// The text written back after reading, or the full error text.
std::string rewritten(std::string_view text) {
  // Checking must accept the row outright. Then the text is read and written again, so each row
  // tests both acceptance and the canonical form; a read failure returns its error text, which
  // makes the row's comparison show it.
  EXPECT_EQ(check_outcome(text), "ok") << "checking, input: " << text;
  auto got = read_document(text);
  return got ? text_of(*got) : got.error().text();
}

// Each bracket is one nesting level, so nested_arrays(3) is "[[[]]]".
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The first byte sets a digest apart and, since it is written first in hex, sets its place in
// digest order: digest(0xAB) writes as "ab", then zeros, then "01".
AssetHash digest(std::uint8_t first) {
  AssetHash h;
  h.bytes[0] = first;
  h.bytes[31] = 1;
  return h;
}

// A default document writes only its version, and reading that back gives default content,
// revision 0, an empty name and no top block.
TEST(DocumentText, EmptyDocumentIsTheVersionAlone) {
  EXPECT_EQ(text_of(Document()), R"({"version":3})");
  auto document = read_document(R"({"version":3})");
  ASSERT_TRUE(document) << document.error().text();
  EXPECT_EQ(document->content(), Content{});
  EXPECT_EQ(document->rev(), Rev(0));
  EXPECT_TRUE(document->name().empty());
  EXPECT_TRUE(document->top().is_none());
}

TEST(DocumentText, WritesKeysInOrderAndLeavesOutWhatIsEmpty) {
  Content c;
  c.blocks[BlockId{1}] = shared(Block{});
  // A block with every field at its default writes as an empty object, and empty maps are left
  // out.
  EXPECT_EQ(text_of(Document(c)), R"({"version":3,"blocks":{"b1":{}}})");

  c.title_block = {"Adder", BlockId{1}};
  c.pins[PinId{4}] = shared(pin_on(1));
  c.routes[RouteId{2}] = shared(wire(1, 4, 4));
  c.route_labels[RouteLabelId{3}] = shared(with<RouteLabel>([](RouteLabel& l) { l.owner = RouteId{2}; }));
  c.texts[TextId{5}] = shared(with<Text>([](Text& t) { t.text = "note"; }));
  c.areas[AreaId{6}] = shared(Area{});
  c.images[ImageId{7}] = shared(with<Image>([](Image& i) { i.asset = digest(0xAB); }));
  c.assets[digest(0xAB)] = Asset::png({1, 2, 3});
  // A version below 3 is written as it stands, not raised to 3.
  c.version = 2;
  // Keys come in a fixed order (version, name, top, then the maps), and each record writes only
  // its fields that differ from the default.
  EXPECT_EQ(text_of(Document(c)),
            R"({"version":2,"name":"Adder","top":"b1","blocks":{"b1":{}},"pins":{"p4":{"owner":"b1"}},)"
            R"("routes":{"r2":{"owner":"b1","from":"p4","to":"p4"}},"route_labels":{"x3":{"owner":"r2"}},)"
            R"("texts":{"t5":{"text":"note"}},"areas":{"a6":{}},)"
            R"("images":{"i7":{"asset":"ab00000000000000000000000000000000000000000000000000000000000001"}},)"
            R"("assets":{"ab00000000000000000000000000000000000000000000000000000000000001":{"png":"AQID"}}})");
  // Reading the written text must give back equal content, assets included.
  auto back = read_document(text_of(Document(c)));
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(back->content(), c);
}

// Block keys sort by number, so b10 follows b9, unlike string order.
TEST(DocumentText, MapsAreWrittenInNumericAndDigestOrder) {
  Content c;
  for (std::uint32_t n : {10u, 2u, 9u}) c.blocks[BlockId{n}] = shared(Block{});
  c.assets[digest(0x10)] = Asset::svg(Bytes{'b'});
  c.assets[digest(0x02)] = Asset::svg(Bytes{'a'});
  const std::string text = text_of(Document(c));
  EXPECT_NE(text.find(R"("blocks":{"b2":{},"b9":{},"b10":{}})"), std::string::npos) << text;
  // Asset keys sort by digest bytes: digest(0x02) writes as "02000000…" and must come before
  // digest(0x10).
  EXPECT_LT(text.find("02000000"), text.find("10000000")) << text;
}

// Each kind's counter is raised to the largest identifier read: 7 for blocks even though b7 comes
// before b3 in the text, 12 for texts. A kind with no records stays at 0.
TEST(DocumentText, ReadingRaisesTheAllocatorAboveEveryIdentifier) {
  auto document = read_document(R"({"version":3,"blocks":{"b7":{},"b3":{}},"texts":{"t12":{}}})");
  ASSERT_TRUE(document) << document.error().text();
  EXPECT_EQ(document->allocator().counter<BlockKind>(), 7u);
  EXPECT_EQ(document->allocator().counter<TextKind>(), 12u);
  EXPECT_EQ(document->allocator().counter<PinKind>(), 0u);
}

TEST(DocumentText, NameWithQuotesControlsAndNonAsciiRoundTrips) {
  Content c;
  c.title_block.name = "say \"hi\"\t\x01 Grüße";
  const std::string text = text_of(Document(c));
  EXPECT_EQ(text, "{\"version\":3,\"name\":\"say \\\"hi\\\"\\t\\u0001 Grüße\"}");
  auto back = read_document(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name(), c.title_block.name);
}

TEST(DocumentText, ReadsWhatTheFormatAllows) {
  struct Row {
    std::string_view text;
    std::string_view written_back;
  };
  const Row rows[] = {
      // Versions up to 3 are kept and written back.
      {R"({"version":0})", R"({"version":0})"},
      {R"({"version":1,"blocks":{"b1":{}}})", R"({"version":1,"blocks":{"b1":{}}})"},
      {R"({"version":2})", R"({"version":2})"},
      // Any key order; the version last reads as the version first.
      {R"({"blocks":{"b1":{}},"top":"b1","name":"n","version":3})", R"({"version":3,"name":"n","top":"b1","blocks":{"b1":{}}})"},
      // Unknown keys, whatever their value, are ignored and not written back.
      {R"({"version":3,"extra":{"a":[1,{"b":null}]},"more":[true,"x",-2.5e3],"v":null})", R"({"version":3})"},
      // White space anywhere, before and after.
      {" \n\t{ \"version\" : 3 , \"name\" : \"x\" }\r\n ", R"({"version":3,"name":"x"})"},
      // Escaped keys are the same keys.
      {R"({"\u0076ersion":3,"n\u0061me":"x"})", R"({"version":3,"name":"x"})"},
      // An empty name and the zero top are the defaults, left out again.
      {R"({"version":3,"name":"","top":"b0"})", R"({"version":3})"},
      // The largest identifier is an identifier like any other.
      {R"({"version":3,"blocks":{"b4294967295":{}}})", R"({"version":3,"blocks":{"b4294967295":{}}})"},
      // A key met again in one map: the later record is kept.
      {R"({"version":3,"blocks":{"b4":{"locked":true},"b4":{"role":"Accent2"}}})",
       R"({"version":3,"blocks":{"b4":{"role":"Accent2"}}})"},
      // Empty maps read as empty.
      {R"({"version":3,"blocks":{},"assets":{}})", R"({"version":3})"},
      // Digests as keys in either case; records in their array form.
      {R"({"version":3,"assets":{"AB00000000000000000000000000000000000000000000000000000000000001":{"svg":"s"}}})",
       R"({"version":3,"assets":{"ab00000000000000000000000000000000000000000000000000000000000001":{"svg":"s"}}})"},
      {R"({"version":3,"route_labels":{"x1":["r2"]}})", R"({"version":3,"route_labels":{"x1":{"owner":"r2"}}})"},
  };
  // Each row must pass checking and write back exactly as its second text.
  for (const Row& row : rows) EXPECT_EQ(rewritten(row.text), row.written_back) << "input: " << row.text;
}

TEST(DocumentText, RefusesMalformedTextsWithMessageAndPlace) {
  struct Row {
    std::string text;
    std::string error;
  };
  const std::vector<Row> rows = {
      // The top-level value.
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[]", "invalid type: sequence, expected struct Content at line 1 column 0"},
      {"3", "invalid type: integer `3`, expected struct Content at line 1 column 1"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"x", "expected value at line 1 column 1"},
      {R"({"version":3}x)", "trailing characters at line 1 column 14"},
      {R"({"version":3} {})", "trailing characters at line 1 column 15"},
      {R"({"version":3)", "EOF while parsing an object at line 1 column 12"},
      {R"({"version":3,})", "trailing comma at line 1 column 14"},
      {R"({version:3})", "key must be a string at line 1 column 2"},
      // The version.
      {R"({})", "missing field `version` at line 1 column 2"},
      {R"({"name":"x","blocks":{}})", "missing field `version` at line 1 column 24"},
      {R"({"version":3.0})", "invalid type: floating point `3.0`, expected u32 at line 1 column 14"},
      {R"({"version":"3"})", "invalid type: string \"3\", expected u32 at line 1 column 14"},
      {R"({"version":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 13"},
      {R"({"version":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 21"},
      {R"({"version":null})", "invalid type: null, expected u32 at line 1 column 15"},
      {R"({"version":3,"version":3})", "duplicate field `version` at line 1 column 22"},
      {R"({"version":3,"version":[)", "duplicate field `version` at line 1 column 22"},
      // A version above 3 is refused at once: nothing after it matters.
      {R"({"version":4})", "document format version 4 is newer than this build reads (up to 3) at line 1 column 13"},
      {R"({"version":4294967295,"blocks":[)",
       "document format version 4294967295 is newer than this build reads (up to 3) at line 1 column 21"},
      {R"({"version":4,"version":3})",
       "document format version 4 is newer than this build reads (up to 3) at line 1 column 12"},
      {R"({"version":4 garbage)", "document format version 4 is newer than this build reads (up to 3) at line 1 column 13"},
      // The title block, checked after the closing brace.
      {R"({"version":3,"name":"a","name":"b"})", "duplicate field `name` at line 1 column 35"},
      {R"({"name":"a","name":"b"})", "missing field `version` at line 1 column 23"},
      {R"({"version":3,"name":"a","name":[)", "EOF while parsing a list at line 1 column 32"},
      {R"({"version":3,"name":5})", "invalid type: integer `5`, expected a string at line 1 column 22"},
      {R"({"version":3,"top":"b1","top":"b1"})", "duplicate field `top` at line 1 column 35"},
      {R"({"version":3,"top":null})", "invalid type: null, expected a block id, spelled \"b7\" at line 1 column 24"},
      {R"({"version":3,"top":"p3"})", "\"p3\" does not name a block id at line 1 column 24"},
      {R"({"top":"p3","version":3})", "\"p3\" does not name a block id at line 1 column 24"},
      // Maps.
      {R"({"version":3,"blocks":[]})", "invalid type: sequence, expected a map at line 1 column 22"},
      {R"({"version":3,"blocks":{},"blocks":{}})", "duplicate field `blocks` at line 1 column 33"},
      {R"({"version":3,"pins":{"b1":{}}})", "\"b1\" does not name a pin id at line 1 column 25"},
      {R"({"version":3,"route_labels":{"r1":{}}})", "\"r1\" does not name a route-label id at line 1 column 33"},
      // The zero identifier means none: no record of any kind is keyed by it,
      // however it is spelled.
      {R"({"version":3,"blocks":{"b1":{},"b0":{}}})",
       "\"b0\" names no block: records are numbered from 1 at line 1 column 35"},
      {R"({"version":3,"pins":{"p0":{}}})", "\"p0\" names no pin: records are numbered from 1 at line 1 column 25"},
      {R"({"version":3,"routes":{"r00":{}}})",
       "\"r00\" names no route: records are numbered from 1 at line 1 column 28"},
      {R"({"version":3,"route_labels":{"x+0":{}}})",
       "\"x+0\" names no route-label: records are numbered from 1 at line 1 column 34"},
      {R"({"version":3,"texts":{"t0":{}}})", "\"t0\" names no text: records are numbered from 1 at line 1 column 26"},
      {R"({"version":3,"areas":{"a0":{}}})", "\"a0\" names no area: records are numbered from 1 at line 1 column 26"},
      {R"({"version":3,"images":{"i0":{}}})",
       "\"i0\" names no image: records are numbered from 1 at line 1 column 27"},
      {R"({"version":3,"blocks":{"b1":{"rect":5}}})",
       "invalid type: integer `5`, expected struct GridRect at line 1 column 37"},
      {R"({"version":3,"assets":{"ab":{"svg":""}}})", "expected 64 hex bytes, received 2 at line 1 column 27"},
      {R"({"version":3,"assets":{"ab00000000000000000000000000000000000000000000000000000000000001":{"png":"/w="}}})",
       "Invalid padding at line 1 column 102"},
      // A bare case name has no payload; the refusal passes out of the map,
      // whose closing brace is taken first.
      {R"({"version":3,"assets":{"ab00000000000000000000000000000000000000000000000000000000000001":"svg"} })",
       "invalid type: unit variant, expected newtype variant at line 1 column 96"},
      // Unknown keys must still hold well-formed JSON.
      {R"({"version":3,"extra":[1,}]})", "expected value at line 1 column 25"},
      {R"({"version":3,"extra":tru})", "expected ident at line 1 column 25"},
      // Strings must be UTF-8.
      {"{\"version\":3,\"name\":\"\xC3\"}", "invalid unicode code point at line 1 column 23"},
      // Places count lines from 1 and bytes from the start of the line.
      {"{\n  \"version\": 3,\n  \"top\": 7\n}", "invalid type: integer `7`, expected a block id, spelled \"b7\" at line 4 column 1"},
      {"{\n  \"version\": 3,\n  \"blocks\": {\"b1\": {\"locked\": 1}}\n}",
       "invalid type: integer `1`, expected a boolean at line 3 column 31"},
  };
  // Each row must give this exact message from both reading and checking, through `outcome`.
  for (const Row& row : rows) EXPECT_EQ(outcome(row.text), row.error) << "input: " << row.text;
}

TEST(DocumentText, CheckingRefusesWhatReadingRefusesInsideRecords) {
  // Refusals met inside the records of each map, which checking reads
  // without keeping: the same error, at the same place.
  const std::vector<std::string> rows = {
      "{\"version\":3,\"pins\":{\"p1\":{\"name\":\"\xC3\"}}}",
      R"({"version":3,"texts":{"t1":{"width":0}}})",
      R"({"version":3,"texts":{"t1":{"width":-3}}})",
      R"({"version":3,"routes":{"r1":{"waypoints":{}}}})",
      R"({"version":3,"routes":{"r1":{"waypoints":[{"pos":{"x":1,"y":"2"}}]}}})",
      R"({"version":3,"routes":{"r1":{"from":"b1"}}})",
      R"({"version":3,"blocks":{"b1":{"locked":true,"locked":false}}})",
      R"({"version":3,"blocks":{"b1":{"rect":{"top_left":{"x":99999999999}}}}})",
      R"({"version":3,"blocks":{"b1":{"role":"Nothing"}}})",
      R"({"version":3,"blocks":{"b1"{}}})",
      R"({"version":3,"blocks":{"b1":{},}})",
      R"({"version":3,"areas":{"a1":[]},"images":{"i1":{"asset":"zz"}}})",
      R"({"version":3,"route_labels":{"x1":["r2",null,1,2,3,4,5,6,7,8,9,10,11,12]}})",
      R"({"version":3,"pins":{"p1":{"owner":"b1")",
      R"({"version":3,"pins":{"p1":{"owner":"b1"}},"pins":{}})",
      R"({"version":3,"blocks":{"b2":{}},"name":7})",
      R"({"blocks":{"b2":{"zz":[[[]]]}}})",
  };
  // Each row must be refused by reading, and checking must give the very same text, including the
  // place.
  for (const std::string& text : rows) {
    EXPECT_NE(read_outcome(text), "ok") << "input: " << text;
    EXPECT_EQ(check_outcome(text), read_outcome(text)) << "input: " << text;
  }
}

// Random damage explores inputs beyond the listed rows. The only demand is that checking matches
// reading on every damaged text, whether it is accepted or not.
TEST(DocumentText, CheckingGivesReadingsOutcomeOnDamagedTexts) {
  // Texts of a small grid and of records with every field set, damaged at
  // random: a byte replaced, dropped or added, or the text cut short.
  Content c;
  c.title_block = {"Grid", BlockId{1}};
  c.texts[TextId{3}] = shared(with<Text>([](Text& t) {
    t.text = "n\u00f6te \"q\"";
    t.width = 40;
  }));
  c.route_labels[RouteLabelId{4}] = shared(with<RouteLabel>([](RouteLabel& l) { l.owner = RouteId{2}; }));
  // Iterations alternate between the two sources by i % 2.
  const std::vector<std::string> sources = {text_of(fixtures::build_scale(2)), text_of(Document(c))};
  // Damage characters are JSON punctuation, digits, exponent letters, the identifier prefixes and
  // letters of literals, a two-byte UTF-8 sequence and a control byte, so damage often hits syntax
  // that matters.
  const std::string alphabet = "{}[]\":,.-+0123456789eE \\\"bprxtaiutnlfsw\xC3\xA9\x01";
  // A fixed seed makes every run damage the texts the same way, so a failure can be repeated.
  std::mt19937 random(72);
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text = sources[i % sources.size()];
    // One to three damages per text.
    const int damages = 1 + static_cast<int>(random() % 3);
    // The loop stops once a cut leaves the text empty, since `random() % text.size()` would then
    // divide by zero.
    for (int d = 0; d < damages && !text.empty(); ++d) {
      const std::size_t at = random() % text.size();
      const char ch = alphabet[random() % alphabet.size()];
      // Four cases are equally likely: replace the byte at `at`, drop it, insert before it, or cut
      // the text to its first `at` bytes.
      switch (random() % 4) {
        case 0: text[at] = ch; break;
        case 1: text.erase(at, 1); break;
        case 2: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), ch); break;
        default: text.resize(at); break;
      }
    }
    const std::string read = read_outcome(text);
    accepted += read == "ok";
    // ASSERT ends the test at the first mismatch, so one fault does not flood the log with 3000
    // reports.
    ASSERT_EQ(check_outcome(text), read) << "input: " << text;
  }
  // Some damage leaves a text that still reads (a digit for a digit, say).
  EXPECT_GT(accepted, 0);
}

TEST(DocumentText, NestingOfUnknownValuesCountsFromTheDocumentsOwnObject) {
  // The document's object is the first level: 126 arrays inside it make 127.
  EXPECT_EQ(outcome(R"({"version":3,"deep":)" + nested_arrays(126) + "}"), "ok");
  // One more array makes 128 levels. `{"version":3,"deep":` is 20 bytes, so the 127th '[' is
  // column 147, where the refusal is placed.
  EXPECT_EQ(outcome(R"({"version":3,"deep":)" + nested_arrays(127) + "}"),
            "recursion limit exceeded at line 1 column 147");
  // The limit holds under a known key too, and fires before the missing version is noticed:
  // `{"name":` is 8 bytes, plus 127 brackets gives column 135.
  EXPECT_EQ(outcome(R"({"name":)" + nested_arrays(127) + R"(,"version":3})"),
            "recursion limit exceeded at line 1 column 135");
}

TEST(DocumentText, SkippedValuesInsideRecordsAndSnapshotsCountAgainstTheNestingLimit) {
  struct Row {
    std::string text;
    std::string error;
  };
  auto snapshot_outcome = [](std::string_view text) {
    auto got = read_snapshot(text);
    return got ? std::string("ok") : got.error().text();
  };
  // Document, "blocks", the block: three levels before the skipped value.
  const std::string in_block = R"({"version":3,"blocks":{"b1":{"zz":)";
  const std::vector<Row> document_rows = {
      {in_block + nested_arrays(124) + "}}}", "ok"},
      {in_block + nested_arrays(125) + "}}}", "recursion limit exceeded at line 1 column 159"},
      {in_block + nested_arrays(200) + "}}}", "recursion limit exceeded at line 1 column 159"},
  };
  // With 200 arrays the column is still 159, since the read stops at the first level over the
  // limit.
  for (const Row& row : document_rows) EXPECT_EQ(outcome(row.text), row.error) << row.text.substr(0, 40);
  // The snapshot's own object is the first level; with 126 arrays the read
  // gets as far as the missing lists.
  const std::vector<Row> snapshot_rows = {
      {R"({"zz":)" + nested_arrays(126) + "}", "missing field `blocks` at line 1 column 259"},
      {R"({"zz":)" + nested_arrays(127) + "}", "recursion limit exceeded at line 1 column 133"},
      {R"({"zz":)" + nested_arrays(200) + "}", "recursion limit exceeded at line 1 column 133"},
  };
  // Column 259 is the end of the text: 6 bytes of `{"zz":`, 252 brackets and the closing brace.
  // Column 133 is 6 + 127, at the first bracket over the limit.
  for (const Row& row : snapshot_rows) EXPECT_EQ(snapshot_outcome(row.text), row.error) << row.text.substr(0, 40);
}

TEST(DocumentText, ReadsFromBytes) {
  const std::string text = R"({"version":3,"name":"x"})";
  // The string's bytes are viewed as unsigned bytes in place, without a copy.
  auto document = read_document(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  ASSERT_TRUE(document);
  EXPECT_EQ(document->name(), "x");
}

// An SVG asset with a byte that is not valid UTF-8 cannot be written as a JSON string.
TEST(DocumentText, AssetThatIsNotUtf8FailsTheWriteAndLeavesTheBuffer) {
  Content c;
  c.assets[digest(1)] = Asset::svg(Bytes{'<', 0xFF});
  std::string out = "head";
  auto written = write_document(out, Document(c));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), "invalid utf-8 sequence of 1 bytes from index 1");
  // A failed write leaves the caller's buffer as it was, with no partial text appended.
  EXPECT_EQ(out, "head");
  // Revision files are written without assets, and that always writes.
  EXPECT_EQ(text_of(Document(c).without_assets()), R"({"version":3})");
}

// Reading gives a new document: revision 0 and a stamp of its own, but equal content and
// allocator, and writing it again gives the same bytes.
TEST(DocumentText, GridWritesReadsBackEqualAndWritesTheSameBytes) {
  const Document grid = fixtures::build_scale(50);
  const std::string first = text_of(grid);
  auto back = read_document(first);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(back->content(), grid.content());
  EXPECT_EQ(back->allocator(), grid.allocator());
  EXPECT_EQ(back->rev(), Rev(0));
  EXPECT_NE(back->stamp(), grid.stamp());
  EXPECT_EQ(text_of(*back), first);
  EXPECT_EQ(back->blocks().size(), 2501u);
  EXPECT_EQ(back->pins().size(), 10100u);
  EXPECT_EQ(back->routes().size(), 7550u);
}

// Writing appends to what the buffer already holds.
TEST(DocumentText, AppendsToTheCallersBuffer) {
  std::string out = "x";
  ASSERT_TRUE(write_document(out, Document()));
  EXPECT_EQ(out, R"(x{"version":3})");
}

// ---- Attaching assets ----------------------------------------------------------

struct Fault {
  // The fetcher's error type. It holds the digest it failed on, so a test can check which fetch
  // ended the attach.
  AssetHash digest;
  friend bool operator==(const Fault&, const Fault&) = default;
};

// One image per digest, with image ids numbered from 1 in the order given, so the records name the
// digests out of digest order.
Content naming(std::initializer_list<AssetHash> digests) {
  Content c;
  std::uint32_t n = 0;
  for (const AssetHash& d : digests) {
    c.images[ImageId{++n}] = shared(with<Image>([&](Image& i) { i.asset = d; }));
  }
  return c;
}

TEST(AttachAssets, FetchesWhatTheRecordsNameAndTheMapLacksInDigestOrder) {
  const AssetHash d1 = digest(1), d2 = digest(2), d3 = digest(3);
  Content c = naming({d3, d1, d2});
  c.assets[d2] = Asset::svg(Bytes{'2'});
  Document document(c);
  std::vector<AssetHash> asked;
  // The fetcher records each digest it is asked for and answers with a PNG whose one byte is the
  // digest's first byte.
  auto attached = document.attach_assets([&](const AssetHash& d) -> std::expected<Asset, Fault> {
    asked.push_back(d);
    return Asset::png(Bytes{d.bytes[0]});
  });
  ASSERT_TRUE(attached);
  // d3 was named first but d1 is asked for first (digest order), and d2 is never asked for because
  // the map already holds it.
  EXPECT_EQ(asked, (std::vector<AssetHash>{d1, d3}));
  ASSERT_EQ(document.assets().size(), 3u);
  EXPECT_EQ(*document.asset(d1), Asset::png(Bytes{1}));
  EXPECT_EQ(*document.asset(d2), Asset::svg(Bytes{'2'}));
}

TEST(AttachAssets, NothingToFetchWhenEveryAssetIsHeld) {
  Content c = naming({digest(1)});
  c.assets[digest(1)] = Asset::svg({});
  Document document(c);
  int calls = 0;
  auto attached = document.attach_assets([&](const AssetHash&) -> std::expected<Asset, Fault> {
    ++calls;
    return Asset::svg({});
  });
  EXPECT_TRUE(attached);
  // When every named asset is held, the fetcher is never called, and the attach succeeds.
  EXPECT_EQ(calls, 0);
}

TEST(AttachAssets, FirstFaultEndsItAndKeepsWhatWasAttached) {
  const AssetHash d1 = digest(1), d2 = digest(2), d3 = digest(3);
  Document document(naming({d1, d2, d3}));
  std::vector<AssetHash> asked;
  auto attached = document.attach_assets([&](const AssetHash& d) -> std::expected<Asset, Fault> {
    asked.push_back(d);
    // The failure is at d2, the second in digest order.
    if (d == d2) return std::unexpected(Fault{d});
    return Asset::svg({});
  });
  ASSERT_FALSE(attached);
  EXPECT_EQ(attached.error(), Fault{d2});
  // d3 is never asked for: the first fault ends the loop.
  EXPECT_EQ(asked, (std::vector<AssetHash>{d1, d2}));
  EXPECT_NE(document.asset(d1), nullptr);
  // d1, fetched before the fault, stays attached.
  EXPECT_EQ(document.assets().size(), 1u);
}

TEST(AttachAssets, ZeroIconIsNeverFetchedButAZeroImageIs) {
  Content c;
  c.blocks[BlockId{1}] = shared(Block{});  // its icon's digest is all zero
  c.blocks[BlockId{2}] = shared(with<Block>([](Block& b) { b.icon.asset = digest(9); }));
  Document without_image(c);
  std::vector<AssetHash> asked;
  auto fetch = [&](const AssetHash& d) -> std::expected<Asset, Fault> {
    asked.push_back(d);
    return Asset::svg({});
  };
  ASSERT_TRUE(without_image.attach_assets(fetch));
  // The first block's default icon asks for nothing; only the second block's set icon is fetched.
  EXPECT_EQ(asked, (std::vector<AssetHash>{digest(9)}));

  asked.clear();
  c.images[ImageId{1}] = shared(Image{});
  Document with_image(c);
  ASSERT_TRUE(with_image.attach_assets(fetch));
  // An image's default asset is asked for, ahead of digest(9).
  EXPECT_EQ(asked, (std::vector<AssetHash>{AssetHash{}, digest(9)}));
}

TEST(AttachAssets, CopiesMadeBeforeKeepTheirContentAndEveryCopyItsStamp) {
  Document document(naming({digest(1)}));
  // The copy is taken before attaching.
  const Document before = document;
  ASSERT_TRUE(document.attach_assets([](const AssetHash&) -> std::expected<Asset, Fault> { return Asset::svg({}); }));
  EXPECT_EQ(document.assets().size(), 1u);
  // The copy keeps its empty asset map while the original gains one asset.
  EXPECT_TRUE(before.assets().empty());
  // Attaching assets leaves the stamp as it was.
  EXPECT_EQ(document.stamp(), before.stamp());
}

}  // namespace
}  // namespace tavrendol::doc::json
