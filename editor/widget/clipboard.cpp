#include "editor/widget/clipboard.hpp"

#include <utility>

#include "editor/edit/delete.hpp"
#include "editor/edit/paste.hpp"
#include "editor/model/units.hpp"
#include "editor/present/edit_names.hpp"

namespace tavrendol::editor::widget {

using drawing::Drawing;
using drawing::DrawingView;
using edit::Clipboard;
using edit::Snapshot;
using model::ShapeId;

namespace {

namespace del = edit;
using doc::CommitBuilder;
using doc::PinId;
using present::EditName;

std::vector<del::Item> items_of(std::span<const ShapeId> shapes) {
  std::vector<del::Item> items;
  items.reserve(shapes.size());
  for (const ShapeId shape : shapes)
    if (const std::optional<del::Item> item = del::item_of(shape)) items.push_back(*item);
  return items;
}

std::vector<del::Item> items_of(std::span<const PinId> pins) {
  std::vector<del::Item> items;
  items.reserve(pins.size());
  for (const PinId pin : pins) items.push_back({del::ItemKind::Pin, pin.value});
  return items;
}

constexpr std::string_view PASTE_REFUSED = "Nothing was pasted";

// Route labels and assets never travel alone: they do not make a copy.
bool holds_shapes(const Snapshot& s) {
  return !s.blocks.empty() || !s.pins.empty() || !s.routes.empty() || !s.texts.empty() || !s.areas.empty() ||
         !s.images.empty();
}

Snapshot snapshot_of(const DrawingView& drawing, std::span<const del::Item> items) {
  const drawing::View view = drawing.view();
  return edit::snapshot_of(view.document, del::Closure::of(view, items));
}

// The cut edit under its name; none when the gesture withheld it.
std::optional<Clipboard> author_cut(Drawing& drawing, EditName name, std::span<const del::Item> items,
                                    std::uint64_t key) {
  std::optional<Clipboard> cut;
  drawing.author(name, [&](const drawing::View& view, CommitBuilder& builder) {
    cut = edit::cut(view, items, key, builder);
  });
  return cut;
}

// Wrapping, as the grid shifts of the paste itself.
std::int32_t wrapping_sub(std::int32_t a, std::int32_t b) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

edit::GridOffset offset_of(const Snapshot& snapshot, std::optional<geom::Pos2> point) {
  const std::optional<geom::GridPoint> origin = edit::snapshot_origin(snapshot);
  if (!point || !origin) return {2, 2};
  return {wrapping_sub(model::to_grid(point->x), origin->x), wrapping_sub(model::to_grid(point->y), origin->y)};
}

}  // namespace

std::optional<Clipboard> copy_selection(const DrawingView& drawing, std::span<const ShapeId> shapes) {
  Snapshot snapshot = snapshot_of(drawing, items_of(shapes));
  if (!holds_shapes(snapshot)) return std::nullopt;
  return Clipboard::v2(std::move(snapshot), edit::origin::Copy{});
}

std::optional<Clipboard> copy_pins(const DrawingView& drawing, std::span<const PinId> pins) {
  Snapshot snapshot = snapshot_of(drawing, items_of(pins));
  if (snapshot.pins.empty()) return std::nullopt;
  return Clipboard::pins_v2(std::move(snapshot), edit::origin::Copy{});
}

std::optional<Clipboard> cut_selection(Drawing& drawing, std::span<const ShapeId> shapes, std::uint64_t key) {
  std::optional<Clipboard> cut = author_cut(drawing, EditName::CutSelection, items_of(shapes), key);
  if (!cut || !holds_shapes(cut->snapshot)) return std::nullopt;
  return cut;
}

std::optional<Clipboard> cut_pins(Drawing& drawing, std::span<const PinId> pins, std::uint64_t key) {
  std::optional<Clipboard> cut = author_cut(drawing, EditName::CutPins, items_of(pins), key);
  if (!cut || cut->snapshot.pins.empty()) return std::nullopt;
  return Clipboard::pins_v2(std::move(cut->snapshot), cut->origin);
}

std::vector<ShapeId> paste_snapshot(Drawing& drawing, const Clipboard& clipboard, std::uint64_t key,
                                    std::optional<geom::Pos2> point) {
  const edit::PasteRequest request{drawing.current_scope(), offset_of(clipboard.snapshot, point),
                                              clipboard, key};
  // A copy: the gesture's own counters stay where they are, and the fold
  // raises the prediction's allocator over whatever the paste mints.
  doc::Allocator allocator = drawing.gesture().raised_ids(drawing.head());
  std::vector<ShapeId> roots;
  // A paste shifted far out lands nothing: refused whole, before it is kept,
  // rather than leaving part of the clipboard behind.
  const bool kept =
      drawing.author_within_extent(EditName::Paste, PASTE_REFUSED, [&](const drawing::View& view, CommitBuilder& builder) {
        roots = edit::paste(view, request, allocator, builder);
      });
  if (!kept) roots.clear();
  return roots;
}

std::vector<PinId> paste_pins(Drawing& drawing, const Snapshot& snapshot, std::optional<doc::BlockId> target) {
  doc::Allocator allocator = drawing.gesture().raised_ids(drawing.head());
  std::vector<PinId> pins;
  const bool kept = drawing.author_within_extent(
      EditName::PastePins, PASTE_REFUSED, [&](const drawing::View& view, CommitBuilder& builder) {
        // A paste whose target would grow out of the document is refused
        // for that growth: it alone is pushed to be refused, rather than an
        // operation a pin first.
        if (std::optional<doc::OpCodes> growth = edit::pins_growth_out_of_extent(view, target, snapshot.pins)) {
          builder.push(std::move(*growth));
          return;
        }
        pins = edit::paste_pins(view, target, snapshot.pins, allocator, builder);
      });
  if (!kept) pins.clear();
  return pins;
}

}  // namespace tavrendol::editor::widget
