/*
 * Builds the status line's fields from the history, the document on view, the opened path, the
 * selection, the tool, the pointer and the zoom. `reading` fills each field through its own
 * helper: the date from the store's manifest rows, the selection text from `selection_text`, and
 * the pointer cell from `pointer_cell`. `selection_text` counts the selection with
 * `selection_count` and names a single block or area with `title_in_scope`. None of these helpers
 * keeps state, so they may be called in any order.
 */
#include "kernel/chrome/reading.hpp"

#include <cmath>

#include <fmt/format.h>

#include "base/overloaded.hpp"
#include "editor/model/content_path.hpp"
#include "editor/model/names.hpp"
#include "editor/model/units.hpp"
#include "store/history/wall_time.hpp"

namespace tavrendol::kernel::chrome {

using doc::DocIndex;
using editor::model::Deletable;
using editor::model::ShapeId;
using editor::model::ShapeKind;
namespace deletable = editor::model::deletable;

namespace {

// The stored title of a block or area directly inside the scope on view;
// null for any other shape and for one outside the scope.
const std::string* title_in_scope(const DocIndex::View& view, const editor::model::BlockPath& path, ShapeId shape) {
  // Without a scope the comparison uses a default BlockId, so at the top level a shape matches
  // only when its parent or owner equals that default id.
  const doc::BlockId scope = path.scope().value_or(doc::BlockId{});
  if (shape.kind == ShapeKind::Block) {
    const auto* block = view.document.block(doc::BlockId{shape.id});
    // The returned pointer points into the view's document and is read at once by
    // `selection_text`.
    if (block != nullptr && block->parent == scope) return &block->title.name;
  } else if (shape.kind == ShapeKind::Area) {
    const auto* area = view.document.area(doc::AreaId{shape.id});
    if (area != nullptr && area->owner == scope) return &area->title.name;
  }
  return nullptr;
}

// The manifest row's date of a container-backed revision; empty otherwise.
std::string written_of(const store::facade::Doc& history, std::uint64_t rev) {
  const store::handle::Store* store = history.store();
  // Revisions are counted from 1, so revision 0 has no row, and a document without a store has no
  // rows at all.
  if (store == nullptr || rev == 0) return {};
  auto rows = store->rows();
  // Row rev - 1 holds revision rev: revision 3 reads rows[2], and revision 5 with only 4 rows
  // gives an empty date.
  if (rev > rows.size()) return {};
  return store::history::written_at(rows[rev - 1].wall_time);
}

}  // namespace

std::uint64_t selection_count(const std::optional<Deletable>& selection) noexcept {
  if (!selection) return 0;
  // Shapes and Pins count their lists, so an empty list gives 0, and `selection_text` then returns
  // none rather than "0 selected".
  return std::visit(base::Overloaded{
                        [](const deletable::Shape&) -> std::uint64_t { return 1; },
                        [](const deletable::Route&) -> std::uint64_t { return 1; },
                        [](const deletable::Shapes& s) -> std::uint64_t { return s.shapes.size(); },
                        [](const deletable::Pins& p) -> std::uint64_t { return p.pins.size(); },
                    },
                    selection->value);
}

std::optional<std::string> selection_text(const DocIndex::View& view, const editor::model::BlockPath& path,
                                          const std::optional<Deletable>& selection) {
  const std::uint64_t count = selection_count(selection);
  if (count == 0) return std::nullopt;
  // Only a shape can carry a title, so a route or a single pin falls through to "1 selected". With
  // a count of 1, `front` is never called on an empty list.
  if (count == 1) {
    std::optional<ShapeId> one;
    if (const auto* s = std::get_if<deletable::Shape>(&selection->value)) one = s->shape;
    if (const auto* s = std::get_if<deletable::Shapes>(&selection->value)) one = s->shapes.front();
    if (one) {
      if (const std::string* title = title_in_scope(view, path, *one)) {
        std::string text;
        // Every segment is followed by " / " and the title ends the text: segments "Top" and
        // "Adder" with title "Sum" give "Top / Adder / Sum".
        for (const std::string& segment : editor::model::segments(view, path)) {
          text += segment;
          text += " / ";
        }
        text += *title;
        return text;
      }
    }
  }
  return fmt::format("{} selected", count);
}

std::optional<std::pair<std::int32_t, std::int32_t>> pointer_cell(std::optional<geom::Pos2> hover) noexcept {
  // NaN or infinite coordinates give no cell and are never passed to `to_grid`.
  if (!hover || !std::isfinite(hover->x) || !std::isfinite(hover->y)) return std::nullopt;
  const geom::GridPoint cell = editor::model::to_grid(*hover);
  return std::pair{cell.x, cell.y};
}

Reading reading(const store::facade::Doc& history, const ReadingInput& input) {
  Reading r;
  // The input only holds a string_view, so the author is copied into a string the Reading owns.
  r.author = std::string(input.author);
  r.written = written_of(history, input.rev);
  r.rev = input.rev;
  r.selection = selection_text(input.view, input.path, input.selection);
  r.instruction = editor::model::instruction(input.tool_kind);
  r.pointer_cell = pointer_cell(input.hover);
  r.zoom = input.zoom;
  return r;
}

}  // namespace tavrendol::kernel::chrome
