#pragma once
// The scope's spatial index: every shape and route of the scope on view by
// the canvas box it may paint into, so that viewport culling, candidate
// queries and hit tests ask an R-tree instead of walking thousands of blocks
// and wires. The index is bulk-loaded once from a list and never updated in
// place; the session's `CachedIndex` keeps one per (scope, document value)
// and rebuilds it only when either changes, so a frame that merely moves the
// pointer or animates builds nothing.
//
// The index always describes the head document the cache was asked about,
// never a gesture's prediction: tools see their own edits through the
// drawing's previews.
//
// An entry with a NaN coordinate would meet nothing in a scan, and NaN has
// no place in a tree whose nodes are ordered by coordinates: such entries are
// left out. Infinite coordinates are held at the largest finite float.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/index.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/drawing/services.hpp"
#include "editor/model/spatial_entry.hpp"
#include "editor/present/presentation.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::widget {

inline constexpr std::string_view SPATIAL_TARGET = "tavrendol_editor::widget::spatial";

// The query box of a rectangle given by two corners in any order: the
// per-axis minimum and maximum. None when a coordinate is NaN, which meets
// nothing.
std::optional<geom::Rect> query_box(const geom::Rect& rect) noexcept;

struct SpatialIndex {
  // The empty index.
  SpatialIndex() = default;
  // Bulk-loads the entries (their corners taken per axis, so either order
  // serves); entries with a NaN coordinate are left out.
  explicit SpatialIndex(std::span<const model::Entry> entries);
  explicit SpatialIndex(const std::vector<model::Entry>& entries) : SpatialIndex(std::span<const model::Entry>(entries)) {}

  // The shapes of the drawing's scope (blocks, ports, text boxes, images,
  // then areas, then the icons that name an asset), each by its rectangle
  // widened for its captions, and the routes that have a course.
  static SpatialIndex from_drawing(const drawing::DrawingView& drawing);

  std::size_t size() const noexcept;
  bool empty() const noexcept { return size() == 0; }

  // Appends to `out` the entries whose boxes meet the rectangle (corners in
  // any order; touching counts), in the tree's order.
  void query(const geom::Rect& rect, std::vector<model::Entry>& out) const;

 private:
  // The R-tree, kept out of this header; never changed once built, so
  // copies of an index share it.
  struct Tree;
  std::shared_ptr<const Tree> tree_;
};

// The session's cache of the index of the scope on view.
struct CachedIndex {
  // The last block of the scope path the index was built for; none at the
  // top level.
  std::optional<doc::BlockId> scope;
  doc::DocStamp stamp;
  std::optional<SpatialIndex> index;

  // The index of `document` (the session's head) at the scope, rebuilt when
  // the scope's last block or the document value differs from the cached
  // one. The session's document index and presentation are brought up to
  // the document on the way.
  const SpatialIndex& get(doc::DocIndex& doc_index, const doc::Document& document,
                          drawing::ScopePath scope_path, present::Presentation& presentation);
};

}  // namespace tavrendol::editor::widget
