#pragma once
// The scope's spatial index: every shape and route of the scope on view by
// the canvas box it may paint into, so that viewport culling, candidate
// queries and hit tests ask an R-tree instead of walking thousands of blocks
// and wires. The index is bulk-loaded from a list; the session's
// `CachedIndex` keeps one per (scope, document value), so a frame that
// merely moves the pointer or animates builds nothing, and brings it to the
// next document value by the entries of the records that differ, so that a
// commit costs what it wrote rather than the size of the scope.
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

  // The entry held for a target (model::target), as the tree holds it.
  std::optional<model::Entry> find(std::uint64_t target) const;
  // Files every entry by its target now rather than at the first find or
  // replace: an index kept to be followed pays the sort in the frame that
  // built it, not in the frame of the first edit.
  void key_targets() const;

  // Drops the entries of the targets `gone`, then adds `fresh` (entries with
  // a NaN coordinate are left out); a target may be in both. The tree is
  // copied first when another index shares it.
  // Answers false, changing nothing, for an index built with two entries
  // of one target, which cannot tell them apart, and when the entries to
  // take out overlap so many others that building anew costs less.
  bool replace(std::span<const std::uint64_t> gone, std::span<const model::Entry> fresh);

  // Appends to `out` the entries whose boxes meet the rectangle (corners in
  // any order; touching counts), in the tree's order.
  void query(const geom::Rect& rect, std::vector<model::Entry>& out) const;

 private:
  // The R-tree and its entries by target, kept out of this header; copies
  // of an index share it until one of them changes.
  struct Tree;
  std::shared_ptr<Tree> tree_;
};

// The session's cache of the index of the scope on view.
struct CachedIndex {
  // The last block of the scope path the index was built for; none at the
  // top level.
  std::optional<doc::BlockId> scope;
  doc::DocStamp stamp;
  std::optional<SpatialIndex> index;

  // The index of `document` (the session's head) at the scope, kept while
  // the scope's last block and the document value are the cached ones.
  // Another document value in the same scope is followed: the entries of
  // the records that differ from the last one (found by comparing the
  // record maps, which share what a commit left), of the routes whose
  // courses were written since and, when text sizes were measured since, of
  // the scope's text boxes are taken out and put in again. The index is
  // built anew for another scope, when payloads, the top block or the scope
  // block itself changed, when the courses were not followed, and when so
  // much differs that building costs less. The session's document index and
  // presentation are brought up to the document on the way.
  const SpatialIndex& get(doc::DocIndex& doc_index, const doc::Document& document,
                          drawing::ScopePath scope_path, present::Presentation& presentation);

 private:
  // Brings the index from `basis_` to the drawing's document; false, with
  // the index as it was, where it must be built anew.
  bool follow(const drawing::DrawingView& drawing);

  // The document the index describes, the course mark taken when it was
  // brought up to it, and the text sizes' version then.
  std::optional<doc::Document> basis_;
  std::uint64_t courses_mark_ = 0;
  std::uint64_t text_sizes_ = 0;
};

}  // namespace tavrendol::editor::widget
