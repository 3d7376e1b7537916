/*
 * Exercises the JSON codec of the document records through to_text and read_text. Default records
 * write as {}, and set fields are written in declared order with default values left out. Reading
 * takes keys in any order, skips unknown keys, rejects repeated ones and also accepts a positional
 * array form. Error cases compare the full message with its line and column, which the outcome and
 * rewritten helpers return in place of a value.
 */
#include <gtest/gtest.h>

#include <string>

#include "doc/block_model.hpp"
#include "doc/json/block_model.hpp"
#include "doc/json/text.hpp"
#include "json_support.hpp"

namespace tavrendol::doc::json {
namespace json_records_cases {

using testing::outcome;
using testing::rewritten;

// Every default record writes as {}. Reading accepts whitespace inside the braces. Route also
// reads from an empty array, which is the positional form with every field left at its default.
TEST(JsonRecords, DefaultRecordsAreEmptyObjectsBothWays) {
  EXPECT_EQ(to_text(Block{}), "{}");
  EXPECT_EQ(to_text(Pin{}), "{}");
  EXPECT_EQ(to_text(Route{}), "{}");
  EXPECT_EQ(to_text(Text{}), "{}");
  EXPECT_EQ(to_text(Area{}), "{}");
  EXPECT_EQ(to_text(Image{}), "{}");
  EXPECT_EQ(to_text(Icon{}), "{}");
  EXPECT_EQ(to_text(RouteLabel{}), "{}");
  EXPECT_EQ(*read_text<Block>("{}"), Block{});
  EXPECT_EQ(*read_text<Pin>(" { } "), Pin{});
  EXPECT_EQ(*read_text<Route>("[]"), Route{});
  EXPECT_EQ(*read_text<Text>("{}"), Text{});
  EXPECT_EQ(*read_text<Area>("{}"), Area{});
  EXPECT_EQ(*read_text<Image>("{}"), Image{});
  EXPECT_EQ(*read_text<RouteLabel>("{}"), RouteLabel{});
}

TEST(JsonRecords, EveryFieldIsWrittenInDeclaredOrderWhenNotDefault) {
  // Every Pin field is set away from its default so that none is left out, and the text must read
  // back to an equal pin.
  Pin pin;
  pin.owner = BlockId(3);
  pin.name = "a";
  pin.type_name = "bit";
  pin.tag = "t";
  pin.tag_hidden = true;
  pin.rect = GridRect{{1, 2}, {3, 4}};
  pin.slot = {PinSide::East, 2};
  pin.dir = PinDir::Output;
  pin.port_accent = Role::Accent8;
  pin.flip_lr = true;
  const std::string pin_text =
      R"({"owner":"b3","name":"a","type_name":"bit","tag":"t","tag_hidden":true,)"
      R"("rect":{"top_left":{"x":1,"y":2},"size":{"w":3,"h":4}},"slot":{"side":"East","offset":2},)"
      R"("dir":"Output","port_accent":"Accent8","flip_lr":true})";
  EXPECT_EQ(to_text(pin), pin_text);
  EXPECT_EQ(*read_text<Pin>(pin_text), pin);

  Block block;
  block.parent = BlockId(1);
  block.rect = GridRect{{-12, -12}, {816, 816}};
  block.locked = true;
  block.role = Role::Accent2;
  // Only the last asset byte is set, which gives 62 zeros and then 01: each byte of the asset is
  // written, in order, as two hex digits.
  block.icon.asset.bytes[31] = 1;
  block.icon.rect.size.w = FracVal{16777216};
  block.title.name = "scale_50x50";
  block.type_label.hidden = true;
  const std::string block_text = R"({"parent":"b1","rect":{"top_left":{"x":-12,"y":-12},"size":{"w":816,"h":816}},)"
                                 R"("locked":true,"role":"Accent2","icon":{"asset":")" +
                                 std::string(62, '0') +
                                 R"(01","rect":{"size":{"w":16777216}}},"title":{"name":"scale_50x50"},)"
                                 R"("type_label":{"hidden":true}})";
  EXPECT_EQ(to_text(block), block_text);
  EXPECT_EQ(*read_text<Block>(block_text), block);

  Route route;
  route.owner = BlockId(1);
  route.name = "carry";
  route.role = Role::Accent1;
  // Each waypoint leaves out its own default members: the second keeps only locked, and the third
  // keeps only x because its y is 0.
  route.waypoints = {Waypoint{{1, 2}, false}, Waypoint{{0, 0}, true}, Waypoint{{-3, 0}, false}};
  route.from = PinId(5);
  route.to = PinId(6);
  const std::string route_text =
      R"({"owner":"b1","name":"carry","role":"Accent1","waypoints":[{"pos":{"x":1,"y":2}},{"locked":true},)"
      R"({"pos":{"x":-3}}],"from":"p5","to":"p6"})";
  EXPECT_EQ(to_text(route), route_text);
  EXPECT_EQ(*read_text<Route>(route_text), route);

  Text text{BlockId(2), "note", GridPoint{4, 5}, Role::Accent3, 12u};
  EXPECT_EQ(to_text(text), R"({"owner":"b2","text":"note","pos":{"x":4,"y":5},"role":"Accent3","width":12})");
  Area area;
  area.owner = BlockId(2);
  area.title.name = "frame";
  EXPECT_EQ(to_text(area), R"({"owner":"b2","title":{"name":"frame"}})");
  EXPECT_EQ(to_text(RouteLabel{RouteId(4), FracVal{-5}}), R"({"owner":"r4","pos":-5})");
}

