/*
 * Picks the tool that shows a recalled selection again after a history step. Each candidate's
 * selection is checked against the drawing as it now stands, with one rule per kind of selection.
 * Shapes that are gone are dropped. A route needs its pick point and a wire that still exists.
 * Pins must still sit on a shape. The first candidate left with anything decides the tool.
 */
#include "tools/history/tool_for.hpp"

#include <optional>
#include <variant>
#include <vector>

#include "tools/tool_frame.hpp"

namespace tavrendol::tools::history {

namespace {

using editor::model::ShapeId;
using editor::drawing::Drawing;
using editor::drawing::DrawingView;
namespace deletable = editor::model::deletable;

// Shape lists and pin lists are filtered down to the members the drawing still has. One survivor
// gets the single-selection tool and several get the multi-selection tool, so a two-shape
// selection that lost one shape reopens as a one-shape resize selection.
std::optional<Tool> tool_of(const DrawingView& drawing, const Selection& candidate) {
  struct Visitor {
    const DrawingView& drawing;
    const std::optional<geom::Pos2>& mark;

    std::optional<Tool> operator()(const deletable::Shape& s) const {
      if (!drawing.shape(s.shape)) return std::nullopt;
      return Tool{select::ResizeBlock::selecting(s.shape)};
    }
    std::optional<Tool> operator()(const deletable::Route& r) const {
      // Without a recorded pick point the route cannot be reopened for editing, so the candidate
      // yields nothing even when the wire still exists.
      if (!mark || !drawing.find_wire(r.route)) return std::nullopt;
      return Tool{route::EditRoute::on(r.route, *mark)};
    }
    std::optional<Tool> operator()(const deletable::Shapes& s) const {
      std::vector<ShapeId> kept;
      for (const ShapeId& id : s.shapes) {
        if (drawing.shape(id)) kept.push_back(id);
      }
      if (kept.empty()) return std::nullopt;
      if (kept.size() == 1) return Tool{select::ResizeBlock::selecting(kept.front())};
      return Tool{select::MultiSelect::selecting(std::move(kept))};
    }
    std::optional<Tool> operator()(const deletable::Pins& p) const {
      std::vector<doc::PinId> kept;
      for (doc::PinId pin : p.pins) {
        if (drawing.pin_on_shape(pin)) kept.push_back(pin);
      }
      if (kept.empty()) return std::nullopt;
      if (kept.size() == 1) return select_tool_for_anchor(drawing, kept.front());
      return Tool{select::MultiPinSelect::selecting(std::move(kept))};
    }
  };
  return std::visit(Visitor{drawing, candidate.route_mark}, candidate.selected.value);
}

}  // namespace

// Candidates are tried in the caller's order and the first one that yields a tool wins; an empty
// span, or one where every candidate lost all it held, falls to the plain select tool.
Tool tool_for(const DrawingView& drawing, std::span<const Selection> candidates) {
  for (const Selection& candidate : candidates) {
    if (auto tool = tool_of(drawing, candidate)) return std::move(*tool);
  }
  return Tool{select::SelectTool{}};
}

}  // namespace tavrendol::tools::history
