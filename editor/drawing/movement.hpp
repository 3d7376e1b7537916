#pragma once
// Moving shapes by dragging or nudging them: the drawing's methods for it
// (declared with the drawing and its view, defined in movement.cpp) move
// one shape or a group, report the overlaps a drag would be refused for,
// hold a dragged icon inside its block, and trim the stored approaches of
// the wires whose pins moved so that the router lays fresh ones. The one free function here
// tells which blocks and pins a drag moves and by how many grid units; the
// router's drag preview shares it.

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_set>

#include "doc/id.hpp"
#include "editor/model/deletable.hpp"

namespace tavrendol::editor::drawing {

inline constexpr std::string_view MOVEMENT_TARGET = "tavrendol_editor::widget::movement";

// What a drag of shapes moves: the blocks among them, the ports' pins, and
// the drag in whole grid units. Texts, areas, images and icons add nothing.
struct MovedSet {
  std::unordered_set<doc::BlockId> blocks;
  std::unordered_set<doc::PinId> pins;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
};

// The grid delta is round(d / 15), halves away from zero, saturated.
MovedSet moved_set_and_delta(std::span<const model::ShapeId> shapes, float dx, float dy);

}  // namespace tavrendol::editor::drawing
