// The scene painter's passes, in their fixed order, and conflict hatching.

#include "editor/widget/scene.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "editor/drawing/scene_lists.hpp"
#include "editor/edit/conflicts.hpp"
#include "editor/model/artwork.hpp"
#include "editor/model/spatial_entry.hpp"
#include "editor/model/units.hpp"
#include "editor/render/ink.hpp"
#include "editor/render/block.hpp"
#include "editor/render/pin.hpp"
#include "editor/render/port.hpp"
#include "editor/render/shape_render.hpp"

namespace tavrendol::editor::widget {

using doc::BlockId;
using doc::RouteId;
using drawing::Drawing;
using drawing::DrawingView;
using model::ShapeId;
using model::ShapeKind;
using model::ShapeRef;

namespace {

// What the viewport lets through. Without a visible set every shape counts
// as visible and each pass walks its layer. With one, each pass walks the
// visible identifiers of its kind in ascending order instead (the order of
// the layers), so a culled frame costs in proportion to what is on view, not
// to the scope.
class Culling {
 public:
  // Everything visible without a viewport or an index.
  Culling(const DrawingView& d, const std::optional<geom::Rect>& viewport) {
    std::vector<std::uint64_t> visible;
    culled_ = viewport && d.visible_into(*viewport, visible);
    if (!culled_) return;
    for (std::uint64_t t : visible) {
      const std::uint32_t kind = model::target_kind(t);
      if (kind <= model::ROUTE_KIND) ids_[kind].push_back(model::target_id(t));
    }
    // A shape on view both where it is stored and where it is previewed
    // comes twice.
    for (auto& ids : ids_) {
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
  }

  bool everything() const noexcept { return !culled_; }
  // The visible routes' identifiers, ascending; empty without a visible set.
  std::span<const std::uint32_t> routes() const noexcept { return ids_[model::ROUTE_KIND]; }
  // The visible blocks' identifiers, ascending; empty without a visible set.
  std::span<const std::uint32_t> blocks() const noexcept {
    return ids_[static_cast<std::uint32_t>(ShapeKind::Block)];
  }

  // Calls f(ShapeId, const ShapeRef&) for each visible shape of the kind,
  // in layer order; `walk(f)` walks the whole layer.
  template <class Walk, class F>
  void each(const DrawingView& d, ShapeKind kind, Walk&& walk, F&& f) const {
    if (!culled_) {
      walk(f);
      return;
    }
    d.shapes_of(kind, ids_[static_cast<std::uint32_t>(kind)], f);
  }

 private:
  bool culled_ = false;
  // By kind: the six shape kinds, then routes.
  std::vector<std::uint32_t> ids_[model::ROUTE_KIND + 1];
};

// The visible blocks of the layer with their shapes, from the lists the
// frame gathered (or kept from the last frame): the bodies pass, the pins
// pass, the icons and the conflict list all walk them.
class BlockLayer {
 public:
  explicit BlockLayer(const drawing::SceneListing& lists) : lists_(&lists) {}

  // Calls f(ShapeId, const ShapeRef&, const ListedBlock&) for each block in
  // layer order, the last naming where its pins sit in the lists; the shape
  // is rebuilt in one scratch value and lives for the call only.
  template <class F>
  void each(F&& f) const {
    ShapeRef scratch{model::BlockShape{}};
    for (const drawing::ListedBlock& item : lists_->blocks) {
      auto& b = std::get<model::BlockShape>(scratch.value);
      b.block = item.block;
      b.has_children = item.has_children;
      b.pins.assign(lists_->pins.begin() + item.first, lists_->pins.begin() + item.last);
      f(item.id, std::as_const(scratch), item);
    }
  }

  // f(BlockId, const Block&) for each block in layer order.
  template <class F>
  void each_record(F&& f) const {
    for (const drawing::ListedBlock& item : lists_->blocks) f(BlockId{item.id.id}, *item.block);
  }

  std::size_t size() const noexcept { return lists_->blocks.size(); }

 private:
  const drawing::SceneListing* lists_;
};

// A block's pins' accents as the lists found them, so that the pins pass
// asks the presentation nothing. The pass asks for the pins in the order the
// lists hold them, so each answer is the one after the last; a pin asked out
// of that order is searched for, and one the lists do not hold for the block
// (none, as the pins drawn are the block's own) is asked about after all.
struct ListedAccents {
  std::span<const model::BlockPin> pins;
  std::span<const std::optional<std::uint8_t>> accents;
  const present::ShapeAccents* scope;
  mutable std::size_t next = 0;

