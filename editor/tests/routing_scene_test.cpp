// The indexes that spare routing a walk of the scope: the course table's
// filing by cells, kept with every write, and the scope's routing scene
// (obstacles, reach boxes, waypoint boxes) kept in the presentation and laid
// under a frame's overrides. After every random edit each answer must equal
// the one a walk of the whole scope gives.

#include "editor/widget/routing_scene.hpp"

#include <array>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <vector>

#include "doc/fixtures/scale.hpp"
#include "doc/tests/records_fixture.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"
#include "editor/model/cell_filing.hpp"
#include "editor/model/units.hpp"
#include "editor/widget/alignment.hpp"
#include "editor/widget/healing.hpp"
#include "editor/widget/scope_lines.hpp"
#include "editor/drawing/services.hpp"
#include "editor/tests/head_walk.hpp"
#include "base/log.hpp"

namespace tavrendol::editor::widget {

using doc::RouteId;
using drawing::Drawing;

// Failures name an anchor by its fields, not its bytes.
void PrintTo(const RoutingScene::PinAnchor& a, std::ostream* os) {
  *os << "{pin " << a.pin.value << " on " << static_cast<int>(a.shape.kind) << ":" << a.shape.id << " at (" << a.at.x
      << ", " << a.at.y << ")}";
}

namespace routing_scene_cases {

using doc::BlockId;
using present::RouteGeometries;
using model::RouteGeometry;
using router::Point;

// A course through the given corners, numbered edge by edge.
RouteGeometry course_through(const std::vector<Point>& corners) {
  RouteGeometry g;
  g.edges = widget::edges_of(corners);
  g.start = widget::to_grid(corners.front());
  g.end = widget::to_grid(corners.back());
  return g;
}

bool box_meets(const RouteGeometry& g, const router::Region& r) {
  std::int32_t x0 = g.start.x, x1 = g.start.x, y0 = g.start.y, y1 = g.start.y;
  auto add = [&](geom::GridPoint p) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  };
  add(g.end);
  for (const auto& [_, e] : g.edges) {
    add(e.from);
    add(e.to);
  }
  return x0 <= r.x1 && r.x0 <= x1 && y0 <= r.y1 && r.y0 <= y1;
}

// What courses_near must name, found by walking every course.
std::vector<RouteId> walked_near(const RouteGeometries& table, const router::Region& r) {
  std::vector<RouteId> out;
  table.for_each([&](RouteId id, const RouteGeometry& g) {
    if (box_meets(g, r)) out.push_back(id);
  });
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<RouteId> filed_near(const RouteGeometries& table, const router::Region& r) {
  std::vector<RouteId> out;
  table.courses_near(r, out);
  EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
  for (RouteId id : out) {
    const RouteGeometry* g = table.find(id);
    EXPECT_NE(g, nullptr) << "a filed course that is gone: " << id.value;
    if (g != nullptr) {
      EXPECT_TRUE(box_meets(*g, r)) << "a course named that misses the region: " << id.value;
    }
  }
  return out;
}

router::Region random_region(std::mt19937& rng, std::int32_t span) {
  const auto at = [&] { return static_cast<std::int32_t>(rng() % (2 * span)) - span; };
  const std::int32_t x = at(), y = at();
  return {x, x + static_cast<std::int32_t>(rng() % 40), y, y + static_cast<std::int32_t>(rng() % 40)};
}

// Courses set, replaced, erased and retained on a table and on copies that
// share it: the filing of each copy follows its own writes.
TEST(CourseFiling, CoursesNearARegionEqualAWalkOfTheTableAfterRandomWrites) {
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    RouteGeometries table;
    std::vector<RouteGeometries> copies;
    const auto coord = [&] { return static_cast<std::int32_t>(rng() % 600) - 300; };
    for (int step = 0; step < 400; ++step) {
      RouteGeometries& t = copies.empty() || rng() % 3 != 0 ? table : copies[rng() % copies.size()];
      const RouteId id{1 + static_cast<std::uint32_t>(rng() % 60)};
      switch (rng() % 6) {
        case 0: t.erase(id); break;
        case 1: {
          const std::uint32_t m = 1 + static_cast<std::uint32_t>(rng() % 5);
          t.retain([&](RouteId r) { return r.value % m != 0; });
          break;
        }
        case 2:
          if (copies.size() < 4) copies.push_back(t);
          break;
        default: {
          // Mostly short courses; now and then one across many cells.
          const std::int32_t reach = rng() % 8 == 0 ? 2000 : 40;
          const Point a{coord(), coord()};
          const Point b{a.x + static_cast<std::int32_t>(rng() % reach), a.y};
          const Point c{b.x, b.y - static_cast<std::int32_t>(rng() % reach)};
          t.set(id, course_through({a, b, c}));
          break;
        }
      }
      for (int k = 0; k < 4; ++k) {
        const router::Region r = random_region(rng, 400);
        ASSERT_EQ(filed_near(table, r), walked_near(table, r)) << "step " << step;
      }
      for (const RouteGeometries& copy : copies) {
        const router::Region r = random_region(rng, 400);
        ASSERT_EQ(filed_near(copy, r), walked_near(copy, r)) << "copy, step " << step;
      }
    }
  }
}

// An item filed twice in one cell under two boxes, then unfiled under one
// of them, is met by a region as the box it is still filed under meets it.
TEST(CourseFiling, AnItemUnfiledUnderOneOfItsTwoBoxesKeepsTheOther) {
  struct Case {
    const char* name;
    router::Region unfiled;
    router::Region asked;
    std::vector<std::uint32_t> met;
  };
  const router::Region left{0, 3, 0, 3}, right{20, 23, 0, 3};
  const Case cases[] = {
      {"the left box unfiled, the right asked", left, {19, 21, 1, 2}, {7}},
      {"the left box unfiled, the left asked", left, {1, 2, 1, 2}, {}},
      {"the right box unfiled, the left asked", right, {1, 2, 1, 2}, {7}},
      {"the right box unfiled, the right asked", right, {19, 21, 1, 2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::CellFiling<std::uint32_t> filing;
    filing.file(7, left);
    filing.file(7, right);
    filing.unfile(7, c.unfiled);
    std::vector<std::uint32_t> met;
    ASSERT_TRUE(filing.meeting(c.asked, met));
    EXPECT_EQ(met, c.met);
  }
}

// The regional lattice as it was built before the scene: every routing
// shape offered to the builder, every scope route seeding and weighing.
router::ClosedRouter lattice_of_every_shape(const Drawing& d, const HealScope& scope, const ClosedContext& context,
                                            const doc::IdSet<RouteId>& healing) {
  const router::Region bounds = lattice_bounds(scope);
  std::vector<Point> seeds;
  for (const AnchorEntry& a : context.anchors) {
    for (const Point p : {lattice(a.from), lattice(a.to)}) {
      if (bounds.contains(p.x, p.y)) seeds.push_back(p);
    }
  }
  for (RouteId id : context.route_ids) {
    const auto* route = d.view().document.route(id);
    if (route == nullptr) continue;
    const auto t = context.translations.find(id);
    const GridOffset by = t != context.translations.end() ? t->second : GridOffset{};
    const auto drop = context.drops.find(id);
    for (std::size_t i = 0; i < route->waypoints.size(); ++i) {
      if (drop != context.drops.end() &&
          std::find(drop->second.ordinals.begin(), drop->second.ordinals.end(), i) != drop->second.ordinals.end()) {
        continue;
      }
      const Point p{route->waypoints[i].pos.x + by.dx, route->waypoints[i].pos.y + by.dy};
      if (bounds.contains(p.x, p.y)) seeds.push_back(p);
    }
  }
  router::ChannelLatticeBuilder builder(bounds);
  for (const auto& [id, shape] : routing_shapes(d)) {
    const geom::Rect* given = context.overrides.rect_of(id);
    const geom::Rect rect = given != nullptr ? *given : shape.gui_rect();
    builder.add_block(rect.min.x, rect.min.y, rect.max.x, rect.max.y);
    pin_anchors(shape, rect, context.overrides, [&](geom::Pos2 anchor) {
      const Point p = pin_seed(rect, anchor);
      builder.seeds.push_back(router::ChannelSeed{p.x, p.y, router::costs::SEED, false});
    });
  }
  builder.endpoints = seeds;
  router::ClosedRouter router = std::move(builder).build_closed();
  for (RouteId id : context.route_ids) {
    if (healing.contains(id)) continue;
    if (const RouteGeometry* g = d.presentation().route_geometry.find(id)) {
      for (const auto& [_, e] : g->edges) {
        router.add_wire_cost(widget::to_point(e.from), widget::to_point(e.to), router::costs::WIRE);
      }
    }
  }
  return router;
}

// A block moved, or a route given new waypoints.
doc::OpCodes random_edit(const doc::Document& d, std::mt19937& rng, std::uint32_t adders,
                                 std::uint32_t routes) {
  namespace dt = doc::testing;
  using namespace doc;
  const auto shift = [&] { return static_cast<std::int32_t>(rng() % 17) - 8; };
  if (rng() % 2 == 0) {
    const std::uint32_t id = 2 + static_cast<std::uint32_t>(rng() % adders);
    geom::GridRect rect = d.block(BlockId{id})->rect;
    rect.top_left.x += shift();
    rect.top_left.y += shift();
    return dt::updated<BlockOp>(id, doc::block_update::Rect{rect});
  }
  const std::uint32_t id = 1 + static_cast<std::uint32_t>(rng() % routes);
  std::vector<doc::Waypoint> waypoints;
  const int n = static_cast<int>(rng() % 3);
  for (int i = 0; i < n; ++i) {
    waypoints.push_back(doc::Waypoint{{static_cast<std::int32_t>(rng() % 90) - 10, static_cast<std::int32_t>(rng() % 90) - 10},
                                 rng() % 2 == 0});
  }
  return dt::updated<RouteOp>(id, doc::route_update::Waypoints{std::move(waypoints)});
}

// Every wire end asks the scene where it attaches before it reads the
// pin's shape: whatever the scene answers for a pin (each pin of the
// document, and one past the last) must be what reading the shape under
// the overrides gives. A view that must answer for every pin (a scene of
// the document itself, no override) answers for each one its shape has an
// anchor for.
void expect_kept_anchors(const Drawing& drawing, const SceneView& view, const Overrides& overrides, bool every,
                         int step) {
  const std::uint32_t pins = drawing.view().document.allocator().counter<doc::PinKind>();
  for (std::uint32_t id = 1; id <= pins + 1; ++id) {
    const doc::PinId pin{id};
    const std::optional<geom::Pos2> kept = kept_anchor(view, pin, overrides);
    const std::optional<geom::Pos2> read = anchor_pos_overridden(drawing, pin, overrides);
    if (kept || every) {
      ASSERT_EQ(kept, read) << "pin " << id << " step " << step;
    }
  }
}

// Edit after edit on one presentation (so the scene cached for one document
// must give way to the next), random regions, overrides and rides: the
// regional lattice from the scene equals the one built from every shape,
// the obstacles laid over the scene answer as those built from every shape,
// and the courses filed near a region are those a walk finds.
TEST(RoutingScene, RegionalLatticesAndObstaclesEqualThoseOfEveryShapeAfterRandomEdits) {
  constexpr std::size_t N = 4;
  const std::uint32_t adders = N * N;
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    doc::Document d = doc::fixtures::build_scale(N);
    doc::DocIndex index = doc::DocIndex::of(d);
    const std::uint32_t routes = d.allocator().counter<doc::RouteKind>();
    const std::vector<BlockId> scope{BlockId{1}};
    present::Presentation p;
    for (int step = 0; step < 25; ++step) {
      auto next = d.try_apply(doc::testing::commit_of({random_edit(d, rng, adders, routes)}));
      ASSERT_TRUE(next.has_value());
      index = doc::DocIndex::following(index, *next);
      d = *std::move(next);
      present::Gesture g;
      Drawing drawing = Drawing::make(d, index, scope, p, g);
      const std::vector<RouteId> ids = drawing.scope_route_ids();

      for (int k = 0; k < 4; ++k) {
        ClosedContext context;
        context.route_ids = ids;
        const std::uint32_t moved = 2 + static_cast<std::uint32_t>(rng() % adders);
        geom::Rect rect = drawing.shape(model::ShapeId{model::ShapeKind::Block, moved})->gui_rect();
        const float dy = static_cast<float>(rng() % 200) - 100.0f;
        rect.min.y += dy;
        rect.max.y += dy;
        context.overrides.rects.emplace_back(model::ShapeId{model::ShapeKind::Block, moved}, rect);
        const doc::PinId slid{static_cast<std::uint32_t>(2 * N + 4 * (rng() % adders) + 1)};
        context.overrides.slots.push_back(SlotOverride{slid, static_cast<std::uint32_t>(rng() % 4),
                                                       rng() % 2 == 0 ? doc::PinSide::East
                                                                      : doc::PinSide::West});
        doc::IdSet<RouteId> healing;
        for (int h = 0; h < 3; ++h) {
          const RouteId r = ids[rng() % ids.size()];
          healing.insert(r);
          if (const auto ends = route_ends(drawing, r)) {
            context.anchors.push_back(AnchorEntry{model::to_canvas(widget::to_grid(ends->from)), r,
                                                  model::to_canvas(widget::to_grid(ends->to))});
          }
          if (rng() % 2 == 0) context.translations.emplace(r, GridOffset{static_cast<std::int32_t>(rng() % 9) - 4, 5});
        }
        const router::Region r = random_region(rng, 60);
        const geom::Rect region{{model::to_canvas(r.x0), model::to_canvas(r.y0)},
                                {model::to_canvas(r.x1), model::to_canvas(r.y1)}};
        const HealScope within = heal_scope::Within{region};
        ASSERT_EQ(healing_lattice(drawing, within, context, healing).debug_marks(),
                  lattice_of_every_shape(drawing, within, context, healing).debug_marks())
            << "step " << step;

        expect_kept_anchors(drawing, routing_scene(drawing), context.overrides, false, step);
        const Obstacles laid = scene_obstacles(drawing, context.overrides);
        const Obstacles every = routing_obstacles(routing_shapes(drawing), context.overrides);
        for (int s = 0; s < 40; ++s) {
          const Point a{static_cast<std::int32_t>(rng() % 80) - 10, static_cast<std::int32_t>(rng() % 80) - 10};
          const std::int32_t len = static_cast<std::int32_t>(rng() % 30) - 15;
          const Point b = rng() % 2 == 0 ? Point{a.x + len, a.y} : Point{a.x, a.y + len};
          ASSERT_EQ(laid.blocked(a, b), every.blocked(a, b));
          ASSERT_EQ(laid.hugs(a, b), every.hugs(a, b));
          ASSERT_EQ(laid.inside(a), every.inside(a));
        }
        ASSERT_EQ(filed_near(p.route_geometry, r), walked_near(p.route_geometry, r));

        // The routes a rectangle disturbs, asked of the filing, are those
        // a walk of every scope route's course finds.
        widget::Foreground asked;
        asked.also_disturbed_by(region.min.x, region.min.y, region.max.x, region.max.y, drawing);
        const router::Block box{r.x0, r.y0, r.x1, r.y1};
        std::set<RouteId> walked;
        for (RouteId id : ids) {
          const RouteGeometry* g = p.route_geometry.find(id);
          if (g == nullptr) continue;
          for (const auto& [_, e] : g->edges) {
            const Point a = widget::to_point(e.from), b = widget::to_point(e.to);
            if (box.edge_crossing(a, b) || box.hugs_wire(a, b, widget::NEAR_STEPS)) {
              walked.insert(id);
              break;
            }
          }
        }
        ASSERT_EQ(asked.disturbed, walked) << "step " << step;
      }
    }
  }
}

// Drag frames fold one head into a new prediction each frame: the records a
// view of the cached scene lists as touched are those of the fold asked
// about, however often and in whatever order the folds are asked.
TEST(RoutingScene, TheTouchedRecordsAreThoseOfTheFoldAskedAbout) {
  constexpr std::size_t N = 4;
  const std::uint32_t adders = N * N;
  std::mt19937 rng(8122);
  const doc::Document head = doc::fixtures::build_scale(N);
  const doc::DocIndex index = doc::DocIndex::of(head);
  const std::uint32_t routes = head.allocator().counter<doc::RouteKind>();
  const std::vector<BlockId> scope{BlockId{1}};
  present::Presentation p;
  {
    present::Gesture g;
    routing_scene(Drawing::make(head, index, scope, p, g));
  }
  const RoutingScene scene = *p.routing_scene;
  std::vector<doc::Document> folds;
  for (int i = 0; i < 6; ++i) {
    auto next = head.try_apply(doc::testing::commit_of({random_edit(head, rng, adders, routes)}));
    ASSERT_TRUE(next.has_value());
    folds.push_back(*std::move(next));
  }
  for (int ask = 0; ask < 30; ++ask) {
    const doc::Document& d = folds[rng() % folds.size()];
    const doc::DocIndex following = doc::DocIndex::following(index, d);
    present::Gesture g;
    const SceneView view = routing_scene(Drawing::make(d, following, scope, p, g));
    // The same scene, never asked about a fold before.
    present::Presentation fresh;
    fresh.routing_scene = std::make_shared<RoutingScene>(scene);
    const SceneView want = routing_scene(Drawing::make(d, following, scope, fresh, g));
    ASSERT_EQ(view.scene, p.routing_scene) << "the scene of the head serves its folds";
    EXPECT_EQ(std::vector<model::ShapeId>(view.touched.begin(), view.touched.end()),
              std::vector<model::ShapeId>(want.touched.begin(), want.touched.end()))
        << "ask " << ask;
    EXPECT_EQ(std::vector<RouteId>(view.touched_routes.begin(), view.touched_routes.end()),
              std::vector<RouteId>(want.touched_routes.begin(), want.touched_routes.end()))
        << "ask " << ask;
  }
}

// An edit of the kinds that change what the scene holds: a block moved, a
// route given new waypoints, a pin slid along its side or handed to another
// adder, a block with a pin created, a route created between two pins or
// deleted.
std::vector<doc::OpCodes> random_scene_edit(const doc::Document& d, std::mt19937& rng, std::uint32_t adders,
                                            std::uint32_t routes) {
  namespace dt = doc::testing;
  using namespace doc;
  constexpr std::uint32_t N = 4;
  const auto adder_pin = [&] { return 2 * N + 4 * static_cast<std::uint32_t>(rng() % adders) + 1 + rng() % 4; };
  switch (rng() % 7) {
    case 0:
    case 1: return {random_edit(d, rng, adders, routes)};
    case 2: {
      // Now and then below the block's last row.
      const std::uint32_t pin = adder_pin();
      const doc::PinSide side = rng() % 2 == 0 ? doc::PinSide::East : doc::PinSide::West;
      return {dt::updated<PinOp>(pin, pin_update::Slot{PinSlot{side, static_cast<std::uint32_t>(rng() % 10)}})};
    }
    case 3: {
      // To an adder or a block created since, which has no pins of its own,
      // below the last row of an adder.
      const std::uint32_t pin = adder_pin();
      const std::uint32_t blocks = d.allocator().counter<BlockKind>() - 1;
      return {dt::updated<PinOp>(pin, pin_update::Slot{PinSlot{doc::PinSide::West, 8}}),
              dt::updated<PinOp>(pin, pin_update::Owner{BlockId{2 + static_cast<std::uint32_t>(rng() % blocks)}})};
    }
    case 4: {
      const std::uint32_t at = d.allocator().counter<RouteKind>() + 1;
      return {dt::created<RouteOp>(at, dt::wire(1, adder_pin(), adder_pin()))};
    }
    case 5: return {dt::deleted<RouteOp>(1 + static_cast<std::uint32_t>(rng() % routes))};
    default: {
      const std::uint32_t at = d.allocator().counter<BlockKind>() + 1;
      Block b = dt::block_in(1);
      b.rect = geom::GridRect{{static_cast<std::int32_t>(rng() % 60), static_cast<std::int32_t>(rng() % 60)},
                              geom::GridSize{4, 6}};
      return {dt::created<BlockOp>(at, std::move(b))};
    }
  }
}

// The shapes' parts the scene keeps from one document to the next lay the
// lines of a fresh build: read a few bands at a time, then counted, by lines
// over the routes named; all at once by lines over every route.
void expect_lines_of_kept_parts(const Drawing& drawing) {
  ScopeLines whole(drawing);
  ScopeLines named(drawing, drawing.scope_route_ids());
  router::JobLines eager = scratch_lines(drawing);
  whole.reading_every_line();
  for (const router::LineAxis axis : {router::LineAxis::Row, router::LineAxis::Column}) {
    const auto first = eager.next_lit(axis, std::numeric_limits<std::int32_t>::min(), true);
    if (!first) continue;
    const std::int32_t last = *eager.next_lit(axis, std::numeric_limits<std::int32_t>::max(), false);
    for (std::int32_t line = *first - 8; line <= last + 8; ++line) {
      const std::span<const router::ChannelSpan> want = eager.pieces(axis, line);
      const std::vector<router::ChannelSpan> copied(want.begin(), want.end());
      const std::span<const router::ChannelSpan> all = whole.pieces(axis, line);
      ASSERT_EQ(std::vector<router::ChannelSpan>(all.begin(), all.end()), copied) << "line " << line;
      if (line % 23 == 0) {
        const std::span<const router::ChannelSpan> alone = named.pieces(axis, line);
        ASSERT_EQ(std::vector<router::ChannelSpan>(alone.begin(), alone.end()), copied) << "line " << line;
      }
    }
  }
  ASSERT_EQ(named.inputs(), eager.inputs());
  ASSERT_EQ(whole.inputs(), eager.inputs());
}

// The wire ends a view reads (the scene's, followed over the touched
// records) are those listed by a scene built for the view's document, and a
// lattice over the whole scope, which reads them, is seeded as one over
// every route given by name, which reads each wire's ends itself.
void expect_wire_ends(const Drawing& drawing, const RoutingScene& fresh, int step) {
  SCOPED_TRACE(::testing::Message() << "step " << step);
  const ScopeWireEnds got = scope_wire_ends(drawing);
  ASSERT_EQ(*got.by_row, *fresh.ends_by_row);
  ASSERT_EQ(*got.by_column, *fresh.ends_by_column);
  ASSERT_EQ(got.waypoints, fresh.waypoint_count);
  router::Region box{1, 0, 1, 0};
  for (const router::Block& b : fresh.waypoint_boxes) {
    box = box.x0 > box.x1 ? router::Region{b.x0, b.x1, b.y0, b.y1}
                          : router::Region{std::min(box.x0, b.x0), std::max(box.x1, b.x1), std::min(box.y0, b.y0),
                                           std::max(box.y1, b.y1)};
  }
  ASSERT_EQ(got.waypoint_box.x0 <= got.waypoint_box.x1, box.x0 <= box.x1);
  if (box.x0 <= box.x1) ASSERT_EQ(got.waypoint_box, box);
  ScopeLines whole(drawing);
  ScopeLines named(drawing, drawing.scope_route_ids());
  std::vector<Point> a = whole.seeds_of_routes();
  std::vector<Point> b = named.seeds_of_routes();
  const auto order = [](Point p, Point q) { return p.y != q.y ? p.y < q.y : p.x < q.x; };
  std::sort(a.begin(), a.end(), order);
  std::sort(b.begin(), b.end(), order);
  ASSERT_EQ(a, b);
  ASSERT_EQ(whole.inputs_at_least(), named.inputs_at_least());
  for (const router::LineAxis axis : {router::LineAxis::Row, router::LineAxis::Column}) {
    ASSERT_EQ(whole.lit_bound(axis), named.lit_bound(axis));
  }
  expect_lines_of_kept_parts(drawing);
}

// The scene of a view, its touched records included, answers as a scene
// built for the view's document: the same obstacles, every shape whose reach
// box meets a region among the shapes it offers there, and every route with
// a waypoint in a region among the routes it names.
void expect_scene_answers(const Drawing& drawing, std::mt19937& rng, int step) {
  const RoutingScene fresh = RoutingScene::of(drawing);
  const SceneView view = routing_scene(drawing);
  const Obstacles laid = scene_obstacles(drawing, Overrides{});
  expect_kept_anchors(drawing, view, Overrides{}, view.touched.empty(), step);
  expect_kept_anchors(drawing, SceneView{std::make_shared<const RoutingScene>(fresh), {}, {}, {}}, Overrides{}, true,
                      step);
  if (::testing::Test::HasFatalFailure()) return;
  expect_wire_ends(drawing, fresh, step);
  if (::testing::Test::HasFatalFailure()) return;
  for (int s = 0; s < 60; ++s) {
    const Point a{static_cast<std::int32_t>(rng() % 100) - 10, static_cast<std::int32_t>(rng() % 100) - 10};
    const std::int32_t len = static_cast<std::int32_t>(rng() % 30) - 15;
    const Point b = rng() % 2 == 0 ? Point{a.x + len, a.y} : Point{a.x, a.y + len};
    ASSERT_EQ(laid.blocked(a, b), fresh.obstacles->blocked(a, b)) << "step " << step;
    ASSERT_EQ(laid.hugs(a, b), fresh.obstacles->hugs(a, b)) << "step " << step;
    ASSERT_EQ(laid.inside(a), fresh.obstacles->inside(a)) << "step " << step;
  }
  // Random regions, and the edge rows and columns of every reach box and
  // waypoint box, which only the box's own outermost pin seed or waypoint
  // may meet.
  std::vector<router::Region> regions;
  for (int k = 0; k < 8; ++k) regions.push_back(random_region(rng, 60));
  for (const auto* boxes : {&fresh.reach, &fresh.waypoint_boxes}) {
    for (const router::Block& b : *boxes) {
      regions.push_back({b.x0, b.x0, b.y0, b.y1});
      regions.push_back({b.x1, b.x1, b.y0, b.y1});
      regions.push_back({b.x0, b.x1, b.y0, b.y0});
      regions.push_back({b.x0, b.x1, b.y1, b.y1});
    }
  }
  for (const router::Region& r : regions) {
    auto meets = [&](const router::Block& b) { return b.x0 <= r.x1 && b.x1 >= r.x0 && b.y0 <= r.y1 && b.y1 >= r.y0; };
    std::vector<model::ShapeId> want;
    for (std::uint32_t i : fresh.meeting(r)) want.push_back(fresh.ids[i]);
    std::vector<model::ShapeId> offered;
    for (model::ShapeId id : shapes_meeting(view, r)) {
      if (const auto i = fresh.index_of(id); i && meets(fresh.reach[*i])) offered.push_back(id);
    }
    ASSERT_EQ(offered, want) << "step " << step;

    std::vector<RouteId> routed;
    for (std::size_t i = 0; i < fresh.routed.size(); ++i) {
      if (meets(fresh.waypoint_boxes[i])) routed.push_back(fresh.routed[i]);
    }
    std::vector<RouteId> named = view.scene->waypoints_meeting(r);
    named.insert(named.end(), view.touched_routes.begin(), view.touched_routes.end());
    std::set<RouteId> kept;
    for (RouteId id : named) {
      const auto at = std::lower_bound(fresh.routed.begin(), fresh.routed.end(), id);
      if (at != fresh.routed.end() && *at == id && meets(fresh.waypoint_boxes[at - fresh.routed.begin()])) {
        kept.insert(id);
      }
    }
    ASSERT_EQ(std::vector<RouteId>(kept.begin(), kept.end()), routed) << "step " << step;
  }
}

// One presentation asked about a chain of heads, the predictions of
// gestures on them and revisions restored over them, the way a session asks:
// the cached scene follows each by the records that differ from the ones it
// was built for, and answers as a scene built for each.
TEST(RoutingScene, AFollowedSceneAnswersAsOneBuiltForEachDocument) {
  constexpr std::size_t N = 4;
  const std::uint32_t adders = N * N;
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    testing::HeadWalk walk(doc::fixtures::build_scale(N));
    const doc::Document& d = walk.head;
    const doc::DocIndex& index = walk.index;
    const std::uint32_t routes = d.allocator().counter<doc::RouteKind>();
    const std::vector<BlockId> scope{BlockId{1}};
    present::Presentation p;
    for (int step = 0; step < 40; ++step) {
      std::optional<doc::Document> next;
      if (step % 5 == 4) {
        // A revision read back over the head.
        next = walk.undo(rng, false);
      } else {
        auto folded = d.try_apply(doc::testing::commit_of(random_scene_edit(d, rng, adders, routes)));
        if (!folded) continue;
        next = *std::move(folded);
      }
      walk.land(*std::move(next));
      present::Gesture g;
      expect_scene_answers(Drawing::make(d, index, scope, p, g), rng, step);
      if (HasFatalFailure()) return;
      // A prediction on the head, asked about before the head again.
      auto predicted = d.try_apply(doc::testing::commit_of(random_scene_edit(d, rng, adders, routes)));
      if (!predicted) continue;
      const doc::DocIndex predicted_index = doc::DocIndex::following(index, *predicted);
      expect_scene_answers(Drawing::make(*predicted, predicted_index, scope, p, g), rng, step);
      if (HasFatalFailure()) return;
    }
  }
}

// Several edits of the kinds random_scene_edit makes, folded as one commit
// onto the document: none when none of them applies.
std::optional<doc::Document> random_fold(const doc::Document& d, std::mt19937& rng, std::uint32_t adders,
                                         std::uint32_t routes, int edits) {
  std::vector<doc::OpCodes> ops;
  doc::Document t = d;
  for (int e = 0; e < edits; ++e) {
    std::vector<doc::OpCodes> edit = random_scene_edit(t, rng, adders, routes);
    auto next = t.try_apply(doc::testing::commit_of(edit));
    if (!next) continue;
    t = *std::move(next);
    ops.insert(ops.end(), std::make_move_iterator(edit.begin()), std::make_move_iterator(edit.end()));
  }
  if (ops.empty()) return std::nullopt;
  auto folded = d.try_apply(doc::testing::commit_of(std::move(ops)));
  if (!folded) return std::nullopt;
  return *std::move(folded);
}

// A scene that must be the one `of` builds for its document: the same
// shapes, reach boxes, anchors and waypoint boxes, the same shapes and
// routes met by random regions and by the edge rows and columns of every
// box, the same answers of its obstacles on random segments.
void expect_same_scene(const RoutingScene& got, const RoutingScene& want, std::mt19937& rng, int step) {
  SCOPED_TRACE(::testing::Message() << "step " << step);
  ASSERT_EQ(got.stamp, want.stamp);
  ASSERT_EQ(got.scope, want.scope);
  ASSERT_EQ(got.ids, want.ids);
  ASSERT_EQ(got.reach, want.reach);
  ASSERT_EQ(got.anchors, want.anchors);
  ASSERT_EQ(got.routed, want.routed);
  ASSERT_EQ(got.waypoint_boxes, want.waypoint_boxes);
  ASSERT_EQ(got.wire_ends, want.wire_ends);
  ASSERT_EQ(got.ends_on, want.ends_on);
  ASSERT_EQ(got.ends_unkept, want.ends_unkept);
  ASSERT_EQ(*got.ends_by_row, *want.ends_by_row);
  ASSERT_EQ(*got.ends_by_column, *want.ends_by_column);
  ASSERT_EQ(got.waypoint_count, want.waypoint_count);
  std::vector<router::Region> regions;
  for (int k = 0; k < 12; ++k) regions.push_back(random_region(rng, 60));
  for (const auto* boxes : {&want.reach, &want.waypoint_boxes}) {
    for (const router::Block& b : *boxes) {
      regions.push_back({b.x0, b.x0, b.y0, b.y1});
      regions.push_back({b.x1, b.x1, b.y0, b.y1});
      regions.push_back({b.x0, b.x1, b.y0, b.y0});
      regions.push_back({b.x0, b.x1, b.y1, b.y1});
    }
  }
  for (const router::Region& r : regions) {
    ASSERT_EQ(got.meeting(r), want.meeting(r));
    ASSERT_EQ(got.waypoints_meeting(r), want.waypoints_meeting(r));
  }
  for (int s = 0; s < 80; ++s) {
    const Point a{static_cast<std::int32_t>(rng() % 100) - 10, static_cast<std::int32_t>(rng() % 100) - 10};
    const std::int32_t len = static_cast<std::int32_t>(rng() % 30) - 15;
    const Point b = rng() % 2 == 0 ? Point{a.x + len, a.y} : Point{a.x, a.y + len};
    ASSERT_EQ(got.obstacles->blocked(a, b), want.obstacles->blocked(a, b));
    ASSERT_EQ(got.obstacles->hugs(a, b), want.obstacles->hugs(a, b));
    ASSERT_EQ(got.obstacles->inside(a), want.obstacles->inside(a));
  }
}

// Features that must be those `of` gives for their document, in the same
// order and filed alike.
void expect_same_features(const ScopeFeatures& got, const ScopeFeatures& want, int step) {
  SCOPED_TRACE(::testing::Message() << "step " << step);
  ASSERT_EQ(got.stamp, want.stamp);
  ASSERT_EQ(got.scope, want.scope);
  ASSERT_EQ(got.features, want.features);
  ASSERT_EQ(got.owners, want.owners);
  ASSERT_EQ(got.pins, want.pins);
  for (std::size_t k = 0; k < want.lines.size(); ++k) ASSERT_EQ(got.lines[k], want.lines[k]) << "line " << k;
}

// How many spans of the name the sink saw open.
int opened(const base::CaptureSink& sink, std::string_view name) {
  const std::string enter = "enter " + std::string(name);
  return static_cast<int>(std::count_if(sink.lines().begin(), sink.lines().end(), [&](const auto& line) {
    return line.is_span && line.message == enter;
  }));
}

// One presentation through folds of one to forty random edits, predictions
// on each head, and undos that land as a revision restored from an earlier
// one (sharing its records, with no lineage) or restored over the head: the
// scene and the alignment features kept for each document are rebased or
// derived, never built again, and equal those built for it, and so does
// every layer of changes a job lays over the scene. Both ways of following
// are counted, so that a run that fell back to building everything fails.
TEST(RoutingScene, ARebasedSceneAndDerivedFeaturesEqualThoseBuiltAfterRandomFoldsAndUndos) {
  constexpr std::size_t N = 4;
  const std::uint32_t adders = N * N;
  base::CaptureSink sink(base::Level::Info);
  base::ScopedSink installed(sink);
  int views = 0;
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    testing::HeadWalk walk(doc::fixtures::build_scale(N));
    const doc::Document& d = walk.head;
    const doc::DocIndex& index = walk.index;
    const std::uint32_t routes = d.allocator().counter<doc::RouteKind>();
    const std::vector<BlockId> scope{BlockId{1}};
    present::Presentation p;
    for (int step = 0; step < 40; ++step) {
      std::optional<doc::Document> next;
      if (step % 4 == 3) {
        next = walk.undo(rng, true);
      } else {
        next = random_fold(d, rng, adders, routes, 1 + static_cast<int>(rng() % 40));
        if (!next) continue;
      }
      walk.land(*std::move(next));
      present::Gesture g;
      for (int ask = 0; ask < 2; ++ask) {
        // The head, then a prediction on it, which the next head is not
        // folded from.
        std::optional<doc::Document> predicted;
        std::optional<doc::DocIndex> predicted_index;
        if (ask == 1) {
          predicted = random_fold(d, rng, adders, routes, 1 + static_cast<int>(rng() % 20));
          if (!predicted) continue;
          predicted_index = doc::DocIndex::following(index, *predicted);
        }
        const doc::Document& at = predicted ? *predicted : d;
        const doc::DocIndex& at_index = predicted ? *predicted_index : index;
        Drawing drawing = Drawing::make(at, at_index, scope, p, g);
        const std::shared_ptr<const ScopeFeatures> features = scope_features_of(drawing);
        expect_same_features(*features, ScopeFeatures::of(drawing), step);
        if (HasFatalFailure()) return;
        // As a job asks: the scene, perhaps with the records touched since.
        const RoutingScene fresh = RoutingScene::of(drawing);
        if (!routing_scene(drawing).touched.empty()) ++views;
        const std::shared_ptr<const RoutingScene> kept = kept_scene_for(drawing.view(), p);
        ASSERT_EQ(kept, p.routing_scene);
        expect_same_scene(*kept, fresh, rng, step);
        if (HasFatalFailure()) return;
        expect_lines_of_kept_parts(drawing);
        if (HasFatalFailure()) return;
        // A job's layer of changes over the kept scene, which lays blocks
        // over blocks laid over its first index.
        Overrides overrides;
        for (int k = 0; k < 3; ++k) {
          const model::ShapeId moved{model::ShapeKind::Block, 2 + static_cast<std::uint32_t>(rng() % adders)};
          const auto shape = drawing.shape(moved);
          if (!shape) continue;
          geom::Rect rect = shape->gui_rect();
          const float dx = static_cast<float>(rng() % 120) - 60.0f;
          rect.min.x += dx;
          rect.max.x += dx;
          overrides.rects.emplace_back(moved, rect);
        }
        const Obstacles laid = scene_obstacles(drawing, overrides);
        const Obstacles every = routing_obstacles(routing_shapes(drawing), overrides);
        for (int s = 0; s < 60; ++s) {
          const Point a{static_cast<std::int32_t>(rng() % 100) - 10, static_cast<std::int32_t>(rng() % 100) - 10};
          const std::int32_t len = static_cast<std::int32_t>(rng() % 30) - 15;
          const Point b = rng() % 2 == 0 ? Point{a.x + len, a.y} : Point{a.x, a.y + len};
          ASSERT_EQ(laid.blocked(a, b), every.blocked(a, b)) << "step " << step;
          ASSERT_EQ(laid.hugs(a, b), every.hugs(a, b)) << "step " << step;
          ASSERT_EQ(laid.inside(a), every.inside(a)) << "step " << step;
        }
      }
    }
  }
  // Each way of following ran: views of a few touched records, rebases
  // (past the views' bound or asked for), folds of the laid rectangles into
  // a new first index, and features derived.
  EXPECT_GT(views, 20);
  EXPECT_GT(opened(sink, "routing_scene_rebase"), 60);
  EXPECT_GT(opened(sink, "routing_scene_fold"), 0);
  EXPECT_GT(opened(sink, "scope_features_derived"), 60);
}

