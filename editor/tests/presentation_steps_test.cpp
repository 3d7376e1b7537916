// A presentation kept across the steps a session makes over a small grid:
// sideways block moves sealed and rebuilt near the change, renames, accents
// given to wires, previews shown and taken back, and steps back and forth
// through the revisions, each landing on a value read anew (sharing nothing
// with the head, or sharing the records it holds alike with the head). After every step the kept
// presentation holds what a fresh presentation of the same document lays:
// the same courses, the same pin accents, and the same drawing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "doc/commit.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/tests/records_fixture.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/units.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"
#include "editor/tests/call_log.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/display.hpp"
#include "editor/widget/reconstruct.hpp"
#include "editor/widget/routing_scene.hpp"

namespace tavrendol::editor::present {
namespace presentation_steps_cases {

using doc::BlockId;
using doc::Document;
using doc::RouteId;
using model::RouteGeometry;

constexpr std::size_t N = 3;

// What the presentation draws of the grid's scope, call by call.
std::vector<call_log::Call> drawn(const Document& document, const doc::DocIndex& index,
                                  std::span<const BlockId> path, Presentation& presentation) {
  const drawing::DrawingView view = drawing::DrawingView::make(document, index, path, presentation);
  paint::Theme theme;
  call_log::CallLog log;
  const model::Style style{theme, log, 1.0f};
  widget::render(view, style);
  return std::move(log.calls);
}

// The kept presentation against a fresh one of the same document: every
// difference in courses and accents, by route and pin.
std::vector<std::string> differences(const Document& document, const Presentation& kept, const Presentation& fresh) {
  std::vector<std::string> out;
  if (kept.route_geometry.size() != fresh.route_geometry.size()) {
    out.push_back("courses held " + std::to_string(kept.route_geometry.size()) + ", laid " +
                  std::to_string(fresh.route_geometry.size()));
  }
  fresh.route_geometry.for_each([&](RouteId id, const RouteGeometry& course) {
    const RouteGeometry* shown = kept.route_geometry.find(id);
    if (shown == nullptr || !(*shown == course)) out.push_back("course of route " + std::to_string(id.value));
  });
  if (kept.pin_accents.size() != fresh.pin_accents.size()) out.push_back("accent count");
  for (const auto& [id, route] : document.routes()) {
    const std::optional<BlockId> scope =
        route->owner.is_none() ? std::nullopt : std::optional<BlockId>(route->owner);
    for (doc::PinId pin : {route->from, route->to}) {
      const auto* shown = kept.pin_accents.find(scope, pin);
      const auto* laid = fresh.pin_accents.find(scope, pin);
      if (shown == nullptr || laid == nullptr || *shown != *laid) out.push_back("accent of pin " + std::to_string(pin.value));
    }
  }
  return out;
}

struct Steps {
  std::vector<BlockId> path{BlockId{1}};
  // The revisions in order; the head holds the records of history[at].
  std::vector<Document> history;
  std::size_t at = 0;
  Document head;
  doc::DocIndex index;
  Presentation presentation;
  int renames = 0;
  // The area rebuilt after the last sealed move, when it reported one.
  std::optional<geom::Rect> rebuilt_near;
  // Every rebuild near a sealed move is made a second time on a copy of the
  // presentation taken before it, whose routing scene trusts no course's
  // note, and must lay the same course for every route of the scope; the
  // courses noted against the kept scene are counted.
  std::vector<std::string> unlike_unnoted;
  int noted = 0;

  explicit Steps(Document settled) : history{settled}, head(settled), index(doc::DocIndex::of(head)) { show(); }

  void show() { (void)drawing::DrawingView::make(head, index, path, presentation); }

  // A new revision on the head; the redo steps go.
  void landed(Document next) {
    head = std::move(next);
    history.resize(at + 1);
    history.push_back(head);
    ++at;
  }

  void move(std::uint32_t block, float dx, float dy) {
    Gesture gesture = Gesture::open(edit::Label::verb("Move"), false);
    {
      drawing::Drawing d = drawing::Drawing::make(head, index, path, presentation, gesture);
      d.move_shape(model::ShapeId{model::ShapeKind::Block, block}, dx, dy);
    }
    seal_and_rebuild(gesture);
  }

