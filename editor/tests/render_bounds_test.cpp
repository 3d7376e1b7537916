// Estimated bounds of routes and shapes with room for their labels.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/model/shape_ref.hpp"
#include "editor/render/bounds.hpp"

namespace tavrendol::editor::render {
namespace render_bounds_cases {

using doc::Label;
using doc::Route;
using geom::Rect;
using model::RouteGeometry;
using model::LabelPlacement;
using model::Wire;

// Builds a course from `start` through each corner in turn: every corner adds an edge from the
// current end to itself and becomes the new end. With no corners, start and end are the same point
// and there are no edges. The test's px comments imply 15 px per grid unit, so {10, 0} lies at 150
// px.
RouteGeometry course(geom::GridPoint start, const std::vector<geom::GridPoint>& corners) {
  RouteGeometry g;
  g.start = start;
  g.end = start;
  for (geom::GridPoint p : corners) {
    g.edges.push({g.end, p});
    g.end = p;
  }
  return g;
}

// Gives the route the name to be measured and attaches `labels` labels with ids 1, 2, … and
// default placements. Only the count of labels and the name's length play into the bounds.
Wire wire(std::string name, std::size_t labels) {
  Route r;
  r.name = std::move(name);
  Wire w{.labels = {}, .route = std::make_shared<const Route>(std::move(r))};
  for (std::size_t i = 0; i < labels; ++i)
    w.labels.push_back({doc::RouteLabelId{static_cast<std::uint32_t>(i + 1)}, {}});
  return w;
}

// The expected rects are min and max corners. The L spans 0..150 px; a 30 px margin gives
// -30..180. A label on "abc" adds 3 × 4.5 = 13.5 on the left and right (-43.5, 193.5) and 12 above
// and below (-42, 192).
TEST(RouteBounds, PointBoxWithLabelRoomAndMargin) {
  // (0, 0) → (150, 0) → (150, 150) px.
  const RouteGeometry l_shape = course({0, 0}, {{10, 0}, {10, 10}});
  struct Case {
    std::string name;
    Wire wire;
    RouteGeometry geometry;
    Rect bounds;
  };
  const std::vector<Case> cases = {
      {"no labels: the margin only", wire("abc", 0), l_shape, {{-30, -30}, {180, 180}}},
      {"labels: 4.5 per name character each side, 12 up and down",
       wire("abc", 1),
       l_shape,
       {{-43.5f, -42}, {193.5f, 192}}},
      {"several labels widen once", wire("abc", 3), l_shape, {{-43.5f, -42}, {193.5f, 192}}},
      {"characters, not bytes", wire("µ×—", 1), l_shape, {{-43.5f, -42}, {193.5f, 192}}},
      {"an unnamed route's labels still get their height", wire("", 2), l_shape, {{-30, -42}, {180, 192}}},
      {"a course of no edges is its start point", wire("abc", 0), course({2, -3}, {}), {{0, -75}, {60, -15}}},
      {"a course that doubles back",
       wire("abc", 0),
       course({4, 4}, {{-2, 4}, {-2, 8}, {6, 8}}),
       {{-60, 30}, {120, 150}}},
  };
  // Each case is reported by name, so one failing case does not hide the others.
  for (const Case& c : cases) EXPECT_EQ(route_bounds(c.wire, c.geometry), c.bounds) << c.name;
}

// A title or type label with the given text, visible unless `hidden` is set.
Label caption(std::string name, bool hidden = false) {
  Label l;
  l.name = std::move(name);
  l.hidden = hidden;
  return l;
}

// A 10-character title grows the 60-wide body by 52.5 in total, split as 26.25 on each side, and
// adds 15 above and below. A 2-character title is narrower than the body, so it adds only the
// height. A long type label only moves the right edge, to 125.625, and adds 12.75 above. With both
// a long title and a long type label, 12.75 stacks on the title's 15 above (-57.75), but the right
// edge stays at the title's 116.25.
TEST(ShapeBounds, RoomForTitlesAndTypeLabels) {
  const Rect body{{0, 0}, {60, 90}};
  struct Case {
    std::string name;
    Label title;
    Label type;
    Rect bounds;
  };
  const std::vector<Case> cases = {
      {"long title: widened evenly, 15 above and below",
       caption("abcdefghij"),
       caption("", true),
       {{-56.25f, -45}, {116.25f, 135}}},
      {"short title: only the height", caption("ab"), caption("", true), {{-30, -45}, {90, 135}}},
      {"hidden title and type: the margin only",
       caption("abcdefghij", true),
       caption("abcdefghij", true),
       {{-30, -30}, {90, 120}}},
      {"an empty type label makes no room", caption("", true), caption(""), {{-30, -30}, {90, 120}}},
      {"long type label: widened to the right, 12.75 above",
       caption("", true),
       caption("abcdefghij"),
       {{-30, -42.75f}, {125.625f, 120}}},
      {"type label measured against the width the title made",
       caption("abcdefghij"),
       caption("abcdefghij"),
       {{-56.25f, -57.75f}, {116.25f, 135}}},
      {"title characters, not bytes", caption("µ×—µ×—µ×—µ"), caption("", true), {{-56.25f, -45}, {116.25f, 135}}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh block. The shape holds only its address, so the block must outlive
    // the `shape_bounds_at` call.
    doc::Block block;
    block.title = c.title;
    block.type_label = c.type;
    model::ShapeRef ref{model::BlockShape{.block = &block, .pins = {}, .has_children = false}};
    EXPECT_EQ(shape_bounds_at(ref, body), c.bounds) << c.name;
  }
}

// An area's title gets the same room as a block's title (-56.25..116.25 wide, 15 above and below),
// and hiding it leaves the margin. A text shape, even with 16 characters, and an artwork with a
// null asset get only the margin.
TEST(ShapeBounds, OnlyBlocksAndAreasHaveCaptions) {
  const Rect body{{0, 0}, {60, 90}};
  const Rect margin_only{{-30, -30}, {90, 120}};
  doc::Area area;
  area.title = caption("abcdefghij");
  doc::Area hidden_area;
  hidden_area.title = caption("abcdefghij", true);
  doc::Text text;
  text.text = "abcdefghijklmnop";

  EXPECT_EQ(shape_bounds_at(model::ShapeRef{&area}, body), (Rect{{-56.25f, -45}, {116.25f, 135}}));
  EXPECT_EQ(shape_bounds_at(model::ShapeRef{&hidden_area}, body), margin_only);
  EXPECT_EQ(shape_bounds_at(model::ShapeRef{model::TextShape{.text = &text, .size = std::nullopt}}, body),
            margin_only);
  EXPECT_EQ(shape_bounds_at(model::ShapeRef{model::Artwork{.rect = body, .asset = nullptr}}, body), margin_only);
}

// Unlike the block-owned pin maker in the test records, this one sets the tag and whether it is
// hidden and leaves the owner at its default.
doc::Pin pin_of(doc::PinSide side, std::uint32_t slot, std::string name, std::string tag,
                             bool tag_hidden = false) {
  doc::Pin p;
  p.slot = {side, slot};
  p.name = std::move(name);
  p.tag = std::move(tag);
  p.tag_hidden = tag_hidden;
  return p;
}

TEST(ShapeBounds, RoomForEveryPartOfEveryPin) {
  // Texts take 1.25 em per byte: the pin font 13.5, the subtitle font 9 (so
  // "Add type" takes 90), the tag font 11.25 (so "+tag" takes 56.25).
  using doc::PinSide;
  const Rect body{{0, 0}, {60, 90}};
  struct Case {
    std::string name;
    std::vector<doc::Pin> pins;
    Rect bounds;
  };
  const std::vector<Case> cases = {
      {"no pins: the margin only", {}, {{-30, -30}, {90, 120}}},
      {"a west pin: the tag placeholder outside, the type placeholder inside",
       {pin_of(PinSide::West, 0, "ab", "")},
       {{-90, -30}, {127.5f, 120}}},
      {"a long east name reaches past the west edge; a hidden tag takes nothing",
       {pin_of(PinSide::East, 1, "abcdefghijklmnop", "abcdefghijklmnop", true)},
       {{-247.5f, -30}, {105, 129}}},
      {"a pin below a block too short for it, on its own line",
       {pin_of(PinSide::West, 4, "a", "", true)},
       {{-45, -30}, {127.5f, 264}}},
      {"only the first line of a name counts", {pin_of(PinSide::West, 0, "a\nabcdefghijklmnop", "", true)},
       {{-45, -30}, {127.5f, 120}}},
  };
  for (const Case& c : cases) {
    doc::Block block;
    block.title = caption("", true);
    block.type_label = caption("", true);
    model::BlockShape shape{.block = &block, .pins = {}, .has_children = false};
    // Pin ids start at 1, and each entry points into `c.pins`. That vector lives in the const case
    // list for the whole loop, so the pointers stay valid.
    for (std::size_t i = 0; i < c.pins.size(); ++i)
      shape.pins.push_back({doc::PinId{static_cast<std::uint32_t>(i + 1)}, &c.pins[i]});
    EXPECT_EQ(shape_bounds_at(model::ShapeRef{shape}, body), c.bounds) << c.name;
  }

  // A port's labels are centred 7.5 off its middle towards its square end;
  // its stub and tag stand on the side it faces.
  const Rect port_body{{0, 0}, {60, 30}};
  // The two ports differ only in `flip_lr`. Flipping shifts the whole box 15 to the right (-142.5
  // to -127.5 and 187.5 to 202.5) and keeps its 330 width and its height.
  doc::Pin facing_right = pin_of(PinSide::West, 0, "abcdefghijklmnop", "");
  doc::Pin facing_left = facing_right;
  facing_left.flip_lr = true;
  EXPECT_EQ(shape_bounds_at(model::ShapeRef{model::PortShape{.pin = &facing_right, .id = doc::PinId{4}}},
                            port_body),
            (Rect{{-142.5f, -36}, {187.5f, 61.5f}}));
  EXPECT_EQ(shape_bounds_at(model::ShapeRef{model::PortShape{.pin = &facing_left, .id = doc::PinId{4}}},
                            port_body),
            (Rect{{-127.5f, -36}, {202.5f, 61.5f}}));
}

}  // namespace
}  // namespace tavrendol::editor::render
