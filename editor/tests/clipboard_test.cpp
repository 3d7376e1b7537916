/*
 * Tests the clipboard from end to end. They write and read V2 and PinsV2 JSON text, build a
 * Snapshot from a Closure of selected items, pick a snapshot's origin, and cut, which snapshots
 * first and then pushes deletes into a CommitBuilder. sample() builds one shared document, and
 * copy_of turns selected items into a Snapshot of it. Reading is checked against a table of
 * accepted and refused texts. Writing must survive a read back byte for byte.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "edit_fixture.hpp"
#include "editor/edit/clipboard.hpp"

namespace tavrendol::editor::edit_testing {
namespace clipboard_cases {

namespace cb = edit;
using cb::Clipboard;
using cb::Snapshot;
using edit::Closure;
using edit::Item;
using edit::ItemKind;

// The exact text to_json writes for an empty snapshot copied with origin Copy: eight lists in this
// fixed order, then the origin as a bare string.
constexpr std::string_view EMPTY_COPY =
    R"({"V2":{"snapshot":{"blocks":[],"pins":[],"routes":[],"labels":[],"texts":[],"areas":[],"images":[],)"
    R"("assets":[]},"origin":"Copy"}})";
// The same eight empty lists on their own, spliced into the reading cases through lists().
constexpr std::string_view EMPTY_LISTS =
    R"({"blocks":[],"pins":[],"routes":[],"labels":[],"texts":[],"areas":[],"images":[],"assets":[]})";

// Returns an owned string so the cases can join it to literals with +.
std::string lists() { return std::string(EMPTY_LISTS); }

// Top level: b1 (pins p1, p2 on its sides, icon `art`) holding b2 (pin p3),
// text t1 and image i1 (also `art`); b5, locked, with pin p4; r1 from p1 to
// p4 labelled x1. A second image i2 at the top level shows `art` as well.
Viewed sample() {
  // One SVG asset is shared by b1's icon and both images, so a snapshot that takes all three must
  // still hold one payload.
  const Asset art = svg_asset("<svg/>");
  Block outer = block_at(0, 4, 7, 20, 20);
  outer.icon = Icon{art.hash(), {}};
  outer.title.name = "Outer";
  Block locked = block_at(0, 40, 0, 4, 4);
  // The lock matters in the cut tests: a cut leaves p4 on this block alone.
  locked.locked = true;
  return viewed({
      AssetOp{art.hash(), art},
      created<BlockOp>(1, outer),
      created<BlockOp>(2, block_at(1, 1, 1, 4, 4)),
      created<BlockOp>(5, locked),
      created<PinOp>(1, pin_named(1, "in", {PinSide::West, 0})),
      created<PinOp>(2, pin_named(1, "out", {PinSide::East, 0})),
      created<PinOp>(3, pin_named(2, "deep")),
      created<PinOp>(4, pin_named(5, "fixed")),
      created<RouteOp>(1, wire(0, 1, 4)),
      created<RouteLabelOp>(1, RouteLabel{RouteId{1}, {}}),
      created<TextOp>(1, with<Text>([](Text& t) {
                        // Owned by b1, so any copy of b1 takes t1 along.
                        t.owner = BlockId{1};
                        // Quotes and a newline in the text put escaping through the
                        // write-then-read round trip.
                        t.text = "note \"quoted\"\n";
                      })),
      created<ImageOp>(1, Image{BlockId{1}, art.hash(), {}}),
      created<ImageOp>(2, Image{BlockId{}, art.hash(), {}}),
  });
}

// The closure is expanded against the view, but records are read from the document, both taken
// from the same Viewed.
Snapshot copy_of(const Viewed& v, const std::vector<Item>& items) {
  return cb::snapshot_of(v.document, Closure::of(v.view(), items));
}

// ---- the text --------------------------------------------------------------

TEST(ClipboardText, WritesTheFixedLayout) {
  // to_json returns an optional, so the comparison covers both success and the exact bytes.
  EXPECT_EQ(Clipboard::v2({}, cb::origin::Copy{}).to_json(), std::string(EMPTY_COPY));

  const std::optional<std::string> cut = Clipboard::v2({}, cb::origin::Cut{42}).to_json();
  ASSERT_TRUE(cut);
  // A Cut origin is written as an object holding its from value, not as a bare string.
  EXPECT_TRUE(cut->ends_with(R"("origin":{"Cut":{"from":42}}}})")) << *cut;

  // The largest 64-bit value must come out in full digits; a PinsV2 clipboard keeps the same
  // snapshot layout under its own tag.
  const std::optional<std::string> pins = Clipboard::pins_v2({}, cb::origin::Cut{18446744073709551615u}).to_json();
  ASSERT_TRUE(pins);
  EXPECT_TRUE(pins->starts_with(R"({"PinsV2":{"snapshot":{"blocks":[],)")) << *pins;
  EXPECT_TRUE(pins->ends_with(R"({"Cut":{"from":18446744073709551615}}}})")) << *pins;
}

TEST(ClipboardText, ACopyReadsBackEqualAndRewritesTheSameBytes) {
  Viewed v = sample();
  // Selecting b1 pulls in its child b2, giving two blocks, and the shared `art` payload appears
  // once.
  const Clipboard copied = Clipboard::v2(copy_of(v, {{ItemKind::Block, 1}, {ItemKind::Image, 2}}), cb::origin::Copy{});
  ASSERT_EQ(copied.snapshot.blocks.size(), 2u);
  ASSERT_EQ(copied.snapshot.assets.size(), 1u);

  const std::optional<std::string> text = copied.to_json();
  ASSERT_TRUE(text);
  // Blocks are written as [id, record] pairs with prefixed ids such as "b1".
  EXPECT_TRUE(text->starts_with(R"({"V2":{"snapshot":{"blocks":[["b1",{"rect":)")) << *text;
  const std::optional<Clipboard> back = Clipboard::from_json(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, copied);
  // Writing what was read must reproduce the first text exactly.
  EXPECT_EQ(back->to_json(), text);
}

TEST(ClipboardText, AnSvgPayloadThatIsNotUtf8WritesNothing) {
  Snapshot s;
  // 0xC3 is a UTF-8 lead byte, and the '>' after it is not a continuation byte, so the payload is
  // not valid UTF-8.
  s.assets.push_back(Asset::svg({'<', 0xC3, '>'}));
  // to_json gives nullopt for the whole clipboard rather than writing a partial or escaped
  // payload.
  EXPECT_EQ(Clipboard::v2(s, cb::origin::Copy{}).to_json(), std::nullopt);
}

TEST(ClipboardText, ReadsTheLenientFormsAndOnlyThem) {
  const std::string l = lists();
  struct Case {
    std::string text;
    std::optional<Clipboard> read;
  };
  const Clipboard copy = Clipboard::v2({}, cb::origin::Copy{});
  // Builds the expected empty-snapshot clipboard for a Cut from the given value.
  const auto cut = [](std::uint64_t from) { return Clipboard::v2({}, cb::origin::Cut{from}); };
  Snapshot one_pin;
  // Matches the "p7" entry below, whose empty object must read as a default Pin.
  one_pin.pins.emplace_back(PinId{7}, Pin{});
  // Accepted forms include surrounding whitespace, fields in any order, unknown fields, a snapshot
  // as eight positional lists, V2 as a [snapshot, origin] pair, Copy as {"Copy":null}, and Cut as
  // an object or a one-element array. Refused forms include two variants, an unknown variant,
  // trailing text, a missing list or field, duplicate keys, a pin id with a block prefix, a from
  // value that is negative, fractional, past 64 bits or a string, and a bare "Cut".
  const std::vector<Case> cases = {
      // Accepted.
      {std::string(EMPTY_COPY), copy},
      {" \n{\"V2\":{\"origin\":\"Copy\",\"snapshot\":" + l + "}}\t", copy},
      {R"({"V2":[)" + l + R"(,"Copy"]})", copy},
      {R"({"V2":{"snapshot":[[],[],[],[],[],[],[],[]],"origin":{"Copy":null}}})", copy},
      {R"({"V2":{"later":{"x":[1]},"snapshot":)" + l + R"(,"origin":"Copy","more":null}})", copy},
      {R"({"V2":{"snapshot":{"assets":[],"images":[],"areas":[],"texts":[],"labels":[],"routes":[],"pins":[],)"
       R"("blocks":[],"extra":1},"origin":"Copy"}})",
       copy},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":{"Cut":{"from":0}}}})", cut(0)},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":{"Cut":{"why":"x","from":42}}}})", cut(42)},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":{"Cut":[42]}}})", cut(42)},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":{"Cut":{"from":18446744073709551615}}}})",
       cut(18446744073709551615u)},
      {R"({"PinsV2":{"snapshot":{"blocks":[],"pins":[["p7",{}]],"routes":[],"labels":[],"texts":[],"areas":[],)"
       R"("images":[],"assets":[]},"origin":"Copy"}})",
       Clipboard::pins_v2(one_pin, cb::origin::Copy{})},
      // Refused.
      {"", std::nullopt},
      {"{}", std::nullopt},
      {R"("V2")", std::nullopt},
      {R"({"V3":{"snapshot":)" + l + R"(,"origin":"Copy"}})", std::nullopt},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":"Copy"},"PinsV2":{"snapshot":)" + l + R"(,"origin":"Copy"}})",
       std::nullopt},
      {std::string(EMPTY_COPY) + "x", std::nullopt},
      {R"({"V2":{"snapshot":{"blocks":[],"pins":[],"routes":[],"labels":[],"texts":[],"areas":[],"images":[]},)"
       R"("origin":"Copy"}})",
       std::nullopt},
      {R"({"V2":{"snapshot":{"blocks":[],"pins":[["b1",{}]],"routes":[],"labels":[],"texts":[],"areas":[],)"
       R"("images":[],"assets":[]},"origin":"Copy"}})",
       std::nullopt},
      {R"({"V2":{"snapshot":)" + l + "}}", std::nullopt},
      {R"({"V2":{"origin":"Copy"}})", std::nullopt},
      {R"({"V2":{"snapshot":)" + l + R"(,"snapshot":)" + l + R"(,"origin":"Copy"}})", std::nullopt},
      {R"({"V2":[)" + l + "]}", std::nullopt},
      {R"({"V2":[)" + l + R"(,"Copy",1]})", std::nullopt},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":"Cut"}})", std::nullopt},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":{"Cut":{"from":-1}}}})", std::nullopt},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":{"Cut":{"from":1.5}}}})", std::nullopt},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":{"Cut":{"from":18446744073709551616}}}})", std::nullopt},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":{"Cut":{"from":"42"}}}})", std::nullopt},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":{"Cut":{"from":1,"from":1}}}})", std::nullopt},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":{"Cut":{}}}})", std::nullopt},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":{"Cut":[]}}})", std::nullopt},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":{"Cut":[1,2]}}})", std::nullopt},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":{"Copy":1}}})", std::nullopt},
      {R"({"V2":{"snapshot":)" + l + R"(,"origin":"Paste"}})", std::nullopt},
  };
  // Refused texts must read as nullopt; the text is printed when a case fails.
  for (const Case& c : cases) EXPECT_EQ(Clipboard::from_json(c.text), c.read) << c.text;
}

// ---- snapshots ---------------------------------------------------------------

TEST(ClipboardSnapshot, CopiesTheClosureInItsOrderWithEachPayloadOnce) {
  Viewed v = sample();
  // Items are given image first, yet each list comes out in the closure's order, so i1, taken
  // through b1, comes before i2.
  const Snapshot s = copy_of(v, {{ItemKind::Image, 2}, {ItemKind::Block, 1}});
  // Flattens (id, record) pairs to raw id numbers for comparison.
  const auto ids = [](const auto& list) {
    std::vector<std::uint32_t> out;
    for (const auto& [id, record] : list) out.push_back(id.value);
    return out;
  };
  EXPECT_EQ(ids(s.blocks), (std::vector<std::uint32_t>{1, 2}));
  // p3 comes in through b2, which is nested in b1.
  EXPECT_EQ(ids(s.pins), (std::vector<std::uint32_t>{1, 2, 3}));
  // r1 is taken even though its far end, p4, is on the unselected b5, and its label x1 comes with
  // it.
  EXPECT_EQ(ids(s.routes), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(ids(s.labels), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(ids(s.texts), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(ids(s.images), (std::vector<std::uint32_t>{1, 2}));
  // Records are copied whole: the first block equals b1 in the document.
  EXPECT_EQ(s.blocks[0].second, *v.document.block(BlockId{1}));
  // Two images and an icon share one payload; b2 has no icon.
  ASSERT_EQ(s.assets.size(), 1u);
  EXPECT_EQ(s.assets[0], svg_asset("<svg/>"));
  // The payload bytes are the document's own, not re-encoded.
  EXPECT_EQ(s.assets[0].bytes(), v.document.asset(s.assets[0].hash())->bytes());
}

TEST(ClipboardSnapshot, LeavesOutRecordsAndPayloadsTheDocumentLacks) {
  Viewed v = sample();
  // The closure is edited by hand after building, so it names records the document does not have.
  Closure closure = Closure::of(v.view(), std::vector<Item>{{ItemKind::Block, 1}});
  closure.texts.push_back(TextId{99});
  // b77 goes first and t99 last; the snapshot drops both and keeps the two real blocks and t1.
  closure.blocks.insert(closure.blocks.begin(), BlockId{77});
  const Snapshot with_missing = cb::snapshot_of(v.document, closure);
  EXPECT_EQ(with_missing.blocks.size(), 2u);
  EXPECT_EQ(with_missing.texts.size(), 1u);

  // An icon whose payload is gone keeps its digest and brings no asset.
  const Asset gone = svg_asset("<gone/>");
  Block b = block_at(0, 0, 0, 4, 4);
  // The icon names a payload that was never added to the document.
  b.icon = Icon{gone.hash(), {}};
  Viewed lacking = viewed({created<BlockOp>(1, b)});
  const Snapshot s = copy_of(lacking, {{ItemKind::Block, 1}});
  ASSERT_EQ(s.blocks.size(), 1u);
  // The digest stays on the copied record even though no asset can be attached.
  EXPECT_EQ(s.blocks[0].second.icon.asset, gone.hash());
  EXPECT_TRUE(s.assets.empty());
}

TEST(ClipboardSnapshot, OriginIsTheTopLeftOfTheRootsAxisByAxis) {
  const auto image_at = [](double x, double y) {
    // Images are placed in canvas units through FracVal, unlike blocks and texts, which use grid
    // steps.
    return Image{BlockId{}, {}, {{FracVal::from_canvas(x), FracVal::from_canvas(y)}, {}}};
  };
  Snapshot nested;
  // b2 is owned by b1, which is also present, so b2 is not a root: its (1, 1) is ignored and the
  // origin is x 4 from b1 and y 2 from the text.
  nested.blocks = {{BlockId{1}, block_at(0, 4, 7, 10, 10)}, {BlockId{2}, block_at(1, 1, 1, 4, 4)}};
  nested.texts = {{TextId{1}, with<Text>([](Text& t) { t.pos = {6, 2}; })}};
  Snapshot wires_only;
  wires_only.routes = {{RouteId{1}, wire(0, 1, 2)}};
  wires_only.labels = {{RouteLabelId{1}, RouteLabel{RouteId{1}, {}}}};
  Snapshot images;
  // The case expects the half-step coordinates 22.5 and -22.5 to round away from zero, to 2 and
  // -2, giving origin (2, -2).
  images.images = {{ImageId{1}, image_at(22.5, 100)}, {ImageId{2}, image_at(100, -22.5)}};
  Snapshot owned_elsewhere;
  // Block 9 is not in the snapshot, so this pin and the area count as roots: x -3 from the pin, y
  // -1 from the area.
  owned_elsewhere.pins = {{PinId{1}, pin_named(9, "p", {}, GridRect{{-3, 5}, {2, 2}})}};
  owned_elsewhere.areas = {{AreaId{1}, with<Area>([](Area& a) { a.rect = GridRect{{8, -1}, {2, 2}}; })}};

  struct Case {
    const char* what;
    Snapshot snapshot;
    std::optional<geom::GridPoint> origin;
  };
  const std::vector<Case> cases = {
      {"a child block is not a root", nested, geom::GridPoint{4, 2}},
      {"routes and labels never count", wires_only, std::nullopt},
      {"nothing", Snapshot{}, std::nullopt},
      {"images round half away from zero", images, geom::GridPoint{2, -2}},
      {"pins and areas whose owner stayed behind", owned_elsewhere, geom::GridPoint{-3, -1}},
  };
  // Each case is checked on its own, and its label is printed on failure.
  for (const Case& c : cases) EXPECT_EQ(cb::snapshot_origin(c.snapshot), c.origin) << c.what;
}

// ---- cut -------------------------------------------------------------------

TEST(ClipboardCut, SnapshotsTheDocumentBeforeTheDeletesItPushes) {
  Viewed v = sample();
  CommitBuilder builder("");
  // Cutting b2 and t1 from 42 both returns the clipboard and records the deletes in builder.
  const Clipboard got = cb::cut(v.view(), std::vector<Item>{{ItemKind::Block, 2}, {ItemKind::Text, 1}}, 42, builder);
  EXPECT_EQ(got.kind, Clipboard::Case::V2);
  EXPECT_EQ(got.origin, cb::Origin{cb::origin::Cut{42}});
  // The snapshot equals a copy taken from the untouched document, so it is built before any delete
  // applies.
  EXPECT_EQ(got.snapshot, copy_of(v, {{ItemKind::Block, 2}, {ItemKind::Text, 1}}));
  // Deletes are pushed with the pin of b2 before b2 itself.
  EXPECT_EQ(narrated(builder), (std::vector<std::string>{"pin p3 delete", "text t1 delete", "block b2 delete"}));
  // refolded applies the builder's ops to a copy of the document, confirming that b2 is gone.
  const Document after = refolded(v.document, builder);
  EXPECT_EQ(after.block(BlockId{2}), nullptr);
}

TEST(ClipboardCut, LeavesPinsOfLockedBlocksWhereACopyTakesThem) {
  Viewed v = sample();
  CommitBuilder builder("");
  // p4 is on the locked b5 and p99 does not exist, so the cut takes nothing: an empty Cut
  // clipboard and no ops.
  const Clipboard got = cb::cut(v.view(), std::vector<Item>{{ItemKind::Pin, 4}, {ItemKind::Pin, 99}}, 7, builder);
  EXPECT_EQ(got, Clipboard::v2({}, cb::origin::Cut{7}));
  EXPECT_TRUE(builder.ops.empty());

  // A plain copy still takes p4, which shows that the lock rule holds only for cuts.
  const Snapshot copied = copy_of(v, {{ItemKind::Pin, 4}});
  ASSERT_EQ(copied.pins.size(), 1u);
  EXPECT_EQ(copied.pins[0].first, PinId{4});
}

}  // namespace
}  // namespace tavrendol::editor::edit_testing
