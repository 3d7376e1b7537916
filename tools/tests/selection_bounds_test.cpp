// The world rectangle of a selection.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tools/selection_bounds.hpp"
#include "tools/tests/tool_fixture.hpp"

namespace tavrendol::tools {

using doc::PinId;
using doc::RouteId;
using editor::model::Deletable;
using editor::model::ShapeId;
using editor::model::ShapeKind;

namespace selection_bounds_cases {

using namespace tools::testing;
using editor::model::deletable::Pins;
using editor::model::deletable::Route;
using editor::model::deletable::Shapes;

// A quiet NaN, used to check that unite never lets a NaN edge win over a number.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Second case traced: min.x NaN against -1 gives -1, min.y 0 against 2 gives 0, max.x 1 against
// 0.5 gives 1, max.y NaN against 3 gives 3.
TEST(Unite, NaNNeverWinsAgainstANumber) {
  struct Case {
    geom::Rect a, b, united;
  };
  for (const Case& c : {Case{{{0, 0}, {1, 1}}, {{-1, 2}, {0.5f, 3}}, {{-1, 0}, {1, 3}}},
                        Case{{{NaN, 0}, {1, NaN}}, {{-1, 2}, {0.5f, 3}}, {{-1, 0}, {1, 3}}},
                        Case{{{-1, 2}, {0.5f, 3}}, {{NaN, NaN}, {NaN, NaN}}, {{-1, 2}, {0.5f, 3}}}}) {
    EXPECT_EQ(unite(c.a, c.b), c.united);
  }
}

// A route whose start and end are both grid point (2, 3), at 15 pixels a cell (30, 45); growing by
// 7.5 gives 22.5..37.5 by 37.5..52.5.
TEST(RouteBounds, ThePolylineGrownBySevenAndAHalf) {
  Bench bench;
  auto drawing = bench.session.drawing();
  editor::model::RouteGeometry point;
  point.start = geom::GridPoint{2, 3};
  point.end = geom::GridPoint{2, 3};
  bench.session.presentation.route_geometry.set(RouteId{1}, point);
  EXPECT_EQ(route_bounds(drawing, RouteId{1}), (geom::Rect{{22.5f, 37.5f}, {37.5f, 52.5f}}));
  EXPECT_EQ(selection_world_bounds(Deletable{Route{RouteId{1}}}, drawing, bench.style),
            (geom::Rect{{22.5f, 37.5f}, {37.5f, 52.5f}}));
  // r2 has no presented geometry, so it has no bounds.
  EXPECT_EQ(route_bounds(drawing, RouteId{2}), std::nullopt);
}

TEST(ShapesBounds, TheUnionOfTheShapesFoundInTheScope) {
  Bench bench;
  auto drawing = bench.session.drawing();
  const ShapeId b1{ShapeKind::Block, 1};
  const ShapeId p6{ShapeKind::Port, 6};
  const ShapeId gone{ShapeKind::Block, 42};
  const ShapeId inner{ShapeKind::Block, 5};  // inside b1, not in this scope
  const geom::Rect block = drawing.shape(b1)->gui_rect();
  const geom::Rect port = drawing.shape(p6)->gui_rect();
  const geom::Rect both = unite(block, port);
  // Makes sure the port reaches beyond the block, so the union case tests something the block
  // alone would not pass.
  ASSERT_NE(both, block);
  struct Case {
    std::vector<ShapeId> shapes;
    std::optional<geom::Rect> bounds;
  };
  // Unknown ids (42) and shapes of another scope (b5) are skipped; if none is left, or the list is
  // empty, there are no bounds.
  for (const Case& c : {Case{{b1, gone, p6}, both}, Case{{b1}, block}, Case{{gone, inner}, std::nullopt},
                        Case{{}, std::nullopt}}) {
    EXPECT_EQ(shapes_bounds(drawing, c.shapes), c.bounds);
    EXPECT_EQ(selection_world_bounds(Deletable{Shapes{c.shapes}}, drawing, bench.style), c.bounds);
  }
  EXPECT_EQ(selection_world_bounds(Deletable{editor::model::deletable::Shape{p6}}, drawing, bench.style), port);
}

TEST(PinsBounds, PinsOutsideTheScopeAreSkipped) {
  // A bench scoped to b3, where p1 and p2 (on b1) and the unknown p99 are all out of reach, so
  // nothing is found.
  Bench inside(false, {doc::BlockId{3}});
  auto drawing = inside.session.drawing();
  const std::vector<PinId> elsewhere = {PinId{1}, PinId{2}, PinId{99}};
  EXPECT_EQ(pins_bounds(drawing, inside.style, elsewhere), std::nullopt);
  EXPECT_EQ(selection_world_bounds(Deletable{Pins{elsewhere}}, drawing, inside.style), std::nullopt);

  Bench top;
  auto top_drawing = top.session.drawing();
  const auto one = pins_bounds(top_drawing, top.style, std::vector<PinId>{PinId{1}});
  // p99 does not exist and is skipped, so the bounds equal the union of p1's and p6's.
  const auto two = pins_bounds(top_drawing, top.style, std::vector<PinId>{PinId{1}, PinId{99}, PinId{6}});
  ASSERT_TRUE(one && two);
  EXPECT_EQ(*two, unite(*one, *pins_bounds(top_drawing, top.style, std::vector<PinId>{PinId{6}})));
  // A pin shown on its block lies at the block's side.
  const geom::Rect block = top_drawing.shape(ShapeId{ShapeKind::Block, 1})->gui_rect();
  // p1 sits on b1's west side, so its box starts left of the block's edge at x = 0.
  EXPECT_LT(one->min.x, block.min.x);
  EXPECT_LE(one->max.x, block.max.x);
}

}  // namespace
}  // namespace tavrendol::tools
