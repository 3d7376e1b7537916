/*
 * Checks the JSON form of the document's geometry types. Writing leaves out every field that holds
 * its default value. Reading accepts each record as an object or as a positional array, then
 * checks the result against the document extent or the screen range. Range failures are raised
 * after the closing bracket, so their error position is the end of the text, which at_end builds.
 * The tests also fix the type names used in errors and the two accepted spellings of an
 * enumeration: a name string, or a one-member object whose value is null.
 */
#include <gtest/gtest.h>

#include <string>

#include "doc/block_model.hpp"
#include "doc/geometry.hpp"
#include "doc/json/block_model.hpp"
#include "doc/json/geometry.hpp"
#include "doc/json/text.hpp"
#include "json_support.hpp"

namespace tavrendol::doc::json {
namespace json_geometry_cases {

using testing::outcome;
using testing::rewritten;

// The error text with the position at the end of `text` (where reading stops
// when the failure comes from a conversion after the last closing bracket).
std::string at_end(std::string_view message, std::string_view text) {
  // The column is the length of the whole text: {"pos":{"x":1048577}} is 21 characters, so the
  // message ends "column 21".
  return std::string(message) + " at line 1 column " + std::to_string(text.size());
}

TEST(JsonGeometryWriting, LeavesDefaultsOut) {
  EXPECT_EQ(to_text(GridPoint{}), "{}");
  EXPECT_EQ(to_text(GridSize{}), "{}");
  EXPECT_EQ(to_text(GridRect{}), "{}");
  EXPECT_EQ(to_text(ScreenPoint{}), "{}");
  EXPECT_EQ(to_text(ScreenSize{}), "{}");
  EXPECT_EQ(to_text(ScreenRect{}), "{}");
  EXPECT_EQ(to_text(Waypoint{}), "{}");
  EXPECT_EQ(to_text(PinSlot{}), "{}");
  EXPECT_EQ(to_text(Label{}), "{}");

  // Each coordinate is written only when non-zero, so {-3, 0} keeps x alone and {0, 4} keeps y
  // alone.
  EXPECT_EQ(to_text(GridPoint{-3, 0}), R"({"x":-3})");
  EXPECT_EQ(to_text(GridPoint{0, 4}), R"({"y":4})");
  // The all-zero top_left is left out, while the size keeps both of its non-zero members.
  EXPECT_EQ(to_text(GridRect{{0, 0}, {8, 8}}), R"({"size":{"w":8,"h":8}})");
  EXPECT_EQ(to_text(Waypoint{{0, 0}, true}), R"({"locked":true})");
  // Sides are written by name, and East appears because it is not the default side; an offset of 0
  // is dropped, as the next line shows.
  EXPECT_EQ(to_text(PinSlot{PinSide::East, 1}), R"({"side":"East","offset":1})");
  EXPECT_EQ(to_text(PinSlot{PinSide::East, 0}), R"({"side":"East"})");
  // Top side, empty offset and hidden false are all defaults, so only the name survives.
  EXPECT_EQ(to_text(Label{"Add", LabelSide::Top, {}, false}), R"({"name":"Add"})");
  // An empty name drops out, while the fixed-point offset is written as its raw integer.
  EXPECT_EQ(to_text(Label{"", LabelSide::Bottom, FracVal{-16777216}, true}),
            R"({"side":"Bottom","offset":-16777216,"hidden":true})");
  EXPECT_EQ(to_text(ScreenRect{{FracVal{16777216}, {}}, {{}, FracVal{-1}}}),
            R"({"top_left":{"x":16777216},"size":{"h":-1}})");
  // Writing checks nothing: a coordinate beyond the extent is written.
  EXPECT_EQ(to_text(GridPoint{2000000, 0}), R"({"x":2000000})");
}

// Both ends of ±1048576 are accepted in object and in array form, and one past either end fails.
// When y and x are both out of range, the message names x even though y comes first in the text,
// so the check order does not follow key order. A number with a decimal point is refused for i32
// even when it is whole, at column 15 just past 1.0.
TEST(JsonGeometryReading, CoordinatesStayWithinTheExtent) {
  struct Row {
    std::string text;
    std::string expected;
  } rows[] = {
      {R"({"pos":{"x":1048576,"y":-1048576}})", "ok"},
      {R"({"pos":[-1048576,1048576]})", "ok"},
      {R"({"pos":{"x":1048577}})", at_end("coordinate 1048577 is outside the document extent (±1048576)",
                                          R"({"pos":{"x":1048577}})")},
      {R"({"pos":{"x":-1048577}})", at_end("coordinate -1048577 is outside the document extent (±1048576)",
                                           R"({"pos":{"x":-1048577}})")},
      {R"({"pos":{"y":-2000001,"x":2000000}})",
       at_end("coordinate 2000000 is outside the document extent (±1048576)",
              R"({"pos":{"y":-2000001,"x":2000000}})")},
      // Reading stops where the record would go on: after white space and
      // before the comma.
      {R"({"pos":[0,1048577] , "text":"a"})",
       "coordinate 1048577 is outside the document extent (±1048576) at line 1 column 19"},
      {R"({"pos":{"x":1.0}})", "invalid type: floating point `1.0`, expected i32 at line 1 column 15"},
  };
  for (const Row& row : rows) EXPECT_EQ(outcome<Text>(row.text), row.expected) << row.text;
}

// Widths and heights are read as u32, so -1 and 4294967296 fail as range errors at the number
// itself. Values that fit u32 but pass 1048576 fail the extent check at the end of the text. As
// with coordinates, w is reported before h whatever the key order.
TEST(JsonGeometryReading, SizesAreUnsignedAndWithinTheExtent) {
  struct Row {
    std::string text;
    std::string expected;
  } rows[] = {
      {R"({"size":{"w":1048576,"h":1048576}})", "ok"},
      {R"({"size":{"w":1048577,"h":5}})",
       at_end("extent 1048577 exceeds the document extent (1048576)", R"({"size":{"w":1048577,"h":5}})")},
      {R"({"size":{"w":3,"h":2000000}})",
       at_end("extent 2000000 exceeds the document extent (1048576)", R"({"size":{"w":3,"h":2000000}})")},
      {R"({"size":{"h":2000000,"w":1048577}})",
       at_end("extent 1048577 exceeds the document extent (1048576)", R"({"size":{"h":2000000,"w":1048577}})")},
      {R"({"size":{"w":-1}})", "invalid value: integer `-1`, expected u32 at line 1 column 15"},
      {R"({"size":{"w":4294967296}})", "invalid value: integer `4294967296`, expected u32 at line 1 column 23"},
  };
  for (const Row& row : rows) EXPECT_EQ(outcome<GridRect>(row.text), row.expected) << row.text;
}

// The slot offset has the same 1048576 limit in both forms: a Pin object with a slot member, or a
// positional array whose seventh element is a [side, offset] pair. Side names are case-sensitive.
TEST(JsonGeometryReading, PinSlotsStayWithinTheExtentInBothForms) {
  struct Row {
    std::string text;
    std::string expected;
  } rows[] = {
      {R"({"slot":{"offset":1048576}})", "ok"},
      {R"({"slot":{"offset":1048577}})",
       at_end("pin slot 1048577 is outside the document extent (1048576)", R"({"slot":{"offset":1048577}})")},
      {R"(["b1","n","bit","",false,{},["East",1048576]])", "ok"},
      {R"(["b1","n","bit","",false,{},["East",1048577]])",
       at_end("pin slot 1048577 is outside the document extent (1048576)",
              R"(["b1","n","bit","",false,{},["East",1048577]])")},
      {R"({"slot":{"offset":-1}})", "invalid value: integer `-1`, expected u32 at line 1 column 20"},
      {R"({"slot":{"side":"east"}})", "unknown variant `east`, expected `West` or `East` at line 1 column 22"},
  };
  for (const Row& row : rows) EXPECT_EQ(outcome<Pin>(row.text), row.expected) << row.text;
  // The array form rewrites as an object. The empty string, false and empty-object elements are
  // defaults and are left out, and the slot becomes an object with named members.
  EXPECT_EQ(rewritten<Pin>(R"(["b1","n","bit","",false,{},["East",7]])"),
            R"({"owner":"b1","name":"n","type_name":"bit","slot":{"side":"East","offset":7}})");
}

// Label offsets are fixed-point integers read as i64 and limited to ±281474976710656. Anything
// written as a float is refused as a floating point, even 2e0 with its whole value, which is shown
// as 2.0.
TEST(JsonGeometryReading, FixedPointValuesStayWithinTheScreenRange) {
  struct Row {
    std::string text;
    std::string expected;
  } rows[] = {
      {R"({"offset":281474976710656})", "ok"},
      {R"({"offset":-281474976710656})", "ok"},
      {R"({"offset":281474976710657})", at_end("fixed-point value 281474976710657 is outside the screen range "
                                               "(±281474976710656)",
                                               R"({"offset":281474976710657})")},
      {R"({"offset":-281474976710657})", at_end("fixed-point value -281474976710657 is outside the screen range "
                                                "(±281474976710656)",
                                                R"({"offset":-281474976710657})")},
      {R"({"offset":1.5})", "invalid type: floating point `1.5`, expected i64 at line 1 column 13"},
      {R"({"offset":2e0})", "invalid type: floating point `2.0`, expected i64 at line 1 column 13"},
  };
  for (const Row& row : rows) EXPECT_EQ(outcome<Label>(row.text), row.expected) << row.text;
}

// Unknown keys are skipped whatever their value, and an empty object or array yields the default.
// [1,2,3] fails at column 6, the third element, because a GridPoint array holds at most two
// values.
TEST(JsonGeometryReading, ObjectsAndArraysReadTheSameValues) {
  auto point = [](std::string_view text) { return read_text<GridPoint>(text); };
  EXPECT_EQ(*point(R"({"x":1,"z":{"deep":[1]}})"), (GridPoint{1, 0}));
  EXPECT_EQ(*point("{}"), (GridPoint{0, 0}));
  EXPECT_EQ(*point("[3,4]"), (GridPoint{3, 4}));
  EXPECT_EQ(*point("[]"), (GridPoint{0, 0}));
  EXPECT_EQ(outcome<GridPoint>("[1,2,3]"), "trailing characters at line 1 column 6");
  EXPECT_EQ(outcome<GridPoint>(R"({"x":1,"x":2})"), "duplicate field `x` at line 1 column 10");
  // Nested records use the array form at each level: the rect's two members are themselves
  // two-element arrays.
  EXPECT_EQ(*read_text<GridRect>("[[1,2],[3,4]]"), (GridRect{{1, 2}, {3, 4}}));
  EXPECT_EQ(*read_text<Waypoint>(R"([[5,6],true])"), (Waypoint{{5, 6}, true}));
  // Only the size is given, as an array, so top_left stays at its default.
  EXPECT_EQ(*read_text<ScreenRect>(R"({"size":[1,-2]})"), (ScreenRect{{}, {FracVal{1}, FracVal{-2}}}));
}

// The names in type errors are those the codecs declare: GridPoint, GridSize and PinSlot report a
// Raw-prefixed name, and the other types report their own. Column 1 is just past the integer 1.
TEST(JsonGeometryReading, StructsNameThemselvesInTypeErrors) {
  struct Row {
    std::string expected;
    std::string got;
  } rows[] = {
      {"invalid type: integer `1`, expected struct RawGridPoint at line 1 column 1", outcome<GridPoint>("1")},
      {"invalid type: integer `1`, expected struct RawGridSize at line 1 column 1", outcome<GridSize>("1")},
      {"invalid type: integer `1`, expected struct GridRect at line 1 column 1", outcome<GridRect>("1")},
      {"invalid type: integer `1`, expected struct Waypoint at line 1 column 1", outcome<Waypoint>("1")},
      {"invalid type: integer `1`, expected struct RawPinSlot at line 1 column 1", outcome<PinSlot>("1")},
      {"invalid type: integer `1`, expected struct ScreenPoint at line 1 column 1", outcome<ScreenPoint>("1")},
      {"invalid type: integer `1`, expected struct ScreenSize at line 1 column 1", outcome<ScreenSize>("1")},
      {"invalid type: integer `1`, expected struct ScreenRect at line 1 column 1", outcome<ScreenRect>("1")},
      {"invalid type: integer `1`, expected struct Label at line 1 column 1", outcome<Label>("1")},
  };
  for (const Row& row : rows) EXPECT_EQ(row.got, row.expected);
}

// Either spelling of a side is accepted and rewrites to the plain name. In the two-member row,
// {"side":{"East":null is 20 characters, so reading stops at the comma that would start a second
// member, column 20. Null, numbers, arrays and empty objects fail where the side value, or its
// first member, would begin.
TEST(JsonEnumerations, NamesOrOneMemberObjectsWithNull) {
  struct Row {
    std::string text;
    std::string expected;
  } rows[] = {
      {R"({"side":"East"})", R"({"side":"East"})"},
      {R"({"side":{"East":null}})", R"({"side":"East"})"},
      {R"({"side":{ "East" : null }})", R"({"side":"East"})"},
      {R"({"side":"West"})", "{}"},
      {R"({"side":"east"})", "unknown variant `east`, expected `West` or `East` at line 1 column 14"},
      {R"({"side":{"east":null}})", "unknown variant `east`, expected `West` or `East` at line 1 column 15"},
      {R"({"side":{"East":1}})", "invalid type: integer `1`, expected unit at line 1 column 17"},
      {R"({"side":{"East":null,"West":null}})", "expected value at line 1 column 20"},
      {R"({"side":{"East":null)", "EOF while parsing an object at line 1 column 20"},
      {R"({"side":{"East" null}})", "expected `:` at line 1 column 17"},
      {R"({"side":{5:null}})", "invalid type: integer `5`, expected variant identifier at line 1 column 10"},
      {R"({"side":{}})", "expected value at line 1 column 10"},
      {R"({"side":null})", "expected value at line 1 column 9"},
      {R"({"side":1})", "expected value at line 1 column 9"},
      {R"({"side":["East"]})", "expected value at line 1 column 9"},
      {R"({"side":)", "EOF while parsing a value at line 1 column 8"},
  };
  for (const Row& row : rows) EXPECT_EQ(rewritten<PinSlot>(row.text), row.expected) << row.text;
  // Label sides take Top, Center or Bottom; Center is not the default, so it survives the rewrite.
  EXPECT_EQ(outcome<Label>(R"({"side":"top"})"),
            "unknown variant `top`, expected one of `Top`, `Center`, `Bottom` at line 1 column 13");
  EXPECT_EQ(rewritten<Label>(R"({"side":"Center"})"), R"({"side":"Center"})");
}

}  // namespace
}  // namespace tavrendol::doc::json
