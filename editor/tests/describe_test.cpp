/*
 * Tests Label::describing, which turns a document, its index and a list of operations into a
 * history sentence. Owned labels come back unchanged. Verb labels are capitalised and followed
 * either by a count of distinct records with a plural noun, or by a phrase naming the single
 * record involved. diagram() builds one fixed document, and check() runs every row against it with
 * a matching index. The last tests cover renames, text excerpts and the helpers bare, called,
 * nonblank and between.
 */
#include "editor/edit/describe.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doc/document.hpp"
#include "doc/index.hpp"
#include "editor/tests/edit_fixture.hpp"

namespace tavrendol::editor::edit {
namespace describe_cases {

using namespace edit_testing;

// "Adder 1" (b1) with pin cout (p1), "Adder 2" (b2) with pin cin (p2),
// a block titled with blanks (b3) with pins "  " (p3) and "a" (p4), wired
// by r1 (p1 → p2, named "carry"); a text, an area titled "Zone", an image
// and a route label.
Document diagram() {
  // Content is filled directly, so ids and owners are exactly as written here.
  Content c;
  // "x" is the diagram's name, as the document rename row shows.
  c.title_block = {"x", BlockId{}};
  c.blocks.emplace(BlockId{1}, shared(titled(0, "Adder 1")));
  c.blocks.emplace(BlockId{2}, shared(titled(0, "Adder 2")));
  // A title of only blanks is treated as untitled, both in route ends and in between().
  c.blocks.emplace(BlockId{3}, shared(titled(0, "   ")));
  c.pins.emplace(PinId{1}, shared(pin_named(1, "cout")));
  c.pins.emplace(PinId{2}, shared(pin_named(2, "cin")));
  c.pins.emplace(PinId{3}, shared(pin_named(3, "  ")));
  c.pins.emplace(PinId{4}, shared(pin_named(3, "a")));
  // Padded with spaces to show that rename labels trim the old name as well as the new one.
  Pin spaced = pin_named(3, "  old  ");
  c.pins.emplace(PinId{5}, shared(spaced));
  Route r;
  r.name = "carry";
  r.from = PinId{1};
  r.to = PinId{2};
  c.routes.emplace(RouteId{1}, shared(r));
  Text t;
  // Deleting this text keeps its inner spaces and trims only the ends.
  t.text = "  hello   world ";
  c.texts.emplace(TextId{1}, shared(t));
  Area a;
  a.title.name = "Zone";
  c.areas.emplace(AreaId{1}, shared(a));
  c.images.emplace(ImageId{1}, shared(Image{}));
  c.route_labels.emplace(RouteLabelId{1}, shared(RouteLabel{RouteId{1}, {}}));
  return Document(std::move(c));
}

// Each helper builds a single operation on one record by number, keeping the rows short.
OpCodes del_block(std::uint32_t id) { return BlockOp{BlockId{id}, Delete{}}; }
OpCodes del_pin(std::uint32_t id) { return PinOp{PinId{id}, Delete{}}; }
OpCodes del_route(std::uint32_t id) { return RouteOp{RouteId{id}, Delete{}}; }
OpCodes pin_update_op(std::uint32_t id, PinUpdate u) { return PinOp{PinId{id}, Update<PinUpdate>{std::move(u)}}; }
OpCodes block_update_op(std::uint32_t id, BlockUpdate u) {
  return BlockOp{BlockId{id}, Update<BlockUpdate>{std::move(u)}};
}
OpCodes text_content(std::uint32_t id, std::string content) {
  return TextOp{TextId{id}, Update<TextUpdate>{text_update::Text{std::move(content)}}};
}
// An asset operation names no record, so it is skipped when choosing between a count and a single
// phrase.
OpCodes asset_op() { return AssetOp{{}, Asset::svg(Bytes{'<', 's', 'v', 'g', '/', '>'})}; }

struct Row {
  const char* what;
  Label label;
  std::vector<OpCodes> ops;
  std::string expected;
};

// The index is built from this same document, so pin owners and route ends resolve within one
// snapshot for all rows.
void check(const std::vector<Row>& rows) {
  const Document document = diagram();
  const DocIndex index = DocIndex::of(document);
  for (const Row& row : rows)
    EXPECT_EQ(row.label.describing({document, index}, row.ops), row.expected) << row.what;
}

// Records of different kinds are counted as "shapes". Two updates to one block give the
// single-record phrase. No operations, or assets alone, give "Edit the drawing". Verbs are
// upper-cased per character beyond ASCII: "ß" becomes "SS" and "é" becomes "É".
TEST(HistoryLabel, CountsAndKinds) {
  Route new_route;
  new_route.from = PinId{1};
  new_route.to = PinId{2};
  check({
      {"owned text unchanged", Label::owned("Generated"), {del_block(1)}, "Generated"},
      {"two blocks", Label::verb("delete"), {del_block(1), del_block(2)}, "Delete 2 blocks"},
      {"mixed kinds are shapes", Label::verb("delete"), {del_block(3), del_pin(3), del_route(1)}, "Delete 3 shapes"},
      {"one entity named twice", Label::verb("move"),
       {block_update_op(1, block_update::Title{label_update::Offset{}}),
        block_update_op(1, block_update::Title{label_update::Side{}})},
       "Move block “Adder 1”"},
      {"assets only", Label::verb("edit"), {asset_op()}, "Edit the drawing"},
      {"assets are no entity", Label::verb("delete"), {asset_op(), del_pin(1), asset_op()}, "Delete pin “cout”"},
      {"no operations", Label::verb("edit"), {}, "Edit the drawing"},
      {"document update other than the name", Label::verb("edit"), {DocumentUpdate{document_update::SetTop{}}},
       "Edit the diagram"},
      {"route by its ends", Label::verb("delete"), {del_route(1)},
       "Delete route “carry” from Adder 1:cout to Adder 2:cin"},
      {"missing route", Label::verb("delete"), {del_route(9)}, "Delete untitled route"},
      {"missing block", Label::verb("delete"), {del_block(9)}, "Delete untitled block"},
      {"new route, its name unused", Label::verb("add"), {RouteOp{RouteId{7}, Create<Route>{new_route}}},
       "Add route from Adder 1:cout to Adder 2:cin"},
      {"text box delete shows its whole trimmed content", Label::verb("delete"), {TextOp{TextId{1}, Delete{}}},
       "Delete text “hello   world”"},
      {"area", Label::verb("recolour"), {AreaOp{AreaId{1}, Update<AreaUpdate>{area_update::Role{}}}},
       "Recolour area “Zone”"},
      {"image", Label::verb("delete"), {ImageOp{ImageId{1}, Delete{}}}, "Delete image"},
      {"route label", Label::verb("move"), {RouteLabelOp{RouteLabelId{1}, Delete{}}}, "Move route label"},
      {"verb upper-cased beyond ASCII", Label::verb("ßet"), {ImageOp{ImageId{1}, Delete{}}}, "SSet image"},
      {"verb upper-cased when not a letter", Label::verb("éditer"), {del_block(9)}, "Éditer untitled block"},
  });
}

// A paste, cut or delete may name the same record many times over, among
// many others: each record counts once, a block and a pin of the same
// number are two, and a lone record is phrased from the first operation
// that names it.
TEST(HistoryLabel, RepeatedRecordsCountOnce) {
  // Three rounds over the 500 largest 32-bit ids make 1500 operations but only 500 distinct
  // blocks.
  std::vector<OpCodes> many;
  for (std::uint32_t round = 0; round < 3; ++round)
    for (std::uint32_t id = 4294967295u; id > 4294967295u - 500; --id) many.push_back(del_block(id));
  std::vector<OpCodes> many_and_a_pin = many;
  // A pin with the same number as a block is a separate record, making 501 shapes.
  many_and_a_pin.push_back(del_pin(4294967295u));
  check({
      {"repeats among others", Label::verb("paste"), {del_block(2), del_block(1), del_block(2), del_block(1)},
       "Paste 2 blocks"},
      {"the same number in two kinds", Label::verb("delete"), {del_block(1), del_pin(1), del_block(1)},
       "Delete 2 shapes"},
      {"one record behind an asset, repeated", Label::verb("paste"),
       {asset_op(), pin_update_op(1, pin_update::Name{"x"}), del_pin(1), asset_op()}, "Paste pin “cout” to “x”"},
      {"hundreds of records, each thrice", Label::verb("cut"), many, "Cut 500 blocks"},
      {"and one pin more", Label::verb("cut"), many_and_a_pin, "Cut 501 shapes"},
  });
}

// p4 sits on b3, whose title is blank, and p9 does not exist. Each missing or blank part falls
// back to its own "untitled" word.
TEST(HistoryLabel, NewRouteEndsWithBlankOrMissingNames) {
  Route r;
  r.from = PinId{4};
  r.to = PinId{9};
  check({{"blank block title, missing pin", Label::verb("add"), {RouteOp{RouteId{7}, Create<Route>{r}}},
          "Add route from untitled block:a to untitled block:untitled pin"}});
}

// A blank or missing old name turns the verb into "Name" with only the new name. A blank new name
// drops the "to" part. Several records keep the verb with a count.
TEST(HistoryLabel, Renames) {
  check({
      {"rename", Label::verb("Rename"), {pin_update_op(4, pin_update::Name{"b"})}, "Rename pin “a” to “b”"},
      {"old name blank gives Name", Label::verb("Rename"), {pin_update_op(3, pin_update::Name{"b"})},
       "Name pin “b”"},
      {"new name blank is no rename", Label::verb("Rename"), {pin_update_op(4, pin_update::Name{"  "})},
       "Rename pin “a”"},
      {"both names trimmed", Label::verb("Rename"), {pin_update_op(5, pin_update::Name{" new "})},
       "Rename pin “old” to “new”"},
      {"missing record gives Name", Label::verb("Rename"), {pin_update_op(9, pin_update::Name{"b"})},
       "Name pin “b”"},
      {"document name", Label::verb("rename"), {DocumentUpdate{document_update::SetName{"y"}}},
       "Rename diagram “x” to “y”"},
      {"block title", Label::verb("rename"),
       {block_update_op(1, block_update::Title{label_update::Name{"Sum"}})}, "Rename block “Adder 1” to “Sum”"},
      {"block type on a block without one", Label::verb("rename"),
       {block_update_op(1, block_update::TypeLabel{label_update::Name{"ALU"}})}, "Name block type “ALU”"},
      {"pin type", Label::verb("rename"), {pin_update_op(1, pin_update::TypeName{"bit"})}, "Name pin type “bit”"},
      {"pin tag", Label::verb("rename"), {pin_update_op(1, pin_update::Tag{"t"})}, "Name pin tag “t”"},
      {"route", Label::verb("rename"), {RouteOp{RouteId{1}, Update<RouteUpdate>{route_update::Name{"c2"}}}},
       "Rename route “carry” to “c2”"},
      {"area", Label::verb("rename"),
       {AreaOp{AreaId{1}, Update<AreaUpdate>{area_update::Title{label_update::Name{"Z2"}}}}},
       "Rename area “Zone” to “Z2”"},
      {"a rename among several entities keeps the verb", Label::verb("Rename"),
       {pin_update_op(3, pin_update::Name{"b"}), pin_update_op(4, pin_update::Name{"c"})}, "Rename 2 pins"},
  });
}

// Excerpts allow at most 40 characters. At 41, the text is cut to 39 characters and "…" is added.
// In the third row, 38 y's plus " abc" cut at 39 ends in a space, which is dropped before the
// ellipsis.
TEST(HistoryLabel, TextContentExcerpts) {
  const std::string forty(40, 'x');
  const std::string thirty_eight(38, 'y');
  check({
      {"exactly 40 characters whole", Label::verb("edit"), {text_content(1, forty)}, "Edit text to “" + forty + "”"},
      {"41 characters cut to 39 and an ellipsis", Label::verb("edit"), {text_content(1, forty + "z")},
       "Edit text to “" + std::string(39, 'x') + "…”"},
      {"39th character a space is dropped", Label::verb("edit"), {text_content(1, thirty_eight + " abc")},
       "Edit text to “" + thirty_eight + "…”"},
      {"characters, not bytes", Label::verb("edit"), {text_content(1, "ä" + std::string(39, 'x'))},
       "Edit text to “ä" + std::string(39, 'x') + "”"},
      {"runs of white space joined by one space", Label::verb("edit"), {text_content(1, " a \t\n b\u3000\u3000c ")},
       "Edit text to “a b c”"},
      {"only white space", Label::verb("edit"), {text_content(1, " \t\n ")}, "Edit text"},
  });
}

// bare trims and falls back to "untitled <kind>". called quotes nonblank names. nonblank also
// trims non-ASCII spaces such as the no-break space and em space. between uses fallbacks for b3's
// blank title and p3's blank name.
TEST(HistoryLabel, BareCalledNonblank) {
  EXPECT_EQ(bare("block", "  Adder "), "Adder");
  EXPECT_EQ(bare("block", " \t"), "untitled block");
  EXPECT_EQ(bare("block", std::nullopt), "untitled block");
  EXPECT_EQ(called("pin", "a"), "pin “a”");
  EXPECT_EQ(called("pin", ""), "untitled pin");
  EXPECT_EQ(nonblank(std::optional<std::string_view>("\u00A0x\u2003")), std::optional<std::string_view>("x"));
  EXPECT_EQ(nonblank(std::nullopt), std::nullopt);
  const Document document = diagram();
  EXPECT_EQ(between(document, PinId{1}, PinId{3}), "from Adder 1:cout to untitled block:untitled pin");
}

}  // namespace
}  // namespace tavrendol::editor::edit