  // Several blocks moved together, sealed and rebuilt near the change.
  void move_group(const std::vector<model::ShapeId>& shapes, float dx, float dy) {
    Gesture gesture = Gesture::open(edit::Label::verb("Move"), false);
    {
      drawing::Drawing d = drawing::Drawing::make(head, index, path, presentation, gesture);
      d.move_shapes(shapes, dx, dy);
    }
    seal_and_rebuild(gesture);
  }

  // Seals the gesture, lands its commit and rebuilds the routes near the
  // change, as a session does when a move ends.
  void seal_and_rebuild(Gesture& gesture) {
    std::optional<Sealed> sealed = seal(head, index, path, presentation, gesture);
    if (!sealed) return;
    auto next = head.try_apply(sealed->commit);
    if (!next) return;
    index = doc::DocIndex::following(index, *next);
    landed(std::move(*next));
    if (sealed->rider_region) {
      Presentation unnoted = presentation;
      if (presentation.routing_scene != nullptr) {
        auto scene = std::make_shared<widget::RoutingScene>(*presentation.routing_scene);
        scene->serial = 0;
        unnoted.routing_scene = std::move(scene);
      }
      presentation.reconstruct_within({head, index}, path, *sealed->rider_region);
      unnoted.reconstruct_within({head, index}, path, *sealed->rider_region);
      const drawing::DrawingView view = drawing::DrawingView::make(head, index, path, presentation);
      const std::uint64_t serial = presentation.routing_scene != nullptr ? presentation.routing_scene->serial : 0;
      for (RouteId id : view.scope_route_ids()) {
        const RouteGeometry* kept = presentation.route_geometry.find(id);
        const RouteGeometry* laid = unnoted.route_geometry.find(id);
        if ((kept == nullptr) != (laid == nullptr) || (kept != nullptr && !(*kept == *laid))) {
          unlike_unnoted.push_back("route " + std::to_string(id.value) + " after revision " + std::to_string(at));
        }
        if (kept != nullptr && kept->laid.box_for(serial, id.value) != nullptr) ++noted;
      }
    }
    rebuilt_near = sealed->rider_region;
  }

  // A new wire from one pin to another, made as the route tool makes it,
  // sealed and rebuilt near the change; its id.
  RouteId wire(doc::PinId from, doc::PinId to) {
    Gesture gesture = Gesture::open(edit::Label::verb("Create"), false);
    RouteId made;
    {
      drawing::Drawing d = drawing::Drawing::make(head, index, path, presentation, gesture);
      made = d.add_route(from, to, {});
    }
    seal_and_rebuild(gesture);
    return made;
  }

  void rename() {
    auto next = head.try_apply(doc::Commit{
        "rename", {doc::DocumentUpdate{doc::document_update::SetName{"grid " + std::to_string(++renames)}}}});
    ASSERT_TRUE(next.has_value());
    index = doc::DocIndex::following(index, *next);
    landed(std::move(*next));
  }

  void accent(RouteId route, std::uint8_t role) {
    auto next = head.try_apply(doc::Commit{
        "accent", {doc::testing::updated<doc::RouteOp>(
                      route.value, doc::RouteUpdate{doc::route_update::Role{static_cast<doc::Role>(role)}})}});
    ASSERT_TRUE(next.has_value());
    index = doc::DocIndex::following(index, *next);
    landed(std::move(*next));
  }

  // The route's waypoints written straight into the document, as a revision
  // read back from storage may hold them, with no course laid for them.
  void bend(RouteId route, std::vector<doc::Waypoint> waypoints) {
    auto next = head.try_apply(doc::Commit{
        "bend", {doc::testing::updated<doc::RouteOp>(
                    route.value, doc::RouteUpdate{doc::route_update::Waypoints{std::move(waypoints)}})}});
    ASSERT_TRUE(next.has_value());
    index = doc::DocIndex::following(index, *next);
    landed(std::move(*next));
  }

  // A preview's course over a route, shown in the grid's scope.
  void preview(RouteId route, std::int32_t x) {
    RouteGeometry course;
    course.start = {x, 0};
    course.end = {x, 4};
    course.edges.push(model::RouteEdge{{x, 0}, {x, 4}});
    presentation.route_geometry.set(route, std::move(course));
    presentation.routes_previewed(route, path);
  }

  // Back or forth to revision `to` as a session walks its history, each
  // revision on the way restored over the one before it and only the last
  // one presented.
  void walk(std::size_t to) {
    while (at != to) {
      at = to < at ? at - 1 : at + 1;
      Document read = Document::restored_over(history[at], head, head.rev(), head.allocator());
      index = doc::DocIndex::following(index, read);
      head = std::move(read);
    }
  }