// A head after a few small edits is served by the scene of an earlier head,
// and so is a revision restored over it; an edit of many records rebases
// the scene onto its head, in place while the presentation alone holds it,
// with a new serial; a document read anew, which shares no records with it,
// gets a scene of its own.
TEST(RoutingScene, AFewEditsLaterTheSceneIsFollowedNotBuilt) {
  constexpr std::size_t N = 4;
  std::mt19937 rng(8120);
  doc::Document d = doc::fixtures::build_scale(N);
  doc::DocIndex index = doc::DocIndex::of(d);
  const std::vector<BlockId> scope{BlockId{1}};
  present::Presentation p;
  present::Gesture g;
  routing_scene(Drawing::make(d, index, scope, p, g));
  std::shared_ptr<const RoutingScene> built = p.routing_scene;
  const doc::Document first = d;
  for (int step = 0; step < 3; ++step) {
    auto next = d.try_apply(doc::testing::commit_of({random_edit(d, rng, N * N, 8)}));
    ASSERT_TRUE(next.has_value());
    index = doc::DocIndex::following(index, *next);
    d = *std::move(next);
    routing_scene(Drawing::make(d, index, scope, p, g));
    EXPECT_EQ(p.routing_scene, built) << "step " << step;
  }
  const doc::Document back = doc::Document::restored_over(first, d, doc::Rev(d.rev().value + 1), first.allocator());
  const doc::DocIndex back_index = doc::DocIndex::following(index, back);
  routing_scene(Drawing::make(back, back_index, scope, p, g));
  EXPECT_EQ(p.routing_scene, built) << "restored over the head";

  // Waypoints for every route and a pin of half the adders to another slot:
  // more records than a view of the scene lists, fewer than building costs.
  std::vector<doc::OpCodes> many;
  for (const auto& [id, route] : back.routes()) {
    many.push_back(doc::testing::updated<doc::RouteOp>(
        id.value, doc::route_update::Waypoints{{doc::Waypoint{{static_cast<std::int32_t>(id.value), 70}, false}}}));
  }
  for (std::uint32_t adder = 0; adder < N * N; adder += 2) {
    many.push_back(doc::testing::updated<doc::PinOp>(
        2 * N + 4 * adder + 1, doc::pin_update::Slot{doc::PinSlot{doc::PinSide::West, 5}}));
  }
  auto folded = back.try_apply(doc::testing::commit_of(std::move(many)));
  ASSERT_TRUE(folded.has_value());
  const doc::DocIndex folded_index = doc::DocIndex::following(back_index, *folded);
  const RoutingScene* object = built.get();
  const std::uint64_t serial = built->serial;
  {
    base::CaptureSink sink(base::Level::Info);
    base::ScopedSink installed(sink);
    const std::weak_ptr<const RoutingScene> held = built;
    built.reset();
    ASSERT_FALSE(held.expired());
    const Drawing drawing = Drawing::make(*folded, folded_index, scope, p, g);
    const SceneView view = routing_scene(drawing);
    EXPECT_TRUE(view.touched.empty());
    EXPECT_EQ(p.routing_scene.get(), object) << "rebased in place";
    EXPECT_EQ(p.routing_scene->stamp, folded->stamp());
    EXPECT_NE(p.routing_scene->serial, serial);
    EXPECT_EQ(opened(sink, "routing_scene_rebase"), 1);
    EXPECT_EQ(opened(sink, "routing_scene"), 0);
    expect_same_scene(*p.routing_scene, RoutingScene::of(drawing), rng, 0);
  }

  const doc::Document anew = doc::fixtures::build_scale(N);
  const doc::DocIndex anew_index = doc::DocIndex::of(anew);
  routing_scene(Drawing::make(anew, anew_index, scope, p, g));
  EXPECT_NE(p.routing_scene.get(), object);
  EXPECT_EQ(p.routing_scene->stamp, anew.stamp());
}

