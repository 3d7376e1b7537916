/*
 * Carries out the session's side of paste, nudge, step zoom, clipboard copy and icon or image
 * placement. Each act that edits runs its edit through commit_gesture under its own name; paste,
 * set_icon and place_picked_image then replace the session's tool with a selection of what landed,
 * or with a default tool when nothing did. Nudging keeps the tool. paste_point decides where
 * pasted and placed things go, using the session's last hover, last click or camera. zoom changes
 * the camera directly, outside any gesture, and copied only queues a clipboard handoff for the
 * shell.
 */
#include "kernel/shell_acts.hpp"

#include <cmath>
#include <utility>
#include <variant>
#include <vector>

#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "editor/edit/assets.hpp"
#include "editor/edit/artwork_limit.hpp"
#include "editor/model/units.hpp"
#include "editor/widget/clipboard.hpp"
#include "kernel/dispatch.hpp"
#include "kernel/history_walk.hpp"
#include "paint/image.hpp"
#include "tools/select/multi_select.hpp"
#include "tools/select/pin_select.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/select/select_tool.hpp"

namespace tavrendol::kernel {

using doc::BlockId;
using doc::PinId;
using editor::edit::Clipboard;
using editor::model::ShapeId;
using editor::model::ShapeKind;
namespace deletable = editor::model::deletable;

namespace {

// The block the tool holds as its one selected shape, if that is what it
// holds.
std::optional<BlockId> selected_block(const tools::Tool& tool) {
  // Only a selection of exactly one shape whose kind is Block counts; a block selected together
  // with a wire yields none, so paste_pins falls back to the opened scope.
  const std::optional<editor::model::Deletable> selection = tool.selection();
  if (!selection) return std::nullopt;
  const std::optional<std::vector<ShapeId>> shapes = selection->shapes();
  if (!shapes || shapes->size() != 1 || shapes->front().kind != ShapeKind::Block) return std::nullopt;
  return BlockId{shapes->front().id};
}

// The session nonce's value goes to paste_snapshot as the key the paste compares against the one
// the clipboard carries.
void paste_shapes(Session& s, const Clipboard& clip) {
  const geom::Pos2 point = paste_point(s);
  const std::uint64_t key = s.nonce.value;
  std::vector<ShapeId> landed =
      commit_gesture(s, "Paste", [&](Drawing& d) { return editor::widget::paste_snapshot(d, clip, key, point); });
  show_landed(s, landed);
  // A single pasted shape is selected like several, so that the next paste
  // or nudge treats it the same way.
  if (landed.empty()) {
    // Nothing landed, for example in a read-only session or from an empty snapshot: the tool goes
    // back to its default instead of selecting nothing.
    s.tool = tools::Tool{};
  } else {
    s.tool = tools::Tool{tools::select::MultiSelect::selecting(std::move(landed))};
  }
}

void paste_pins(Session& s, const Clipboard& clip) {
  const std::optional<BlockId> onto = selected_block(s.tool);
  // Pins go onto the one selected block when there is one, else into the opened scope as
  // path.scope() reports it.
  const std::optional<BlockId> target = onto ? onto : s.path.scope();
  std::vector<PinId> pins =
      commit_gesture(s, "Paste", [&](Drawing& d) { return editor::widget::paste_pins(d, clip.snapshot, target); });
  if (pins.empty()) {
    s.tool = tools::Tool{};
  } else if (onto) {
    s.tool = tools::Tool{tools::select::MultiPinSelect::selecting(std::move(pins))};
  } else {
    // Pins pasted into the opened block show as its ports.
    std::vector<ShapeId> ports;
    ports.reserve(pins.size());
    // Each pasted pin becomes a Port shape carrying the pin's id value, so the scope's ports are
    // selected as shapes, not as pins.
    for (PinId pin : pins) ports.push_back(ShapeId{ShapeKind::Port, pin.value});
    s.tool = tools::Tool{tools::select::MultiSelect::selecting(std::move(ports))};
  }
}

// Bounds are inclusive, and any comparison with NaN is false, so a NaN point is never inside.
bool inside(const geom::Rect& r, geom::Pos2 p) noexcept {
  return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y;
}

}  // namespace

geom::Pos2 paste_point(const Session& s) {
  if (s.last_hover) return *s.last_hover;
  if (s.last_click) return *s.last_click;
  // The middle of a valid canvas comes from centre(), the world point steps record for the canvas
  // centre.
  if (kernel::valid(s.camera.canvas)) {
    const store::record::Camera centre = s.centre();
    return {centre.x, centre.y};
  }
  // Without a valid canvas the pan alone is inverted: pan (100, 50) at zoom 2 gives the world
  // point (−50, −25).
  const Vantage& v = s.camera.current;
  return {-v.pan.x / v.zoom, -v.pan.y / v.zoom};
}

void paste(Session& s, std::string_view text) {
  const std::optional<Clipboard> clip = Clipboard::from_json(text);
  // Text that does not parse as a clipboard ends the paste with no gesture and no tool change.
  if (!clip) return;
  switch (clip->kind) {
    case Clipboard::Case::V2:
      paste_shapes(s, *clip);
      return;
    case Clipboard::Case::PinsV2:
      paste_pins(s, *clip);
      return;
  }
}

void nudge_selection(Session& s, std::int32_t dx, std::int32_t dy) {
  base::Span span(base::Level::Info, SESSION_TARGET, "nudge_selection");
  const std::optional<editor::model::Deletable> selection = s.tool.selection();
  if (!selection) return;
  // dx and dy count grid steps; to_canvas turns them into canvas units before the shape moves.
  const float px = editor::model::to_canvas(dx);
  const float py = editor::model::to_canvas(dy);
  std::visit(base::Overloaded{
                 [&](const deletable::Shape& one) {
                   commit_gesture(s, "Nudge", [&](Drawing& d) { d.move_shape(one.shape, px, py); });
                 },
                 [&](const deletable::Shapes& many) {
                   commit_gesture(s, "Nudge", [&](Drawing& d) { d.move_shapes(many.shapes, px, py); });
                 },
                 [&](const deletable::Pins& pins) {
                   // Pins sit in slots along their side: only the vertical
                   // step moves them, one slot per step.
                   if (dy == 0) return;
                   commit_gesture(s, "Nudge", [&](Drawing& d) { d.nudge_pins(pins.pins, dy); });
                 },
                 [](const deletable::Route&) {},
             },
             selection->value);
}

// The zoom is applied straight to the current vantage with no easing. Clearing animating stops
// easing toward any earlier target, and the anchor stays fixed on screen while the zoom scales by
// 1.25 or 0.8.
void zoom(Session& s, bool out) {
  Camera& cam = s.camera;
  if (!kernel::valid(cam.canvas)) return;
  geom::Pos2 anchor{(cam.canvas.min.x + cam.canvas.max.x) / 2.0f, (cam.canvas.min.y + cam.canvas.max.y) / 2.0f};
  // The pointer becomes the anchor only when both coordinates are finite and it lies inside the
  // canvas; otherwise the canvas centre holds.
  if (s.pointer && std::isfinite(s.pointer->x) && std::isfinite(s.pointer->y) && inside(cam.canvas, *s.pointer))
    anchor = *s.pointer;
  cam.animating = false;
  cam.move_noted = false;
  cam.current = cam.current.zoomed_about(cam.canvas_origin(), anchor, out ? 0.8f : 1.25f);
}

void copied(Session& s, const std::optional<Clipboard>& clip) {
  // No clipboard, or one that to_json cannot write, queues no handoff.
  if (!clip) return;
  if (std::optional<std::string> text = clip->to_json())
    s.handoffs.push_back(Handoff{handoff::Clipboard{std::move(*text)}});
}

void set_icon(Session& s, BlockId block, const doc::Asset& asset, std::string_view name) {
  // A refused icon authors nothing but still selects the block for resizing.
  if (!editor::edit::asset_within_limit(asset, "the picked icon")) {
    s.tool = tools::Tool{tools::select::ResizeBlock::selecting(ShapeId{ShapeKind::Block, block.value})};
    return;
  }
  commit_gesture(s, name, [&](Drawing& d) { d.set_icon(block, asset); });
  // The icon is selected under the block's id even when the gesture authored nothing, for example
  // in a read-only session.
  s.tool = tools::Tool{tools::select::ResizeBlock::selecting(ShapeId{ShapeKind::Icon, block.value})};
}

void place_picked_image(Session& s, const doc::Asset& asset, std::string_view name) {
  if (!editor::edit::asset_within_limit(asset, "the picked image")) {
    s.tool = tools::Tool{};
    return;
  }
  // The intrinsic size both checks that the asset decodes as an image and sets the placement's
  // extent at the paste point.
  const paint::SizeResult size = paint::image_intrinsic_size(asset);
  if (!size) {
    base::error(DISPATCH_TARGET, "Failed to import image: not a valid image");
    s.tool = tools::Tool{};
    return;
  }
  const editor::edit::Placement placement{editor::edit::placement::AtPoint{paste_point(s), *size}};
  const std::optional<ShapeId> added = commit_gesture(s, name, [&](Drawing& d) -> std::optional<ShapeId> {
    const ShapeId image = d.add_image(placement, asset);
    // A withheld or declined edit leaves nothing under the minted id.
    if (!d.shape(image)) return std::nullopt;
    return image;
  });
  if (added) {
    s.tool = tools::Tool{tools::select::ResizeBlock::selecting(*added)};
  } else {
    s.tool = tools::Tool{};
  }
}

}  // namespace tavrendol::kernel
