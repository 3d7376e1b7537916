#pragma once
// A routing scene a session holds for its head, checked against the one
// built afresh for the head's drawing: the same shapes, reach boxes,
// anchors, routed wires and waypoint boxes, and the same obstacle answers
// over the small grid's area.

#include <gtest/gtest.h>

#include <cstdint>

#include "editor/drawing/drawing.hpp"
#include "editor/widget/routing_scene.hpp"
#include "router/point.hpp"

namespace tavrendol::kernel::testing {

inline void expect_scene_as_built(const editor::widget::RoutingScene& kept, const editor::drawing::Drawing& drawing) {
  const editor::widget::RoutingScene built = editor::widget::RoutingScene::of(drawing);
  EXPECT_EQ(kept.scope, built.scope);
  EXPECT_EQ(kept.ids, built.ids);
  EXPECT_EQ(kept.reach, built.reach);
  EXPECT_EQ(kept.anchors, built.anchors);
  EXPECT_EQ(kept.routed, built.routed);
  EXPECT_EQ(kept.waypoint_boxes, built.waypoint_boxes);
  for (std::int32_t x = -5; x < 60; x += 3) {
    for (std::int32_t y = -5; y < 40; y += 3) {
      const router::Point a{x, y};
      ASSERT_EQ(kept.obstacles->inside(a), built.obstacles->inside(a));
      ASSERT_EQ(kept.obstacles->blocked(a, router::Point{x + 7, y}), built.obstacles->blocked(a, router::Point{x + 7, y}));
      ASSERT_EQ(kept.obstacles->blocked(a, router::Point{x, y + 7}), built.obstacles->blocked(a, router::Point{x, y + 7}));
    }
  }
}

}  // namespace tavrendol::kernel::testing
