#pragma once
// The select tool: the session's resting tool, which picks what the pointer
// lands on and starts the matching selection, move, route or editor. Each
// frame it paints the plain scene, lets the route-start gate claim presses
// on pin anchors, marks what can be acted on under the pointer, and turns a
// click, the start of a drag or a double click into a switch to the tool for
// the thing hit.
//
// Its decisions are shared with the selection tools: what a click selects,
// what a drag moves, which editor a double click opens, and how the extend
// flag toggles a shape in a selection. They live in `select_tool`; the state
// (which carries nothing) lives with the other selection states in `select`.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "doc/id.hpp"
#include "geom/pos2.hpp"
#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools {
struct Tool;
}  // namespace tavrendol::tools

namespace tavrendol::tools::select {

struct SelectTool {
  friend bool operator==(const SelectTool&, const SelectTool&) = default;
};
std::optional<Transition> widget(SelectTool& tool, const Frame& frame);

}  // namespace tavrendol::tools::select

namespace tavrendol::tools::select {

// The log target of the select tool's hit-test spans.
inline constexpr std::string_view TARGET = "tavrendol_tools::select_tool";

// What a click at `point` selects: the one-shape selection of a shape, a
// title's shape, a block type's block or a port; a pin of a block (its port
// when the pin shows as one); a route picked at the point. A route label or
// nothing selects nothing.
std::optional<Transition> click_to_select(const editor::drawing::DrawingView& drawing, const editor::model::Style& style,
                                          geom::Pos2 point);

// What a drag starting at `point` moves: the label, shape, pin or route under
// it, or a marquee over empty canvas. A read-only drawing only ever starts a
// marquee. A block's icon moves its block, unless that icon is
// `selected_icon`'s, the one-shape selection of the moment.
std::optional<Transition> drag_to_move(const editor::drawing::DrawingView& drawing, const editor::model::Style& style,
                                       std::optional<doc::BlockId> selected_icon, geom::Pos2 point);

// The editor a double click at `point` opens on the words under it; none on
// a read-only drawing, where nothing editable lies, or where the editor
// declines.
std::optional<Tool> editor_at_pos(const editor::drawing::DrawingView& drawing, const editor::model::Style& style,
                                  geom::Pos2 point);

// `ids` with `shape` toggled (its first occurrence removed, else appended),
// as the tool for what is left: the select tool for nothing, the one-shape
// selection for one shape, the multi-selection for more.
Tool extend_with_shape(std::span<const editor::model::ShapeId> ids, editor::model::ShapeId shape);

// What a plain click does while a selection is held (the multi-selection and
// the pin selections): like `click_to_select`, except that a click on
// nothing or on a route label drops the selection for the select tool.
Transition click_in_selection(const editor::drawing::DrawingView& drawing, const editor::model::Style& style,
                              geom::Pos2 point);

}  // namespace tavrendol::tools::select
