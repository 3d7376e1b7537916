// What a session presents after edits, undos and redos, stored in a
// container or kept in memory, against what a fresh presentation of the
// same document lays: the courses and pin accents carried from one value to
// another must be the ones laying them anew gives.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernel/frame.hpp"
#include "kernel/tests/grid_session.hpp"
#include "tools/action.hpp"

namespace tavrendol::kernel {
namespace undo_presentation_cases {

using namespace testing;
using editor::present::Presentation;
using store::memory::Memory;

// The courses and accents the session shows for its document, against a
// fresh presentation of it.
void expect_presented_afresh(Session& s) {
  (void)s.drawing_view();
  const doc::Document& document = s.on_view();
  const doc::DocIndex index = doc::DocIndex::of(document);
  const doc::DocIndex::View view{document, index};
  Presentation fresh;
  fresh.refresh_accents(view);
  fresh.refresh_routes(view);

  const Presentation& kept = s.presentation;
  ASSERT_EQ(kept.routes_stamp, document.stamp());
  EXPECT_EQ(kept.route_geometry.size(), fresh.route_geometry.size());
  fresh.route_geometry.for_each([&](doc::RouteId id, const editor::model::RouteGeometry& course) {
    const auto* shown = kept.route_geometry.find(id);
    ASSERT_NE(shown, nullptr) << "route " << id.value;
    EXPECT_EQ(*shown, course) << "route " << id.value;
  });

  ASSERT_EQ(kept.accents_stamp, document.stamp());
  EXPECT_EQ(kept.pin_accents.size(), fresh.pin_accents.size());
  for (const auto& [id, route] : document.routes()) {
    const std::optional<doc::BlockId> scope =
        route->owner.is_none() ? std::nullopt : std::optional<doc::BlockId>(route->owner);
    for (doc::PinId pin : {route->from, route->to}) {
      const auto* shown = kept.pin_accents.find(scope, pin);
      const auto* laid = fresh.pin_accents.find(scope, pin);
      ASSERT_NE(shown, nullptr) << "pin " << pin.value;
      ASSERT_NE(laid, nullptr) << "pin " << pin.value;
      EXPECT_EQ(*shown, *laid) << "pin " << pin.value;
    }
  }
}

struct Driven {
  Session s;
  std::uint64_t now = 16;
  int renames = 0;

  void frame(std::vector<Event> extra = {}) { (void)kernel(s, batch(now += 16, std::move(extra)), roboto()); }
  // Long enough after the last change for the undo stack to take it.
  void pause() {
    now += 2000;
    frame();
  }
  void act(tools::Action action) {
    std::vector<Event> events;
    events.emplace_back(event::Action{std::move(action)});
    frame(std::move(events));
    frame();
  }
  void rename() {
    s.begin_gesture("rename");
    s.gesture.builder.push(doc::DocumentUpdate{doc::document_update::SetName{"grid " + std::to_string(++renames)}});
    s.end_gesture();
    frame();
  }
  // Gives a route another accent.
  void accent(doc::RouteId route, std::uint8_t role) {
    s.begin_gesture("accent");
    s.gesture.builder.push(doc::testing::updated<doc::RouteOp>(
        route.value, doc::RouteUpdate{doc::route_update::Role{static_cast<doc::Role>(role)}}));
    s.end_gesture();
    frame();
  }
  void move(std::uint32_t block, float cells) {
    move_block(s, block, cells);
    frame();
  }
};

TEST(UndoPresentation, EveryStepPresentsWhatAFreshPresentationLays) {
  struct Case {
    const char* name;
    bool in_container;
    std::uint32_t seed;
  };
  for (const Case& c : {Case{"container", true, 1}, Case{"container", true, 2}, Case{"in memory", false, 3}}) {
    SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(c.seed));
    Memory m = Memory::make("a.tvd");
    Driven d{c.in_container ? grid_in(m) : grid_shelved()};
    d.frame();
    std::mt19937 random(c.seed);
    for (int step = 0; step < 24; ++step) {
      const std::uint32_t pick = random() % 7;
      SCOPED_TRACE("step " + std::to_string(step) + " kind " + std::to_string(pick));
      switch (pick) {
        case 0:
          d.rename();
          break;
        case 1:
          d.move(2 + static_cast<std::uint32_t>(random() % 4), (random() % 2 == 0 ? 1.0f : -1.0f));
          break;
        case 2:
        case 3:
          d.act(tools::Action{tools::action::Undo{}});
          break;
        case 4:
          d.act(tools::Action{tools::action::Redo{}});
          break;
        case 5: {
          const auto& routes = d.s.on_view().routes();
          auto it = routes.begin();
          std::advance(it, static_cast<std::ptrdiff_t>(random() % routes.size()));
          d.accent(it->first, static_cast<std::uint8_t>(random() % 9));
          break;
        }
        default: {
          // A course thrown away under the document, as ripping a wire up
          // does, and then a step to another value: its courses are laid,
          // not taken over.
          std::vector<doc::RouteId> routes;
          for (const auto& [id, route] : d.s.on_view().routes()) routes.push_back(id);
          ASSERT_FALSE(routes.empty());
          const doc::RouteId route = routes[random() % routes.size()];
          const auto course = d.s.presentation.route_geometry.shared(route);
          const doc::DocStamp before = d.s.on_view().stamp();
          d.s.presentation.route_geometry.erase(route);
          d.act(random() % 2 == 0 ? tools::Action{tools::action::Undo{}} : tools::Action{tools::action::Redo{}});
          // Nothing to step: the course goes back where it was.
          if (d.s.on_view().stamp() == before && course) d.s.presentation.route_geometry.set(route, course);
          break;
        }
      }
      d.pause();
      expect_presented_afresh(d.s);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace undo_presentation_cases
}  // namespace tavrendol::kernel
