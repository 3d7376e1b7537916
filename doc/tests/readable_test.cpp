// What reading refuses besides the extent, as folding applies it: a string
// that is not UTF-8, a text box's width of 0, a number that names no case.
// A commit that would leave one is refused, naming what holds it and the
// field, so that every revision written from a folded document reads back.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "doc/document.hpp"
#include "doc/readable.hpp"
#include "reading_fixture.hpp"
#include "records_fixture.hpp"

namespace tavrendol::doc::testing {
namespace readable_cases {

namespace fe = fold_error;
using Case = Unreadable::Case;

// b1 with the pins p1 and p2 wired by r1, the text box t1 and the area a1.
Document fixture() {
  Content c;
  c.blocks.emplace(BlockId{1}, shared(Block{}));
  c.pins.emplace(PinId{1}, shared(pin_on(1)));
  c.pins.emplace(PinId{2}, shared(pin_on(1)));
  c.routes.emplace(RouteId{1}, shared(wire(1, 1, 2)));
  c.texts.emplace(TextId{1}, shared(with<Text>([](Text& t) { t.width = 4; })));
  c.areas.emplace(AreaId{1}, shared(Area{}));
  return Document(std::move(c));
}

Role role(int n) { return static_cast<Role>(n); }

const std::string ACCENTS =
    "one of `Accent0`, `Accent1`, `Accent2`, `Accent3`, `Accent4`, `Accent5`, `Accent6`, `Accent7`, `Accent8`";
const std::string NOT_UTF8 = "invalid unicode code point";
// A number where a case's name belongs.
const std::string NO_NAME = "expected value";

struct Row {
  const char* what;
  // The operation with the value reading refuses (true) or with one near it
  // that reads (false).
  std::function<OpCodes(bool)> op;
  EntityRef holder;
  Unreadable why;
  // Reading's refusal of the text the writer writes for it; none where the
  // store keeps the value outside the text.
  std::optional<std::string> read;
};

std::vector<Row> rows() {
  auto text = [](auto set) {
    return [set](bool bad) { return created<TextOp>(5, with<Text>([&](Text& t) { set(t, bad); })); };
  };
  auto pin = [](auto set) {
    return [set](bool bad) {
      return created<PinOp>(5, with<Pin>([&](Pin& p) {
        p.owner = BlockId{1};
        set(p, bad);
      }));
    };
  };
  auto block = [](auto set) {
    return [set](bool bad) { return created<BlockOp>(5, with<Block>([&](Block& b) { set(b, bad); })); };
  };
  const EntityRef b5{BlockId{5}}, p5{PinId{5}}, r5{RouteId{5}}, t5{TextId{5}}, t1{TextId{1}}, a1{AreaId{1}};
  const Asset odd(static_cast<Asset::Kind>(2), std::make_shared<const Bytes>(Bytes{'<', 's', '/', '>'}));
  return {
      {"a text box's width of 0", text([](Text& t, bool bad) { t.width = bad ? 0u : 1u; }), t5,
       {Case::Zero, "width", "invalid value: integer `0`, expected a nonzero u32"},
       "invalid value: integer `0`, expected a nonzero u32"},
      {"a text ending inside a character", text([](Text& t, bool bad) { t.text = bad ? "ab\xC3" : "ab\xC3\xA9"; }), t5,
       {Case::NotUtf8, "text", "incomplete utf-8 byte sequence from index 2"}, NOT_UTF8},
      {"a text set by an update to a lone continuation byte",
       [](bool bad) { return updated<TextOp>(1, text_update::Text{bad ? "x\x80y" : "x\xC2\x80y"}); }, t1,
       {Case::NotUtf8, "text", "invalid utf-8 sequence of 1 bytes from index 1"}, NOT_UTF8},
      {"a pin's name of one byte 255", pin([](Pin& p, bool bad) { p.name = bad ? "\xFF" : "\xC3\xBF"; }), p5,
       {Case::NotUtf8, "name", "invalid utf-8 sequence of 1 bytes from index 0"}, NOT_UTF8},
      {"a pin's type spelled with a surrogate",
       pin([](Pin& p, bool bad) { p.type_name = bad ? "bit\xED\xA0\x80" : "bit\xED\x9F\xBF"; }), p5,
       {Case::NotUtf8, "type_name", "invalid utf-8 sequence of 1 bytes from index 3"}, NOT_UTF8},
      {"a pin's tag in an overlong form", pin([](Pin& p, bool bad) { p.tag = bad ? "\xC0\xAF" : "/"; }), p5,
       {Case::NotUtf8, "tag", "invalid utf-8 sequence of 1 bytes from index 0"}, NOT_UTF8},
      {"a route's name past U+10FFFF",
       [](bool bad) {
         return created<RouteOp>(5, with<Route>([&](Route& r) {
           r = wire(1, 1, 2);
           r.name = bad ? "\xF4\x90\x80\x80" : "\xF4\x8F\xBF\xBF";
         }));
       },
       r5, {Case::NotUtf8, "name", "invalid utf-8 sequence of 1 bytes from index 0"}, NOT_UTF8},
      {"a block's title", block([](Block& b, bool bad) { b.title.name = bad ? "A\xE2\x82" : "A\xE2\x82\xAC"; }), b5,
       {Case::NotUtf8, "title.name", "incomplete utf-8 byte sequence from index 1"}, NOT_UTF8},
      {"an area's title set by an update",
       [](bool bad) { return updated<AreaOp>(1, area_update::Title{label_update::Name{bad ? "\xFE" : "~"}}); }, a1,
       {Case::NotUtf8, "title.name", "invalid utf-8 sequence of 1 bytes from index 0"}, NOT_UTF8},
      {"a block's accent past the last", block([](Block& b, bool bad) { b.role = role(bad ? 9 : 8); }), b5,
       {Case::NoSuchCase, "role", "unknown variant number 9, expected " + ACCENTS}, NO_NAME},
      {"a type label's side", block([](Block& b, bool bad) { b.type_label.side = static_cast<LabelSide>(bad ? 3 : 2); }),
       b5, {Case::NoSuchCase, "type_label.side", "unknown variant number 3, expected one of `Top`, `Center`, `Bottom`"},
       NO_NAME},
      {"a pin slot's side",
       pin([](Pin& p, bool bad) { p.slot = PinSlot{static_cast<PinSide>(bad ? 2 : 1), 7}; }), p5,
       {Case::NoSuchCase, "slot.side", "unknown variant number 2, expected `West` or `East`"}, NO_NAME},
      {"a pin's direction", pin([](Pin& p, bool bad) { p.dir = static_cast<PinDir>(bad ? 255 : 2); }), p5,
       {Case::NoSuchCase, "dir", "unknown variant number 255, expected one of `Input`, `InOut`, `Output`"}, NO_NAME},
      {"a port's accent", pin([](Pin& p, bool bad) { p.port_accent = role(bad ? 10 : 0); }), p5,
       {Case::NoSuchCase, "port_accent", "unknown variant number 10, expected " + ACCENTS}, NO_NAME},
      {"a route's accent set by an update",
       [](bool bad) { return updated<RouteOp>(1, route_update::Role{role(bad ? 9 : 1)}); }, EntityRef{RouteId{1}},
       {Case::NoSuchCase, "role", "unknown variant number 9, expected " + ACCENTS}, NO_NAME},
      {"a text box's accent", text([](Text& t, bool bad) { t.role = role(bad ? 128 : 3); }), t5,
       {Case::NoSuchCase, "role", "unknown variant number 128, expected " + ACCENTS}, NO_NAME},
      {"the document's name", [](bool bad) { return set_name(bad ? "plan \xFF" : "plan \xC3\x9C"); },
       EntityRef{DocumentRef{}}, {Case::NotUtf8, "name", "invalid utf-8 sequence of 1 bytes from index 5"}, NOT_UTF8},
      {"an asset of no kind the store files",
       [odd](bool bad) { return add_asset(bad ? odd : Asset::svg(Bytes{'<', 's', '/', '>'})); },
       EntityRef{odd.hash()}, {Case::NoSuchCase, "kind", "unknown variant number 2, expected `svg` or `png`"},
       std::nullopt},
  };
}

// Near the value a record folds and reads back equal; with it the fold
// refuses it naming what holds it and where, and reading refuses the text
// the writer writes for the same record.
TEST(Readable, FoldingRefusesEachValueThatReadingRefuses) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.what);
    const Document source = fixture();

