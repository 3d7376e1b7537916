// The spatial index: building it from a drawing, querying it, changing
// entries in place, and the session's cache keyed by scope and document
// value, which follows a new value by the records that differ.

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
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/equals.hpp>
#include <boost/geometry/strategies/strategies.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include "base/log.hpp"
#include "doc/persistent_map.hpp"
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
  // Every entry's box by its target, so that an entry can be taken out;
  // made on first use, since an index built for one frame never needs it.
  // False `unique` when two entries share a target.
  doc::PersistentMap<std::uint64_t, IndexBox> boxes;
  bool keyed = false;
  bool unique = true;

  void key() {
    if (keyed) return;
    keyed = true;
    std::vector<std::pair<std::uint64_t, IndexBox>> sorted;
    sorted.reserve(rtree.size());
    for (const IndexValue& v : rtree) sorted.emplace_back(v.second, v.first);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    unique = std::adjacent_find(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
               return a.first == b.first;
             }) == sorted.end();
    if (unique) boxes.assign_sorted(sorted.begin(), sorted.end());
  }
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

// The tree's value of an entry: none with a NaN coordinate.
std::optional<IndexValue> value_of(const model::Entry& e) noexcept {
  const geom::Rect r{e.min, e.max};
  if (has_nan(r)) return std::nullopt;
  const float x0 = finite(std::min(r.min.x, r.max.x)), x1 = finite(std::max(r.min.x, r.max.x));
  const float y0 = finite(std::min(r.min.y, r.max.y)), y1 = finite(std::max(r.min.y, r.max.y));
  return IndexValue{IndexBox{IndexPoint{x0, y0}, IndexPoint{x1, y1}}, target(e)};
}

model::Entry entry_of(std::uint64_t target, const IndexBox& box) noexcept {
  return model::Entry{model::target_kind(target), model::target_id(target),
                      {box.min_corner().get<0>(), box.min_corner().get<1>()},
                      {box.max_corner().get<0>(), box.max_corner().get<1>()}};
}

bool same_box(const IndexBox& a, const IndexBox& b) noexcept {
  return bg::get<bg::min_corner, 0>(a) == bg::get<bg::min_corner, 0>(b) &&
         bg::get<bg::min_corner, 1>(a) == bg::get<bg::min_corner, 1>(b) &&
         bg::get<bg::max_corner, 0>(a) == bg::get<bg::max_corner, 0>(b) &&
         bg::get<bg::max_corner, 1>(a) == bg::get<bg::max_corner, 1>(b);
}

// --- one target's entry -----------------------------------------------------------

// The entry of a shape with its box widened for its captions.
model::Entry shape_entry(model::ShapeId id, const model::ShapeRef& ref) {
  return entry(static_cast<std::uint32_t>(id.kind), id.id, render::shape_bounds_at(ref, ref.gui_rect()));
}

// The icon of a block of the scope, when its digest names one (an all-zero
// digest is no icon).
std::optional<model::Entry> icon_entry(const doc::Document& document, doc::BlockId id, const doc::Block& block) {
  if (!edit::artwork(block.icon)) return std::nullopt;
  const model::ShapeRef ref{model::Artwork::of_icon(document, block)};
  return shape_entry(model::ShapeId{model::ShapeKind::Icon, id.value}, ref);
}

// The entry of a route of the scope that has a course.
std::optional<model::Entry> route_entry(const drawing::DrawingView& drawing, doc::RouteId id) {
  const auto* geometry = drawing.presentation().route_geometry.find(id);
  if (geometry == nullptr) return std::nullopt;
  const auto wire = drawing.find_wire(id);
  if (!wire) return std::nullopt;
  return entry(model::ROUTE_KIND, id.value, render::route_bounds(*wire, *geometry));
}