// A nested field is left out only when its whole value is default. When it is written, its own
// default members are still left out one by one, as the zero slot offset shows here.
TEST(JsonRecords, WholeValuesDecideWhatIsLeftOut) {
  Pin pin;
  pin.slot.side = PinSide::East;
  EXPECT_EQ(to_text(pin), R"({"slot":{"side":"East"}})");
  Block block;
  block.icon.rect.top_left.x = FracVal{1};
  EXPECT_EQ(to_text(block), R"({"icon":{"rect":{"top_left":{"x":1}}}})");
  // Only the rect was written, yet the icon read back is none, so a nonzero rect alone does not
  // make it otherwise.
  EXPECT_TRUE(read_text<Block>(to_text(block))->icon.is_none());
  block = Block{};
  block.title.hidden = true;
  EXPECT_EQ(to_text(block), R"({"title":{"hidden":true}})");
  Icon icon;
  icon.rect.size.h = FracVal{2};
  EXPECT_EQ(to_text(icon), R"({"rect":{"size":{"h":2}}})");
  // A zero pos equals the default and is left out, leaving only the owner.
  EXPECT_EQ(to_text(RouteLabel{RouteId(1), FracVal{0}}), R"({"owner":"r1"})");
}

// Keys are matched to fields by name, so rewriting turns any key order into declared order. The
// pos field also reads from the two-element array [x, y].
TEST(JsonRecords, KeysInAnyOrderReadTheSameRecord) {
  EXPECT_EQ(rewritten<Route>(R"({"to":"p2","from":"p1","name":"n","owner":"b1"})"),
            R"({"owner":"b1","name":"n","from":"p1","to":"p2"})");
  EXPECT_EQ(rewritten<Text>(R"({"width":3,"role":"Accent1","pos":[1,2],"text":"t","owner":"b1"})"),
            R"({"owner":"b1","text":"t","pos":{"x":1,"y":2},"role":"Accent1","width":3})");
  // An accent given as a one-member object is written back as its name.
  EXPECT_EQ(rewritten<Route>(R"({"role":{"Accent4":null}})"), R"({"role":"Accent4"})");
}

// Unknown keys are skipped whatever their value, and a repeated unknown key is not a duplicate.
// Keys match by exact case, so Name and NAME are unknown as well.
TEST(JsonRecords, UnknownKeysAreSkippedAndNotWrittenBack) {
  EXPECT_EQ(rewritten<Pin>(R"({"later":{"a":[1,2]},"name":"x","later":[{}],"Name":"y","NAME":null})"),
            R"({"name":"x"})");
  EXPECT_EQ(rewritten<Text>(R"({"future":[1,{"b":true}],"text":"t"})"), R"({"text":"t"})");
}

// A repeat is reported at the end of the second key, before its value is read: in the first case
// the second "locked" spans columns 16 to 23. That is why the Text case, whose second value has
// another type, still gets the duplicate message.
TEST(JsonRecords, ARepeatedKeyFailsEvenWithAnEqualValue) {
  EXPECT_EQ(outcome<Block>(R"({"locked":true,"locked":true})"), "duplicate field `locked` at line 1 column 23");
  EXPECT_EQ(outcome<Pin>(R"({"name":"a","name":"a"})"), "duplicate field `name` at line 1 column 18");
  EXPECT_EQ(outcome<Text>(R"({"text":"a","text":1})"), "duplicate field `text` at line 1 column 18");
}