    auto near = source.try_apply(commit_of({row.op(false)}));
    ASSERT_TRUE(near.has_value()) << near.error().message();
    auto read = read_back(near->without_assets());
    ASSERT_TRUE(read.has_value()) << read.error().text();
    EXPECT_EQ(read->content(), near->without_assets().content());

    auto refused = source.try_apply(commit_of({row.op(true)}));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), (FoldError{fe::UnreadableValue{row.holder, row.why}})) << refused.error().message();
    const std::string holder =
        std::holds_alternative<DocumentRef>(row.holder) ? "the document" : to_string(row.holder);
    EXPECT_EQ(refused.error().message(), holder + " would not read back: " + row.why.message());

    if (!row.read) continue;
    auto unread = read_back(Document(unchecked(source, row.op(true))));
    ASSERT_FALSE(unread.has_value());
    EXPECT_EQ(unread.error().message, *row.read);
  }
}

// The fold names the first thing wrong: references before values, a record's
// values in the order reading meets them (so an extent's refusal can come
// first), the top before the name; and it judges what the whole commit
// leaves, so a value put right again, or a record deleted again, folds.
// Everything else a string may hold reads back as it is.
TEST(Readable, FoldingJudgesWhatTheCommitLeavesInReadingOrder) {
  const Unreadable width0{Case::Zero, "width", "invalid value: integer `0`, expected a nonzero u32"};
  struct Row {
    const char* what;
    std::vector<OpCodes> ops;
    std::optional<FoldError> error;
  } rows[] = {
      {"a record's references before its values",
       {created<PinOp>(5, with<Pin>([](Pin& p) {
          p.owner = BlockId{9};
          p.name = "\xFF";
        }))},
       FoldError{fe::InvalidPinOwner{PinId{5}, BlockId{9}}}},
      {"a rectangle past the extent before the accent after it",
       {created<BlockOp>(5, with<Block>([](Block& b) {
          b.rect.top_left.x = 1048577;
          b.role = role(9);
        }))},
       FoldError{fe::RecordOutOfExtent{EntityRef{BlockId{5}}, OutOfExtent{OutOfExtent::Case::Coordinate, 1048577}}}},
      {"a pin slot's side before its offset",
       {created<PinOp>(5, with<Pin>([](Pin& p) { p.slot = PinSlot{static_cast<PinSide>(7), 1048577}; }))},
       FoldError{fe::UnreadableValue{EntityRef{PinId{5}},
                                     {Case::NoSuchCase, "slot.side", "unknown variant number 7, expected `West` or `East`"}}}},
      {"a title before the type label",
       {created<BlockOp>(5, with<Block>([](Block& b) {
          b.type_label.name = "\xFF";
          b.title.name = "\x80";
        }))},
       FoldError{fe::UnreadableValue{EntityRef{BlockId{5}},
                                     {Case::NotUtf8, "title.name", "invalid utf-8 sequence of 1 bytes from index 0"}}}},
      {"the top before the name", {set_name("\xFF"), set_top(9)}, FoldError{fe::InvalidTop{BlockId{9}}}},
      {"records in operation order",
       {created<TextOp>(5, with<Text>([](Text& t) { t.width = 0; })), updated<PinOp>(1, pin_update::Tag{"\xFF"})},
       FoldError{fe::UnreadableValue{EntityRef{TextId{5}}, width0}}},
      {"a name put right later in the commit", {set_name("\xFF"), set_name("plan")}, std::nullopt},
      {"a name spoiled later in the commit", {set_name("plan"), set_name("\xC3")},
       FoldError{fe::UnreadableValue{DocumentRef{}, {Case::NotUtf8, "name", "incomplete utf-8 byte sequence from index 0"}}}},
      {"a text box made with width 0 and deleted again",
       {created<TextOp>(5, with<Text>([](Text& t) { t.width = 0; })), deleted<TextOp>(5)}, std::nullopt},
      {"a width cleared by an update of 0", {updated<TextOp>(1, text_update::Width{0})}, std::nullopt},
      {"control characters, NUL and U+007F in names and texts",
       {set_name(std::string("a\0b\x01\x1F\x7F", 6)),
        created<TextOp>(5, with<Text>([](Text& t) { t.text = std::string("\0\t\n\"\\\xF0\x9F\x98\x80", 9); }))},
       std::nullopt},
      {"an SVG payload that is not UTF-8", {add_asset(svg_asset("<svg>\xFF</svg>"))}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    expect_refused_or_read_back(fixture(), row.ops, row.error);
  }
}

TEST(Readable, DebugFormNamesTheHolderTheCaseAndTheField) {
  const Unreadable bad_side{Case::NoSuchCase, "slot.side", "unknown variant number 2, expected `West` or `East`"};
  EXPECT_EQ(debug_string(FoldError{fe::UnreadableValue{EntityRef{PinId{3}}, bad_side}}),
            "UnreadableValue(p3, NoSuchCase(slot.side))");
  EXPECT_EQ(debug_string(FoldError{fe::UnreadableValue{DocumentRef{}, {Case::NotUtf8, "name", "…"}}}),
            "UnreadableValue(document, NotUtf8(name))");
}

}  // namespace readable_cases
}  // namespace tavrendol::doc::testing