// The entry the drawing's scope gives one target, as a build would make it;
// none when the scope does not show it.
std::optional<model::Entry> target_entry(const drawing::DrawingView& drawing, const doc::BlockIndex& scope,
                                         std::uint64_t target) {
  const std::uint32_t kind = model::target_kind(target), id = model::target_id(target);
  if (kind == model::ROUTE_KIND) {
    if (!scope.routes.contains(doc::RouteId{id})) return std::nullopt;
    return route_entry(drawing, doc::RouteId{id});
  }
  const auto view = drawing.view();
  const doc::Document& document = view.document;
  const auto shape = static_cast<model::ShapeKind>(kind);
  switch (shape) {
    case model::ShapeKind::Block: {
      if (!scope.blocks.contains(doc::BlockId{id}) || document.block(doc::BlockId{id}) == nullptr) return std::nullopt;
      const auto ref = drawing.shape(model::ShapeId{shape, id});
      if (!ref) return std::nullopt;
      return shape_entry(model::ShapeId{shape, id}, *ref);
    }
    case model::ShapeKind::Icon: {
      const doc::Block* block = document.block(doc::BlockId{id});
      if (!scope.blocks.contains(doc::BlockId{id}) || block == nullptr) return std::nullopt;
      return icon_entry(document, doc::BlockId{id}, *block);
    }
    case model::ShapeKind::Port: {
      const doc::Pin* pin = document.pin(doc::PinId{id});
      if (!scope.pins.contains(doc::PinId{id}) || pin == nullptr) return std::nullopt;
      return shape_entry(model::ShapeId{shape, id}, model::ShapeRef{model::PortShape{pin, doc::PinId{id}}});
    }
    case model::ShapeKind::Text: {
      const doc::Text* text = document.text(doc::TextId{id});
      if (!scope.texts.contains(doc::TextId{id}) || text == nullptr) return std::nullopt;
      const model::ShapeRef ref{
          model::TextShape{text, drawing.presentation().text_extents.valid_for(doc::TextId{id}, *text)}};
      return shape_entry(model::ShapeId{shape, id}, ref);
    }
    case model::ShapeKind::Image: {
      const doc::Image* image = document.image(doc::ImageId{id});
      if (!scope.images.contains(doc::ImageId{id}) || image == nullptr) return std::nullopt;
      return shape_entry(model::ShapeId{shape, id}, model::ShapeRef{model::Artwork::of_image(document, *image)});
    }
    case model::ShapeKind::Area: {
      const doc::Area* area = document.area(doc::AreaId{id});
      if (!scope.areas.contains(doc::AreaId{id}) || area == nullptr) return std::nullopt;
      return shape_entry(model::ShapeId{shape, id}, model::ShapeRef{area});
    }
  }
  return std::nullopt;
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
    if (auto v = value_of(e)) values.push_back(*v);
  }
  auto tree = std::make_shared<Tree>();
  // The range constructor packs the tree in one pass, far faster than
  // inserting one by one, and gives better-shaped nodes.
  tree->rtree = decltype(tree->rtree)(values.begin(), values.end());
  tree_ = std::move(tree);
}

std::size_t SpatialIndex::size() const noexcept { return tree_ ? tree_->rtree.size() : 0; }

std::optional<model::Entry> SpatialIndex::find(std::uint64_t target) const {
  if (!tree_) return std::nullopt;
  tree_->key();
  if (!tree_->unique) return std::nullopt;
  const IndexBox* box = tree_->boxes.get(target);
  if (box == nullptr) return std::nullopt;
  return entry_of(target, *box);
}

void SpatialIndex::key_targets() const {
  if (tree_) tree_->key();
}

