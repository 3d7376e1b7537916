#include "editor/present/presentation.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "doc/tests/records_fixture.hpp"

namespace tavrendol::editor::presentation {
namespace presentation_cases {

using doc::block_model::Block;
using doc::block_model::Pin;
using doc::block_model::Route;
using doc::block_model::Text;
using doc::document::Content;
using doc::testing::shared;
using doc::values::Role;
namespace log = base::log;

Route route(std::uint32_t owner, std::uint32_t from, std::uint32_t to, Role role) {
  Route r;
  r.owner = BlockId{owner};
  r.from = PinId{from};
  r.to = PinId{to};
  r.role = role;
  return r;
}

// b1 holds b4; pins p1..p3 on b4, p5, p6 at the outermost level. Routes are
// added by each test.
Content base_content() {
  Content c;
  c.blocks.emplace(BlockId{1}, shared(Block{}));
  Block inner;
  inner.parent = BlockId{1};
  c.blocks.emplace(BlockId{4}, shared(inner));
  for (std::uint32_t p : {1u, 2u, 3u}) {
    Pin pin;
    pin.owner = BlockId{4};
    c.pins.emplace(PinId{p}, shared(pin));
  }
  c.pins.emplace(PinId{5}, shared(Pin{}));
  c.pins.emplace(PinId{6}, shared(Pin{}));
  return c;
}

struct Doc {
  Document document;
  DocIndex index = DocIndex::of(document);
  DocIndex::View view() const { return {document, index}; }
};

Doc with_routes(std::vector<std::pair<std::uint32_t, Route>> routes) {
  Content c = base_content();
  for (auto& [id, r] : routes) c.routes.emplace(RouteId{id}, shared(r));
  return Doc{Document(std::move(c))};
}

// The presentation's own spans, entered, in order.
std::vector<std::string> spans_entered(const log::CaptureSink& sink) {
  std::vector<std::string> out;
  for (const auto& l : sink.lines())
    if (l.is_span && l.target == TARGET && l.message.starts_with("enter ")) out.push_back(l.message.substr(6) + (l.fields.empty() ? "" : " " + l.fields));
  return out;
}

TEST(PinAccentsTest, HighestRouteDecidesEvenWithoutAccent) {
  struct Row {
    const char* what;
    Role later_role;
    std::optional<std::uint8_t> expected;
  } rows[] = {
      {"Accent0 after Accent5 clears the accent", Role::Accent0, std::nullopt},
      {"Accent2 after Accent5 shows index 1", Role::Accent2, 1},
  };
  for (const Row& row : rows) {
    // Route 7 is inserted into the content first: the order of identifiers,
    // not of insertion, decides.
    const Doc d = with_routes({{7, route(4, 1, 2, row.later_role)}, {3, route(4, 1, 3, Role::Accent5)}});
    Presentation p;
    p.refresh_accents(d.view());
    const ShapeAccents inside{BlockId{4}, &p};
    EXPECT_EQ(inside.pin(PinId{1}), row.expected) << row.what;
    EXPECT_EQ(inside.pin(PinId{3}), std::optional<std::uint8_t>(4)) << row.what;
    ASSERT_NE(p.pin_accents.find(BlockId{4}, PinId{1}), nullptr) << row.what;
  }
}

TEST(PinAccentsTest, ScopeDecidesWhichAccentsAPinShows) {
  const Doc d = with_routes({{1, route(0, 5, 6, Role::Accent8)}, {2, route(4, 1, 2, Role::Accent1)}});
  Presentation p;
  p.refresh_accents(d.view());
  EXPECT_EQ((ShapeAccents{std::nullopt, &p}.pin(PinId{5})), std::optional<std::uint8_t>(7));
  EXPECT_EQ((ShapeAccents{BlockId{1}, &p}.pin(PinId{5})), std::nullopt);
  EXPECT_EQ((ShapeAccents{BlockId{4}, &p}.pin(PinId{2})), std::optional<std::uint8_t>(0));
  EXPECT_EQ((ShapeAccents{std::nullopt, &p}.pin(PinId{2})), std::nullopt);
  EXPECT_EQ((ShapeAccents{BlockId{4}, &p}.pin(PinId{3})), std::nullopt);  // no route ends there
  EXPECT_EQ(p.accents_stamp, d.document.stamp());
}

TEST(PresentationRefresh, SpansOfFirstRepeatedAndNewStampRefreshes) {
  log::CaptureSink sink;
  log::ScopedSink scoped(sink);
  const Doc d = with_routes({{1, route(4, 1, 2, Role::Accent1)}});
  Presentation p;
  auto drawing_built = [&](const Doc& doc) {
    p.refresh_accents(doc.view());
    p.refresh_routes(doc.view());
  };
  drawing_built(d);
  EXPECT_EQ(spans_entered(sink), (std::vector<std::string>{"pin_accents", "present_document"}));
  sink.clear();
  drawing_built(d);
  EXPECT_EQ(spans_entered(sink), std::vector<std::string>{});
  // The same content under a fresh stamp is another document.
  const Doc same_content{Document::restored(d.document, d.document.rev(), d.document.allocator())};
  drawing_built(same_content);
  EXPECT_EQ(spans_entered(sink), (std::vector<std::string>{"pin_accents", "present_document"}));
  EXPECT_EQ(p.routes_stamp, same_content.document.stamp());
}

TEST(PresentationRefresh, VanishedRoutesLoseTheirCourse) {
  const Doc before = with_routes({{1, route(4, 1, 2, Role::Accent0)}, {2, route(4, 2, 3, Role::Accent0)}});
  const Doc after = with_routes({{2, route(4, 2, 3, Role::Accent0)}});
  Presentation p;
  p.refresh_routes(before.view());
  p.route_geometry.set(RouteId{1}, RouteGeometry{});
  p.route_geometry.set(RouteId{2}, RouteGeometry{});
  p.refresh_routes(after.view());
  EXPECT_FALSE(p.route_geometry.contains(RouteId{1}));
  EXPECT_TRUE(p.route_geometry.contains(RouteId{2}));
}

TEST(PresentationPreview, TakenBackForTheSameDocumentDroppedForAnother) {
  log::CaptureSink sink;
  log::ScopedSink scoped(sink);
  const Doc d = with_routes({{1, route(4, 1, 2, Role::Accent0)}});
  Presentation p;
  p.refresh_routes(d.view());
  const std::vector<BlockId> scope{BlockId{1}, BlockId{4}};
  p.routes_previewed(RouteId{1}, scope);
  EXPECT_EQ(p.kept_scope, scope);
  sink.clear();
  p.refresh_routes(d.view());
  EXPECT_EQ(spans_entered(sink), (std::vector<std::string>{"take_previews_back routes=1"}));
  EXPECT_TRUE(p.previewed.empty());
  EXPECT_EQ(p.kept_scope, std::nullopt);
  sink.clear();
  p.refresh_routes(d.view());
  EXPECT_EQ(spans_entered(sink), std::vector<std::string>{});

  // A preview followed by another document: everything presented anew.
  p.routes_previewed(RouteId{1}, scope);
  sink.clear();
  const Doc other{Document::restored(d.document, d.document.rev(), d.document.allocator())};
  p.refresh_routes(other.view());
  // The drawings that present the document bring the accents along.
  EXPECT_EQ(spans_entered(sink), (std::vector<std::string>{"present_document", "pin_accents"}));
  EXPECT_TRUE(p.previewed.empty());
  EXPECT_EQ(p.kept_scope, std::nullopt);
}

TEST(PresentationPreview, EmptyListStillReplacesTheKeptScope) {
  Presentation p;
  const std::vector<BlockId> first{BlockId{1}}, second{BlockId{1}, BlockId{4}};
  const std::vector<RouteId> ids{RouteId{3}, RouteId{5}};
  p.routes_previewed(ids, first);
  p.routes_previewed(std::span<const RouteId>{}, second);
  EXPECT_EQ(p.kept_scope, second);
  EXPECT_EQ(p.previewed.size(), 2u);
  // Top-level previews keep an empty scope path, which is not "none".
  p.routes_previewed(std::span<const RouteId>{}, {});
  EXPECT_EQ(p.kept_scope, std::vector<BlockId>{});
}

TEST(PresentationWithin, KeptScopeJoinsTheRebuildOtherScopesKeepThePreview) {
  const Doc d = with_routes({{1, route(4, 1, 2, Role::Accent0)}});
  const std::vector<BlockId> kept{BlockId{1}, BlockId{4}}, other{BlockId{1}};
  const geom::Rect area{{0.0f, 0.0f}, {30.0f, 45.0f}};

  log::CaptureSink sink;
  log::ScopedSink scoped(sink);
  Presentation p;
  p.routes_previewed(RouteId{1}, kept);
  p.reconstruct_within(d.view(), kept, area);
  EXPECT_EQ(p.routes_stamp, d.document.stamp());
  EXPECT_EQ(p.kept_scope, std::nullopt);
  EXPECT_TRUE(p.previewed.empty());
  // The kept scope's previews joined the rebuild: nothing was left to take
  // back when the scope rebuild refreshed.
  EXPECT_EQ(spans_entered(sink), (std::vector<std::string>{"reconstruct_within", "pin_accents"}));

  // Another scope leaves the preview to reconstruct_within, but the scope
  // rebuild refreshes the presentation for the document first, and that
  // takes the previews back in their own scope.
  p.routes_previewed(RouteId{1}, kept);
  sink.clear();
  p.reconstruct_within(d.view(), other, area);
  EXPECT_EQ(spans_entered(sink), (std::vector<std::string>{"reconstruct_within", "take_previews_back routes=1"}));
  EXPECT_EQ(p.kept_scope, std::nullopt);
  EXPECT_TRUE(p.previewed.empty());
}

TEST(TextExtentsTest, ValidWhileTextAndWidthMatch) {
  TextExtents extents;
  Text t;
  t.text = "hello";
  EXPECT_EQ(extents.valid_for(TextId{1}, t), std::nullopt);
  extents.set(TextId{1}, t, {4, 1});
  EXPECT_EQ(extents.valid_for(TextId{1}, t), (geom::GridSize{4, 1}));
  EXPECT_EQ(extents.valid_for(TextId{2}, t), std::nullopt);

  Text retyped = t;
  retyped.text = "hello!";
  Text narrowed = t;
  narrowed.width = 3;
  EXPECT_EQ(extents.valid_for(TextId{1}, retyped), std::nullopt);
  EXPECT_EQ(extents.valid_for(TextId{1}, narrowed), std::nullopt);
  extents.set(TextId{1}, narrowed, {3, 2});
  EXPECT_EQ(extents.valid_for(TextId{1}, narrowed), (geom::GridSize{3, 2}));
  EXPECT_EQ(extents.valid_for(TextId{1}, t), std::nullopt);
}

RouteGeometry course(std::int32_t x) {
  RouteGeometry g;
  g.start = {x, 0};
  g.end = {x, 5};
  g.edges.push(route::RouteEdge{{x, 0}, {x, 5}});
  return g;
}

TEST(PresentationScratch, CarriesCoursesNotPreviewsAndWritesStayApart) {
  const Doc d = with_routes({{1, route(4, 1, 2, Role::Accent0)}, {2, route(4, 2, 3, Role::Accent0)}});
  Presentation p;
  p.refresh_accents(d.view());
  p.refresh_routes(d.view());
  p.route_geometry.set(RouteId{1}, course(1));
  p.route_geometry.set(RouteId{2}, course(2));
  p.text_extents.set(TextId{1}, Text{}, {1, 1});
  p.route_geometry.set(RouteId{1}, course(9));  // a preview's course
  p.routes_previewed(RouteId{1}, std::vector<BlockId>{BlockId{1}});

  const Doc later{Document::restored(d.document, d.document.rev(), d.document.allocator())};
  Presentation s = p.scratch(later.view());
  EXPECT_EQ(*s.route_geometry.find(RouteId{1}), course(9));
  // Shared, not copied.
  EXPECT_EQ(s.route_geometry.find(RouteId{2}), p.route_geometry.find(RouteId{2}));
  EXPECT_TRUE(s.previewed.empty());
  EXPECT_EQ(s.kept_scope, std::nullopt);
  EXPECT_EQ(s.routes_stamp, later.document.stamp());
  EXPECT_EQ(s.accents_stamp, std::nullopt);
  EXPECT_EQ(s.pin_accents.size(), 0u);
  EXPECT_TRUE(s.text_extents.empty());
  // Trial routing never reads accents: a refresh leaves them uncomputed.
  s.refresh_accents(later.view());
  EXPECT_EQ(s.pin_accents.size(), 0u);

  // A write on either side leaves the other as it was.
  s.route_geometry.set(RouteId{2}, course(7));
  s.route_geometry.erase(RouteId{1});
  EXPECT_EQ(*p.route_geometry.find(RouteId{2}), course(2));
  EXPECT_EQ(*p.route_geometry.find(RouteId{1}), course(9));
  p.route_geometry.set(RouteId{3}, course(3));
  EXPECT_FALSE(s.route_geometry.contains(RouteId{3}));
  EXPECT_EQ(*s.route_geometry.find(RouteId{2}), course(7));
}

}  // namespace
}  // namespace tavrendol::editor::presentation
