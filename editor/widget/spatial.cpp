// The spatial index: building it from a drawing, querying it, and the
// session's cache keyed by scope and document value.

#include "editor/widget/spatial.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

// Boost 1.74's geometry headers include a header that Boost itself has since
// deprecated; the notice is about Boost, not about this code.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include "base/log.hpp"
#include "editor/edit/conflicts.hpp"
#include "editor/model/artwork.hpp"
#include "editor/render/bounds.hpp"

namespace tavrendol::editor::widget {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using IndexPoint = bg::model::point<float, 2, bg::cs::cartesian>;
using IndexBox = bg::model::box<IndexPoint>;
// The box and the packed target (kind low, identifier high).
using IndexValue = std::pair<IndexBox, std::uint64_t>;

struct SpatialIndex::Tree {
  bgi::rtree<IndexValue, bgi::quadratic<16>> rtree;
};

namespace {

constexpr float BIG = std::numeric_limits<float>::max();

// An infinite coordinate held at the largest finite one: the tree orders
// nodes by box centres, and an infinite box would give a NaN centre.
float finite(float v) noexcept { return std::clamp(v, -BIG, BIG); }

bool has_nan(const geom::Rect& r) noexcept {
  return std::isnan(r.min.x) || std::isnan(r.min.y) || std::isnan(r.max.x) || std::isnan(r.max.y);
}

// The entry of one target with its box taken per axis from two corners.
model::Entry entry(std::uint32_t kind, std::uint32_t id, const geom::Rect& r) noexcept {
  return model::Entry{kind, id, {std::min(r.min.x, r.max.x), std::min(r.min.y, r.max.y)},
               {std::max(r.min.x, r.max.x), std::max(r.min.y, r.max.y)}};
}

}  // namespace

std::optional<geom::Rect> query_box(const geom::Rect& rect) noexcept {
  if (has_nan(rect)) return std::nullopt;
  return geom::Rect{{std::min(rect.min.x, rect.max.x), std::min(rect.min.y, rect.max.y)},
                    {std::max(rect.min.x, rect.max.x), std::max(rect.min.y, rect.max.y)}};
}

SpatialIndex::SpatialIndex(std::span<const model::Entry> entries) {
  std::vector<IndexValue> values;
  values.reserve(entries.size());
  for (const model::Entry& e : entries) {
    const geom::Rect r{e.min, e.max};
    if (has_nan(r)) continue;
    const float x0 = finite(std::min(r.min.x, r.max.x)), x1 = finite(std::max(r.min.x, r.max.x));
    const float y0 = finite(std::min(r.min.y, r.max.y)), y1 = finite(std::max(r.min.y, r.max.y));
    values.emplace_back(IndexBox{IndexPoint{x0, y0}, IndexPoint{x1, y1}}, target(e));
  }
  // The range constructor packs the tree in one pass, far faster than
  // inserting one by one, and gives better-shaped nodes.
  auto tree = std::make_shared<Tree>();
  tree->rtree = decltype(tree->rtree)(values.begin(), values.end());
  tree_ = std::move(tree);
}

std::size_t SpatialIndex::size() const noexcept { return tree_ ? tree_->rtree.size() : 0; }

void SpatialIndex::query(const geom::Rect& rect, std::vector<model::Entry>& out) const {
  const auto box = query_box(rect);
  if (!box || !tree_ || tree_->rtree.empty()) return;
  const IndexBox q{IndexPoint{box->min.x, box->min.y}, IndexPoint{box->max.x, box->max.y}};
  tree_->rtree.query(bgi::intersects(q), boost::make_function_output_iterator([&out](const IndexValue& v) {
                       out.push_back(model::Entry{model::target_kind(v.second), model::target_id(v.second),
                                           {v.first.min_corner().get<0>(), v.first.min_corner().get<1>()},
                                           {v.first.max_corner().get<0>(), v.first.max_corner().get<1>()}});
                     }));
}

SpatialIndex SpatialIndex::from_drawing(const drawing::DrawingView& drawing) {
  std::vector<model::Entry> entries;
  auto add_shape = [&](model::ShapeId id, const model::ShapeRef& ref) {
    const geom::Rect bounds = render::shape_bounds_at(ref, ref.gui_rect());
    entries.push_back(entry(static_cast<std::uint32_t>(id.kind), id.id, bounds));
  };
  drawing.shapes(add_shape);
  drawing.areas(add_shape);
  const auto view = drawing.view();
  drawing.current_blocks([&](doc::BlockId id, const doc::Block& block) {
    // An icon whose digest is all zero is no icon.
    if (!edit::artwork(block.icon)) return;
    const model::ShapeRef ref{model::Artwork::of_icon(view.document, block)};
    add_shape(model::ShapeId{model::ShapeKind::Icon, id.value}, ref);
  });
  for (doc::RouteId id : drawing.scope_route_ids()) {
    const auto* geometry = drawing.presentation().route_geometry.find(id);
    if (geometry == nullptr) continue;
    const auto wire = drawing.find_wire(id);
    if (!wire) continue;
    entries.push_back(entry(model::ROUTE_KIND, id.value, render::route_bounds(*wire, *geometry)));
  }
  return SpatialIndex(entries);
}

void in_rect_into(const SpatialIndex& index, const geom::Rect& rect, std::vector<model::Entry>& out) {
  index.query(rect, out);
}

std::vector<model::Entry> in_rect(const SpatialIndex& index, const geom::Rect& rect) {
  std::vector<model::Entry> out;
  in_rect_into(index, rect, out);
  return out;
}

const SpatialIndex& CachedIndex::get(doc::DocIndex& doc_index, const doc::Document& document,
                                     drawing::ScopePath scope_path, present::Presentation& presentation) {
  const std::optional<doc::BlockId> key_scope =
      scope_path.empty() ? std::nullopt : std::optional<doc::BlockId>(scope_path.back());
  const doc::DocStamp key_stamp = document.stamp();
  if (index && scope == key_scope && stamp == key_stamp) return *index;

  index.reset();
  {
    base::Span span(base::Level::Info, SPATIAL_TARGET, "spatial_index");
    // A view without gesture: the index describes the head, never what the
    // session's open gesture predicts.
    const doc::DocIndex::View view = doc_index.view(document);
    index = SpatialIndex::from_drawing(drawing::DrawingView::make(view.document, view.index, scope_path, presentation));
  }
  scope = key_scope;
  stamp = key_stamp;
  return *index;
}

}  // namespace tavrendol::editor::widget