bool SpatialIndex::replace(std::span<const std::uint64_t> gone, std::span<const model::Entry> fresh) {
  if (!tree_) tree_ = std::make_shared<Tree>();
  tree_->key();
  if (!tree_->unique) return false;
  // Taking an entry out walks every node whose box meets the entry's, so
  // entries stacked on one spot cost the whole stack each. Past a budget of
  // a few times the tree's size, bulk-loading anew costs less.
  {
    std::size_t budget = 4 * tree_->rtree.size() + 256;
    auto within = [&](std::uint64_t target) {
      const IndexBox* box = tree_->boxes.get(target);
      if (box == nullptr) return true;
      for (auto it = tree_->rtree.qbegin(bgi::intersects(*box)); it != tree_->rtree.qend(); ++it) {
        if (--budget == 0) return false;
      }
      return true;
    };
    for (std::uint64_t target : gone) {
      if (!within(target)) return false;
    }
    for (const model::Entry& e : fresh) {
      if (!within(target(e))) return false;
    }
  }
  // Another index shares the tree: this one changes a copy of its own.
  if (tree_.use_count() > 1) tree_ = std::make_shared<Tree>(*tree_);
  Tree& t = *tree_;
  auto take_out = [&](std::uint64_t target) {
    const IndexBox* box = t.boxes.get(target);
    if (box == nullptr) return;
    t.rtree.remove(IndexValue{*box, target});
    t.boxes.erase(target);
  };
  for (std::uint64_t target : gone) take_out(target);
  for (const model::Entry& e : fresh) {
    take_out(target(e));
    const auto v = value_of(e);
    if (!v) continue;
    t.rtree.insert(*v);
    t.boxes.insert_or_assign(v->second, v->first);
  }
  return true;
}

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
  auto add_shape = [&](model::ShapeId id, const model::ShapeRef& ref) { entries.push_back(shape_entry(id, ref)); };
  drawing.shapes(add_shape);
  drawing.areas(add_shape);
  const auto view = drawing.view();
  drawing.current_blocks([&](doc::BlockId id, const doc::Block& block) {
    if (auto icon = icon_entry(view.document, id, block)) entries.push_back(*icon);
  });
  for (doc::RouteId id : drawing.scope_route_ids()) {
    if (auto route = route_entry(drawing, id)) entries.push_back(*route);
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

  // A view without gesture: the index describes the head, never what the
  // session's open gesture predicts.
  const doc::DocIndex::View view = doc_index.view(document);
  const auto drawing = drawing::DrawingView::make(view.document, view.index, scope_path, presentation);
  const bool followed = index && scope == key_scope && follow(drawing);
  if (!followed) {
    index.reset();
    base::Span span(base::Level::Info, SPATIAL_TARGET, "spatial_index");
    index = SpatialIndex::from_drawing(drawing);
    index->key_targets();
  }
  basis_ = view.document;
  courses_mark_ = presentation.route_geometry.mark(present::RouteGeometries::Follower::Index);
  text_sizes_ = presentation.text_extents.version();
  scope = key_scope;
  stamp = key_stamp;
  return *index;
}

