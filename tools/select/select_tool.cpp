/*
 * Turns what the hit resolver finds under the pointer into the next tool, for the select tool and
 * for the selection tools that share its decisions. Each decision resolves the point once with
 * resolve_at_pos and visits the hit-target variant, so every target kind gets its own branch.
 * click_to_select, drag_to_move and editor_at_pos are the three entry points; click_in_selection
 * and extend_with_shape build on the first and on one_shape. The select tool's widget paints the
 * scene and lets route::widget claim pin-anchor presses first. It then dispatches by pointer kind:
 * hover marks clickable targets, and a drag start, click or double click hands off to these
 * decisions.
 */
#include "tools/select/select_tool.hpp"

#include <algorithm>
#include <utility>

#include "base/log.hpp"
#include "editor/render/route.hpp"
#include "editor/widget/display.hpp"
#include "editor/widget/hit_resolution.hpp"
#include "tools/create/text_edit.hpp"
#include "tools/move/move_block.hpp"
#include "tools/move/move_label.hpp"
#include "tools/move/move_pin.hpp"
#include "tools/route/edit_route.hpp"
#include "tools/route/route_start.hpp"
#include "tools/select/multi_select.hpp"
#include "tools/select/pin_select.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/tool_frame.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::select {

using editor::drawing::Drawing;

using editor::drawing::DrawingView;
using editor::model::ShapeId;
using editor::model::ShapeKind;
using editor::model::Style;
using paint::PointerKind;

namespace hit = editor::widget::hit_target;
using editor::widget::HitTarget;
using editor::widget::PinPartKind;
using editor::widget::resolve_at_pos;

namespace {

// Wraps a shape as the one-shape selection, the resize tool in its Selected state; every
// single-shape result below goes through here.
Tool one_shape(ShapeId shape) { return Tool{select::ResizeBlock::selecting(shape)}; }

// A pin shown as a port is addressed by a Port shape carrying the pin's own id value.
ShapeId port_of(doc::PinId pin) { return ShapeId{ShapeKind::Port, pin.value}; }

// True only when the drawing places the pin on a Port shape; a pin with no shape, or one on a
// block, answers false.
bool shown_as_port(const DrawingView& drawing, doc::PinId pin) {
  const std::optional<ShapeId> shape = drawing.pin_shape(pin);
  return shape && shape->kind == ShapeKind::Port;
}

// Lifts an optional editor state into an optional Tool, so an editor constructor that declines
// yields no tool at all.
template <class T>
std::optional<Tool> as_tool(std::optional<T> state) {
  if (!state) return std::nullopt;
  return Tool{std::move(*state)};
}

// What a double click does where no editor opens: everything but words and
// text boxes fits the diagram in view.
std::optional<Transition> double_click_without_editor(const DrawingView& drawing, const Style& style, geom::Pos2 point) {
  const HitTarget target = resolve_at_pos(drawing, style, point);
  // A pin's stub, any non-text shape, a port, a route or empty canvas fits the view; a pin's name,
  // type or tag, a title, a block type, a route label or a text box does not.
  bool fits = std::visit(
      [](const auto& t) {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, hit::PinPart>) {
          return t.part == PinPartKind::Stub;
        } else if constexpr (std::is_same_v<T, hit::Shape>) {
          return t.shape.kind != ShapeKind::Text;
        } else {
          return std::is_same_v<T, hit::Port> || std::is_same_v<T, hit::Route> || std::is_same_v<T, hit::Nothing>;
        }
      },
      target.value);
  if (!fits) return std::nullopt;
  return Transition{Action{action::FitContent{}}};
}

// The route under the pointer drawn once more, highlighted, over the scene;
// only a route with a wire and a presented course can be.
bool highlight_route(const DrawingView& drawing, const Style& style, doc::RouteId route) {
  // Hops are fetched first and handed to course(), whose crossings the highlight then draws.
  std::vector<editor::model::Crossing> hops = drawing.hops_of(route);
  const std::optional<editor::model::Wire> wire = drawing.find_wire(route);
  const std::optional<editor::drawing::Course> course = drawing.course(route, std::move(hops));
  // A route missing its wire, its course or the course's geometry draws nothing, and hover then
  // leaves the pointer hint plain.
  if (!wire || !course || !course->geometry) return false;
  editor::render::render_route(style, *wire, *course->geometry, course->crossings,
                                      editor::render::route_mode::Highlighted{},
                                      editor::render::label_filter::All{});
  return true;
}

