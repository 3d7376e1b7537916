#pragma once
// Starting a wire from a pin anchor: which anchor the pointer is near, how
// that anchor target is drawn, and the gate through which the select tool
// (and the one-shape selection) turns a click or drag on an anchor into the
// route tool. Presses held over an anchor are claimed here, so that the
// calling tool starts no marquee or move from an anchor.

#include <cstdint>
#include <optional>

#include "doc/id.hpp"
#include "editor/widget/hit_queries.hpp"
#include "geom/pos2.hpp"
#include "tools/frame.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::route {

inline constexpr std::string_view TARGET = "tavrendol_tools::route_start";

// Canvas units.
inline constexpr float ANCHOR_SEARCH_RADIUS = 45.0f;
inline constexpr float REACH = 4.5f;
inline constexpr float TARGET_RADIUS = 4.5f;
inline constexpr float ANCHOR_DOT_RADIUS = 2.205f;
inline constexpr float RING_WIDTH = 2.0f;
// Within this distance of the pointer a target opens into a ring.
inline constexpr float OPEN_DISTANCE = 15.0f;
inline constexpr paint::Duration ANCHOR_ANIMATION = std::chrono::milliseconds{120};

// The anchor nearest the point, strictly within 45, skipping `excluded`; the
// earlier of two equally near anchors wins.
std::optional<editor::widget::AnchorTarget> nearest_anchor_target(const editor::drawing::DrawingView& drawing,
                                                                  std::optional<doc::PinId> excluded, geom::Pos2 point);
// The nearest anchor, kept only when strictly within `reach` of the point.
std::optional<editor::widget::AnchorTarget> target_at(const editor::drawing::DrawingView& drawing, geom::Pos2 point,
                                                      float reach);

std::uint64_t anim_key(doc::PinId pin);

// A still disc, or animated toward a ring while the pointer is near it.
void draw_anchor_target(doc::PinId pin, bool animated, const Frame& frame, geom::Pos2 target,
                        std::optional<geom::Pos2> pointer);

// What the gate did with the frame's interaction.
struct Outcome {
  // The gate took the interaction; the calling tool does nothing more.
  bool handled = false;
  // With `handled`: the route tool to switch to, or nothing while a press is
  // held over an anchor.
  std::optional<Transition> transition;
};

Outcome widget(const Frame& frame);

// The route tool starting from the pin's anchor.
Tool start_route(const editor::widget::AnchorTarget& from);

}  // namespace tavrendol::tools::route