bool CachedIndex::follow(const drawing::DrawingView& drawing) {
  if (!basis_) return false;
  const doc::Document& before = *basis_;
  const auto view = drawing.view();
  const doc::Document& after = view.document;
  const std::optional<doc::BlockId> here = drawing.current_scope();
  const doc::BlockIndex* entry = view.index.scope(here.value_or(doc::BlockId{}));
  // Icons and images read payloads; the top block and the scope's own block
  // decide what the scope is.
  if (entry == nullptr || before.top() != after.top() || !before.assets().shares_root_with(after.assets())) {
    return false;
  }
  // A document that shares no records with the last one (read anew, made
  // elsewhere) is another document, not a change of it.
  auto related = [](const auto& was, const auto& now) { return was.shares_nodes_with(now); };
  if (!related(before.blocks(), after.blocks()) && !related(before.pins(), after.pins()) &&
      !related(before.routes(), after.routes()) && !related(before.route_labels(), after.route_labels()) &&
      !related(before.texts(), after.texts()) && !related(before.areas(), after.areas()) &&
      !related(before.images(), after.images())) {
    return false;
  }
  const auto written = drawing.presentation().route_geometry.written_since(
      courses_mark_, present::RouteGeometries::Follower::Index);
  if (!written) return false;

  base::Span span(base::Level::Info, SPATIAL_TARGET, "spatial_follow");
  // Past this many targets, building anew costs less than taking entries out
  // and putting them in one by one.
  const std::size_t most = index->size() / 8 + 64;
  std::vector<std::uint64_t> targets;
  auto add = [&](std::uint32_t kind, std::uint32_t id) {
    targets.push_back(model::target(kind, id));
    return targets.size() <= most;
  };
  auto shape = [](model::ShapeKind kind) { return static_cast<std::uint32_t>(kind); };
  bool scope_changed = false;
  auto differ = [&]<class Map, class On>(const Map& was, const Map& now, On&& on) {
    return was.diff(now, [&](auto id, const auto* old_record, const auto* new_record) {
      return on(id, old_record != nullptr ? old_record->get() : nullptr,
                new_record != nullptr ? new_record->get() : nullptr);
    });
  };
  // A pin shows on its owner's body, or as a port of the scope.
  auto owner_body = [&](const doc::Pin* pin) {
    return pin == nullptr || pin->owner.is_none() || add(shape(model::ShapeKind::Block), pin->owner.value);
  };
  // A label widens its route's box.
  auto labelled = [&](const doc::RouteLabel* label) {
    return label == nullptr || add(model::ROUTE_KIND, label->owner.value);
  };
  const bool told =
      differ(before.blocks(), after.blocks(),
             [&](doc::BlockId id, const doc::Block*, const doc::Block*) {
               if (here == id) scope_changed = true;
               return !scope_changed && add(shape(model::ShapeKind::Block), id.value) &&
                      add(shape(model::ShapeKind::Icon), id.value);
             }) &&
      differ(before.pins(), after.pins(),
             [&](doc::PinId id, const doc::Pin* was, const doc::Pin* now) {
               return add(shape(model::ShapeKind::Port), id.value) && owner_body(was) && owner_body(now);
             }) &&
      differ(before.routes(), after.routes(),
             [&](doc::RouteId id, const doc::Route*, const doc::Route*) { return add(model::ROUTE_KIND, id.value); }) &&
      differ(before.route_labels(), after.route_labels(),
             [&](doc::RouteLabelId, const doc::RouteLabel* was, const doc::RouteLabel* now) {
               return labelled(was) && labelled(now);
             }) &&
      differ(before.texts(), after.texts(),
             [&](doc::TextId id, const doc::Text*, const doc::Text*) {
               return add(shape(model::ShapeKind::Text), id.value);
             }) &&
      differ(before.areas(), after.areas(),
             [&](doc::AreaId id, const doc::Area*, const doc::Area*) {
               return add(shape(model::ShapeKind::Area), id.value);
             }) &&
      differ(before.images(), after.images(), [&](doc::ImageId id, const doc::Image*, const doc::Image*) {
        return add(shape(model::ShapeKind::Image), id.value);
      });
  if (!told || scope_changed) return false;
  for (const auto& w : *written) {
    if (!add(model::ROUTE_KIND, w.route.value)) return false;
  }
  // Sizes measured since: every text box of the scope is asked again.
  if (drawing.presentation().text_extents.version() != text_sizes_) {
    for (doc::TextId id : entry->texts) {
      if (!add(shape(model::ShapeKind::Text), id.value)) return false;
    }
  }
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());

  std::vector<std::uint64_t> gone;
  std::vector<model::Entry> fresh;
  for (std::uint64_t target : targets) {
    const std::optional<model::Entry> want = target_entry(drawing, *entry, target);
    const std::optional<model::Entry> held = index->find(target);
    const auto want_value = want ? value_of(*want) : std::nullopt;
    if (!want_value) {
      if (held) gone.push_back(target);
      continue;
    }
    if (held) {
      const auto held_value = value_of(*held);
      if (held_value && same_box(held_value->first, want_value->first)) continue;
    }
    fresh.push_back(*want);
  }
  return index->replace(gone, fresh);
}

}  // namespace tavrendol::editor::widget
