#include "editor/present/presentation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "doc/tests/records_fixture.hpp"

namespace tavrendol::editor::present {

using doc::BlockId;
using doc::Document;
using doc::PinId;
using doc::RouteId;
using doc::TextId;
using model::RouteGeometry;

namespace presentation_cases {

using doc::Block;
using doc::Pin;
using doc::Route;
using doc::Text;
using doc::Content;
using doc::testing::shared;
using doc::Role;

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
  doc::DocIndex index = doc::DocIndex::of(document);
  doc::DocIndex::View view() const { return {document, index}; }
};

Doc with_routes(std::vector<std::pair<std::uint32_t, Route>> routes) {
  Content c = base_content();
  for (auto& [id, r] : routes) c.routes.emplace(RouteId{id}, shared(r));
  return Doc{Document(std::move(c))};
}

// The presentation's own spans, entered, in order.
std::vector<std::string> spans_entered(const base::CaptureSink& sink) {
  std::vector<std::string> out;
  for (const auto& l : sink.lines())
    if (l.is_span && l.target == PRESENTATION_TARGET && l.message.starts_with("enter ")) out.push_back(l.message.substr(6) + (l.fields.empty() ? "" : " " + l.fields));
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

// The accents followed from one document to the next against accents
// computed afresh, after each of a run of random steps: renames, a route's
// role or owner changed, routes deleted and added (sharing pins, both ends
// on one pin), undo to an earlier value and the same records under a new
// value.
TEST(PinAccentsTest, FollowedAcrossCommitsAgreeWithAFreshComputation) {
  const std::optional<BlockId> scopes[] = {std::nullopt, BlockId{1}, BlockId{4}};
  const PinId pins[] = {PinId{1}, PinId{2}, PinId{3}, PinId{5}, PinId{6}, PinId{20}};
  int followed = 0, steps = 0;
  for (std::uint32_t seed = 1; seed <= 10; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    // Enough wires between p20 and p21 that the route map is more than one
    // node: a commit then shares most of it.
    Content c = base_content();
    c.pins.emplace(PinId{20}, shared(Pin{}));
    c.pins.emplace(PinId{21}, shared(Pin{}));
    const std::pair<std::uint32_t, Route> first[] = {{1, route(4, 1, 2, Role::Accent1)},
                                                     {2, route(4, 2, 3, Role::Accent3)},
                                                     {3, route(0, 5, 6, Role::Accent8)},
                                                     {4, route(4, 1, 3, Role::Accent0)}};
    for (const auto& [id, r] : first) c.routes.emplace(RouteId{id}, shared(r));
    for (std::uint32_t id = 100; id < 160; ++id) c.routes.emplace(RouteId{id}, shared(route(0, 20, 21, Role::Accent2)));
    Doc d{Document(std::move(c))};
    std::vector<Document> history{d.document};
    std::uint32_t next_id = 200;
    Presentation p;
    p.refresh_accents(d.view());
    for (int step = 0; step < 40; ++step) {
      std::vector<std::uint32_t> live;
      d.document.routes().for_each([&](RouteId id, const auto&) {
        if (id.value < 100 || id.value >= 160) live.push_back(id.value);
      });
      std::string what;
      std::optional<doc::OpCodes> op;
      const std::size_t kind = live.empty() ? 3 * pick(2) : pick(7);
      const std::uint32_t some = live.empty() ? 0 : live[pick(live.size())];
      if (kind == 0) {
        what = "rename";
        op = doc::testing::set_name("n" + std::to_string(step));
      } else if (kind == 1) {
        what = "role of r" + std::to_string(some);
        op = doc::testing::updated<doc::RouteOp>(some, doc::route_update::Role{static_cast<Role>(pick(9))});
      } else if (kind == 2) {
        what = "owner of r" + std::to_string(some);
        const std::uint32_t owners[] = {0, 1, 4};
        op = doc::testing::updated<doc::RouteOp>(some, doc::route_update::Owner{BlockId{owners[pick(3)]}});
      } else if (kind == 3) {
        const std::uint32_t from = pins[pick(5)].value, to = pick(4) == 0 ? from : pins[pick(5)].value;
        what = "add r" + std::to_string(next_id) + " " + std::to_string(from) + "-" + std::to_string(to);
        op = doc::testing::created<doc::RouteOp>(next_id++, route(from <= 3 ? 4 : 0, from, to, static_cast<Role>(pick(9))));
      } else if (kind == 4) {
        what = "delete r" + std::to_string(some);
        op = doc::testing::deleted<doc::RouteOp>(some);
      } else if (kind == 5) {
        const std::size_t back = pick(history.size());
        what = "undo to value " + std::to_string(back);
        d = Doc{Document::restored(history[back], d.document.rev(), d.document.allocator())};
      } else {
        what = "same records, new value";
        d = Doc{Document::restored(d.document, d.document.rev(), d.document.allocator())};
      }
      if (op) {
        auto next = d.document.try_apply(doc::testing::commit_of({*op}));
        if (!next) continue;
        d = Doc{std::move(*next)};
        history.push_back(d.document);
      }
      // Whether the accents could follow (rather than be recomputed).
      PinAccents probe = p.pin_accents;
      followed += probe.follow(p.accents_routes, d.view());
      ++steps;
      p.refresh_accents(d.view());
      PinAccents fresh;
      fresh.recompute(d.document);
      ASSERT_EQ(p.pin_accents.size(), fresh.size()) << "seed " << seed << " step " << step << ": " << what;
      for (const auto& scope : scopes) {
        for (PinId pin : pins) {
          const auto* kept = p.pin_accents.find(scope, pin);
          const auto* want = fresh.find(scope, pin);
          ASSERT_EQ(kept == nullptr, want == nullptr) << "seed " << seed << " step " << step << ": " << what;
          if (want != nullptr) {
            EXPECT_EQ(*kept, *want) << "seed " << seed << " step " << step << ": " << what;
          }
        }
      }
    }
  }
  EXPECT_GT(followed, steps / 2);
}

// The accents as a table of their own against an ordered map, through a
// run of random inserts, overwrites and erases over enough pins that the
// table grows several times and runs of neighbouring entries form, wrap
// around its end and are cut by erases; then cleared and filled again.
TEST(PinAccentsTest, InsertsAndErasesAgreeWithAnOrderedMap) {
  const std::optional<BlockId> scopes[] = {std::nullopt, BlockId{1}, BlockId{0xFFFF'FFFFu}};
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    std::mt19937 rng(seed);
    PinAccents table;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::optional<std::uint8_t>> model;
    auto check_all = [&](const char* when) {
      ASSERT_EQ(table.size(), model.size()) << "seed " << seed << " " << when;
      for (const auto& scope : scopes) {
        for (std::uint32_t pin = 0; pin < 1500; ++pin) {
          const auto* got = table.find(scope, PinId{pin});
          const auto it = model.find({scope ? scope->value : 0, pin});
          ASSERT_EQ(got == nullptr, it == model.end()) << "seed " << seed << " " << when << " pin " << pin;
          if (got != nullptr) {
            ASSERT_EQ(*got, it->second) << "seed " << seed << " " << when << " pin " << pin;
          }
        }
      }
    };
    for (int round = 0; round < 2; ++round) {
      for (int step = 0; step < 6000; ++step) {
        const auto& scope = scopes[rng() % 3];
        const PinId pin{static_cast<std::uint32_t>(rng() % 1500)};
        const std::pair<std::uint32_t, std::uint32_t> key{scope ? scope->value : 0, pin.value};
        if (rng() % 3 == 0) {
          table.erase(scope, pin);
          model.erase(key);
        } else {
          const std::optional<std::uint8_t> accent =
              rng() % 4 == 0 ? std::nullopt : std::optional<std::uint8_t>(static_cast<std::uint8_t>(rng() % 8));
          table.insert(scope, pin, accent);
          model[key] = accent;
        }
        if (step % 1000 == 999) check_all("after a run of steps");
      }
      check_all("at the end of a round");
      table.clear();
      model.clear();
      check_all("cleared");
    }
  }
}

// Courses trimmed to the routes of each document in turn against a walk of
// every course, after each of a run of random steps: routes added and
// deleted by commits, undo to an earlier value, courses written (also for
// routes the document lacks), the table copied and written on as a scratch
// copy is, and many writes that fold the copy's changes into a table of
// their own.
TEST(PresentationRetain, TrimmingByTheRoutesThatLeftAgreesWithAWalkOfEveryCourse) {
  auto courses_of = [](const RouteGeometries& table) {
    std::vector<std::uint32_t> out;
    table.for_each([&](RouteId id, const RouteGeometry&) { out.push_back(id.value); });
    std::sort(out.begin(), out.end());
    return out;
  };
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    Content c = base_content();
    for (std::uint32_t id = 1; id <= 80; ++id) c.routes.emplace(RouteId{id}, shared(route(0, 5, 6, Role::Accent0)));
    Document document{std::move(c)};
    std::vector<Document> history{document};
    RouteGeometries trimmed, walked;
    auto write = [&](std::uint32_t id) {
      RouteGeometry g;
      g.start = {static_cast<std::int32_t>(pick(50)), static_cast<std::int32_t>(id)};
      g.end = g.start;
      trimmed.set(RouteId{id}, g);
      walked.set(RouteId{id}, g);
    };
    for (std::uint32_t id = 1; id <= 80; ++id) write(id);
    std::uint32_t next_id = 100;
    for (int step = 0; step < 80; ++step) {
      std::string what;
      std::vector<doc::OpCodes> ops;
      switch (pick(6)) {
        case 0:
          what = "routes added";
          for (std::size_t k = pick(4); k-- > 0;) ops.push_back(doc::testing::created<doc::RouteOp>(next_id++, route(0, 5, 6, Role::Accent0)));
          break;
        case 1:
        case 2: {
          what = "routes deleted";
          std::vector<std::uint32_t> live;
          document.routes().for_each([&](RouteId id, const auto&) { live.push_back(id.value); });
          std::shuffle(live.begin(), live.end(), rng);
          for (std::size_t k = 0; k < live.size() && k < 1 + pick(5); ++k) ops.push_back(doc::testing::deleted<doc::RouteOp>(live[k]));
          break;
        }
        case 3:
          what = "undo";
          document = Document::restored(history[pick(history.size())], document.rev(), document.allocator());
          break;
        case 4:
          what = "courses written";
          for (std::size_t k = 1 + pick(6); k-- > 0;) write(static_cast<std::uint32_t>(1 + pick(next_id)));
          break;
        default: {
          what = "a copy written on";
          RouteGeometries copy = trimmed;
          trimmed = copy;  // shared with `copy` until written
          for (std::size_t k = pick(2) == 0 ? 300 : 3; k-- > 0;) write(static_cast<std::uint32_t>(1 + pick(next_id)));
          break;
        }
      }
      if (!ops.empty()) {
        auto next = document.try_apply(doc::testing::commit_of(std::move(ops)));
        ASSERT_TRUE(next.has_value()) << what;
        document = std::move(*next);
        history.push_back(document);
      }
      trimmed.retain_routes_of(document);
      walked.retain([&](RouteId id) { return document.route(id) != nullptr; });
      ASSERT_EQ(courses_of(trimmed), courses_of(walked)) << "seed " << seed << " step " << step << ": " << what;
    }
  }
}

TEST(PresentationRefresh, SpansOfFirstRepeatedAndNewStampRefreshes) {
  base::CaptureSink sink;
  base::ScopedSink scoped(sink);
  const Doc d = with_routes({{1, route(4, 1, 2, Role::Accent1)}});
  Presentation p;
  auto drawing_built = [&](const Doc& document) {
    p.refresh_accents(document.view());
    p.refresh_routes(document.view());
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

// Courses laid for another value with the same records are taken over
// trimmed for the view they are adopted for, and stay its whole
// presentation.
TEST(PresentationRefresh, AdoptedCoursesKeepOnlyTheViewsRoutes) {
  const Doc d = with_routes({{1, route(4, 1, 2, Role::Accent0)}});
  RouteGeometries laid;
  laid.set(RouteId{1}, RouteGeometry{});
  laid.set(RouteId{7}, RouteGeometry{});
  Presentation p;
  p.adopt_routes(d.view(), laid);
  EXPECT_TRUE(p.route_geometry.contains(RouteId{1}));
  EXPECT_FALSE(p.route_geometry.contains(RouteId{7}));
  // Still the whole presentation: a value with the same records takes the
  // adopted course over rather than laying it anew.
  const Doc same{Document::restored(d.document, d.document.rev(), d.document.allocator())};
  p.refresh_routes(same.view());
  ASSERT_NE(p.route_geometry.find(RouteId{1}), nullptr);
  EXPECT_EQ(*p.route_geometry.find(RouteId{1}), RouteGeometry{});
}

// The courses are handed to a reader that presents the same value apart
// only while they present that very value with nothing previewed over them;
// the copy shares them, and writing to it leaves the presentation's alone.
TEST(PresentationRefresh, CoursesAreHandedOutOnlyForTheValueTheyPresent) {
  const Doc d = with_routes({{1, route(4, 1, 2, Role::Accent0)}});
  const Doc same_content{Document::restored(d.document, d.document.rev(), d.document.allocator())};
  RouteGeometry laid;
  laid.start = geom::GridPoint{3, 4};
  struct Case {
    const char* name;
    bool previewed;
    const Doc* asked;
    bool handed;
  };
  const Case cases[] = {
      {"presented for the value asked", false, &d, true},
      {"another value, even with the same records", false, &same_content, false},
      {"a preview lies over the courses", true, &d, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Presentation p;
    p.refresh_routes(d.view());
    p.route_geometry.set(RouteId{1}, laid);
    if (c.previewed) p.routes_previewed(RouteId{1}, std::vector<BlockId>{BlockId{1}});
    std::optional<RouteGeometries> handed = p.courses_for(c.asked->document);
    ASSERT_EQ(handed.has_value(), c.handed);
    if (!handed) continue;
    ASSERT_NE(handed->find(RouteId{1}), nullptr);
    EXPECT_EQ(*handed->find(RouteId{1}), laid);
    handed->set(RouteId{1}, RouteGeometry{});
    EXPECT_EQ(*p.route_geometry.find(RouteId{1}), laid);
  }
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
  base::CaptureSink sink;
  base::ScopedSink scoped(sink);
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

  base::CaptureSink sink;
  base::ScopedSink scoped(sink);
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
  g.edges.push(model::RouteEdge{{x, 0}, {x, 5}});
  return g;
}

// A value with the same records takes the courses over only while they are
// the whole presentation of the value they were laid for; whatever was
// written over them since, they are laid anew, and the result is what a
// fresh presentation lays either way.
TEST(PresentationRefresh, SameRecordsTakeTheCoursesOverOnlyWhileTheyAreWhole) {
  const Doc d = with_routes({{1, route(4, 1, 2, Role::Accent0)}, {2, route(1, 5, 6, Role::Accent3)}});
  const std::vector<BlockId> scope{BlockId{1}, BlockId{4}};
  const geom::Rect far{{3000.0f, 3000.0f}, {3015.0f, 3015.0f}};
  struct Case {
    const char* name;
    void (*disturb)(Presentation&, const Doc&, const std::vector<BlockId>&, const geom::Rect&);
  };
  const Case cases[] = {
      {"nothing in between", [](Presentation&, const Doc&, const std::vector<BlockId>&, const geom::Rect&) {}},
      {"a course written over",
       [](Presentation& p, const Doc&, const std::vector<BlockId>&, const geom::Rect&) {
         p.route_geometry.set(RouteId{1}, course(9));
       }},
      {"a course thrown away",
       [](Presentation& p, const Doc&, const std::vector<BlockId>&, const geom::Rect&) {
         p.route_geometry.erase(RouteId{1});
       }},
      {"a preview shown",
       [](Presentation& p, const Doc&, const std::vector<BlockId>& in, const geom::Rect&) {
         p.route_geometry.set(RouteId{1}, course(9));
         p.routes_previewed(RouteId{1}, in);
       }},
      {"a course written over, then a rebuild elsewhere",
       [](Presentation& p, const Doc& d, const std::vector<BlockId>& in, const geom::Rect& area) {
         p.route_geometry.set(RouteId{1}, course(9));
         const Doc next{Document::restored(d.document, d.document.rev(), d.document.allocator())};
         p.reconstruct_within(next.view(), in, area);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Presentation p;
    p.refresh_accents(d.view());
    p.refresh_routes(d.view());
    ASSERT_FALSE(p.route_geometry.empty());
    c.disturb(p, d, scope, far);

    // Equal records, another value, nothing shared with the first.
    const Doc later{Document(Content(d.document.content()))};
    base::CaptureSink sink;
    base::ScopedSink scoped(sink);
    // Presenting brings the accents up as it draws, carried or not.
    p.refresh_routes(later.view());
    EXPECT_EQ(spans_entered(sink), (std::vector<std::string>{"present_document", "pin_accents"}));
    EXPECT_EQ(p.accents_stamp, later.document.stamp());
    EXPECT_EQ(p.routes_stamp, later.document.stamp());

    Presentation fresh;
    fresh.refresh_accents(later.view());
    fresh.refresh_routes(later.view());
    EXPECT_EQ(p.route_geometry.size(), fresh.route_geometry.size());
    fresh.route_geometry.for_each([&](RouteId id, const RouteGeometry& g) {
      const RouteGeometry* shown = p.route_geometry.find(id);
      ASSERT_NE(shown, nullptr) << id.value;
      EXPECT_EQ(*shown, g) << id.value;
    });
    for (PinId pin : {PinId{1}, PinId{2}, PinId{5}, PinId{6}}) {
      for (std::optional<BlockId> in : {std::optional<BlockId>{}, std::optional<BlockId>{BlockId{1}},
                                        std::optional<BlockId>{BlockId{4}}}) {
        EXPECT_EQ((ShapeAccents{in, &p}.pin(pin)), (ShapeAccents{in, &fresh}.pin(pin))) << pin.value;
      }
    }
  }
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

// The follower the tables below are marked for where the test is about the
// marks themselves: one that lapses after its writes and keeps the courses.
constexpr RouteGeometries::Follower FOLLOWER = RouteGeometries::Follower::Index;

// Copies that write over a shared table, copies of those copies, and writes
// on the source while copies live, in a long random run: after every step
// each table holds exactly the courses written to it, counts them, lists
// them once each, and names near a region every course that meets it and no
// route it does not hold. Enough writes fall on one copy that its changes
// are folded into a table of their own along the way. Each table is marked
// now and then: what it lists as written since is every route whose course
// it changed, with the course at the mark and the very course it holds now.
TEST(RouteGeometriesCopies, EachCopyReadsExactlyWhatWasWrittenToIt) {
  std::mt19937 random(7);
  auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  auto random_course = [&] {
    RouteGeometry g;
    const std::int32_t x = static_cast<std::int32_t>(below(600)) - 300;
    const std::int32_t y = static_cast<std::int32_t>(below(600)) - 300;
    // Now and then one wide enough to be filed apart.
    const std::int32_t reach = below(10) == 0 ? 400 : static_cast<std::int32_t>(below(40));
    g.start = {x, y};
    g.end = {x + reach, y + static_cast<std::int32_t>(below(20))};
    g.edges.push(model::RouteEdge{{x, y}, {x + reach, y}});
    return g;
  };
  using Reference = std::map<std::uint32_t, RouteGeometry>;
  struct Copy {
    RouteGeometries table;
    Reference expected;
    // The table's mark, the courses then and the routes changed since.
    std::uint64_t mark = 0;
    Reference at_mark;
    std::set<std::uint32_t> changed;
  };
  std::vector<Copy> copies(1);
  for (std::uint32_t id = 1; id <= 1000; ++id) {
    const RouteGeometry g = random_course();
    copies[0].table.set(RouteId{id}, g);
    copies[0].expected[id] = g;
  }
  auto check = [&](const Copy& c) {
    ASSERT_EQ(c.table.size(), c.expected.size());
    std::map<std::uint32_t, RouteGeometry> listed;
    c.table.for_each([&](RouteId id, const RouteGeometry& g) { EXPECT_TRUE(listed.emplace(id.value, g).second); });
    ASSERT_EQ(listed, c.expected);
    for (int probe = 0; probe < 20; ++probe) {
      const std::uint32_t id = 1 + below(1100);
      const auto it = c.expected.find(id);
      const RouteGeometry* found = c.table.find(RouteId{id});
      ASSERT_EQ(found != nullptr, it != c.expected.end()) << id;
      if (found != nullptr) {
        EXPECT_EQ(*found, it->second);
      }
    }
    const std::int32_t x = static_cast<std::int32_t>(below(700)) - 350;
    const std::int32_t y = static_cast<std::int32_t>(below(700)) - 350;
    const router::Region region{x, x + static_cast<std::int32_t>(below(80)), y, y + static_cast<std::int32_t>(below(80))};
    std::vector<RouteId> near;
    c.table.courses_near(region, near);
    EXPECT_TRUE(std::is_sorted(near.begin(), near.end()));
    for (RouteId id : near) EXPECT_TRUE(c.expected.contains(id.value)) << id.value;
    if (c.mark != 0) {
      const auto written = c.table.written_since(c.mark, FOLLOWER);
      ASSERT_TRUE(written);
      std::vector<std::uint32_t> routes;
      for (const RouteGeometries::Written& w : *written) {
        routes.push_back(w.route.value);
        EXPECT_EQ(w.now, c.table.find(w.route)) << w.route.value;
        const auto then = c.at_mark.find(w.route.value);
        ASSERT_EQ(w.before != nullptr, then != c.at_mark.end()) << w.route.value;
        if (w.before != nullptr) {
          EXPECT_EQ(*w.before, then->second) << w.route.value;
        }
      }
      EXPECT_EQ(routes, std::vector<std::uint32_t>(c.changed.begin(), c.changed.end()));
    }
    for (const auto& [id, g] : c.expected) {
      std::int32_t x0 = std::min(g.start.x, g.end.x), x1 = std::max(g.start.x, g.end.x);
      std::int32_t y0 = std::min(g.start.y, g.end.y), y1 = std::max(g.start.y, g.end.y);
      for (const auto& [_, edge] : g.edges) {
        x0 = std::min({x0, edge.from.x, edge.to.x});
        x1 = std::max({x1, edge.from.x, edge.to.x});
        y0 = std::min({y0, edge.from.y, edge.to.y});
        y1 = std::max({y1, edge.from.y, edge.to.y});
      }
      if (x0 <= region.x1 && region.x0 <= x1 && y0 <= region.y1 && region.y0 <= y1) {
        EXPECT_TRUE(std::binary_search(near.begin(), near.end(), RouteId{id})) << id;
      }
    }
  };
  // Copy 1 takes most writes, so that it grows far past its source.
  copies.push_back(copies[0]);
  for (int step = 0; step < 1000; ++step) {
    const std::uint32_t what = below(24);
    if (what == 0 && copies.size() < 6) {
      // A copy of any table, the source or a copy.
      Copy c = copies[below(static_cast<std::uint32_t>(copies.size()))];
      copies.push_back(std::move(c));
    } else if (what == 1) {
      if (copies.size() > 2) copies.erase(copies.begin() + 2 + below(static_cast<std::uint32_t>(copies.size() - 2)));
    } else if (what == 2) {
      Copy& c = copies[below(static_cast<std::uint32_t>(copies.size()))];
      c.mark = c.table.mark(FOLLOWER);
      c.at_mark = c.expected;
      c.changed.clear();
    } else {
      Copy& c = below(3) == 0 ? copies[below(static_cast<std::uint32_t>(copies.size()))] : copies[1];
      const std::uint32_t id = 1 + below(1100);
      if (below(3) == 0) {
        const bool held = c.expected.erase(id) == 1;
        EXPECT_EQ(c.table.erase(RouteId{id}), held);
        if (held) c.changed.insert(id);
      } else {
        // Now and then the course it has again, which is no write.
        const auto it = c.expected.find(id);
        const RouteGeometry g = it != c.expected.end() && below(4) == 0 ? it->second : random_course();
        if (it == c.expected.end() || !(it->second == g)) c.changed.insert(id);
        c.table.set(RouteId{id}, g);
        c.expected[id] = g;
      }
    }
    for (const Copy& c : copies) check(c);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// A course of one edge four steps along row y from x.
RouteGeometry along_row(std::int32_t x, std::int32_t y = 0) {
  RouteGeometry g;
  g.start = {x, y};
  g.end = {x + 4, y};
  g.edges.push(model::RouteEdge{{x, y}, {x + 4, y}});
  return g;
}

// A mark names one state of the courses: what is written after it is listed
// once per route, ascending, with the course it had at the mark, on the table written
// and not on a copy; a later mark, a clear or too many routes end it.
TEST(RouteGeometriesMarks, ListEachRouteWrittenSinceWithItsCourseThen) {
  RouteGeometries table;
  table.set(RouteId{1}, along_row(1));
  table.set(RouteId{2}, along_row(2));
  EXPECT_FALSE(table.written_since(0, FOLLOWER));
  const std::uint64_t mark = table.mark(FOLLOWER);
  ASSERT_TRUE(table.written_since(mark, FOLLOWER));
  EXPECT_TRUE(table.written_since(mark, FOLLOWER)->empty());

  RouteGeometries copy = table;
  table.set(RouteId{1}, along_row(10));
  table.set(RouteId{1}, along_row(11));
  table.set(RouteId{3}, along_row(3));
  EXPECT_TRUE(table.erase(RouteId{2}));
  const auto written = table.written_since(mark, FOLLOWER);
  ASSERT_TRUE(written);
  ASSERT_EQ(written->size(), 3u);
  EXPECT_EQ((*written)[0].route, RouteId{1});
  EXPECT_EQ(*(*written)[0].before, along_row(1));
  EXPECT_EQ((*written)[1].route, RouteId{2});
  EXPECT_EQ(*(*written)[1].before, along_row(2));
  EXPECT_EQ((*written)[2].route, RouteId{3});
  EXPECT_EQ((*written)[2].before, nullptr);
  // The copy names the same state and has written nothing since.
  ASSERT_TRUE(copy.written_since(mark, FOLLOWER));
  EXPECT_TRUE(copy.written_since(mark, FOLLOWER)->empty());

  const std::uint64_t later = copy.mark(FOLLOWER);
  EXPECT_NE(later, mark);
  EXPECT_FALSE(copy.written_since(mark, FOLLOWER));
  EXPECT_TRUE(table.written_since(mark, FOLLOWER));
  copy.clear();
  EXPECT_FALSE(copy.written_since(later, FOLLOWER));

  const std::uint64_t last = table.mark(FOLLOWER);
  for (std::uint32_t id = 100; id < 40000; ++id) table.set(RouteId{id}, along_row(static_cast<std::int32_t>(id)));
  EXPECT_FALSE(table.written_since(last, FOLLOWER));
}

// Rebuilding the courses of an area writes most of them back as they were;
// such a write is none: the route keeps the course it had and is not listed
// since a mark. A course that differs, one for a route without a course, and
// one for a route whose course a copy-on-write table erased over its shared
// base are writes.
TEST(RouteGeometriesMarks, ACourseWrittenAsItStandsIsNoWrite) {
  RouteGeometries table;
  for (std::int32_t id = 1; id <= 4; ++id) table.set(RouteId{static_cast<std::uint32_t>(id)}, along_row(id));
  // Shared with a copy, so that an erase hides the shared course under a
  // table of its own.
  const RouteGeometries copy = table;
  const std::uint64_t mark = table.mark(FOLLOWER);
  const RouteGeometry* kept = table.find(RouteId{1});

  table.set(RouteId{1}, along_row(1));
  table.set(RouteId{2}, table.shared(RouteId{2}));
  table.set(RouteId{3}, along_row(3, 1));  // same box and edge count, other row
  table.set(RouteId{3}, along_row(3, 1));
  table.set(RouteId{5}, along_row(5));
  ASSERT_TRUE(table.erase(RouteId{4}));
  table.set(RouteId{4}, along_row(4));

  EXPECT_EQ(table.find(RouteId{1}), kept);
  EXPECT_EQ(*table.find(RouteId{3}), along_row(3, 1));
  EXPECT_EQ(*table.find(RouteId{4}), along_row(4));
  EXPECT_EQ(table.size(), 5u);
  const auto written = table.written_since(mark, FOLLOWER);
  ASSERT_TRUE(written);
  std::vector<std::uint32_t> routes;
  for (const RouteGeometries::Written& w : *written) routes.push_back(w.route.value);
  EXPECT_EQ(routes, (std::vector<std::uint32_t>{3, 4, 5}));
  EXPECT_EQ(*(*written)[0].before, along_row(3));
  EXPECT_EQ(*(*written)[1].before, along_row(4));
  EXPECT_EQ((*written)[2].before, nullptr);
  EXPECT_EQ(*copy.find(RouteId{4}), along_row(4));
  EXPECT_EQ(*copy.find(RouteId{3}), along_row(3));
}

// Any point in the writes since a mark gives back the courses as they stood
// there: those now with the ones written since written back. Random writes,
// rewrites as they stand, erases and clears of courses, on a table shared
// with copies; points let go of, and points past the writes, give none.
TEST(RouteGeometriesMarks, EveryPointSinceTheMarkGivesTheCoursesBackAsTheyStoodThere) {
  using Courses = std::map<std::uint32_t, RouteGeometry>;
  auto courses_of = [](const RouteGeometries& table) {
    Courses out;
    table.for_each([&](RouteId id, const RouteGeometry& g) { out.emplace(id.value, g); });
    return out;
  };
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    RouteGeometries table;
    for (std::uint32_t id = 1; id <= 40; ++id) table.set(RouteId{id}, along_row(static_cast<std::int32_t>(id), 0));
    const std::uint64_t mark = table.mark(RouteGeometries::Follower::Presented);
    // The courses at each point, by the count of writes then.
    std::vector<std::pair<std::uint64_t, Courses>> points;
    std::vector<RouteGeometries> copies;
    std::uint64_t forgotten = 0;
    for (int round = 0; round < 30; ++round) {
      const std::optional<std::uint64_t> now = table.written_count(mark, RouteGeometries::Follower::Presented);
      ASSERT_TRUE(now);
      points.emplace_back(*now, courses_of(table));
      if (below(4) == 0) copies.push_back(table);
      for (std::uint32_t w = below(12); w > 0; --w) {
        const RouteId id{1 + below(60)};
        switch (below(4)) {
          case 0:
            table.erase(id);
            break;
          case 1:
            // As it stands: no write.
            if (const auto shared = table.shared(id)) table.set(id, shared);
            break;
          default:
            table.set(id, along_row(static_cast<std::int32_t>(below(50)), static_cast<std::int32_t>(below(3))));
            break;
        }
      }
      if (below(8) == 0) {
        forgotten = std::max(forgotten, points[below(static_cast<std::uint32_t>(points.size()))].first);
        table.forget_before(mark, RouteGeometries::Follower::Presented, forgotten);
      }
    }
    const std::uint64_t end = *table.written_count(mark, RouteGeometries::Follower::Presented);
    EXPECT_FALSE(table.written_since(mark, RouteGeometries::Follower::Presented, end + 1));
    for (const auto& [at, then] : points) {
      const auto written = table.written_since(mark, RouteGeometries::Follower::Presented, at);
      if (at < forgotten) {
        EXPECT_FALSE(written) << "a point let go of, " << at;
        continue;
      }
      ASSERT_TRUE(written) << at;
      RouteGeometries back = table;
      back.write_back(*written);
      ASSERT_EQ(courses_of(back), then) << "back to the point after " << at << " writes";
    }
    // Writing courses back is itself noted: the point before it gives the
    // courses back as they stood then.
    auto write_back = [&](std::uint64_t at) {
      const auto written = table.written_since(mark, RouteGeometries::Follower::Presented, at);
      ASSERT_TRUE(written) << at;
      table.write_back(*written);
    };
    const Courses now = courses_of(table);
    const auto oldest = std::ranges::find_if(points, [&](const auto& p) { return p.first >= forgotten; });
    ASSERT_NE(oldest, points.end());
    write_back(oldest->first);
    ASSERT_EQ(courses_of(table), oldest->second);
    write_back(end);
    EXPECT_EQ(courses_of(table), now);
  }
}

// The presentation's journal is followed on past the writes other
// followers lapse at, forgetting its oldest: the points after what it
// keeps still give the courses back, those before give none.
TEST(RouteGeometriesMarks, ThePresentationsJournalForgetsItsOldestWritesInsteadOfLapsing) {
  RouteGeometries table;
  const std::uint64_t index = table.mark(RouteGeometries::Follower::Index);
  const std::uint64_t mark = table.mark(RouteGeometries::Follower::Presented);
  for (std::uint32_t id = 1; id <= 40000; ++id) table.set(RouteId{id}, along_row(static_cast<std::int32_t>(id)));
  const std::uint64_t point = *table.written_count(mark, RouteGeometries::Follower::Presented);
  EXPECT_EQ(point, 40000u);
  for (std::uint32_t id = 1; id <= 10; ++id) table.set(RouteId{id}, along_row(-static_cast<std::int32_t>(id)));
  EXPECT_FALSE(table.written_since(index, RouteGeometries::Follower::Index));
  EXPECT_FALSE(table.written_since(mark, RouteGeometries::Follower::Presented, 0));
  EXPECT_GT(*table.forgotten_count(mark, RouteGeometries::Follower::Presented), 0u);
  const auto written = table.written_since(mark, RouteGeometries::Follower::Presented, point);
  ASSERT_TRUE(written);
  ASSERT_EQ(written->size(), 10u);
  for (const RouteGeometries::Written& w : *written) {
    ASSERT_NE(w.before, nullptr);
    EXPECT_EQ(*w.before, along_row(static_cast<std::int32_t>(w.route.value)));
  }
}

}  // namespace
}  // namespace tavrendol::editor::present
