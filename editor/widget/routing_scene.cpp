#include "editor/widget/routing_scene.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/log.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::widget {

namespace {

using router::Block;
using model::ShapeKind;

// A reach box spanning more cells than this on either axis goes to the wide
// list rather than into every cell.
constexpr std::int64_t SCENE_WIDE_CELLS = 8;

std::int64_t scene_cell_of(std::int32_t v, std::int32_t size) noexcept {
  const std::int64_t x = v;
  return x >= 0 ? x / size : -((-x + size - 1) / size);
}

std::uint64_t scene_cell_key(std::int64_t cx, std::int64_t cy) noexcept {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) |
         static_cast<std::uint32_t>(cy);
}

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

void CellFiling::file(std::uint32_t item, const Block& box) {
  const std::int64_t cx0 = scene_cell_of(box.x0, CELL);
  const std::int64_t cx1 = scene_cell_of(box.x1, CELL);
  const std::int64_t cy0 = scene_cell_of(box.y0, CELL);
  const std::int64_t cy1 = scene_cell_of(box.y1, CELL);
  if (cx1 - cx0 >= SCENE_WIDE_CELLS || cy1 - cy0 >= SCENE_WIDE_CELLS) {
    wide.push_back(item);
    return;
  }
  for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
    for (std::int64_t cy = cy0; cy <= cy1; ++cy) cells[scene_cell_key(cx, cy)].push_back(item);
  }
}

bool CellFiling::candidates(const router::Region& region, std::vector<std::uint32_t>& out) const {
  const std::int64_t cx0 = scene_cell_of(region.x0, CELL);
  const std::int64_t cx1 = scene_cell_of(region.x1, CELL);
  const std::int64_t cy0 = scene_cell_of(region.y0, CELL);
  const std::int64_t cy1 = scene_cell_of(region.y1, CELL);
  if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > static_cast<std::int64_t>(cells.size())) return false;
  for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
    for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
      const auto it = cells.find(scene_cell_key(cx, cy));
      if (it != cells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    }
  }
  out.insert(out.end(), wide.begin(), wide.end());
  return true;
}

namespace {

// The positions, ascending, of the boxes that meet the region.
std::vector<std::uint32_t> boxes_meeting(const CellFiling& filing, std::span<const Block> boxes,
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

Block scene_grown(const Block& box, router::Point p) noexcept {
  return Block{std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
}

}  // namespace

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
  RoutingScene scene;
  scene.stamp = drawing.view().document.stamp();
  scene.scope = drawing.current_scope();
  const std::vector<std::pair<ShapeId, ShapeRef>> shapes = routing_shapes(drawing);
  const Overrides none;
  std::vector<Block> rects;
  rects.reserve(shapes.size());
  scene.ids.reserve(shapes.size());
  scene.reach.reserve(shapes.size());
  for (const auto& [id, shape] : shapes) {
    const geom::Rect r = shape.gui_rect();
    const Block b = scene_lattice_rect(r);
    Block box{std::min(b.x0, b.x1), std::min(b.y0, b.y1), std::max(b.x0, b.x1), std::max(b.y0, b.y1)};
    pin_anchors(shape, r, none, [&](geom::Pos2 anchor) { box = scene_grown(box, pin_seed(r, anchor)); });
    scene.shape_cells_.file(static_cast<std::uint32_t>(scene.ids.size()), box);
    scene.ids.push_back(id);
    rects.push_back(b);
    scene.reach.push_back(box);
  }
  scene.obstacles = std::make_shared<const Obstacles>(Obstacles::of(std::move(rects)));
  const auto& document = drawing.view().document;
  for (RouteId id : drawing.scope_route_ids()) {
    const auto* route = document.route(id);
    if (route == nullptr || route->waypoints.empty()) continue;
    const router::Point first = widget::to_point(route->waypoints.front().pos);
    Block box{first.x, first.y, first.x, first.y};
    for (const Waypoint& w : route->waypoints) box = scene_grown(box, widget::to_point(w.pos));
    scene.waypoint_cells_.file(static_cast<std::uint32_t>(scene.routed.size()), box);
    scene.routed.push_back(id);
    scene.waypoint_boxes.push_back(box);
  }
  return scene;
}

SceneView routing_scene(const DrawingView& drawing) {
  auto& cached = drawing.presentation().routing_scene;
  const auto& document = drawing.view().document;
  if (cached != nullptr && cached->scope == drawing.current_scope()) {
    if (cached->stamp == document.stamp()) return {cached, {}, {}};
    if (const doc::Lineage* lineage = document.lineage(); lineage != nullptr && lineage->from == cached->stamp) {
      SceneView view{cached, {}, {}};
      for (std::uint32_t id : lineage->touched[doc::BlockKind::index]) {
        view.touched.push_back(ShapeId{ShapeKind::Block, id});
      }
      // A pin shows as a port, and on the blocks that held it before and
      // hold it now.
      for (std::uint32_t id : lineage->touched[doc::PinKind::index]) {
        view.touched.push_back(ShapeId{ShapeKind::Port, id});
        if (const auto* pin = document.pin(PinId{id})) view.touched.push_back(ShapeId{ShapeKind::Block, pin->owner.value});
        if (lineage->before != nullptr) {
          const auto& pins = lineage->before->pins;
          if (const auto was = pins.find(PinId{id}); was != pins.end()) {
            view.touched.push_back(ShapeId{ShapeKind::Block, was->second->owner.value});
          }
        }
      }
      for (std::uint32_t id : lineage->touched[doc::RouteKind::index]) view.touched_routes.push_back(RouteId{id});
      std::sort(view.touched.begin(), view.touched.end());
      view.touched.erase(std::unique(view.touched.begin(), view.touched.end()), view.touched.end());
      std::sort(view.touched_routes.begin(), view.touched_routes.end());
      view.touched_routes.erase(std::unique(view.touched_routes.begin(), view.touched_routes.end()),
                                view.touched_routes.end());
      return view;
    }
  }
  cached = std::make_shared<const RoutingScene>(RoutingScene::of(drawing));
  return {cached, {}, {}};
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
    const PinId pin{id.id};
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
  std::vector<ShapeId> changed = view.touched;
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
