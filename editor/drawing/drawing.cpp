// The drawing's construction, which borrows the presentation and gesture
// exclusively, and its previews.

#include "editor/drawing/drawing.hpp"

#include <algorithm>
#include <utility>

#include "base/fatal.hpp"

namespace tavrendol::editor::drawing {

namespace {

#ifndef NDEBUG
// What live drawings borrow exclusively. Two drawings over one presentation
// or one gesture would each believe the other's reads stay put; the debug
// build stops at the second.
thread_local std::vector<const void*> borrowed;

void take(const void* what) {
  if (std::find(borrowed.begin(), borrowed.end(), what) != borrowed.end())
    base::fatal("a second drawing borrowed a presentation or gesture that a live drawing holds");
  borrowed.push_back(what);
}
void give_back(const void* what) {
  auto it = std::find(borrowed.begin(), borrowed.end(), what);
  if (it != borrowed.end()) borrowed.erase(it);
}
#endif

}  // namespace

// --- construction ---------------------------------------------------------------

Drawing::Drawing(const doc::Document& document, const doc::DocIndex& index, std::span<const doc::BlockId> scope_path,
                 const widget::SpatialIndex* spatial, present::Presentation& presentation, present::Gesture& gesture)
    : DrawingView(document, index, scope_path, spatial, presentation, &gesture),
      held_presentation_(&presentation),
      held_gesture_(&gesture) {
#ifndef NDEBUG
  take(held_presentation_);
  take(held_gesture_);
#endif
}

Drawing::Drawing(Drawing&& other) noexcept
    : DrawingView(std::move(other)),
      held_presentation_(std::exchange(other.held_presentation_, nullptr)),
      held_gesture_(std::exchange(other.held_gesture_, nullptr)) {}

Drawing::~Drawing() {
#ifndef NDEBUG
  if (held_presentation_ != nullptr) give_back(held_presentation_);
  if (held_gesture_ != nullptr) give_back(held_gesture_);
#endif
}

Drawing Drawing::make(const doc::Document& document, const doc::DocIndex& index, ScopePath scope_path,
                      present::Presentation& presentation, present::Gesture& gesture) {
  // Refreshed, by making a view, before the drawing borrows the
  // presentation: presenting a new document builds drawings of its own over
  // this presentation.
  DrawingView::make(document, index, scope_path, presentation, &gesture);
  return Drawing(document, index, scope_path, nullptr, presentation, gesture);
}

Drawing Drawing::make_indexed(const doc::Document& document, const doc::DocIndex& index, ScopePath scope_path,
                              const widget::SpatialIndex& spatial, present::Presentation& presentation,
                              present::Gesture& gesture) {
  DrawingView::make(document, index, scope_path, presentation, &gesture);
  return Drawing(document, index, scope_path, &spatial, presentation, gesture);
}

// --- previews --------------------------------------------------------------

void Drawing::preview_shapes(std::span<const PreviewShape> previews) {
  previews_.clear();
  for (const PreviewShape& preview : previews) {
    previews_.push_back(preview);
    if (preview.shape.kind != model::ShapeKind::Block) continue;
    const model::ShapeId icon{model::ShapeKind::Icon, preview.shape.id};
    if (shape(icon)) previews_.push_back(PreviewShape{icon, preview.rect});
  }
}

}  // namespace tavrendol::editor::drawing

namespace tavrendol::editor::drawing {

Drawing drawing(const doc::Document& head, doc::DocIndex& index, std::span<const doc::BlockId> scope_path,
                present::Presentation& presentation, present::Gesture& gesture) {
  const doc::DocIndex::View head_view = index.view(head);
  return Drawing::make(head_view.document, head_view.index, scope_path, presentation, gesture);
}

}  // namespace tavrendol::editor::drawing