// The routes a rebuild near an area picks, asked of the course filing, are
// those a walk of the scope picks, for areas of every size (and none where
// a route has no course), edit after edit.
TEST(CourseFiling, TheRoutesNearAnAreaAreThoseAWalkOfTheScopePicks) {
  constexpr std::size_t N = 4;
  const std::uint32_t adders = N * N;
  std::mt19937 rng(8123);
  doc::Document d = doc::fixtures::build_scale(N);
  doc::DocIndex index = doc::DocIndex::of(d);
  const std::uint32_t routes = d.allocator().counter<doc::RouteKind>();
  const std::vector<BlockId> scope{BlockId{1}};
  present::Presentation p;
  for (int step = 0; step < 20; ++step) {
    auto next = d.try_apply(doc::testing::commit_of({random_edit(d, rng, adders, routes)}));
    ASSERT_TRUE(next.has_value());
    index = doc::DocIndex::following(index, *next);
    d = *std::move(next);
    present::Gesture g;
    const Drawing drawing = Drawing::make(d, index, scope, p, g);
    const std::vector<RouteId> ids = drawing.scope_route_ids();
    for (int k = 0; k < 12; ++k) {
      model::route_reach::Near near;
      const float x = static_cast<float>(rng() % 1400) - 200.0f, y = static_cast<float>(rng() % 1400) - 200.0f;
      const float w = static_cast<float>(rng() % 4 == 0 ? rng() % 3000 : rng() % 200);
      near.rect = geom::Rect{{x, y}, {x + w, y + static_cast<float>(rng() % 200)}};
      if (k == 0) near.rect = geom::Rect{{-1e30f, -1e30f}, {1e30f, 1e30f}};
      for (int i = 0; i < 2; ++i) near.routes.insert(RouteId{1 + static_cast<std::uint32_t>(rng() % (routes + 4))});
      doc::IdSet<RouteId> walked;
      const model::RouteReach reach = near;
      for (RouteId id : ids) {
        if (drawing.route_reaches(id, reach)) walked.insert(id);
      }
      const auto filed = drawing::routes_near(drawing, near, {});
      ASSERT_TRUE(filed.has_value()) << "step " << step;
      ASSERT_EQ(*filed, walked) << "step " << step << " area " << k;
    }
  }
  // Asked of a scope that holds none of the routes, the filing's courses
  // are all another scope's: none is picked but those named.
  {
    present::Gesture g;
    const Drawing top = Drawing::make(d, index, std::vector<BlockId>{}, p, g);
    model::route_reach::Near near;
    near.rect = geom::Rect{{-1e6f, -1e6f}, {1e6f, 1e6f}};
    doc::IdSet<RouteId> walked;
    const model::RouteReach reach = near;
    for (RouteId id : top.scope_route_ids()) {
      if (top.route_reaches(id, reach)) walked.insert(id);
    }
    const auto filed = drawing::routes_near(top, near, {});
    ASSERT_TRUE(filed.has_value());
    EXPECT_EQ(*filed, walked);
  }
  // A route without a course is picked wherever it is. The filing cannot
  // tell, and leaves the walk to do it, unless the route is among the fresh
  // ones named (as a commit names the routes it made), which it then picks
  // with those it files.
  p.route_geometry.erase(RouteId{1});
  present::Gesture g;
  const Drawing drawing = Drawing::make(d, index, scope, p, g);
  const model::route_reach::Near tiny{geom::Rect{{0, 0}, {1, 1}}, {}};
  EXPECT_EQ(drawing::routes_near(drawing, tiny, {}), std::nullopt);
  const std::array<RouteId, 1> other{RouteId{2}};
  EXPECT_EQ(drawing::routes_near(drawing, tiny, other), std::nullopt);
  doc::IdSet<RouteId> walked;
  const model::RouteReach reach = tiny;
  for (RouteId id : drawing.scope_route_ids()) {
    if (drawing.route_reaches(id, reach)) walked.insert(id);
  }
  ASSERT_TRUE(walked.contains(RouteId{1}));
  for (const std::array<RouteId, 2> fresh : {std::array{RouteId{1}, RouteId{2}}, std::array{RouteId{1}, RouteId{routes + 7}}}) {
    const auto filed = drawing::routes_near(drawing, tiny, fresh);
    ASSERT_TRUE(filed.has_value());
    EXPECT_EQ(*filed, walked);
  }
}

}  // namespace routing_scene_cases
}  // namespace tavrendol::editor::widget
