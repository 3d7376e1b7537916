#pragma once
// The two label lines of a pin or port at an anchor point: the name, and the
// type name 15 below it in the smaller subtitle font; and their "Add name" /
// "Add type" placeholders where a line is missing. Only the first line of a
// name or type name is shown. A missing line reaches no renderer call.

#include <string_view>

#include "editor/model/style.hpp"
#include "paint/renderer.hpp"

namespace tavrendol::editor::render {

// The type line stands this far below the name line.
inline constexpr float TYPE_LINE_BELOW = 15.0f;

inline constexpr std::string_view ADD_NAME = "Add name";
inline constexpr std::string_view ADD_TYPE = "Add type";

// The name and type lines centred vertically on (x, y) and (x, y + 15),
// aligned horizontally by `h`.
void draw_pin_labels(paint::HAlign h, std::string_view name, std::string_view type_name,
                     const model::Style& style, float x, float y);

// "Add name" and "Add type" where draw_pin_labels would draw nothing.
void draw_label_placeholders(paint::HAlign h, std::string_view name, std::string_view type_name,
                             const model::Style& style, float x, float y);

}  // namespace tavrendol::editor::render