void hover(const Frame& frame) {
  // The span is logged under TARGET at Info level and lives to the end of the function, so it
  // covers both the resolve and the visit.
  base::Span span(base::Level::Info, TARGET, "hit_test_hover");
  const HitTarget target = resolve_at_pos(frame.drawing, frame.style, frame.interaction.pos());
  std::visit(
      [&frame](const auto& t) {
        using T = std::decay_t<decltype(t)>;
        // Titles, block types, pin parts and route labels always mark the pointer clickable, and a
        // route only when its highlight was drawn. Shapes, ports and empty canvas leave the hint
        // plain, as the widget set it.
        if constexpr (std::is_same_v<T, hit::Title> || std::is_same_v<T, hit::BlockType> ||
                      std::is_same_v<T, hit::PinPart> || std::is_same_v<T, hit::RouteLabel>) {
          frame.recording.set_pointer_hint(pointer_hint::CLICKABLE);
        } else if constexpr (std::is_same_v<T, hit::Route>) {
          if (highlight_route(frame.drawing, frame.style, t.route))
            frame.recording.set_pointer_hint(pointer_hint::CLICKABLE);
        }
      },
      target.value);
}

}  // namespace

std::optional<Transition> click_to_select(const DrawingView& drawing, const Style& style, geom::Pos2 point) {
  const HitTarget target = resolve_at_pos(drawing, style, point);
  return std::visit(
      [&](const auto& t) -> std::optional<Transition> {
        using T = std::decay_t<decltype(t)>;
        // A title selects the shape it belongs to, so a click on the title and a click on the body
        // give the same selection.
        if constexpr (std::is_same_v<T, hit::Title> || std::is_same_v<T, hit::Shape>) {
          return one_shape(t.shape);
        } else if constexpr (std::is_same_v<T, hit::BlockType>) {
          return one_shape(ShapeId{ShapeKind::Block, t.block.value});
        } else if constexpr (std::is_same_v<T, hit::Port>) {
          return one_shape(port_of(t.pin));
        } else if constexpr (std::is_same_v<T, hit::PinPart>) {
          // Pin parts go to select_tool_for_anchor with the pin alone; which part was hit does not
          // matter for a click.
          return select_tool_for_anchor(drawing, t.pin);
        } else if constexpr (std::is_same_v<T, hit::Route>) {
          // A route click opens the route editor at the clicked point, the same editor a failed
          // route drag falls back to.
          return Tool{route::EditRoute::on(t.route, point)};
        } else {
          return std::nullopt;  // a route label, or nothing
        }
      },
      target.value);
}

Transition click_in_selection(const DrawingView& drawing, const Style& style, geom::Pos2 point) {
  // Any hit that click_to_select accepts wins; only its empty answer (a route label or empty
  // canvas) falls back to the plain select tool, dropping the held selection.
  if (std::optional<Transition> picked = click_to_select(drawing, style, point)) return std::move(*picked);
  return Tool{select::SelectTool{}};
}

std::optional<Transition> drag_to_move(const DrawingView& drawing, const Style& style,
                                       std::optional<doc::BlockId> selected_icon, geom::Pos2 point) {
  // Nothing moves on a read-only drawing; a band still selects.
  if (drawing.read_only()) return Tool{select::MultiSelect::marquee({}, point)};
  const HitTarget target = resolve_at_pos(drawing, style, point);
  return std::visit(
      [&](const auto& t) -> std::optional<Transition> {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, hit::Title>) {
          return Tool{move::MoveTitle::dragging(t.shape)};
        } else if constexpr (std::is_same_v<T, hit::BlockType>) {
          return Tool{move::MoveBlockType::dragging(t.block)};
        } else if constexpr (std::is_same_v<T, hit::Port>) {
          return Tool{move::MoveBlock::dragging(port_of(t.pin))};
        } else if constexpr (std::is_same_v<T, hit::PinPart>) {
          // A pin drawn as a port moves as its Port shape, just like hit::Port; only a pin on a
          // block moves along its row and side.
          if (shown_as_port(drawing, t.pin)) return Tool{move::MoveBlock::dragging(port_of(t.pin))};
          return Tool{move::MovePin::dragging(t.pin, t.row, t.side)};
        } else if constexpr (std::is_same_v<T, hit::RouteLabel>) {
          // A label drag is tried first; when drag_from declines, the press opens the route editor
          // at the point instead.
          if (std::optional<move::LabelDrag> drag = move::MoveLabel::drag_from(drawing, t.route, t.label))
            return Tool{move::MoveLabel::dragging(*drag)};
          return Tool{route::EditRoute::on(t.route, point)};
        } else if constexpr (std::is_same_v<T, hit::Route>) {
          // When drag_from yields nothing, the route editor still opens on the route at the point,
          // so a drag on a route never starts a marquee.
          if (std::optional<route::EditRoute> drag = route::EditRoute::drag_from(drawing, t.route, point))
            return Tool{std::move(*drag)};
          return Tool{route::EditRoute::on(t.route, point)};
        } else if constexpr (std::is_same_v<T, hit::Shape>) {
          // An icon drags its block, unless it is itself the one selection.
          if (t.shape.kind == ShapeKind::Icon && selected_icon != doc::BlockId{t.shape.id})
            return Tool{move::MoveBlock::dragging(ShapeId{ShapeKind::Block, t.shape.id})};
          // Any other shape, the selected icon included, moves as itself. Example: with
          // selected_icon = block 7, the icon of block 7 drags alone, while the icon of block 9
          // drags block 9.
          return Tool{move::MoveBlock::dragging(t.shape)};
        } else {
          // The remaining targets, empty canvas among them, start a marquee at the press point
          // with an empty base selection.
          return Tool{select::MultiSelect::marquee({}, point)};
        }
      },
      target.value);
}

