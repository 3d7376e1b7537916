#include "editor/widget/routing_scene.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/log.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::widget::routing {

namespace {

namespace log = base::log;
using router::Block;
using shape::ShapeKind;

// A reach box spanning more cells than this on either axis goes to the wide
// list rather than into every cell.
constexpr std::int64_t WIDE_CELLS = 8;

std::int64_t cell_of(std::int32_t v, std::int32_t size) noexcept {
  const std::int64_t x = v;
  return x >= 0 ? x / size : -((-x + size - 1) / size);
}

std::uint64_t cell_key(std::int64_t cx, std::int64_t cy) noexcept {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) |
         static_cast<std::uint32_t>(cy);
}

bool meets(const Block& b, const router::Region& r) noexcept {
  return b.x0 <= r.x1 && b.x1 >= r.x0 && b.y0 <= r.y1 && b.y1 >= r.y0;
}

Block lattice_rect(const geom::Rect& r) noexcept {
  return Block{router::to_lattice(r.min.x), router::to_lattice(r.min.y), router::to_lattice(r.max.x),
               router::to_lattice(r.max.y)};
}

}  // namespace

router::Point pin_seed(const geom::Rect& rect, geom::Pos2 anchor) noexcept {
  const float middle = (rect.min.x + rect.max.x) * 0.5f;
  const float x = anchor.x < middle ? anchor.x - units::GRID : anchor.x + units::GRID;
  return {router::to_lattice(x), router::to_lattice(anchor.y)};
}

std::optional<std::uint32_t> RoutingScene::index_of(ShapeId id) const noexcept {
  const auto it = std::lower_bound(ids.begin(), ids.end(), id);
  if (it == ids.end() || *it != id) return std::nullopt;
  return static_cast<std::uint32_t>(it - ids.begin());
}

std::vector<std::uint32_t> RoutingScene::meeting(const router::Region& region) const {
  std::vector<std::uint32_t> out;
  const std::int64_t cx0 = cell_of(region.x0, CELL);
  const std::int64_t cx1 = cell_of(region.x1, CELL);
  const std::int64_t cy0 = cell_of(region.y0, CELL);
  const std::int64_t cy1 = cell_of(region.y1, CELL);
  if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > static_cast<std::int64_t>(cells_.size())) {
    // A region wider than the scene: trying every box is cheaper.
    for (std::uint32_t i = 0; i < reach.size(); ++i) {
      if (meets(reach[i], region)) out.push_back(i);
    }
    return out;
  }
  for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
    for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
      const auto it = cells_.find(cell_key(cx, cy));
      if (it == cells_.end()) continue;
      for (std::uint32_t i : it->second) {
        if (meets(reach[i], region)) out.push_back(i);
      }
    }
  }
  for (std::uint32_t i : wide_) {
    if (meets(reach[i], region)) out.push_back(i);
  }
  // A box spanning several cells was found once per cell.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

RoutingScene RoutingScene::of(const Drawing& drawing) {
  log::Span span(log::Level::Info, TARGET, "routing_scene");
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
    const Block b = lattice_rect(r);
    Block box{std::min(b.x0, b.x1), std::min(b.y0, b.y1), std::max(b.x0, b.x1), std::max(b.y0, b.y1)};
    pin_anchors(shape, r, none, [&](geom::Pos2 anchor) {
      const router::Point p = pin_seed(r, anchor);
      box = Block{std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
    });
    scene.ids.push_back(id);
    rects.push_back(b);
    scene.reach.push_back(box);
  }
  for (std::uint32_t i = 0; i < scene.reach.size(); ++i) {
    const Block& box = scene.reach[i];
    const std::int64_t cx0 = cell_of(box.x0, CELL);
    const std::int64_t cx1 = cell_of(box.x1, CELL);
    const std::int64_t cy0 = cell_of(box.y0, CELL);
    const std::int64_t cy1 = cell_of(box.y1, CELL);
    if (cx1 - cx0 >= WIDE_CELLS || cy1 - cy0 >= WIDE_CELLS) {
      scene.wide_.push_back(i);
      continue;
    }
    for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
      for (std::int64_t cy = cy0; cy <= cy1; ++cy) scene.cells_[cell_key(cx, cy)].push_back(i);
    }
  }
  scene.obstacles = std::make_shared<const Obstacles>(Obstacles::of(std::move(rects)));
  return scene;
}

std::shared_ptr<const RoutingScene> routing_scene(const Drawing& drawing) {
  auto& cached = drawing.presentation().routing_scene;
  if (cached == nullptr || cached->stamp != drawing.view().document.stamp() ||
      cached->scope != drawing.current_scope()) {
    cached = std::make_shared<const RoutingScene>(RoutingScene::of(drawing));
  }
  return cached;
}

std::optional<ShapeRef> routing_shape(const Drawing& drawing, ShapeId id) {
  const auto& document = drawing.view().document;
  if (id.kind == ShapeKind::Block) {
    const doc::id::BlockId block{id.id};
    const auto* record = document.block(block);
    if (record == nullptr) return std::nullopt;
    return ShapeRef{drawing.shape_of_block(block, *record)};
  }
  if (id.kind == ShapeKind::Port) {
    const PinId pin{id.id};
    const auto* record = document.pin(pin);
    if (record == nullptr) return std::nullopt;
    return ShapeRef{shape::PortShape{record, pin}};
  }
  return std::nullopt;
}

Obstacles scene_obstacles(const Drawing& drawing, const Overrides& overrides) {
  const std::shared_ptr<const RoutingScene> scene = routing_scene(drawing);
  if (overrides.rects.empty()) return Obstacles::over(scene->obstacles, {}, {});
  // Only the first override of a shape counts, as in a lookup by shape.
  std::vector<std::uint32_t> hidden;
  std::vector<Block> moved;
  for (const auto& [id, rect] : overrides.rects) {
    const auto i = scene->index_of(id);
    if (!i || std::find(hidden.begin(), hidden.end(), *i) != hidden.end()) continue;
    hidden.push_back(*i);
    moved.push_back(lattice_rect(rect));
  }
  return Obstacles::over(scene->obstacles, std::move(hidden), std::move(moved));
}

}  // namespace tavrendol::editor::widget::routing
