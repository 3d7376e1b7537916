#include "editor/widget/routing_scene.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <limits>

#include "base/log.hpp"
#include "base/sat.hpp"
#include "editor/drawing/services.hpp"
#include "editor/model/units.hpp"
#include "editor/present/presentation.hpp"
#include "editor/widget/scene_wire_ends.hpp"

namespace tavrendol::editor::widget {

using doc::PinId;
using doc::RouteId;
using drawing::Drawing;
using drawing::DrawingView;
using model::ShapeId;
using model::ShapeRef;

namespace {

using router::Block;
using model::ShapeKind;

bool scene_meets(const Block& b, const router::Region& r) noexcept {
  return b.x0 <= r.x1 && b.x1 >= r.x0 && b.y0 <= r.y1 && b.y1 >= r.y0;
}

Block scene_lattice_rect(const geom::Rect& r) noexcept {
  return Block{router::to_lattice(r.min.x), router::to_lattice(r.min.y), router::to_lattice(r.max.x),
               router::to_lattice(r.max.y)};
}

}  // namespace

router::Point pin_seed(const geom::Rect& rect, geom::Pos2 anchor) noexcept {
  const float middle = (rect.min.x + rect.max.x) * 0.5f;
  const float x = anchor.x < middle ? anchor.x - model::GRID : anchor.x + model::GRID;
  return {router::to_lattice(x), router::to_lattice(anchor.y)};
}

std::optional<std::uint32_t> RoutingScene::index_of(ShapeId id) const noexcept {
  const auto it = std::lower_bound(ids.begin(), ids.end(), id);
  if (it == ids.end() || *it != id) return std::nullopt;
  return static_cast<std::uint32_t>(it - ids.begin());
}

const RoutingScene::PinAnchor* RoutingScene::anchor_of(PinId pin) const noexcept {
  const auto it = std::lower_bound(anchors.begin(), anchors.end(), pin,
                                   [](const PinAnchor& a, PinId p) { return a.pin < p; });
  if (it == anchors.end() || it->pin != pin) return nullptr;
  // Listed on two shapes, or twice on one: neither is taken.
  if (const auto next = it + 1; next != anchors.end() && next->pin == pin) return nullptr;
  return &*it;
}

std::optional<geom::Pos2> kept_anchor(const SceneView& view, PinId pin, const Overrides& overrides) noexcept {
  const RoutingScene::PinAnchor* kept = view.scene->anchor_of(pin);
  if (kept == nullptr) return std::nullopt;
  const ShapeId shape = kept->shape;
  // A touched pin touches the blocks that held it and hold it, and a block
  // is touched by any change of its own or its pins'.
  if (std::binary_search(view.touched.begin(), view.touched.end(), shape) ||
      std::binary_search(view.touched.begin(), view.touched.end(), ShapeId{ShapeKind::Port, pin.value})) {
    return std::nullopt;
  }
  if (overrides.slot_of(pin) != nullptr || overrides.rect_of(shape) != nullptr) return std::nullopt;
  return kept->at;
}

namespace {

router::Region scene_region(const Block& b) noexcept { return {b.x0, b.x1, b.y0, b.y1}; }

Block scene_grown(const Block& box, router::Point p) noexcept {
  return Block{std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
}

// The lattice box of the shape's rectangle `b` (its lattice rectangle at
// `r`) and its pins' seeds.
Block reach_of(const ShapeRef& shape, const geom::Rect& r, const Block& b) {
  const Overrides none;
  Block box{std::min(b.x0, b.x1), std::min(b.y0, b.y1), std::max(b.x0, b.x1), std::max(b.y0, b.y1)};
  pin_anchors(shape, r, none, [&](geom::Pos2 anchor) { box = scene_grown(box, pin_seed(r, anchor)); });
  return box;
}

}  // namespace

router::Block reach_box(const ShapeRef& shape) {
  const geom::Rect r = shape.gui_rect();
  return reach_of(shape, r, scene_lattice_rect(r));
}

namespace {

std::uint64_t next_serial() noexcept {
  static std::atomic<std::uint64_t> built{0};
  return ++built;
}

// The place of a rectangle laid over the first index and replaced again: a
// block on no row and no column, which no test meets.
constexpr Block NOWHERE{1, 1, 0, 0};

// Past this many rectangles laid over the first index (or blocks of it
// replaced), a job's layer of changes would lay too many of them again each
// time, or a scene of few shapes carry more laid over than it holds: they
// are folded into a new first index.
std::size_t fold_past(std::size_t shapes) noexcept { return std::min<std::size_t>(256, shapes / 4 + 16); }

bool by_pin(const RoutingScene::PinAnchor& a, const RoutingScene::PinAnchor& b) noexcept {
  return a.pin != b.pin ? a.pin < b.pin : a.shape < b.shape;
}

// The anchors of the shape's pins, in its pin order.
void list_anchors(ShapeId id, const ShapeRef& shape, const geom::Rect& r, std::vector<RoutingScene::PinAnchor>& out) {
  if (const auto* block = std::get_if<model::BlockShape>(&shape.value)) {
    for (const model::BlockPin& pin : block->pins) {
      if (const auto anchor = block->anchor_point_with_rect(r, pin.id)) out.push_back({pin.id, id, *anchor});
    }
  } else if (const auto* port = std::get_if<model::PortShape>(&shape.value)) {
    out.push_back({port->id, id, port_anchor(r, *port->pin)});
  }
}

// The lattice box of the route's waypoints; none without any.
std::optional<Block> waypoint_box(const doc::Route& route) {
  if (route.waypoints.empty()) return std::nullopt;
  const router::Point first = widget::to_point(route.waypoints.front().pos);
  Block box{first.x, first.y, first.x, first.y};
  for (const doc::Waypoint& w : route.waypoints) box = scene_grown(box, widget::to_point(w.pos));
  return box;
}

}  // namespace

std::vector<std::uint32_t> RoutingScene::meeting(const router::Region& region) const {
  std::vector<std::uint32_t> out;
  std::vector<ShapeId> found;
  if (!shape_cells_.meeting(region, found)) {
    for (std::uint32_t i = 0; i < reach.size(); ++i) {
      if (scene_meets(reach[i], region)) out.push_back(i);
    }
    return out;
  }
  // A box spanning several cells was found once per cell.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  out.reserve(found.size());
  for (ShapeId id : found) {
    if (const auto i = index_of(id)) out.push_back(*i);
  }
  return out;
}

std::vector<RouteId> RoutingScene::waypoints_meeting(const router::Region& region) const {
  std::vector<RouteId> out;
  if (!waypoint_cells_.meeting(region, out)) {
    for (std::size_t i = 0; i < routed.size(); ++i) {
      if (scene_meets(waypoint_boxes[i], region)) out.push_back(routed[i]);
    }
    return out;
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

RoutingScene RoutingScene::of(const DrawingView& drawing) {
  base::Span span(base::Level::Info, ROUTING_TARGET, "routing_scene");
  RoutingScene scene;
  scene.serial = next_serial();
  scene.stamp = drawing.view().document.stamp();
  scene.basis = drawing.view().document;
  scene.scope = drawing.current_scope();
  const std::vector<std::pair<ShapeId, ShapeRef>> shapes = routing_shapes(drawing);
  std::vector<Block> rects;
  rects.reserve(shapes.size());
  scene.ids.reserve(shapes.size());
  scene.reach.reserve(shapes.size());
  scene.slots_.reserve(shapes.size());
  for (const auto& [id, shape] : shapes) {
    const geom::Rect r = shape.gui_rect();
    const Block b = scene_lattice_rect(r);
    const Block box = reach_of(shape, r, b);
    list_anchors(id, shape, r, scene.anchors);
    scene.shape_cells_.file(id, scene_region(box));
    scene.slots_.push_back(static_cast<std::uint32_t>(scene.ids.size()));
    scene.ids.push_back(id);
    rects.push_back(b);
    scene.reach.push_back(box);
  }
  scene.first_ = std::make_shared<const Obstacles>(Obstacles::of(std::move(rects)));
  scene.obstacles = scene.first_;
  // Stable: a pin listed twice by one shape keeps its shape's order.
  if (!std::is_sorted(scene.anchors.begin(), scene.anchors.end(), by_pin)) {
    std::stable_sort(scene.anchors.begin(), scene.anchors.end(), by_pin);
  }
  // The scope's route set itself, ascending: no copy of it.
  const auto& document = drawing.view().document;
  if (const doc::BlockIndex* entry = drawing.scope_entry()) {
    for (RouteId id : entry->routes) {
      const auto* route = document.route(id);
      if (route == nullptr) continue;
      const auto box = waypoint_box(*route);
      if (!box) continue;
      scene.waypoint_cells_.file(id, scene_region(*box));
      scene.routed.push_back(id);
      scene.waypoint_boxes.push_back(*box);
    }
  }
  list_wire_ends(scene, drawing);
  return scene;
}

void RoutingScene::rebase(std::span<const ShapeId> shapes, std::span<const RouteId> routes,
                          const DrawingView& drawing) {
  base::Span span(base::Level::Info, ROUTING_TARGET, "routing_scene_rebase", "shapes={} routes={}", shapes.size(),
                  routes.size());
  if (!shapes.empty()) {
    const std::size_t first_count = first_->blocks.size();
    // The touched shapes leave their cells and their blocks; those the
    // drawing still holds come back as they are now, their blocks laid over
    // the first index.
    struct Fresh {
      ShapeId id;
      Block reach;
      std::uint32_t slot;
    };
    std::vector<Fresh> fresh;
    std::vector<PinAnchor> listed;
    std::vector<std::uint32_t> replaced;
    bool held = false;
    for (ShapeId id : shapes) {
      if (const auto i = index_of(id)) {
        held = true;
        shape_cells_.unfile(id, scene_region(reach[*i]));
        const std::uint32_t slot = slots_[*i];
        if (slot < first_count) {
          replaced.push_back(slot);
        } else {
          laid_[slot - first_count] = NOWHERE;
        }
      }
      const auto shape = routing_shape(drawing, id);
      if (!shape) continue;
      const geom::Rect r = shape->gui_rect();
      const Block b = scene_lattice_rect(r);
      const Block box = reach_of(*shape, r, b);
      list_anchors(id, *shape, r, listed);
      shape_cells_.file(id, scene_region(box));
      fresh.push_back({id, box, static_cast<std::uint32_t>(first_count + laid_.size())});
      laid_.push_back(b);
    }
    // Both lists ascend: one pass merges them.
    std::vector<ShapeId> now_ids;
    std::vector<Block> now_reach;
    std::vector<std::uint32_t> now_slots;
    now_ids.reserve(ids.size() + fresh.size());
    now_reach.reserve(ids.size() + fresh.size());
    now_slots.reserve(ids.size() + fresh.size());
    std::size_t f = 0, t = 0;
    const auto take_fresh = [&] {
      now_ids.push_back(fresh[f].id);
      now_reach.push_back(fresh[f].reach);
      now_slots.push_back(fresh[f].slot);
      ++f;
    };
    for (std::size_t i = 0; i < ids.size(); ++i) {
      while (f < fresh.size() && fresh[f].id < ids[i]) take_fresh();
      while (t < shapes.size() && shapes[t] < ids[i]) ++t;
      if (t < shapes.size() && shapes[t] == ids[i]) continue;
      now_ids.push_back(ids[i]);
      now_reach.push_back(reach[i]);
      now_slots.push_back(slots_[i]);
    }
    while (f < fresh.size()) take_fresh();
    ids = std::move(now_ids);
    reach = std::move(now_reach);
    slots_ = std::move(now_slots);

    if (held) {
      std::erase_if(anchors,
                    [&](const PinAnchor& a) { return std::binary_search(shapes.begin(), shapes.end(), a.shape); });
    }
    if (!listed.empty()) {
      std::stable_sort(listed.begin(), listed.end(), by_pin);
      std::vector<PinAnchor> merged;
      merged.reserve(anchors.size() + listed.size());
      std::merge(anchors.begin(), anchors.end(), listed.begin(), listed.end(), std::back_inserter(merged), by_pin);
      anchors = std::move(merged);
    }

    std::sort(replaced.begin(), replaced.end());
    std::vector<std::uint32_t> all;
    all.reserve(replaced_.size() + replaced.size());
    std::set_union(replaced_.begin(), replaced_.end(), replaced.begin(), replaced.end(), std::back_inserter(all));
    replaced_ = std::move(all);
    lay_obstacles();
  }

  if (!routes.empty()) {
    const doc::Document& document = drawing.view().document;
    const doc::BlockIndex* entry = drawing.scope_entry();
    std::vector<std::pair<RouteId, Block>> fresh;
    for (RouteId id : routes) {
      const auto at = std::lower_bound(routed.begin(), routed.end(), id);
      if (at != routed.end() && *at == id) {
        waypoint_cells_.unfile(id, scene_region(waypoint_boxes[static_cast<std::size_t>(at - routed.begin())]));
      }
      const auto* route = document.route(id);
      if (route == nullptr || entry == nullptr || !entry->routes.contains(id)) continue;
      const auto box = waypoint_box(*route);
      if (!box) continue;
      waypoint_cells_.file(id, scene_region(*box));
      fresh.emplace_back(id, *box);
    }
    std::vector<RouteId> now_routed;
    std::vector<Block> now_boxes;
    now_routed.reserve(routed.size() + fresh.size());
    now_boxes.reserve(routed.size() + fresh.size());
    std::size_t f = 0, t = 0;
    for (std::size_t i = 0; i < routed.size(); ++i) {
      for (; f < fresh.size() && fresh[f].first < routed[i]; ++f) {
        now_routed.push_back(fresh[f].first);
        now_boxes.push_back(fresh[f].second);
      }
      while (t < routes.size() && routes[t] < routed[i]) ++t;
      if (t < routes.size() && routes[t] == routed[i]) continue;
      now_routed.push_back(routed[i]);
      now_boxes.push_back(waypoint_boxes[i]);
    }
    for (; f < fresh.size(); ++f) {
      now_routed.push_back(fresh[f].first);
      now_boxes.push_back(fresh[f].second);
    }
    routed = std::move(now_routed);
    waypoint_boxes = std::move(now_boxes);
  }

  // After the anchor table: the ends read again read it.
  follow_wire_ends(*this, shapes, routes, drawing);

  // The parts of the touched shapes may differ now. A table another holds
  // (lines still reading it, or a scene this one was copied from) stays as
  // it is for them: this scene starts its own.
  if (parts_.use_count() == 1) {
    for (const ShapeId id : shapes) parts_->by_shape.erase(id);
  } else {
    parts_.reset();
  }

  serial = next_serial();
  stamp = drawing.view().document.stamp();
  basis = drawing.view().document;
  // Last: the lists may be the ones it holds.
  last_fold.reset();
}

std::shared_ptr<ShapeParts> RoutingScene::shape_parts() const {
  if (parts_ == nullptr) parts_ = std::make_shared<ShapeParts>();
  return parts_;
}

void RoutingScene::lay_obstacles() {
  if (const std::size_t most = fold_past(ids.size()); laid_.size() > most || replaced_.size() > most) {
    base::Span span(base::Level::Info, ROUTING_TARGET, "routing_scene_fold", "laid={} replaced={}", laid_.size(),
                    replaced_.size());
    const std::size_t first_count = first_->blocks.size();
    std::vector<Block> rects;
    rects.reserve(ids.size());
    for (std::uint32_t& slot : slots_) {
      rects.push_back(slot < first_count ? first_->blocks[slot] : laid_[slot - first_count]);
      slot = static_cast<std::uint32_t>(rects.size() - 1);
    }
    first_ = std::make_shared<const Obstacles>(Obstacles::of(std::move(rects)));
    laid_.clear();
    replaced_.clear();
  }
  obstacles = laid_.empty() && replaced_.empty()
                  ? first_
                  : std::make_shared<const Obstacles>(Obstacles::over(first_, replaced_, laid_));
}

Obstacles RoutingScene::with_changes(std::span<const std::uint32_t> hidden, std::vector<Block> laid) const {
  const std::size_t first_count = first_->blocks.size();
  std::vector<std::uint32_t> under = replaced_;
  std::vector<std::uint32_t> gone;
  for (std::uint32_t i : hidden) {
    const std::uint32_t slot = slots_[i];
    if (slot < first_count) {
      under.push_back(slot);
    } else {
      gone.push_back(slot - first_count);
    }
  }
  // The rectangles laid over the first index go into the job's own layer,
  // but for those it replaces.
  std::sort(gone.begin(), gone.end());
  for (std::uint32_t k = 0; k < laid_.size(); ++k) {
    if (!std::binary_search(gone.begin(), gone.end(), k)) laid.push_back(laid_[k]);
  }
  return Obstacles::over(first_, std::move(under), std::move(laid));
}

std::shared_ptr<const RoutingScene> retargeted(std::shared_ptr<const RoutingScene> scene,
                                               const doc::Document& document) {
  std::shared_ptr<RoutingScene> own = scene.use_count() == 1 ? std::const_pointer_cast<RoutingScene>(scene)
                                                             : std::make_shared<RoutingScene>(*scene);
  scene.reset();
  own->serial = next_serial();
  own->stamp = document.stamp();
  own->basis = document;
  own->last_fold.reset();
  return own;
}

namespace {

void ascending(FoldTouched& out) {
  std::sort(out.shapes.begin(), out.shapes.end());
  out.shapes.erase(std::unique(out.shapes.begin(), out.shapes.end()), out.shapes.end());
  std::sort(out.routes.begin(), out.routes.end());
  out.routes.erase(std::unique(out.routes.begin(), out.routes.end()), out.routes.end());
}

FoldTouched fold_touched(const doc::Document& document, const doc::Lineage& lineage) {
  FoldTouched out;
  out.stamp = document.stamp();
  for (std::uint32_t id : lineage.touched[doc::BlockKind::index]) {
    out.shapes.push_back(ShapeId{ShapeKind::Block, id});
  }
  // A pin shows as a port, and on the blocks that held it before and
  // hold it now.
  for (std::uint32_t id : lineage.touched[doc::PinKind::index]) {
    out.shapes.push_back(ShapeId{ShapeKind::Port, id});
    if (const auto* pin = document.pin(PinId{id})) out.shapes.push_back(ShapeId{ShapeKind::Block, pin->owner.value});
    if (lineage.before != nullptr) {
      const auto& pins = lineage.before->pins;
      if (const auto was = pins.find(PinId{id}); was != pins.end()) {
        out.shapes.push_back(ShapeId{ShapeKind::Block, was->second->owner.value});
      }
    }
  }
  for (std::uint32_t id : lineage.touched[doc::RouteKind::index]) out.routes.push_back(RouteId{id});
  ascending(out);
  return out;
}

// What differs between the scene's document and another value of the same
// diagram: every block record that differs, every pin record as a port and
// on the blocks that held it before and hold it now, every route record.
// None where the scene cannot serve the other value: another top block, the
// scope's own block changed, no record map in common (a document read anew,
// which comparing would walk whole), or more than `most` changes.
std::optional<FoldTouched> differing(const RoutingScene& scene, const doc::Document& document, std::size_t most) {
  if (!scene.basis) return std::nullopt;
  const doc::Document& before = *scene.basis;
  if (before.top() != document.top()) return std::nullopt;
  if (!before.blocks().shares_nodes_with(document.blocks()) && !before.pins().shares_nodes_with(document.pins()) &&
      !before.routes().shares_nodes_with(document.routes())) {
    return std::nullopt;
  }
  FoldTouched out;
  out.stamp = document.stamp();
  auto room = [&] { return out.shapes.size() + out.routes.size() <= most; };
  auto owner = [&](const std::shared_ptr<const doc::Pin>* pin) {
    if (pin != nullptr && *pin != nullptr && !(*pin)->owner.is_none()) {
      out.shapes.push_back(ShapeId{ShapeKind::Block, (*pin)->owner.value});
    }
  };
  const bool told =
      before.blocks().diff(document.blocks(),
                           [&](doc::BlockId id, const auto*, const auto*) {
                             if (scene.scope == id) return false;
                             out.shapes.push_back(ShapeId{ShapeKind::Block, id.value});
                             return room();
                           }) &&
      before.pins().diff(document.pins(),
                         [&](PinId id, const auto* was, const auto* now) {
                           out.shapes.push_back(ShapeId{ShapeKind::Port, id.value});
                           owner(was);
                           owner(now);
                           return room();
                         }) &&
      before.routes().diff(document.routes(), [&](RouteId id, const auto*, const auto*) {
        out.routes.push_back(id);
        return room();
      });
  if (!told) return std::nullopt;
  ascending(out);
  return out;
}

// Every routing job on a view asks about each touched record again (lays
// its shape, reads its anchors, tries its box): past this many, the scene
// is rebased onto the view's document instead, so that no frame pays for
// more of them.
constexpr std::size_t FOLLOWED_MOST = 64;

// Past this many records, rebasing the scene costs about what building it
// anew does.
std::size_t rebased_most(const RoutingScene& scene) noexcept {
  return (scene.ids.size() + scene.routed.size()) / 2 + 64;
}

// The presentation's scene rebased onto the drawing's document: in place
// when the presentation alone holds it (every scene a presentation holds
// is made non-const), else a copy that takes its place.
void rebase_cached(std::shared_ptr<const RoutingScene>& cached, const FoldTouched& touched,
                   const DrawingView& drawing) {
  std::shared_ptr<RoutingScene> own = cached.use_count() == 1 ? std::const_pointer_cast<RoutingScene>(cached)
                                                              : std::make_shared<RoutingScene>(*cached);
  own->rebase(touched.shapes, touched.routes, drawing);
  cached = std::move(own);
}

}  // namespace

SceneView routing_scene(const DrawingView& drawing) {
  auto& cached = drawing.presentation().routing_scene;
  const auto& document = drawing.view().document;
  if (cached != nullptr && cached->scope == drawing.current_scope()) {
    if (cached->stamp == document.stamp()) return {cached, {}, {}, {}};
    if (cached->last_fold == nullptr || cached->last_fold->stamp != document.stamp()) {
      const std::size_t most = rebased_most(*cached);
      std::optional<FoldTouched> touched;
      if (const doc::Lineage* lineage = document.lineage(); lineage != nullptr && lineage->from == cached->stamp) {
        touched = fold_touched(document, *lineage);
      } else {
        touched = differing(*cached, document, most);
      }
      const std::size_t count = touched ? touched->shapes.size() + touched->routes.size() : 0;
      if (touched && count > FOLLOWED_MOST) {
        if (count <= most) {
          rebase_cached(cached, *touched, drawing);
          return {cached, {}, {}, {}};
        }
        touched.reset();
      }
      if (touched) cached->last_fold = std::make_shared<const FoldTouched>(*std::move(touched));
    }
    if (cached->last_fold != nullptr && cached->last_fold->stamp == document.stamp()) {
      const std::shared_ptr<const FoldTouched>& fold = cached->last_fold;
      return {cached, fold->shapes, fold->routes, fold};
    }
  }
  cached = std::make_shared<RoutingScene>(RoutingScene::of(drawing));
  return {cached, {}, {}, {}};
}

std::shared_ptr<const RoutingScene> kept_scene_for(drawing::View view, present::Presentation& presentation) {
  if (presentation.routing_scene == nullptr) return nullptr;
  const std::optional<doc::BlockId> scope = presentation.routing_scene->scope;
  const std::array<doc::BlockId, 1> path{scope.value_or(doc::BlockId{})};
  const DrawingView drawing =
      DrawingView::make(view.document, view.index, scope ? std::span<const doc::BlockId>(path) : drawing::ScopePath(),
                        presentation);
  std::shared_ptr<const FoldTouched> fold;
  {
    const SceneView seen = routing_scene(drawing);
    if (seen.fold == nullptr) return seen.scene;
    fold = seen.fold;
  }
  rebase_cached(presentation.routing_scene, *fold, drawing);
  return presentation.routing_scene;
}

std::optional<std::vector<ShapeId>> standing_near(const DrawingView& drawing, const geom::GridRect& rect) {
  const auto& kept = drawing.presentation().routing_scene;
  if (kept == nullptr || kept->scope != drawing.current_scope()) return std::nullopt;
  const SceneView view = routing_scene(drawing);
  // A step wider on each side: a reach box covers its shape's rectangle,
  // and a rectangle of no extent still meets what it touches.
  const std::int64_t x0 = rect.top_left.x, y0 = rect.top_left.y;
  const router::Region region{base::clamp_i32(x0 - 1), base::clamp_i32(x0 + rect.size.w + 1),
                              base::clamp_i32(y0 - 1), base::clamp_i32(y0 + rect.size.h + 1)};
  return shapes_meeting(view, region);
}

std::optional<ShapeRef> routing_shape(const DrawingView& drawing, ShapeId id) {
  const auto view = drawing.view();
  const auto* entry = drawing.scope_entry();
  if (entry == nullptr) return std::nullopt;
  if (id.kind == ShapeKind::Block) {
    const doc::BlockId block{id.id};
    const auto* record = view.document.block(block);
    if (record == nullptr || !entry->blocks.contains(block)) return std::nullopt;
    return ShapeRef{drawing.shape_of_block(block, *record)};
  }
  if (id.kind == ShapeKind::Port) {
    const doc::PinId pin{id.id};
    const auto* record = view.document.pin(pin);
    if (record == nullptr || !entry->pins.contains(pin)) return std::nullopt;
    return ShapeRef{model::PortShape{record, pin}};
  }
  return std::nullopt;
}

std::vector<ShapeId> shapes_meeting(const SceneView& view, const router::Region& region) {
  std::vector<ShapeId> out;
  for (std::uint32_t i : view.scene->meeting(region)) out.push_back(view.scene->ids[i]);
  out.insert(out.end(), view.touched.begin(), view.touched.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

Obstacles scene_obstacles(const DrawingView& drawing, const Overrides& overrides) {
  const SceneView view = routing_scene(drawing);
  if (overrides.rects.empty() && view.touched.empty()) return Obstacles::over(view.scene->obstacles, {}, {});
  // The touched and overridden shapes leave the scene's blocks; those the
  // view still holds are laid over them, at their overridden place (the first
  // override of a shape counts) or their own.
  std::vector<ShapeId> changed(view.touched.begin(), view.touched.end());
  for (const auto& [id, _] : overrides.rects) changed.push_back(id);
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  std::vector<std::uint32_t> hidden;
  std::vector<Block> laid;
  for (ShapeId id : changed) {
    if (const auto i = view.scene->index_of(id)) hidden.push_back(*i);
    const auto shape = routing_shape(drawing, id);
    if (!shape) continue;
    const geom::Rect* given = overrides.rect_of(id);
    laid.push_back(scene_lattice_rect(given != nullptr ? *given : shape->gui_rect()));
  }
  return view.scene->with_changes(hidden, std::move(laid));
}

}  // namespace tavrendol::editor::widget