  // Back or forth one revision, read anew: sharing nothing with the head,
  // or holding the head's records wherever they are alike.
  void step(bool back, bool shared) {
    if (back ? at == 0 : at + 1 == history.size()) return;
    at = back ? at - 1 : at + 1;
    const Document& target = history[at];
    if (shared) {
      Document read = Document::restored_over(target, head, head.rev(), head.allocator());
      index = doc::DocIndex::following(index, read);
      head = std::move(read);
    } else {
      head = Document(doc::Content(target.content()));
      index = doc::DocIndex::of(head);
    }
  }
};

// The random choices of a walk, drawn from one seeded sequence.
struct Draws {
  explicit Draws(std::uint32_t seed) : random(seed) {}
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); }
  // One of the head's routes, which the grid numbers from 1 on.
  RouteId any_route(const Steps& s) { return RouteId{1 + below(static_cast<std::uint32_t>(s.head.routes().size()))}; }
  std::mt19937 random;
};

TEST(PresentationSteps, EveryStepPresentsWhatAFreshPresentationLaysAndDraws) {
  auto settled = drawing::settle_corners(doc::fixtures::build_scale(N));
  ASSERT_TRUE(settled.has_value());
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Steps s(*settled);
    Draws draw(seed);
    for (int i = 0; i < 30; ++i) {
      const std::uint32_t kind = draw.below(9);
      SCOPED_TRACE("step " + std::to_string(i) + " kind " + std::to_string(kind));
      switch (kind) {
        case 0:
        case 1: {
          // The adders are b2 … b(N² + 1).
          const std::uint32_t block = 2 + draw.below(N * N);
          const float dx = 15.0f * (static_cast<float>(draw.below(5)) - 2.0f);
          s.move(block, dx, 0.0f);
          break;
        }
        case 2:
          s.rename();
          break;
        case 3:
          s.preview(draw.any_route(s), static_cast<std::int32_t>(draw.below(40)));
          break;
        case 4:
        case 5:
          s.step(true, draw.below(2) == 0);
          break;
        case 6:
          s.accent(draw.any_route(s), static_cast<std::uint8_t>(draw.below(9)));
          break;
        default:
          s.step(false, draw.below(2) == 0);
          break;
      }
      s.show();
      Presentation fresh;
      const std::vector<call_log::Call> want = drawn(s.head, s.index, s.path, fresh);
      const std::vector<call_log::Call> got = drawn(s.head, s.index, s.path, s.presentation);
      ASSERT_EQ(differences(s.head, s.presentation, fresh), std::vector<std::string>{});
      ASSERT_TRUE(got == want) << "the drawing differs";
      ASSERT_EQ(s.unlike_unnoted, std::vector<std::string>{});
    }
  }
}

// The routing spans entered, by name.
std::vector<std::string> routing_spans(const base::CaptureSink& sink) {
  std::vector<std::string> out;
  for (const auto& l : sink.lines())
    if (l.is_span && l.target == widget::ROUTING_TARGET && l.message.starts_with("enter ")) out.push_back(l.message.substr(6));
  return out;
}

// Previews taken back over a whole presentation write back the courses they
// replaced and lay nothing; a course written beside them that no preview
// wrote is not theirs to take back, so the previews' routes are laid again
// and that course stays.
TEST(PresentationSteps, PreviewsTakenBackWriteBackTheCoursesTheyReplaced) {
  auto settled = drawing::settle_corners(doc::fixtures::build_scale(N));
  ASSERT_TRUE(settled.has_value());
  const RouteId a{1}, b{2}, c{3};
  struct Case {
    const char* name;
    bool stray;  // a course written to route c outside any preview
  };
  for (const Case& k : {Case{"previews alone", false}, Case{"a course written beside them", true}}) {
    SCOPED_TRACE(k.name);
    Steps s(*settled);
    const RouteGeometry laid_a = *s.presentation.route_geometry.find(a);
    const RouteGeometry laid_b = *s.presentation.route_geometry.find(b);
    RouteGeometry stray;
    stray.start = {7, 7};
    stray.end = {7, 9};
    stray.edges.push(model::RouteEdge{{7, 7}, {7, 9}});
    if (k.stray) s.presentation.route_geometry.set(c, stray);
    // Two frames of previews, the second over the first.
    s.preview(a, 11);
    s.preview(b, 12);
    s.preview(a, 13);

    base::CaptureSink sink;
    base::ScopedSink scoped(sink);
    s.show();
    EXPECT_TRUE(s.presentation.previewed.empty());
    EXPECT_EQ(s.presentation.kept_scope, std::nullopt);
    EXPECT_EQ(*s.presentation.route_geometry.find(a), laid_a);
    EXPECT_EQ(*s.presentation.route_geometry.find(b), laid_b);
    if (k.stray) {
      EXPECT_NE(routing_spans(sink), std::vector<std::string>{});
      EXPECT_EQ(*s.presentation.route_geometry.find(c), stray);
    } else {
      EXPECT_EQ(routing_spans(sink), std::vector<std::string>{});
      Presentation fresh;
      (void)drawing::DrawingView::make(s.head, s.index, s.path, fresh);
      EXPECT_EQ(differences(s.head, s.presentation, fresh), std::vector<std::string>{});
    }
  }
}