  std::optional<std::uint8_t> pin(doc::PinId pin) const {
    if (next >= pins.size() || pins[next].id != pin) {
      const auto it = std::find_if(pins.begin(), pins.end(), [&](const model::BlockPin& p) { return p.id == pin; });
      if (it == pins.end()) return scope->pin(pin);
      next = static_cast<std::size_t>(it - pins.begin());
    }
    return accents[next++];
  }
};

// What the block bodies (when drawn by their pass), the pins (likewise) and
// the ports record when drawn plain, as all but a selected or dragged few
// are, counted from their records: a frame that shows far more than the last
// one takes its display list's room in one step instead of doubling into
// fresh memory several times, and a frame like the last finds the room
// there already.
paint::Room scene_room(const drawing::SceneListing& lists,
                       std::span<const std::pair<ShapeId, model::PortShape>> ports, bool bodies, bool pins) {
  paint::Room room;
  if (bodies) {
    for (const drawing::ListedBlock& item : lists.blocks) room += render::body_room(*item.block, item.has_children);
  }
  if (pins) {
    for (const model::BlockPin& pin : lists.pins) room += render::pin_room(*pin.pin);
  }
  for (const auto& [id, port] : ports) room += render::port_room(*port.pin);
  return room;
}

// What the routes pass records at the least: a polyline of two points for
// each route, and each label but the emphasised route's, which may leave
// some out.
paint::Room routes_room(const drawing::SceneListing& lists, std::optional<RouteId> emphasised) {
  paint::Room room{.ops = lists.wires.size(), .points = 2 * lists.wires.size()};
  for (const auto& [route, wire] : lists.wires) {
    if (route != emphasised) room.ops += wire.labels.size();
  }
  return room;
}

// The spans of the passes. Their names must outlive them: literals only.
base::Span pass_span(std::string_view name) { return base::Span(base::Level::Info, SCENE_TARGET, name); }

}  // namespace

DrawingPasses::DrawingPasses(const DrawingView& drawing)
    : drawing_(&drawing),
      shape_mode_([](ShapeId) -> model::RenderMode { return model::render_mode::Normal{}; }),
      route_mode_([](RouteId) -> render::RouteMode { return render::route_mode::Normal{}; }) {}

DrawingPasses DrawingPasses::shape_mode(ShapeHook hook) && {
  shape_mode_ = nullptr;
  shape_mode_ = std::move(hook);
  return std::move(*this);
}

DrawingPasses DrawingPasses::route_mode(RouteHook hook) && {
  route_mode_ = nullptr;
  route_mode_ = std::move(hook);
  return std::move(*this);
}

DrawingPasses DrawingPasses::blocks(PassHook hook) && {
  blocks_ = nullptr;
  blocks_ = std::move(hook);
  return std::move(*this);
}

DrawingPasses DrawingPasses::pins(PassHook hook) && {
  pins_ = nullptr;
  pins_ = std::move(hook);
  return std::move(*this);
}

DrawingPasses DrawingPasses::routes(PassHook hook) && {
  routes_ = nullptr;
  routes_ = std::move(hook);
  return std::move(*this);
}

DrawingPasses DrawingPasses::overlay(PassHook hook) && {
  overlay_ = nullptr;
  overlay_ = std::move(hook);
  return std::move(*this);
}

void DrawingPasses::draw(const model::Style& style) && {
  base::Span scene(base::Level::Info, SCENE_TARGET, "scene");
  const DrawingView& d = *drawing_;
  const std::optional<geom::Rect> viewport = style.renderer.viewport();

  // The visible set, once per paint; none without a viewport or an index.
  const Culling cull = [&] {
    const auto span = pass_span("visible");
    return Culling(d, viewport);
  }();

  // The route list and the visible blocks with their pins, once; the routes
  // pass and the wire conflicts both use the route list, every block pass
  // the blocks. With a visible set the routes are the scope's routes that
  // are visible, in their order, found from the visible set rather than by
  // walking every route of the scope. A session's frames keep them from one
  // frame to the next while they show the same.
  const drawing::SceneListed listed{cull.everything(), cull.blocks(), cull.routes()};
  const std::shared_ptr<const drawing::SceneListing> held = [&] {
    const auto span = pass_span("lists");
    if (drawing::SceneLists* kept = d.scene_lists()) return kept->listing(d, listed);
    return std::make_shared<const drawing::SceneListing>(drawing::gather_listing(d, listed));
  }();
  const drawing::SceneListing& lists = *held;
  const std::vector<std::pair<RouteId, model::Wire>>& wires = lists.wires;
  const std::vector<RouteId>& routes = lists.routes;
  const BlockLayer blocks(lists);

  const present::ShapeAccents accents = d.shape_accents();
  // Visibility is settled before: one hook call, one render.
  auto render = [&](ShapeId id, const ShapeRef& ref) { render::render_ng(ref, accents, shape_mode_(id), style); };

  // The visible ports, found once: the ports pass draws them, and with the
  // blocks and pins they tell the renderer up front what the passes record.
  std::vector<std::pair<ShapeId, model::PortShape>> ports;
  cull.each(d, ShapeKind::Port, [&](auto& f) { d.ports_layer(f); }, [&](ShapeId id, const ShapeRef& ref) {
    ports.emplace_back(id, std::get<model::PortShape>(ref.value));
  });
  {
    paint::Room room = scene_room(lists, ports, !blocks_, !pins_);
    if (!routes_) room += routes_room(lists, emphasised_route ? std::optional(emphasised_route->route) : std::nullopt);
    style.renderer.room_for(room);
  }

  {
    const auto span = pass_span("pass_images");
    cull.each(d, ShapeKind::Image, [&](auto& f) { d.images_layer(f); }, render);
  }
  {
    const auto span = pass_span("pass_areas");
    cull.each(d, ShapeKind::Area, [&](auto& f) { d.areas(f); }, render);
  }
  {
    const auto span = pass_span("pass_block_bodies");
    if (blocks_) {
      std::exchange(blocks_, nullptr)(style);
    } else {
      blocks.each([&](ShapeId id, const ShapeRef& ref, const drawing::ListedBlock&) { render(id, ref); });
    }
  }
  {
    const auto span = pass_span("pass_icons");
    // Culled by the icon's own bounds, not its block's.
    const auto every_icon = [&](auto& f) {
      const auto view = d.view();
      blocks.each_record([&](BlockId id, const doc::Block& block) {
        if (!edit::artwork(block.icon)) return;
        const ShapeRef ref{model::Artwork::of_icon(view.document, block)};
        f(ShapeId{ShapeKind::Icon, id.value}, ref);
      });
    };
    cull.each(d, ShapeKind::Icon, every_icon, render);
  }
  {
    const auto span = pass_span("pass_block_pins");
    if (pins_) {
      std::exchange(pins_, nullptr)(style);
    } else {
      blocks.each([&](ShapeId id, const ShapeRef& ref, const drawing::ListedBlock& item) {
        const model::RenderMode mode = shape_mode_(id);
        const std::size_t count = item.last - item.first;
        const ListedAccents listed_accents{std::span(lists.pins).subspan(item.first, count),
                                           std::span(lists.accents).subspan(item.first, count), &accents};
        render::render_pins_ng(ref, listed_accents, mode, style);
      });
    }
  }
  // The visible blocks, then the visible ports, in layer order, with the
  // places their records stand at and their rectangles, for the conflicts
  // pass: taken from the records the passes hold, the ports as the ports
  // pass finds them, rather than looked up again.
  std::vector<ShapeId> standing;
  std::vector<geom::GridRect> placed;
  std::vector<geom::Rect> rects;
  standing.reserve(blocks.size());
  placed.reserve(blocks.size());
  rects.reserve(blocks.size());
  blocks.each_record([&](BlockId id, const doc::Block& block) {
    standing.push_back(ShapeId{ShapeKind::Block, id.value});
    placed.push_back(block.rect);
    rects.push_back(model::to_canvas(block.rect));
  });
  {
    const auto span = pass_span("pass_ports");
    for (const auto& [id, port] : ports) {
      const ShapeRef ref{port};
      render(id, ref);
      standing.push_back(id);
      placed.push_back(port.pin->rect);
      rects.push_back(ref.gui_rect());
    }
  }
  {
    const auto span = pass_span("pass_routes");
    if (routes_) {
      std::exchange(routes_, nullptr)(style);
    } else {
      const drawing::Hops hops = d.hops(routes);
      // The polylines of the last frame's routes are drawn again where
      // their courses and crossings stand as they were.
      drawing::RoutesMemo* memo = d.routes_memo();
      for (const auto& [route, wire] : wires) {
        const auto crossings = hops.of(route);
        const auto course = d.course(route, {crossings.begin(), crossings.end()});
        if (!course) continue;
        const render::RouteMode mode = route_mode_(route);
        const render::LabelFilter labels = emphasised_route && emphasised_route->route == route
                                       ? emphasised_route->labels
                                       : render::LabelFilter{render::label_filter::All{}};
        const std::vector<geom::Pos2>* drawn =
            memo != nullptr ? &memo->polyline(route, course->geometry, course->crossings)
            : d.known_routes() != nullptr
                ? d.known_routes()->known_polyline(route, *course->geometry, course->crossings)
                : nullptr;
        render::render_route(style, wire, *course->geometry, course->crossings, mode, labels, drawn);
      }
      if (memo != nullptr) memo->sweep();
    }
  }
  {
    const auto span = pass_span("pass_texts");
    cull.each(d, ShapeKind::Text, [&](auto& f) { d.texts_layer(f); }, render);
  }
  {
    const auto span = pass_span("pass_standing_conflicts");
    hatch_conflicts(style, placed, d.wire_conflicts_at(routes, standing, rects), viewport);
  }
  if (overlay_) std::exchange(overlay_, nullptr)(style);

  shape_mode_ = nullptr;
  route_mode_ = nullptr;
  blocks_ = nullptr;
  pins_ = nullptr;
  routes_ = nullptr;
}

}  // namespace tavrendol::editor::widget
