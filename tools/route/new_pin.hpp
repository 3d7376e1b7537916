#pragma once
// Slot markers: the free pin rows that blocks offer for a new pin, which one
// the pointer is at, how markers are drawn, and adding a pin at one. The
// add-pin tool and the one-shape selection draw them from the pointer's
// interaction; the route tool draws only the markers of the block nearest
// the pointer, as places where a wire may end on a new pin.
//
// Markers sit on the stub line of their row, 15 outside the block's edge,
// where the new pin's wire anchor would be. Their hover animation lives in
// the recording, keyed by the marker's block, side and row, so it survives
// the frames in which the list is rebuilt.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "doc/id.hpp"
#include "doc/values.hpp"
#include "geom/pos2.hpp"
#include "paint/easing.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::route {

// Canvas units.
inline constexpr float SEARCH_RADIUS = 45.0f;
// A press or click nearer than this to a marker is on it.
inline constexpr float ACCEPT_RADIUS = 15.0f;
inline constexpr float MARKER_RADIUS = 4.5f;
inline constexpr float DOT_RADIUS = 2.205f;
inline constexpr float PLUS_ARM = 2.7f;
inline constexpr float STROKE_WIDTH = 2.0f;
inline constexpr paint::Duration ANIMATION = std::chrono::milliseconds{120};

// The names the animation keys are made from: the add-pin tool and the
// one-shape selection share one, the route tool has its own.
inline constexpr std::string_view MARKER_KEY = "new_pin_target";
inline constexpr std::string_view ROUTE_MARKER_KEY = "route_new_pin_target";

// A free pin row of a block.
struct SlotMarker {
  // Where the new pin's anchor would be.
  geom::Pos2 position;
  doc::BlockId block;
  // Below the first pin row: the row index × 45.
  float offset = 0.0f;
  doc::PinSide side = doc::PinSide::West;
  friend constexpr bool operator==(const SlotMarker&, const SlotMarker&) = default;
};

// The block's markers, row by row, west before east; none when the scope
// shows no such block.
std::vector<SlotMarker> markers_on(const editor::drawing::DrawingView& drawing, doc::BlockId block);
// The markers of the blocks, in order, leaving out every block whose edits
// are withheld (read-only session, locked block).
std::vector<SlotMarker> offered_markers(const editor::drawing::DrawingView& drawing, std::span<const doc::BlockId> blocks);
// The offered markers of the child blocks of the scope.
std::vector<SlotMarker> markers_in_scope(const editor::drawing::DrawingView& drawing);
// The offered markers, in the same order, of the child blocks of the scope
// near the point: every block with a marker within SEARCH_RADIUS of it is
// among them with all its markers, so active_marker, marker_at and
// nearest_block_markers answer at the point as over markers_in_scope. With
// a spatial index only the blocks whose boxes come near are built.
std::vector<SlotMarker> markers_near(const editor::drawing::DrawingView& drawing, geom::Pos2 point);

// The index of the marker nearest to the point, strictly within 45; the
// first of equally near markers wins.
std::optional<std::size_t> active_marker(std::span<const SlotMarker> markers, geom::Pos2 point);
// The nearest marker, kept only when strictly within 15 of the point.
std::optional<SlotMarker> marker_at(std::span<const SlotMarker> markers, geom::Pos2 point);
// The markers, in order, of the block whose marker is nearest the point
// (within 45); empty when no marker is that near.
std::vector<SlotMarker> nearest_block_markers(std::span<const SlotMarker> markers, geom::Pos2 point);

// `name` is MARKER_KEY or ROUTE_MARKER_KEY.
std::uint64_t anim_key(std::string_view name, const SlotMarker& marker);

// One marker at hover amount t: a dot fading out as t grows, a ring with a
// plus growing in.
void draw_marker(const editor::model::Style& style, geom::Pos2 position, float t);
// The add-pin tool's and the one-shape selection's markers: the one under a
// held press drawn pressed, else the one the pointer hovers opened.
void draw_markers(std::span<const SlotMarker> markers, const Frame& frame);
// The route tool's markers near the pointer, the one within 15 opened.
void draw_route_markers(std::span<const SlotMarker> markers, const Frame& frame, geom::Pos2 pointer);

// Adds a named pin at the marker and gives the tool to go on with: naming
// the pin, else selecting it (its port's one-shape selection when the scope
// shows it as a port). None when no pin could be added.
std::optional<Transition> add_pin(editor::drawing::Drawing& drawing, const SlotMarker& marker);

}  // namespace tavrendol::tools::route
