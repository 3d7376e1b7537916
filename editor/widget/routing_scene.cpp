#include "editor/widget/routing_scene.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

#include "base/log.hpp"
#include "base/sat.hpp"
#include "editor/drawing/services.hpp"
#include "editor/model/units.hpp"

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
  return it == anchors.end() || it->pin != pin ? nullptr : &*it;
}

std::optional<geom::Pos2> kept_anchor(const SceneView& view, PinId pin, const Overrides& overrides) noexcept {
  const RoutingScene::PinAnchor* kept = view.scene->anchor_of(pin);
  if (kept == nullptr) return std::nullopt;
  const ShapeId shape = view.scene->ids[kept->shape];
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

// The positions, ascending, of the boxes that meet the region.
std::vector<std::uint32_t> boxes_meeting(const model::CellFiling<std::uint32_t>& filing, std::span<const Block> boxes,
                                         const router::Region& region) {
  std::vector<std::uint32_t> out;
  if (!filing.candidates(region, out)) {
    for (std::uint32_t i = 0; i < boxes.size(); ++i) out.push_back(i);
  }
  std::erase_if(out, [&](std::uint32_t i) { return !scene_meets(boxes[i], region); });
  // A box spanning several cells was found once per cell.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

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

std::vector<std::uint32_t> RoutingScene::meeting(const router::Region& region) const {
  return boxes_meeting(shape_cells_, reach, region);
}

std::vector<RouteId> RoutingScene::waypoints_meeting(const router::Region& region) const {
  std::vector<RouteId> out;
  for (std::uint32_t i : boxes_meeting(waypoint_cells_, waypoint_boxes, region)) out.push_back(routed[i]);
  return out;
}

RoutingScene RoutingScene::of(const DrawingView& drawing) {
  base::Span span(base::Level::Info, ROUTING_TARGET, "routing_scene");
  static std::atomic<std::uint64_t> built{0};
  RoutingScene scene;
  scene.serial = ++built;
  scene.stamp = drawing.view().document.stamp();
  scene.basis = drawing.view().document;
  scene.scope = drawing.current_scope();
  const std::vector<std::pair<ShapeId, ShapeRef>> shapes = routing_shapes(drawing);
  std::vector<Block> rects;
  rects.reserve(shapes.size());
  scene.ids.reserve(shapes.size());
  scene.reach.reserve(shapes.size());
  for (const auto& [id, shape] : shapes) {
    const geom::Rect r = shape.gui_rect();
    const Block b = scene_lattice_rect(r);
    const Block box = reach_of(shape, r, b);
    const auto at = static_cast<std::uint32_t>(scene.ids.size());
    if (const auto* block = std::get_if<model::BlockShape>(&shape.value)) {
      for (const model::BlockPin& pin : block->pins) {
        if (const auto anchor = block->anchor_point_with_rect(r, pin.id)) scene.anchors.push_back({pin.id, at, *anchor});
      }
    } else if (const auto* port = std::get_if<model::PortShape>(&shape.value)) {
      scene.anchors.push_back({port->id, at, port_anchor(r, *port->pin)});
    }
    scene.shape_cells_.file(static_cast<std::uint32_t>(scene.ids.size()), scene_region(box));
    scene.ids.push_back(id);
    rects.push_back(b);
    scene.reach.push_back(box);
  }
  scene.obstacles = std::make_shared<const Obstacles>(Obstacles::of(std::move(rects)));
  // A pin listed on two shapes is left to the shape its record names.
  const auto by_pin = [](const PinAnchor& a, const PinAnchor& b) { return a.pin < b.pin; };
  if (!std::is_sorted(scene.anchors.begin(), scene.anchors.end(), by_pin)) {
    std::sort(scene.anchors.begin(), scene.anchors.end(), by_pin);
  }
  std::vector<PinAnchor> unique;
  unique.reserve(scene.anchors.size());
  for (std::size_t i = 0; i < scene.anchors.size(); ++i) {
    const PinId pin = scene.anchors[i].pin;
    const bool twice = (i > 0 && scene.anchors[i - 1].pin == pin) ||
                       (i + 1 < scene.anchors.size() && scene.anchors[i + 1].pin == pin);
    if (!twice) unique.push_back(scene.anchors[i]);
  }
  scene.anchors = std::move(unique);
  const auto& document = drawing.view().document;
  for (RouteId id : drawing.scope_route_ids()) {
    const auto* route = document.route(id);
    if (route == nullptr || route->waypoints.empty()) continue;
    const router::Point first = widget::to_point(route->waypoints.front().pos);
    Block box{first.x, first.y, first.x, first.y};
    for (const doc::Waypoint& w : route->waypoints) box = scene_grown(box, widget::to_point(w.pos));
    scene.waypoint_cells_.file(static_cast<std::uint32_t>(scene.routed.size()), scene_region(box));
    scene.routed.push_back(id);
    scene.waypoint_boxes.push_back(box);
  }
  return scene;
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
// which comparing would walk whole), or more changes than building costs.
std::optional<FoldTouched> differing(const RoutingScene& scene, const doc::Document& document) {
  if (!scene.basis) return std::nullopt;
  const doc::Document& before = *scene.basis;
  if (before.top() != document.top()) return std::nullopt;
  if (!before.blocks().shares_nodes_with(document.blocks()) && !before.pins().shares_nodes_with(document.pins()) &&
      !before.routes().shares_nodes_with(document.routes())) {
    return std::nullopt;
  }
  // Every touched shape and route is laid or asked about again by each
  // routing job on the view: past this many, a scene of its own pays.
  const std::size_t most = scene.ids.size() / 16 + 32;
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

}  // namespace

SceneView routing_scene(const DrawingView& drawing) {
  auto& cached = drawing.presentation().routing_scene;
  const auto& document = drawing.view().document;
  if (cached != nullptr && cached->scope == drawing.current_scope()) {
    if (cached->stamp == document.stamp()) return {cached, {}, {}, {}};
    if (cached->last_fold == nullptr || cached->last_fold->stamp != document.stamp()) {
      std::optional<FoldTouched> touched;
      if (const doc::Lineage* lineage = document.lineage(); lineage != nullptr && lineage->from == cached->stamp) {
        touched = fold_touched(document, *lineage);
      } else {
        touched = differing(*cached, document);
      }
      if (touched) cached->last_fold = std::make_shared<const FoldTouched>(*std::move(touched));
    }
    if (cached->last_fold != nullptr && cached->last_fold->stamp == document.stamp()) {
      const std::shared_ptr<const FoldTouched>& fold = cached->last_fold;
      return {cached, fold->shapes, fold->routes, fold};
    }
  }
  cached = std::make_shared<const RoutingScene>(RoutingScene::of(drawing));
  return {cached, {}, {}, {}};
}

std::shared_ptr<const RoutingScene> scene_for_folds(const std::shared_ptr<const RoutingScene>& scene) {
  if (scene == nullptr || !scene->basis) return scene;
  auto kept = std::make_shared<RoutingScene>(*scene);
  kept->basis.reset();
  kept->last_fold.reset();
  return kept;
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
  const auto* entry = view.index.scope(drawing.current_scope().value_or(doc::BlockId{}));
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
  // The touched and overridden shapes leave the scene's layer; those the
  // view still holds are laid over it, at their overridden place (the first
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
  return Obstacles::over(view.scene->obstacles, std::move(hidden), std::move(laid));
}

}  // namespace tavrendol::editor::widget
