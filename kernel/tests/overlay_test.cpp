/*
 * Checks how an overlay starts from a drawing, a theme, a rectangle, a count and a command set:
 * which role seeds the accent picker, and which shared pin direction seeds the direction picker.
 * Every case reuses the fixed scene() document and varies only the offered effects and their rank
 * flags. A last test goes through the session, which gives no overlay without both a selection and
 * a rectangle.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "kernel/chrome/overlay.hpp"
#include "kernel/session.hpp"
#include "kernel/tests/doc_fixture.hpp"

namespace tavrendol::kernel::chrome {
namespace overlay_cases {

using doc::PinId;
using paint::Role;
using kernel::Session;
using tools::CommandKey;
using tools::CommandSet;
using namespace testing;

constexpr CommandKey ACCENT{0x0012};
constexpr CommandKey IO{0x0011};

doc::Pin pin(std::uint32_t owner, doc::PinDir dir) {
  doc::Pin p;
  p.owner = doc::BlockId{owner};
  p.dir = dir;
  return p;
}

// Blocks at the top level: b1 with the default role, b2 with role 3, and b5
// inside b2; an area with role 0; pins 1 and 2 (outputs) on b1, pin 3 (an
// input) on b1, pin 4 on b5.
Session scene() {
  doc::Area area;
  return Session::opening(
      shelved({commit("Build", {created<BlockOp>(1, titled(0, "one")), created<BlockOp>(2, titled(0, "two", "", 3)),
                                created<BlockOp>(5, titled(2, "inner")), created<AreaOp>(7, area),
                                created<PinOp>(1, pin(1, doc::PinDir::Output)),
                                created<PinOp>(2, pin(1, doc::PinDir::Output)),
                                created<PinOp>(3, pin(1, doc::PinDir::Input)),
                                created<PinOp>(4, pin(5, doc::PinDir::Output))})}),
      ann());
}

// Offers the pairs in the given order. Accent effects go under ACCENT with the label "Accent",
// every other effect under IO with "I/O", and the flag passes through as offer's last argument,
// which the cases use to mark a second-rank command.
CommandSet offering(std::vector<std::pair<tools::Effect, bool>> effects) {
  CommandSet set;
  for (auto& [effect, second] : effects) {
    const bool accent = std::holds_alternative<tools::effect::Accent>(effect.value);
    set.offer(accent ? ACCENT : IO, std::string_view(accent ? "Accent" : "I/O"), tools::Act(std::move(effect)),
              second);
  }
  return set;
}

tools::Effect accent(std::uint32_t target, std::uint32_t id) { return tools::effect::Accent{target, id}; }
tools::Effect pins(std::vector<PinId> ids) { return tools::effect::PinType{std::move(ids)}; }

TEST(Overlay, StartsTheAccentPickerFromTheTargetsRole) {
  Session s = scene();
  const paint::Theme& theme = s.theme;
  struct Case {
    const char* what;
    std::vector<std::pair<tools::Effect, bool>> offered;
    bool resolved;
    bool own;
    Role role;
  };
  // A missing target still resolves, falling back to AccentDefault without a role of its own. In
  // the "first offered" case the second-rank offer is passed over, and the first first-rank offer,
  // for block 2, beats the later one for block 1.
  const Case cases[] = {
      {"a block with the default role", {{accent(0, 1), false}}, true, false, Role::AccentDefault},
      {"a block with role 3", {{accent(0, 2), false}}, true, true, Role::Accent2},
      {"an area with the default role", {{accent(3, 7), false}}, true, false, Role::AreaStroke},
      {"a missing target", {{accent(4, 99), false}}, true, false, Role::AccentDefault},
      {"only a second-rank command", {{accent(0, 2), true}}, false, false, Role::AccentDefault},
      {"the first offered one wins", {{accent(0, 1), true}, {accent(0, 2), false}, {accent(0, 1), false}}, true,
       true, Role::Accent2},
      {"no accent command", {}, false, false, Role::AccentDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const geom::Rect rect{{1.0f, 2.0f}, {3.0f, 4.0f}};
    const Overlay o = Overlay::of(s.drawing(), theme, rect, 2, offering(c.offered));
    EXPECT_EQ(o.rect, rect);
    EXPECT_EQ(o.count, 2u);
    EXPECT_EQ(o.accent_resolved, c.resolved);
    EXPECT_EQ(o.own_accent, c.own);
    // The role and colour are checked only when resolved; the colour must equal what the theme
    // resolves for the expected role.
    if (c.resolved) {
      EXPECT_EQ(o.role, c.role);
      EXPECT_EQ(o.accent, theme.resolve(c.role));
    }
  }
}

TEST(Overlay, StartsTheDirectionPickerFromTheDirectionAllPinsShare) {
  Session s = scene();
  struct Case {
    const char* what;
    std::vector<std::pair<tools::Effect, bool>> offered;
    std::uint8_t direction;
  };
  // Only pins that all share one direction give 2 (two outputs) or 0 (one input). Mixed
  // directions, pin 4 on block 5 outside the scope, an unknown pin, an empty list, a second-rank
  // command and no I/O command all expect 3.
  const Case cases[] = {
      {"two outputs", {{pins({PinId{1}, PinId{2}}), false}}, 2},
      {"one input", {{pins({PinId{3}}), false}}, 0},
      {"mixed", {{pins({PinId{1}, PinId{3}}), false}}, 3},
      {"a pin of another scope", {{pins({PinId{1}, PinId{4}}), false}}, 3},
      {"a missing pin", {{pins({PinId{40}}), false}}, 3},
      {"no pins", {{pins({}), false}}, 3},
      {"only a second-rank command", {{pins({PinId{3}}), true}}, 3},
      {"no I/O command", {}, 3},
  };
  for (const Case& c : cases) {
    const Overlay o = Overlay::of(s.drawing(), s.theme, geom::Rect{}, 1, offering(c.offered));
    EXPECT_EQ(o.direction, c.direction) << c.what;
  }
}

TEST(Overlay, NoneWithoutASelectionOrARectangle) {
  Session s = scene();
  const CommandSet set = offering({{accent(0, 1), false}});
  EXPECT_EQ(s.overlay(geom::Rect{}, set), std::nullopt);  // the select tool holds nothing
  // Selecting block 1 gives the session a selection; with no rectangle there is still no overlay,
  // and with one the overlay counts the single selected shape.
  s.tool = tools::select::ResizeBlock::selecting(editor::model::ShapeId{editor::model::ShapeKind::Block, 1});
  EXPECT_EQ(s.overlay(std::nullopt, set), std::nullopt);
  const auto shown = s.overlay(geom::Rect{}, set);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->count, 1u);
}

}  // namespace
}  // namespace tavrendol::kernel::chrome
