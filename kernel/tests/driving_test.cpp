#include "kernel/driving.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "doc/fixtures/scale.hpp"
#include "editor/widget/alignment.hpp"
#include "editor/widget/routing_scene.hpp"
#include "kernel/dispatch.hpp"
#include "kernel/frame.hpp"
#include "kernel/session.hpp"
#include "kernel/tests/doc_fixture.hpp"
#include "kernel/tests/scene_check.hpp"
#include "text/shaper.hpp"

namespace tavrendol::kernel {

namespace driving_cases {

using editor::model::RouteGeometry;
using editor::present::Presentation;
using testing::ann;
using testing::expect_scene_as_built;
using testing::shelved;

// The routes of the document whose course differs between the two
// presentations, missing on one side included, and the routes either
// presentation holds a course for that the document does not have.
std::vector<std::string> course_differences(const doc::Document& document, const Presentation& got,
                                            const Presentation& want) {
  std::vector<std::string> out;
  std::size_t routes = 0;
  for (const auto& [id, route] : document.routes()) {
    ++routes;
    const RouteGeometry* g = got.route_geometry.find(id);
    const RouteGeometry* w = want.route_geometry.find(id);
    if (g == nullptr || w == nullptr || !(*g == *w)) out.push_back("route " + std::to_string(id.value));
  }
  if (got.route_geometry.size() != routes) out.push_back("courses held " + std::to_string(got.route_geometry.size()));
  if (want.route_geometry.size() != routes) out.push_back("courses laid " + std::to_string(want.route_geometry.size()));
  return out;
}

// The courses the session's head gets when presented from scratch.
Presentation laid_anew(Session& s) {
  Presentation fresh;
  fresh.refresh_routes(s.view());
  return fresh;
}

// The two ways a session opens on the fixture: from a kept fixture, whose
// courses it copies, or from one it uses up.
struct Opening {
  const char* name;
  Session (*open)(SettledGrid& fixture);
};
const Opening OPENINGS[] = {
    {"kept", [](SettledGrid& fixture) { return std::as_const(fixture).session(); }},
    {"used up", [](SettledGrid& fixture) { return std::move(fixture).session(); }},
};

// The session starts current for its head, with the courses that
// presenting the head would lay and the index that indexing it would make,
// whatever the grid's size, whether the fixture is kept (and copied from) or
// used up by opening it; both ways open on the same records.
TEST(SettledGridSession, OpensWithTheCoursesItsHeadWouldBePresentedWith) {
  for (const std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{4}}) {
    for (const Opening& way : OPENINGS) {
      SCOPED_TRACE("grid " + std::to_string(n) + ", fixture " + way.name);
      SettledGrid fixture(n);
      const doc::Commit commit = fixture.commit();
      Session s = way.open(fixture);
      EXPECT_EQ(s.head().content(), doc::Document().try_apply(commit)->content());
      const doc::DocIndex indexed = doc::DocIndex::of(s.head());
      EXPECT_EQ(s.index.stamp, s.head().stamp());
      EXPECT_TRUE(s.index.blocks == indexed.blocks && s.index.pin_routes == indexed.pin_routes &&
                  s.index.route_labels == indexed.route_labels && s.index.orphans == indexed.orphans &&
                  s.index.orphan_labels == indexed.orphan_labels);
      EXPECT_EQ(s.presentation.routes_stamp, s.head().stamp());
      EXPECT_TRUE(s.presentation.previewed.empty());
      const Presentation want = laid_anew(s);
      EXPECT_EQ(course_differences(s.head(), s.presentation, want), std::vector<std::string>{});
    }
  }
}

// Random block moves on a session that took the fixture's courses over and
// on one that laid its own: after every step both hold the same courses,
// and the fixture's courses stay those of the settled grid for the next
// session it opens.
TEST(SettledGridSession, EditsOnTakenOverCoursesMatchCoursesLaidByTheSession) {
  constexpr std::size_t N = 3;
  const SettledGrid fixture(N);
  Session taken = fixture.session();
  Session laid = Session::opening(shelved({fixture.commit()}), ann());
  std::mt19937 random(20261214);
  // The adders are b2 … b(N² + 1) in the container b1.
  std::uniform_int_distribution<std::uint32_t> block(2, N * N + 1);
  std::uniform_int_distribution<int> cells(-3, 3);
  const doc::Rev opened = taken.head().rev();
  for (int step = 0; step < 10; ++step) {
    const std::uint32_t id = block(random);
    const float dx = 15.0f * static_cast<float>(cells(random));
    const float dy = 15.0f * static_cast<float>(cells(random));
    SCOPED_TRACE("step " + std::to_string(step) + ": b" + std::to_string(id));
    for (Session* s : {&taken, &laid}) {
      commit_gesture(*s, "Move", [&](editor::drawing::Drawing& d) {
        d.move_shape(editor::model::ShapeId{editor::model::ShapeKind::Block, id}, dx, dy);
      });
      (void)s->drawing();  // brings the courses up to the head
    }
    ASSERT_EQ(taken.head().rev(), laid.head().rev());
    EXPECT_EQ(course_differences(taken.head(), taken.presentation, laid.presentation), std::vector<std::string>{});
  }
  EXPECT_GT(taken.head().rev(), opened);  // the moves wrote revisions
  Session next = fixture.session();
  const Presentation want = laid_anew(next);
  EXPECT_EQ(course_differences(next.head(), next.presentation, want), std::vector<std::string>{});
}

// How many spans of the name the sink saw open.
int opened(const base::CaptureSink& sink, std::string_view name) {
  const std::string enter = "enter " + std::string(name);
  return static_cast<int>(std::count_if(sink.lines().begin(), sink.lines().end(), [&](const auto& line) {
    return line.is_span && line.message == enter;
  }));
}

// A session the fixture opens holds the routing scene and the alignment
// features of its head, equal to those built for it, whether the fixture is
// kept or used up. Its first drag of an adder, through host events alone,
// shows guides and riding wires without building either, and the release
// that commits the move follows them to the new head.
TEST(SettledGridSession, OpensWithTheSceneAndFeaturesOfItsHeadSoItsFirstDragBuildsNeither) {
  static text::Shaper shaper(paint::FaceIndex::Roboto);
  for (const std::size_t n : {std::size_t{2}, std::size_t{4}}) {
    for (const Opening& way : OPENINGS) {
      SCOPED_TRACE("grid " + std::to_string(n) + ", fixture " + way.name);
      SettledGrid fixture(n);
      Session s = way.open(fixture);
      {
        const auto scene = s.presentation.routing_scene;
        const auto features = s.presentation.alignment_features;
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(features, nullptr);
        EXPECT_EQ(scene->stamp, s.head().stamp());
        EXPECT_EQ(features->stamp, s.head().stamp());
        editor::drawing::Drawing drawing = s.drawing();
        expect_scene_as_built(*scene, drawing);
        const editor::widget::ScopeFeatures of = editor::widget::ScopeFeatures::of(drawing);
        EXPECT_EQ(features->scope, of.scope);
        EXPECT_EQ(features->features, of.features);
        EXPECT_EQ(features->owners, of.owners);
        EXPECT_EQ(features->lines, of.lines);
      }

      std::uint64_t now = 0;
      View view;
      const auto frame = [&](std::vector<Event> extra = {}) {
        now += 16;
        view = kernel(s, batch(now, std::move(extra)), shaper);
      };
      frame();
      // The pointer onto the middle of the adder b2, pressed, and dragged a
      // unit a frame.
      const doc::Block* adder = s.head().block(doc::BlockId{2});
      ASSERT_NE(adder, nullptr);
      const auto screen = [&](float x, float y) {
        const paint::Vantage& v = view.camera;
        return event::Pointer{0, false, view.canvas.min.x + v.pan.x + v.zoom * x,
                              view.canvas.min.y + v.pan.y + v.zoom * y};
      };
      const float x = 15.0f * (static_cast<float>(adder->rect.top_left.x) + static_cast<float>(adder->rect.size.w) / 2.0f);
      const float y = 15.0f * (static_cast<float>(adder->rect.top_left.y) + static_cast<float>(adder->rect.size.h) / 2.0f);
      const doc::Rev before = s.head().rev();
      base::CaptureSink sink(base::Level::Info);
      {
        base::ScopedSink installed(sink);
        frame({screen(x, y)});
        event::Pointer press = screen(x, y);
        press.kind = 1;
        frame({press});
        for (int step = 1; step <= 3; ++step) frame({screen(x + 15.0f * static_cast<float>(step), y)});
      }
      EXPECT_GT(opened(sink, "shape_drag_guides"), 0) << "the drag showed its guides";
      EXPECT_GT(opened(sink, "closed_anchors"), 0) << "the drag laid its riding wires";
      EXPECT_EQ(opened(sink, "routing_scene"), 0);
      EXPECT_EQ(opened(sink, "scope_features"), 0);
      sink.clear();
      {
        base::ScopedSink installed(sink);
        event::Pointer release = screen(x + 45.0f, y);
        release.kind = 2;
        frame({release});
      }
      EXPECT_GT(s.head().rev(), before) << "the release committed the move";
      EXPECT_EQ(opened(sink, "routing_scene"), 0) << "riding and the rebuild near the move follow the scene";
      ASSERT_NE(s.presentation.routing_scene, nullptr);
    }
  }
}

// How many spans of the name the sink saw open whose fields hold `part`.
int opened_with(const base::CaptureSink& sink, std::string_view name, std::string_view part) {
  const std::string enter = "enter " + std::string(name);
  return static_cast<int>(std::count_if(sink.lines().begin(), sink.lines().end(), [&](const auto& line) {
    return line.is_span && line.message == enter && line.fields.find(part) != std::string::npos;
  }));
}

// Settling the grid routes its wires on lattices of the regions they
// need, never on the whole scope's: what the fixture hands over is what a
// regional pass lays. No pass over the whole scope runs, not even one that
// answers without building its lattice, and no whole-scope lattice is built.
TEST(SettledGridSession, SettlingTheGridPassesNoWireToTheWholeScope) {
  for (const std::size_t n : {std::size_t{4}, std::size_t{10}}) {
    SCOPED_TRACE("grid " + std::to_string(n));
    base::CaptureSink sink(base::Level::Debug);
    {
      base::ScopedSink installed(sink);
      const SettledGrid fixture(n);
    }
    EXPECT_GT(opened(sink, "ride"), 0);
    EXPECT_GT(opened_with(sink, "closed_build", "region=Within("), 0) << "the regional pass built its lattice";
    EXPECT_EQ(opened(sink, "heal_whole_scope"), 0);
    EXPECT_EQ(opened_with(sink, "closed_build", "region=WholeScope"), 0);
    const auto events = sink.events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.message == "pass_unbuilt"; }), 0);
  }
}

}  // namespace driving_cases

}  // namespace tavrendol::kernel