// Moves sealed one after another, then undone and redone several at once as
// a session walks its history: a walk to a value presented among the last
// LEFT_MOST takes its courses back and lays none, one to a value further
// back lays them as before; either way the presentation holds what a fresh
// one lays.
TEST(PresentationSteps, WalksOverSeveralRevisionsTakeTheCoursesBackWithinTheValuesLeft) {
  auto settled = drawing::settle_corners(doc::fixtures::build_scale(N));
  ASSERT_TRUE(settled.has_value());
  struct Case {
    const char* name;
    std::size_t moves;
    // Revisions to walk to, one after another, and whether each lays.
    std::vector<std::pair<std::size_t, bool>> walks;
  };
  const std::size_t most = LEFT_MOST;
  const std::vector<Case> cases = {
      {"one back and forth", 3, {{2, false}, {3, false}, {2, false}}},
      {"each back to the first, one by one", 5, {{4, false}, {3, false}, {2, false}, {1, false}, {0, false}}},
      {"all back at once, all forth at once", 5, {{0, false}, {5, false}, {0, false}}},
      {"to and fro at random", 6, {{2, false}, {5, false}, {1, false}, {6, false}, {3, false}, {0, false}}},
      {"as far back as the values left go", most, {{0, false}, {most, false}}},
      {"further back than the values left go", most + 3, {{0, true}, {most + 3, false}, {1, true}, {0, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Steps s(*settled);
    Draws draw(7);
    while (s.history.size() <= c.moves) {
      s.move(2 + draw.below(N * N),
             15.0f * (static_cast<float>(draw.below(4)) + 1.0f) * (draw.below(2) == 0 ? 1.0f : -1.0f), 0.0f);
      s.show();
    }
    for (const auto& [to, lays] : c.walks) {
      SCOPED_TRACE("to revision " + std::to_string(to));
      base::CaptureSink sink;
      {
        base::ScopedSink scoped(sink);
        s.walk(to);
        s.show();
      }
      EXPECT_EQ(!routing_spans(sink).empty(), lays) << "routing entered " << routing_spans(sink).size() << " spans";
      Presentation fresh;
      const std::vector<call_log::Call> want = drawn(s.head, s.index, s.path, fresh);
      const std::vector<call_log::Call> got = drawn(s.head, s.index, s.path, s.presentation);
      ASSERT_EQ(differences(s.head, s.presentation, fresh), std::vector<std::string>{});
      ASSERT_TRUE(got == want) << "the drawing differs";
    }
  }
}

// Pin j of the adder at row r and column c of the grid of the side, as the
// grid numbers them.
doc::PinId adder_pin(std::uint32_t side, std::uint32_t r, std::uint32_t c, std::uint32_t j) {
  return doc::PinId{2 * side + 4 * (r * side + c) + j + 1};
}

// Edits of every kind between walks back and forth over several revisions
// at once: moves and new wires sealed and rebuilt near the change, renames,
// accents, previews shown, revisions read anew. After every step the kept
// presentation holds what a fresh presentation lays and draws, and some
// walks took the courses back without laying any.
TEST(PresentationSteps, WalksAmongEditsOfEveryKindPresentWhatAFreshPresentationLays) {
  constexpr std::uint32_t SIDE = 4;
  auto settled = drawing::settle_corners(doc::fixtures::build_scale(SIDE));
  ASSERT_TRUE(settled.has_value());
  for (const std::uint32_t seed : {41u, 42u, 43u, 44u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Steps s(*settled);
    Draws draw(seed);
    int quiet = 0;
    for (int i = 0; i < 40; ++i) {
      const std::uint32_t kind = draw.below(12);
      SCOPED_TRACE("step " + std::to_string(i) + " kind " + std::to_string(kind));
      base::CaptureSink sink;
      bool walked = false;
      switch (kind) {
        case 0:
        case 1:
        case 2:
          s.move(2 + draw.below(SIDE * SIDE), 15.0f * (static_cast<float>(draw.below(5)) - 2.0f),
                 15.0f * (static_cast<float>(draw.below(3)) - 1.0f));
          break;
        case 3: {
          const doc::PinId from = adder_pin(SIDE, draw.below(SIDE), draw.below(SIDE), 2 + draw.below(2));
          const doc::PinId to = adder_pin(SIDE, draw.below(SIDE), draw.below(SIDE), draw.below(2));
          (void)s.wire(from, to);
          break;
        }
        case 4:
          s.rename();
          break;
        case 5:
          s.accent(draw.any_route(s), static_cast<std::uint8_t>(draw.below(9)));
          break;
        case 6:
          s.preview(draw.any_route(s), static_cast<std::int32_t>(draw.below(40)));
          break;
        case 7:
          s.step(draw.below(2) == 0, false);
          break;
        default: {
          // Up to four revisions back or forth at once.
          const std::size_t reach = 1 + draw.below(4);
          const std::size_t to =
              draw.below(3) != 0 ? (s.at >= reach ? s.at - reach : 0) : std::min(s.at + reach, s.history.size() - 1);
          base::ScopedSink scoped(sink);
          s.walk(to);
          s.show();
          walked = true;
          break;
        }
      }
      s.show();
      if (walked && routing_spans(sink).empty()) ++quiet;
      Presentation fresh;
      const std::vector<call_log::Call> want = drawn(s.head, s.index, s.path, fresh);
      const std::vector<call_log::Call> got = drawn(s.head, s.index, s.path, s.presentation);
      ASSERT_EQ(differences(s.head, s.presentation, fresh), std::vector<std::string>{});
      ASSERT_TRUE(got == want) << "the drawing differs";
      ASSERT_EQ(s.unlike_unnoted, std::vector<std::string>{});
    }
    EXPECT_GT(quiet, 2);
  }
}

// Waypoints written into the document behind the presentation's back, each
// followed by moves: the courses laid for the new value are those a fresh
// presentation lays, also for routes whose courses were laid, and noted as
// their rebuilds, before their records changed; and every rebuild near a
// move lays what one that trusts no note lays.
TEST(PresentationSteps, WaypointsWrittenBehindThePresentationAreLaidAnew) {
  auto settled = drawing::settle_corners(doc::fixtures::build_scale(N));
  ASSERT_TRUE(settled.has_value());
  enum class Bend { Dropped, Shifted, Added };
  for (const Bend bend : {Bend::Dropped, Bend::Shifted, Bend::Added}) {
    for (const std::uint32_t seed : {5u, 6u}) {
      SCOPED_TRACE("bend " + std::to_string(static_cast<int>(bend)) + " seed " + std::to_string(seed));
      Steps s(*settled);
      Draws draw(seed);
      for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        if (i % 3 == 0) {
          const RouteId route = draw.any_route(s);
          const doc::Route* record = s.head.route(route);
          ASSERT_NE(record, nullptr);
          std::vector<doc::Waypoint> waypoints = record->waypoints;
          switch (bend) {
            case Bend::Dropped:
              waypoints.clear();
              break;
            case Bend::Shifted:
              for (doc::Waypoint& w : waypoints) w.pos.y += 1;
              break;
            case Bend::Added:
              // One more, a step off the start's row and column.
              waypoints.insert(waypoints.begin(),
                               doc::Waypoint{{1 + 2 * static_cast<std::int32_t>(draw.below(20)), 3}, false});
              break;
          }
          s.bend(route, std::move(waypoints));
        } else {
          s.move(2 + draw.below(N * N), 15.0f * (static_cast<float>(draw.below(5)) - 2.0f), 0.0f);
        }
        s.show();
        ASSERT_EQ(s.unlike_unnoted, std::vector<std::string>{});
        // A value the presentation did not follow is laid whole. (After a
        // move, a route routed around the blocks may lie otherwise than a
        // fresh presentation routes it: the wires it was routed among lay
        // elsewhere then.)
        if (i % 3 != 0) continue;
        Presentation fresh;
        (void)drawn(s.head, s.index, s.path, fresh);
        ASSERT_EQ(differences(s.head, s.presentation, fresh), std::vector<std::string>{});
      }
    }
  }
}

// Single blocks moved far, in both directions, next to and over the wires
// of their neighbours: every rebuild near a move lays what one that trusts
// no note lays, as the notes go stale beside the blocks that moved.
TEST(PresentationSteps, RebuildsBesideFarMovesLayWhatTrustingNoNoteLays) {
  constexpr std::uint32_t SIDE = 4;
  auto settled = drawing::settle_corners(doc::fixtures::build_scale(SIDE));
  ASSERT_TRUE(settled.has_value());
  for (const std::uint32_t seed : {21u, 22u, 23u, 24u, 25u, 26u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Steps s(*settled);
    Draws draw(seed);
    auto step = [&] { return 15.0f * (static_cast<float>(draw.below(13)) - 6.0f); };
    for (int i = 0; i < 30; ++i) {
      s.move(2 + draw.below(SIDE * SIDE), step(), step());
    }
    EXPECT_EQ(s.unlike_unnoted, std::vector<std::string>{});
    EXPECT_GT(s.noted, 0);
  }
}

// One block moved a step right and back again and again, so that most
// rebuilds fall within an area an earlier one passed, between moves of its
// neighbours, previews shown over routes and waypoints written behind the
// presentation: every rebuild near a move lays what one that trusts no note
// lays, and after each step the courses are those a fresh presentation lays
// where nothing was routed around the blocks.
TEST(PresentationSteps, RebuildsWithinAnAreaPassedBeforeLayWhatTrustingNoNoteLays) {
  constexpr std::uint32_t SIDE = 4;
  auto settled = drawing::settle_corners(doc::fixtures::build_scale(SIDE));
  ASSERT_TRUE(settled.has_value());
  for (const std::uint32_t seed : {31u, 32u, 33u, 34u, 35u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Steps s(*settled);
    Draws draw(seed);
    const std::uint32_t rocking = 2 + draw.below(SIDE * SIDE);
    bool right = false;
    for (int i = 0; i < 40; ++i) {
      const std::uint32_t kind = draw.below(8);
      SCOPED_TRACE("step " + std::to_string(i) + " kind " + std::to_string(kind));
      switch (kind) {
        case 0:
          // A neighbour a step aside.
          s.move(2 + draw.below(SIDE * SIDE), draw.below(2) == 0 ? 15.0f : -15.0f, 0.0f);
          break;
        case 1:
          s.preview(draw.any_route(s), static_cast<std::int32_t>(draw.below(60)));
          break;
        case 2: {
          const RouteId route = draw.any_route(s);
          const doc::Route* record = s.head.route(route);
          ASSERT_NE(record, nullptr);
          std::vector<doc::Waypoint> waypoints = record->waypoints;
          for (doc::Waypoint& w : waypoints) w.pos.y += draw.below(2) == 0 ? 1 : -1;
          s.bend(route, std::move(waypoints));
          break;
        }
        default:
          right = !right;
          s.move(rocking, right ? 15.0f : -15.0f, 0.0f);
          break;
      }
      s.show();
      ASSERT_EQ(s.unlike_unnoted, std::vector<std::string>{});
    }
    EXPECT_GT(s.noted, 0);
  }
}

// A rebuild over the whole grid, then a change made behind the
// presentation's back to one route, then the same rebuild again: the second
// rebuild lays what one that trusts no note lays, and it does change the
// route's course.
TEST(PresentationSteps, RebuildsAfterAChangeBehindThePresentationLayWhatTrustingNoNoteLays) {
  constexpr std::uint32_t SIDE = 4;
  auto settled = drawing::settle_corners(doc::fixtures::build_scale(SIDE));
  ASSERT_TRUE(settled.has_value());
  const geom::Rect everywhere{{-1.0e6f, -1.0e6f}, {1.0e6f, 1.0e6f}};
  struct Case {
    const char* name;
    // Changes the route's course or record behind the presentation.
    void (*change)(Steps&, RouteId);
  };
  const Case cases[] = {
      {"a course written over the route's",
       [](Steps& s, RouteId route) {
         RouteGeometry course;
         course.start = {1, 1};
         course.end = {1, 7};
         course.edges.push(model::RouteEdge{{1, 1}, {1, 7}});
         s.presentation.route_geometry.set(route, std::move(course));
       }},
      {"the route's waypoints moved in a revision of its own",
       [](Steps& s, RouteId route) {
         std::vector<doc::Waypoint> waypoints = s.head.route(route)->waypoints;
         for (doc::Waypoint& w : waypoints) w.pos.y += 1;
         s.bend(route, std::move(waypoints));
       }},
  };
  for (const Case& c : cases) {
    for (std::uint32_t pick = 0; pick < 3; ++pick) {
      SCOPED_TRACE(std::string(c.name) + ", pick " + std::to_string(pick));
      Steps s(*settled);
      s.presentation.reconstruct_within({s.head, s.index}, s.path, everywhere);
      // A route with waypoints, from the middle of the list on.
      std::optional<RouteId> route;
      std::uint32_t seen = 0;
      for (const auto& [id, record] : s.head.routes()) {
        if (id.value >= s.head.routes().size() / 2 && !record->waypoints.empty() && seen++ == pick) {
          route = id;
          break;
        }
      }
      ASSERT_TRUE(route.has_value());
      c.change(s, *route);
      const RouteGeometries before = s.presentation.route_geometry;
      Presentation unnoted = s.presentation;
      ASSERT_NE(s.presentation.routing_scene, nullptr);
      auto scene = std::make_shared<widget::RoutingScene>(*s.presentation.routing_scene);
      scene->serial = 0;
      unnoted.routing_scene = std::move(scene);
      s.presentation.reconstruct_within({s.head, s.index}, s.path, everywhere);
      unnoted.reconstruct_within({s.head, s.index}, s.path, everywhere);
      const RouteGeometry* was = before.find(*route);
      const RouteGeometry* laid = unnoted.route_geometry.find(*route);
      ASSERT_NE(laid, nullptr);
      EXPECT_FALSE(was != nullptr && *was == *laid) << "the change left the course as it was";
      EXPECT_EQ(differences(s.head, s.presentation, unnoted), std::vector<std::string>{});
    }
  }
}

// Whether the course reaches the rectangle: its start, its end or an end of
// an edge lies inside it, bounds included (a route without a course always
// does).
bool reaches(const RouteGeometry* course, const geom::Rect& r) {
  if (course == nullptr) return true;
  auto inside = [&](geom::GridPoint p) {
    const geom::Pos2 c = model::to_canvas(p);
    return r.min.x <= c.x && c.x <= r.max.x && r.min.y <= c.y && c.y <= r.max.y;
  };
  if (inside(course->start) || inside(course->end)) return true;
  for (const auto& [_, e] : course->edges) {
    if (inside(e.from) || inside(e.to)) return true;
  }
  return false;
}

// Moves alone, in every direction and by several steps, of single blocks
// and of pairs, each sealed and rebuilt near the change. After every one,
// each route of the scope whose course reached the changed area and whose
// legs all lay straight holds exactly the course that laying it anew gives
// (a rebuild that keeps a course it should have replaced shows here), and
// every other route that reached nothing keeps its course.
TEST(PresentationSteps, SealedMovesLayEveryRouteNearTheChangeAsLayingItAnewWould) {
  constexpr std::uint32_t SIDE = 4;
  auto settled = drawing::settle_corners(doc::fixtures::build_scale(SIDE));
  ASSERT_TRUE(settled.has_value());
  for (const std::uint32_t seed : {11u, 12u, 13u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Steps s(*settled);
    Draws draw(seed);
    auto step = [&] { return 15.0f * (static_cast<float>(draw.below(7)) - 3.0f); };
    int relaid = 0;
    for (int i = 0; i < 25; ++i) {
      SCOPED_TRACE("move " + std::to_string(i));
      const RouteGeometries before = s.presentation.route_geometry;
      s.rebuilt_near.reset();
      const model::ShapeId first{model::ShapeKind::Block, 2 + draw.below(SIDE * SIDE)};
      const float dx = step();
      const float dy = draw.below(2) == 0 ? 0.0f : step();
      if (draw.below(3) == 0) {
        const model::ShapeId second{model::ShapeKind::Block, 2 + draw.below(SIDE * SIDE)};
        s.move_group({first, second}, dx, dy);
      } else {
        s.move(first.id, dx, dy);
      }
      if (!s.rebuilt_near) continue;
      const drawing::DrawingView view = drawing::DrawingView::make(s.head, s.index, s.path, s.presentation);
      const widget::Obstacles obstacles = widget::routing_obstacles(widget::routing_shapes(view), {});
      for (RouteId id : view.scope_route_ids()) {
        const RouteGeometry* kept = s.presentation.route_geometry.find(id);
        const RouteGeometry* was = before.find(id);
        if (!reaches(was, *s.rebuilt_near)) {
          ASSERT_TRUE(kept != nullptr && was != nullptr && *kept == *was) << "route " << id.value << " far away";
          continue;
        }
        const doc::Route* route = s.head.route(id);
        const std::optional<widget::Endpoints> ends = widget::route_ends(view, id);
        if (route == nullptr || !ends) continue;
        RouteGeometry laid;
        if (!widget::reconstruct_legs(route->waypoints, laid, *ends, obstacles, true, nullptr)) continue;
        ASSERT_TRUE(kept != nullptr && *kept == laid) << "route " << id.value << " near the change";
        if (was == nullptr || !(*was == laid)) ++relaid;
      }
    }
    // The moves did change courses near them.
    EXPECT_GT(relaid, 0);
    EXPECT_EQ(s.unlike_unnoted, std::vector<std::string>{});
    EXPECT_GT(s.noted, 0);
  }
}

// Wires drawn between pins of the grid, among block moves and steps back
// and forth: after every step the kept presentation lays what a fresh one
// lays, and each new wire is rebuilt near its own course. Before it, the
// wire had no course, and the area rebuilt must not stretch from the origin
// to it, which on a large grid rebuilt and healed the routes of half of it.
TEST(PresentationSteps, WiresDrawnAreRebuiltNearTheirCoursesAndLaidAsAFreshPresentationLaysThem) {
  constexpr std::uint32_t SIDE = 5;
  auto settled = drawing::settle_corners(doc::fixtures::build_scale(SIDE));
  ASSERT_TRUE(settled.has_value());
  for (const std::uint32_t seed : {31u, 32u, 33u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Steps s(*settled);
    Draws draw(seed);
    int wires = 0;
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t kind = draw.below(5);
      SCOPED_TRACE("step " + std::to_string(i) + " kind " + std::to_string(kind));
      if (kind <= 1) {
        // Far from the origin: between adders of the last two rows.
        const doc::PinId from = adder_pin(SIDE, SIDE - 1 - draw.below(2), draw.below(SIDE), draw.below(4));
        const doc::PinId to = adder_pin(SIDE, SIDE - 1 - draw.below(2), draw.below(SIDE), draw.below(4));
        if (from == to) continue;
        s.rebuilt_near.reset();
        const RouteId made = s.wire(from, to);
        ASSERT_TRUE(s.rebuilt_near.has_value());
        const RouteGeometry* course = s.presentation.route_geometry.find(made);
        ASSERT_NE(course, nullptr);
        // The new wire's course, six grid steps out: the area its gesture
        // touched, when no other wire ran where it now runs.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const geom::Pos2 p : course->points()) {
          x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        const geom::Rect& near = *s.rebuilt_near;
        EXPECT_EQ(near.min.x, x0 - 90.0f);
        EXPECT_EQ(near.min.y, y0 - 90.0f);
        EXPECT_EQ(near.max.x, x1 + 90.0f);
        EXPECT_EQ(near.max.y, y1 + 90.0f);
        ++wires;
      } else if (kind == 2) {
        const float dx = 15.0f * (static_cast<float>(draw.below(5)) - 2.0f);
        s.move(2 + draw.below(SIDE * SIDE), dx, 0.0f);
      } else {
        s.step(kind == 3, draw.below(2) == 0);
      }
      s.show();
      Presentation fresh;
      (void)drawing::DrawingView::make(s.head, s.index, s.path, fresh);
      ASSERT_EQ(differences(s.head, s.presentation, fresh), std::vector<std::string>{});
      ASSERT_EQ(s.unlike_unnoted, std::vector<std::string>{});
    }
    EXPECT_GT(wires, 2);
  }
}

}  // namespace presentation_steps_cases
}  // namespace tavrendol::editor::present