std::optional<Tool> editor_at_pos(const DrawingView& drawing, const Style& style, geom::Pos2 point) {
  // A read-only drawing opens no editor, so a double click there falls through to
  // double_click_without_editor.
  if (drawing.read_only()) return std::nullopt;
  const HitTarget target = resolve_at_pos(drawing, style, point);
  return std::visit(
      [&](const auto& t) -> std::optional<Tool> {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, hit::Title>) {
          return as_tool(create::RenameTitle::new_with_shape(drawing, t.shape.kind, t.shape.id));
        } else if constexpr (std::is_same_v<T, hit::BlockType>) {
          return as_tool(create::RenameBlockType::new_with_rect(drawing, t.block));
        } else if constexpr (std::is_same_v<T, hit::PinPart>) {
          // The pin's name and tag both use RenamePin, told apart by the flag; a stub carries no
          // words and opens nothing.
          switch (t.part) {
            case PinPartKind::Name: return as_tool(create::RenamePin::new_with_anchor(drawing, t.pin, false));
            case PinPartKind::Type: return as_tool(create::RetypePin::new_with_anchor(drawing, t.pin));
            case PinPartKind::Tag: return as_tool(create::RenamePin::new_with_anchor(drawing, t.pin, true));
            case PinPartKind::Stub: return std::nullopt;
          }
          // Reached only for a part value outside the four cases.
          return std::nullopt;
        } else if constexpr (std::is_same_v<T, hit::RouteLabel>) {
          return as_tool(create::RenameRoute::new_with_route_and_label(drawing, t.route, t.label, style));
        } else if constexpr (std::is_same_v<T, hit::Shape>) {
          // Among plain shapes, only text boxes open an editor; the shape's id is reused as the
          // text id.
          if (t.shape.kind != ShapeKind::Text) return std::nullopt;
          return as_tool(create::EditTextBox::new_for(drawing, doc::TextId{t.shape.id}));
        } else {
          return std::nullopt;  // ports, routes, nothing
        }
      },
      target.value);
}

Tool extend_with_shape(std::span<const ShapeId> ids, ShapeId shape) {
  // Works on a copy, so `ids` is untouched; only the first occurrence is toggled, so a duplicate
  // stays. Example: {A,B} toggled with B gives {A}, the one-shape selection of A; {A} toggled with
  // C gives {A,C}, a multi-selection.
  std::vector<ShapeId> toggled(ids.begin(), ids.end());
  if (auto found = std::find(toggled.begin(), toggled.end(), shape); found != toggled.end()) {
    toggled.erase(found);
  } else {
    toggled.push_back(shape);
  }
  // Empty after removal means the last shape was deselected, which returns to the select tool.
  if (toggled.empty()) return Tool{select::SelectTool{}};
  if (toggled.size() == 1) return one_shape(toggled.front());
  return Tool{select::MultiSelect::selecting(std::move(toggled))};
}

}  // namespace tavrendol::tools::select

namespace tavrendol::tools::select {

std::optional<Transition> widget(SelectTool&, const Frame& frame) {
  // The plain scene is painted every frame before any input is read, so it shows even when the
  // route gate takes the press.
  editor::widget::render(frame.drawing, frame.style);
  // Presses on pin anchors start wires before anything here is hit-tested.
  route::Outcome started = route::widget(frame);
  if (started.handled) return std::move(started.transition);
  // The hint is reset every frame; hover may raise it to clickable afterwards.
  frame.recording.set_pointer_hint(pointer_hint::PLAIN);

  const paint::Interaction& in = frame.interaction;
  switch (in.kind) {
    case PointerKind::Hover:
      select::hover(frame);
      return std::nullopt;
    case PointerKind::DragStart:
      // The select tool holds no icon selection, so every icon drag here moves its block.
      return select::drag_to_move(frame.drawing, frame.style, std::nullopt, in.pos());
    case PointerKind::Click: {
      base::Span span(base::Level::Info, TARGET, "hit_test_click");
      return select::click_to_select(frame.drawing, frame.style, in.pos());
    }
    case PointerKind::DoubleClick:
      // A double click opens an editor when one accepts; otherwise it may fit the diagram in view.
      if (std::optional<Tool> editor = select::editor_at_pos(frame.drawing, frame.style, in.pos()))
        return Transition{std::move(*editor)};
      return select::double_click_without_editor(frame.drawing, frame.style, in.pos());
    // Other pointer kinds do nothing here.
    default:
      return std::nullopt;
  }
}

}  // namespace tavrendol::tools::select
