#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "doc/fixtures/scale.hpp"
#include "kernel/dispatch.hpp"
#include "kernel/driving.hpp"
#include "kernel/session.hpp"
#include "kernel/tests/doc_fixture.hpp"

namespace tavrendol::kernel {

namespace driving_cases {

using editor::model::RouteGeometry;
using editor::present::Presentation;
using testing::ann;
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

// The session starts current for its head, with the courses that
// presenting the head would lay and the index that indexing it would make,
// whatever the grid's size, whether the fixture is kept (and copied from) or
// used up by opening it; both ways open on the same records.
TEST(SettledGridSession, OpensWithTheCoursesItsHeadWouldBePresentedWith) {
  struct Way {
    const char* name;
    Session (*open)(SettledGrid& fixture);
  };
  const Way ways[] = {
      {"kept", [](SettledGrid& fixture) { return std::as_const(fixture).session(); }},
      {"used up", [](SettledGrid& fixture) { return std::move(fixture).session(); }},
  };
  for (const std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{4}}) {
    for (const Way& way : ways) {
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

}  // namespace driving_cases

}  // namespace tavrendol::kernel