// In the array form, element i fills the i-th declared field, and missing trailing fields keep
// their defaults. Route has six fields, so in the second row the seventh element, which starts at
// column 36, counts as trailing characters. A comma after the sixth element is reported as a
// trailing comma where the closing bracket stands, at the same column.
TEST(JsonRecords, ArrayFormsTakeFieldsInOrderAndDefaultTheRest) {
  // Text has five fields, so the sixth element at column 29 is trailing, while null in the width
  // place reads as no width. Area's title is itself read from an array, and its third element 0 is
  // a default, so it is not written back.
  struct Row {
    std::string got;
    std::string expected;
  } rows[] = {
      {rewritten<Route>(R"(["b4","bus","Accent2"])"), R"({"owner":"b4","name":"bus","role":"Accent2"})"},
      {rewritten<Route>(R"(["b4","bus","Accent2",[],"p1","p2","extra"])"),
       "trailing characters at line 1 column 36"},
      {rewritten<Route>(R"(["b4","bus","Accent2",[],"p1","p2",])"), "trailing comma at line 1 column 36"},
      {rewritten<Text>(R"(["b1","t",{"x":1},"Accent1",7])"),
       R"({"owner":"b1","text":"t","pos":{"x":1},"role":"Accent1","width":7})"},
      {rewritten<Text>(R"(["b1","t"])"), R"({"owner":"b1","text":"t"})"},
      {rewritten<Text>(R"(["b1","t",{},"Accent0",null,1])"), "trailing characters at line 1 column 29"},
      {rewritten<Block>(R"(["b1",[[1,1],[2,2]],true])"),
       R"({"parent":"b1","rect":{"top_left":{"x":1,"y":1},"size":{"w":2,"h":2}},"locked":true})"},
      {rewritten<RouteLabel>(R"(["r2",16777216])"), R"({"owner":"r2","pos":16777216})"},
      {rewritten<Area>(R"(["b1",{},"Accent5",["T","Center",0,true]])"),
       R"({"owner":"b1","role":"Accent5","title":{"name":"T","side":"Center","hidden":true}})"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.got, row.expected);
}

// A value of the wrong JSON type names the expected kind, or the struct name for records, at the
// column where the value ends: in {"name":null} the null ends at column 12. Enum fields differ:
// null or an integer gives only "expected value", at the value's first character. Variant names
// are case-sensitive, and the one-member object form {"InOut":null} is accepted.
TEST(JsonRecords, FieldValuesOfTheWrongKindNameTheirExpectation) {
  struct Row {
    std::string got;
    std::string expected;
  } rows[] = {
      {outcome<Pin>(R"({"name":null})"), "invalid type: null, expected a string at line 1 column 12"},
      {outcome<Pin>(R"({"tag_hidden":null})"), "invalid type: null, expected a boolean at line 1 column 18"},
      {outcome<Pin>(R"({"flip_lr":"yes"})"), "invalid type: string \"yes\", expected a boolean at line 1 column 16"},
      {outcome<Pin>(R"({"dir":null})"), "expected value at line 1 column 8"},
      {outcome<Pin>(R"({"dir":"Output"})"), "ok"},
      {outcome<Pin>(R"({"dir":"output"})"),
       "unknown variant `output`, expected one of `Input`, `InOut`, `Output` at line 1 column 15"},
      {outcome<Pin>(R"({"dir":{"InOut":null}})"), "ok"},
      {outcome<Pin>(R"({"rect":null})"), "invalid type: null, expected struct GridRect at line 1 column 12"},
      {outcome<Pin>(R"({"slot":true})"), "invalid type: boolean `true`, expected struct RawPinSlot at line 1 column 12"},
      {outcome<Route>(R"({"waypoints":null})"), "invalid type: null, expected a sequence at line 1 column 17"},
      {outcome<Route>(R"({"waypoints":[1]})"), "invalid type: integer `1`, expected struct Waypoint at line 1 column 15"},
      {outcome<Route>(R"({"role":"Accent9"})"),
       "unknown variant `Accent9`, expected one of `Accent0`, `Accent1`, `Accent2`, `Accent3`, `Accent4`, "
       "`Accent5`, `Accent6`, `Accent7`, `Accent8` at line 1 column 17"},
      {outcome<Route>(R"({"role":4})"), "expected value at line 1 column 9"},
      {outcome<Route>(R"({"role":null})"), "expected value at line 1 column 9"},
      {outcome<Block>(R"({"parent":"p1"})"), "\"p1\" does not name a block id at line 1 column 14"},
      {outcome<Block>(R"({"icon":[]})"), "ok"},
      {outcome<Block>(R"({"title":"x"})"), "invalid type: string \"x\", expected struct Label at line 1 column 12"},
      {outcome<Image>(R"({"rect":1})"), "invalid type: integer `1`, expected struct ScreenRect at line 1 column 9"},
      {outcome<Block>("7"), "invalid type: integer `7`, expected struct Block at line 1 column 1"},
      {outcome<Pin>("\"p\""), "invalid type: string \"p\", expected struct Pin at line 1 column 3"},
      {outcome<Route>("null"), "invalid type: null, expected struct Route at line 1 column 4"},
      {outcome<Text>("1.5"), "invalid type: floating point `1.5`, expected struct Text at line 1 column 3"},
      {outcome<Area>("false"), "invalid type: boolean `false`, expected struct Area at line 1 column 5"},
      {outcome<Image>("-1"), "invalid type: integer `-1`, expected struct Image at line 1 column 2"},
      {outcome<Icon>("0"), "invalid type: integer `0`, expected struct Icon at line 1 column 1"},
      {outcome<RouteLabel>("2"), "invalid type: integer `2`, expected struct RouteLabel at line 1 column 1"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.got, row.expected);
}

// Width is optional. Null reads as absent and is not written back. A number must fit in u32 and be
// nonzero, so 4294967295 passes while 4294967296 and 0 fail. A float is the wrong type even when
// it is whole, as 1.0 shows.
TEST(JsonRecords, TextWidthIsNoneOrANonzeroU32) {
  struct Row {
    std::string text;
    std::string expected;
  } rows[] = {
      {R"({"width":null})", "{}"},
      {R"({"width":1})", R"({"width":1})"},
      {R"({"width":4294967295})", R"({"width":4294967295})"},
      {R"({"width":0})", "invalid value: integer `0`, expected a nonzero u32 at line 1 column 10"},
      {R"({"width":-1})", "invalid value: integer `-1`, expected a nonzero u32 at line 1 column 11"},
      {R"({"width":4294967296})", "invalid value: integer `4294967296`, expected a nonzero u32 at line 1 column 19"},
      {R"({"width":1.0})", "invalid type: floating point `1.0`, expected a nonzero u32 at line 1 column 12"},
      {R"({"width":"3"})", "invalid type: string \"3\", expected a nonzero u32 at line 1 column 12"},
      {R"({"width":[]})", "invalid type: sequence, expected a nonzero u32 at line 1 column 9"},
      {R"({"width":nul})", "expected ident at line 1 column 13"},
  };
  // Each row is read and then written back, so a passing row shows its written form and a failing
  // row shows its message; the input text is printed on failure to tell the rows apart.
  for (const Row& row : rows) EXPECT_EQ(rewritten<Text>(row.text), row.expected) << row.text;
}

// A failing nested conversion ends the read at once, so the later empty waypoint and the
// RouteLabel's owner key are never reached. The RouteLabel value is reported at its last digit,
// column 22. The Area extent is reported at the rect's closing brace, column 30, after its nested
// size object has closed.
TEST(JsonRecords, NestedConversionFailuresStopAfterTheirRecord) {
  // The waypoint's coordinate fails after the waypoint's own closing brace.
  EXPECT_EQ(outcome<Route>(R"({"waypoints":[{"pos":{"x":1048577}} , {}]})"),
            "coordinate 1048577 is outside the document extent (±1048576) at line 1 column 35");
  EXPECT_EQ(outcome<RouteLabel>(R"({"pos":281474976710657,"owner":"r1"})"),
            "fixed-point value 281474976710657 is outside the screen range (±281474976710656) at line 1 column 22");
  EXPECT_EQ(outcome<Area>(R"({"rect":{"size":{"w":1048577}}})"),
            "extent 1048577 exceeds the document extent (1048576) at line 1 column 30");
}

}  // namespace
}  // namespace tavrendol::doc::json
