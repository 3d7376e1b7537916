#include "editor/widget/healing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "base/fatal.hpp"
#include "base/overloaded.hpp"
#include "editor/model/units.hpp"
#include "editor/widget/auto_route.hpp"
#include "editor/widget/routing_scene.hpp"
#include "editor/widget/scope_lines.hpp"

namespace tavrendol::editor::widget {

using doc::RouteId;
using doc::Waypoint;
using drawing::Drawing;
using drawing::DrawingView;

namespace {

using model::RouteGeometry;
using router::Point;

// Twelve grid steps.
constexpr float REGION_MARGIN = 180.0f;

std::int32_t shifted_clamped(std::int32_t v, std::int32_t by) noexcept {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(std::int64_t{v} + by, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

GridOffset translation_of(const ClosedContext& context, RouteId id) {
  const auto it = context.translations.find(id);
  return it != context.translations.end() ? it->second : GridOffset{};
}

std::span<const std::size_t> dropped_of(const ClosedContext& context, RouteId id) {
  const auto it = context.drops.find(id);
  if (it == context.drops.end()) return {};
  return it->second.ordinals;
}

template <class Item, class RouteOf>
doc::IdSet<RouteId> healing_set(std::span<const Item> items, RouteOf&& route_of) {
  doc::IdSet<RouteId> set;
  for (const Item& item : items) set.insert(route_of(item));
  return set;
}

std::optional<router::ClosedRouter> pass_router(const DrawingView& drawing, const HealScope& scope,
                                                const ClosedContext& context, const doc::IdSet<RouteId>& healing,
                                                const HealSearched& searched);
void note_unbuilt(const router::ClosedRouter& router, std::size_t items);

// The shared part of the settle and reconstruct bodies.
std::vector<Deferred> heal_deferred(const DrawingView& drawing, present::Presentation& presentation,
                                    const ClosedContext& context, const Obstacles& obstacles, const HealScope& scope,
                                    std::span<const Deferred> items, bool tolerate_crossings, HealSearched& searched,
                                    std::map<RouteId, std::vector<Waypoint>>* results);

}  // namespace

router::Point lattice(geom::Pos2 p) noexcept { return {router::to_lattice(p.x), router::to_lattice(p.y)}; }

RouteGeometry course_copy(const DrawingView& drawing, RouteId id) {
  const RouteGeometry* found = drawing.presentation().route_geometry.find(id);
  return found != nullptr ? *found : RouteGeometry{};
}

std::string debug_string(const HealScope& scope) {
  return std::visit(base::Overloaded{
                        [](const heal_scope::WholeScope&) { return std::string("WholeScope"); },
                        [](const heal_scope::Within& w) { return "Within(" + geom::to_string(w.rect) + ")"; },
                    },
                    scope);
}

router::Region lattice_bounds(const HealScope& scope) noexcept {
  if (const auto* within = std::get_if<heal_scope::Within>(&scope)) {
    const std::int32_t ax = router::to_lattice(within->rect.min.x);
    const std::int32_t bx = router::to_lattice(within->rect.max.x);
    const std::int32_t ay = router::to_lattice(within->rect.min.y);
    const std::int32_t by = router::to_lattice(within->rect.max.y);
    return router::Region{std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by)};
  }
  return router::WHOLE_SCOPE_REGION;
}

geom::Rect healing_region(std::span<const Point> points) {
  if (points.empty()) return geom::Rect{{-REGION_MARGIN, -REGION_MARGIN}, {REGION_MARGIN, REGION_MARGIN}};
  float x0 = std::numeric_limits<float>::infinity();
  float y0 = x0;
  float x1 = -x0;
  float y1 = -x0;
  for (const Point& p : points) {
    const float x = model::to_canvas(p.x);
    const float y = model::to_canvas(p.y);
    x0 = std::fminf(x0, x);
    y0 = std::fminf(y0, y);
    x1 = std::fmaxf(x1, x);
    y1 = std::fmaxf(y1, y);
  }
  return geom::Rect{{x0 - REGION_MARGIN, y0 - REGION_MARGIN}, {x1 + REGION_MARGIN, y1 + REGION_MARGIN}};
}

std::vector<Point> region_points(std::span<const Deferred> items) {
  std::vector<Point> points;
  for (const Deferred& item : items) {
    points.push_back(item.ends.from);
    points.push_back(item.ends.to);
    for (const Waypoint& w : item.waypoints) points.push_back(widget::to_point(w.pos));
  }
  return points;
}

std::vector<Point> region_points(const DrawingView&, const ClosedContext& context, std::span<const PreviewItem> items) {
  std::vector<Point> points;
  for (const auto& [id, item] : items) {
    points.push_back(item.ends.from);
    points.push_back(item.ends.to);
    const std::span<const std::size_t> dropped = dropped_of(context, id);
    const GridOffset by = translation_of(context, id);
    for (std::size_t i = 0; i < item.waypoints.size(); ++i) {
      if (std::find(dropped.begin(), dropped.end(), i) != dropped.end()) continue;
      points.push_back({shifted_clamped(item.waypoints[i].pos.x, by.dx), shifted_clamped(item.waypoints[i].pos.y, by.dy)});
    }
  }
  return points;
}

namespace {

// Appends the anchors of the context that lie inside `bounds`.
void anchor_seeds(const ClosedContext& context, const router::Region& bounds, std::vector<Point>& seeds) {
  auto keep = [&](Point p) {
    if (bounds.contains(p.x, p.y)) seeds.push_back(p);
  };
  for (const AnchorEntry& a : context.anchors) {
    keep(lattice(a.from));
    keep(lattice(a.to));
  }
}

// Appends the kept waypoints, shifted by their route's translation, of the
// routes `seeding` that lie inside `bounds`.
void waypoint_seeds(const DrawingView& drawing, const ClosedContext& context, std::span<const RouteId> seeding,
                    const router::Region& bounds, std::vector<Point>& seeds) {
  const auto& document = drawing.view().document;
  for (RouteId id : seeding) {
    const auto* route = document.route(id);
    if (route == nullptr) continue;
    const std::span<const std::size_t> dropped = dropped_of(context, id);
    const GridOffset by = translation_of(context, id);
    for (std::size_t i = 0; i < route->waypoints.size(); ++i) {
      if (std::find(dropped.begin(), dropped.end(), i) != dropped.end()) continue;
      const Point p{shifted_clamped(route->waypoints[i].pos.x, by.dx),
                    shifted_clamped(route->waypoints[i].pos.y, by.dy)};
      if (bounds.contains(p.x, p.y)) seeds.push_back(p);
    }
  }
}

// The context's routes that can have a kept waypoint inside `bounds`: those
// the scene files with a waypoint there, those whose records changed since
// the scene, and those that move whole; ascending.
std::vector<RouteId> waypoint_routes_meeting(const DrawingView& drawing, const ClosedContext& context,
                                             const router::Region& bounds) {
  const SceneView view = routing_scene(drawing);
  std::vector<RouteId> seeding = view.scene->waypoints_meeting(bounds);
  seeding.insert(seeding.end(), view.touched_routes.begin(), view.touched_routes.end());
  for (const auto& [id, _] : context.translations) seeding.push_back(id);
  std::sort(seeding.begin(), seeding.end());
  seeding.erase(std::unique(seeding.begin(), seeding.end()), seeding.end());
  std::erase_if(seeding, [&](RouteId id) { return !context.takes_part(id); });
  return seeding;
}

}  // namespace

std::vector<Point> seeds_within(const DrawingView& drawing, const ClosedContext& context, const HealScope& scope) {
  const router::Region bounds = lattice_bounds(scope);
  std::vector<Point> seeds;
  seeds.reserve(2 * context.anchors.size());
  anchor_seeds(context, bounds, seeds);
  // Within a region only the routes with a waypoint inside it and those
  // that move whole can seed it.
  const std::vector<RouteId> seeding = std::holds_alternative<heal_scope::Within>(scope)
                                           ? waypoint_routes_meeting(drawing, context, bounds)
                                           : context.routes();
  waypoint_seeds(drawing, context, seeding, bounds, seeds);
  return seeds;
}

router::FreeParts scope_free_parts(const DrawingView& drawing) {
  const drawing::View view = drawing.view();
  const doc::BlockIndex* entry = drawing.scope_entry();
  // Every block lies in one scope and every route in one: the parts of the
  // scopes add up to the document's whole at most.
  const std::uint64_t part = entry == nullptr ? 0 : entry->blocks.size() + entry->routes.size();
  const std::uint64_t whole = view.document.blocks().size() + view.document.routes().size();
  return router::free_share(part, whole);
}

ShapeList shapes_near(const DrawingView& drawing, const router::Region& near, const Overrides& overrides) {
  std::vector<model::ShapeId> ids = shapes_meeting(routing_scene(drawing), near);
  for (const auto& [id, _] : overrides.rects) ids.push_back(id);
  for (const SlotOverride& slot : overrides.slots) {
    if (const auto id = drawing.pin_shape(slot.pin)) ids.push_back(*id);
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  ShapeList shapes;
  shapes.reserve(ids.size());
  for (model::ShapeId id : ids) {
    if (auto shape = routing_shape(drawing, id)) shapes.emplace_back(id, *std::move(shape));
  }
  return shapes;
}

void add_shapes(router::ChannelLatticeBuilder& builder,
                std::span<const std::pair<model::ShapeId, model::ShapeRef>> shapes, const Overrides& overrides) {
  auto rect_of = [&](model::ShapeId id, const model::ShapeRef& shape) {
    const geom::Rect* given = overrides.rect_of(id);
    return given != nullptr ? *given : shape.gui_rect();
  };
  // The seeds counted first, so that they take their room once.
  {
    std::size_t taken = 0;
    std::size_t pins = 0;
    for (const auto& [id, shape] : shapes) {
      const geom::Rect rect = rect_of(id, shape);
      taken += builder.takes_block(rect.min.x, rect.min.y, rect.max.x, rect.max.y);
      pin_anchors(shape, rect, overrides, [&](geom::Pos2) { ++pins; });
    }
    builder.reserve(taken, pins);
  }
  for (const auto& [id, shape] : shapes) {
    const geom::Rect rect = rect_of(id, shape);
    builder.add_block(rect.min.x, rect.min.y, rect.max.x, rect.max.y);
    pin_anchors(shape, rect, overrides, [&](geom::Pos2 anchor) {
      const Point p = pin_seed(rect, anchor);
      builder.seeds.push_back(router::ChannelSeed{p.x, p.y, router::costs::SEED, false});
    });
  }
}

namespace {

router::ChannelLatticeBuilder builder_within(const DrawingView& drawing, const HealScope& scope,
                                             const Overrides& overrides, std::span<const Point> extra) {
  const router::Region bounds = lattice_bounds(scope);
  router::ChannelLatticeBuilder builder(bounds);
  builder.free = scope_free_parts(drawing);
  // The builder drops every block and seed outside a region: only the
  // shapes near it are asked.
  add_shapes(builder,
             std::holds_alternative<heal_scope::WholeScope>(scope) ? routing_shapes(drawing)
                                                                    : shapes_near(drawing, bounds, overrides),
             overrides);
  builder.endpoints.insert(builder.endpoints.end(), extra.begin(), extra.end());
  return builder;
}

}  // namespace

router::ClosedRouter build_router_within(const DrawingView& drawing, const HealScope& scope, const Overrides& overrides,
                                         std::span<const Point> extra) {
  return builder_within(drawing, scope, overrides, extra).build_closed();
}

namespace {

// Each point once, where it first comes. A point seeded twice lays the
// same channels as once, so the lattice is the same either way; but every
// endpoint earns the job's searches an allowance, and many wires between
// the same two pins must not earn what as many distinct ends would (their
// searches, each round the courses of all before it, would then grow with
// the square of the wires).
std::vector<Point> distinct_points(std::vector<Point> points) {
  std::vector<Point> sorted = points;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (sorted.size() == points.size()) return points;
  std::vector<bool> taken(sorted.size(), false);
  std::erase_if(points, [&](const Point& p) {
    const auto at = static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), p) - sorted.begin());
    if (taken[at]) return true;
    taken[at] = true;
    return false;
  });
  return points;
}

// The lattice of a healing pass, seeded with `seeds` (seeds_within), each
// point once (distinct_points), whose searches may take
// `allowance(inputs, free)` states, the free part the scope's share, or
// none (and nothing built) where that is none.
template <class Allowance>
std::optional<router::ClosedRouter> weighed_lattice(const DrawingView& drawing, const HealScope& scope,
                                                    const ClosedContext& context, const doc::IdSet<RouteId>& healing,
                                                    std::span<const Point> seeds, Allowance&& allowance) {
  std::optional<router::ClosedRouter> built;
  {
    base::Span span(base::Level::Info, ROUTING_TARGET, "closed_build", "seeds={} region={}", seeds.size(),
                    debug_string(scope));
    router::ChannelLatticeBuilder builder =
        builder_within(drawing, scope, context.overrides, distinct_points({seeds.begin(), seeds.end()}));
    const std::uint64_t states = allowance(builder.inputs(), builder.free.states);
    if (states == 0) return std::nullopt;
    // Healing only searches: what the lattice is built from goes as soon
    // as it is built, before the searches grow their buffers.
    builder.keep_seeds = false;
    built.emplace(std::move(builder).build_closed());
    built->drop_build_inputs();
    built->allow_states(states);
  }
  router::ClosedRouter& router = *built;
  const auto& geometries = drawing.presentation().route_geometry;
  // Only an edge with both ends on the lattice's nodes weighs on it, and
  // every node lies inside the lattice's bounds: a regional lattice asks the
  // courses filed near its bounds, not every wire of the scope.
  std::vector<RouteId> weighing;
  if (std::holds_alternative<heal_scope::Within>(scope)) {
    geometries.courses_near(lattice_bounds(scope), weighing);
    std::erase_if(weighing, [&](RouteId id) { return !context.takes_part(id); });
  } else {
    weighing = context.routes();
  }
  for (RouteId id : weighing) {
    if (healing.contains(id)) continue;
    const RouteGeometry* g = geometries.find(id);
    if (g == nullptr) continue;
    for (const auto& [_, edge] : g->edges) {
      router.add_wire_cost(widget::to_point(edge.from), widget::to_point(edge.to), router::costs::WIRE);
    }
  }
  return built;
}

// The lattice of a pass after passes that searched `searched`: its
// searches may take a job's allowance on it less those states. None, and
// no lattice built, when that leaves nothing.
std::optional<router::ClosedRouter> pass_lattice(const DrawingView& drawing, const HealScope& scope,
                                                 const ClosedContext& context, const doc::IdSet<RouteId>& healing,
                                                 std::span<const Point> seeds, const HealSearched& searched) {
  return weighed_lattice(drawing, scope, context, healing, seeds, [&](std::size_t inputs, std::uint64_t free) {
    const std::uint64_t job = router::job_states(inputs, free);
    return job > searched.states ? job - searched.states : 0;
  });
}

// The whole scope's lattice of a pass whose building was put off until a
// leg needed it, as pass_lattice builds it. Put off only where the passes
// before left it something to search: `why` says who made sure.
router::ClosedRouter whole_pass_lattice(const DrawingView& drawing, const ClosedContext& context,
                                        const doc::IdSet<RouteId>& healing, const HealSearched& searched,
                                        std::string_view why) {
  std::optional<router::ClosedRouter> built = pass_lattice(
      drawing, heal_scope::WholeScope{}, context, healing, seeds_within(drawing, context, heal_scope::WholeScope{}),
      searched);
  if (!built) base::unreachable(why);
  return *std::move(built);
}

}  // namespace

router::ClosedRouter healing_lattice(const DrawingView& drawing, const HealScope& scope, const ClosedContext& context,
                                     const doc::IdSet<RouteId>& healing) {
  return *weighed_lattice(drawing, scope, context, healing, seeds_within(drawing, context, scope),
                          [](std::size_t inputs, std::uint64_t free) { return router::job_states(inputs, free); });
}

namespace {

// A step count moved by `by`, kept inside 32 bits.
std::int32_t moved(std::int32_t v, std::int32_t by) noexcept { return shifted_clamped(v, by); }

// The whole scope's lattice of a healing pass before it is built: each line
// found from the shapes near it (a row's blocks, moat seeds and pin seeds
// all come from shapes within six steps of it, as the scene's reach boxes
// tell) and the pass's endpoints on it; the blocks near a segment likewise.
// Built as pass_lattice builds it.
class WholeScopePending : public router::PendingLattice {
 public:
  // `anchors`: the context's anchors inside the whole scope's bounds.
  WholeScopePending(const DrawingView& drawing, const ClosedContext& context, doc::IdSet<RouteId> healing,
                    std::vector<Point> anchors, HealSearched searched)
      : drawing_(drawing),
        context_(context),
        healing_(std::move(healing)),
        anchors_(std::move(anchors)),
        searched_(searched) {}

  std::span<const router::ChannelSpan> row(std::int32_t y) override {
    return line(router::LineAxis::Row, y, rows_);
  }
  std::span<const router::ChannelSpan> column(std::int32_t x) override {
    return line(router::LineAxis::Column, x, columns_);
  }
  void blocks_near(const router::Region& area, std::vector<router::Block>& out) override {
    router::ChannelLatticeBuilder part(router::WHOLE_SCOPE_REGION);
    add_shapes(part, shapes_near(drawing_, area, context_.overrides), context_.overrides);
    out.insert(out.end(), part.blocks.begin(), part.blocks.end());
  }
  router::ClosedRouter build() override {
    // Made only where the pass's allowance cannot run out: see pass_router.
    return whole_pass_lattice(drawing_, context_, healing_, searched_,
                              "a whole-scope pass with nothing left to search was deferred");
  }

 private:
  using Lines = std::unordered_map<std::int32_t, std::vector<router::ChannelSpan>>;

  std::span<const router::ChannelSpan> line(router::LineAxis axis, std::int32_t at, Lines& lines) {
    if (const auto it = lines.find(at); it != lines.end()) return it->second;
    const bool row = axis == router::LineAxis::Row;
    const router::Region whole = router::WHOLE_SCOPE_REGION;
    const router::Region near = row ? router::Region{whole.x0, whole.x1, moved(at, -6), moved(at, 6)}
                                    : router::Region{moved(at, -6), moved(at, 6), whole.y0, whole.y1};
    router::ChannelLatticeBuilder part(whole);
    add_shapes(part, shapes_near(drawing_, near, context_.overrides), context_.overrides);
    std::vector<router::LineSeed> seeds;
    for (const router::ChannelSeed& s : part.seeds) {
      if (s.vertical != row && (row ? s.y : s.x) == at) seeds.push_back({row ? s.x : s.y, s.cost});
    }
    // The endpoints on the line: anchors, and the waypoints of the routes
    // the scene files on it (reading every route's waypoints would cost a
    // pass over the scope's wires for the few lines a pass asks).
    std::vector<Point> endpoints;
    for (const Point& p : anchors_) {
      if ((row ? p.y : p.x) == at) endpoints.push_back(p);
    }
    const router::Region on_line =
        row ? router::Region{whole.x0, whole.x1, at, at} : router::Region{at, at, whole.y0, whole.y1};
    waypoint_seeds(drawing_, context_, waypoint_routes_meeting(drawing_, context_, on_line), on_line, endpoints);
    for (const Point& p : endpoints) seeds.push_back({row ? p.x : p.y, router::costs::SEED});
    std::vector<router::ChannelSpan> pieces;
    router::line_pieces(axis, at, part.blocks, seeds, whole, pieces);
    return lines.emplace(at, std::move(pieces)).first->second;
  }

  const DrawingView& drawing_;
  const ClosedContext& context_;
  doc::IdSet<RouteId> healing_;
  std::vector<Point> anchors_;
  HealSearched searched_;
  // Node-based: a line found later leaves the others where they are.
  Lines rows_;
  Lines columns_;
};

// The router of a pass: on the whole scope, one that builds its lattice only
// when a leg must search, since most wires left over by the regional pass
// end where no channel can (beside a block that a neighbour's channels stop
// at) and fall back without it. Deferred only where the pass's allowance
// is sure to be left: the lattice holds at least two inputs per endpoint.
std::optional<router::ClosedRouter> pass_router(const DrawingView& drawing, const HealScope& scope,
                                                const ClosedContext& context, const doc::IdSet<RouteId>& healing,
                                                const HealSearched& searched) {
  if (std::holds_alternative<heal_scope::WholeScope>(scope)) {
    // The anchors alone, each once, count no more inputs than every
    // endpoint once: an allowance sure to be left with them is left with
    // all of them.
    std::vector<Point> anchors;
    anchor_seeds(context, lattice_bounds(scope), anchors);
    anchors = distinct_points(std::move(anchors));
    if (searched.states < router::job_states(2 * anchors.size(), scope_free_parts(drawing).states)) {
      return router::ClosedRouter::deferred(
          std::make_unique<WholeScopePending>(drawing, context, healing, std::move(anchors), searched));
    }
  }
  return pass_lattice(drawing, scope, context, healing, seeds_within(drawing, context, scope), searched);
}

// The DEBUG event "pass_unbuilt" when a pass answered every leg without
// building its lattice.
void note_unbuilt(const router::ClosedRouter& router, std::size_t items) {
  if (router.pending()) {
    base::event_with_fields(base::Level::Debug, ROUTING_TARGET, "pass_unbuilt", "wires={}", items);
  }
}

// The whole scope's lattice of a healing pass read as the lines of the
// context's routes (ScopeLines), where those are its lines: no override
// moves a shape or a pin, and every point that seeds those lines seeds the
// pass too. The pass's further seeds are laid over them; the pass counts
// each seed once where the lines count every wire end and waypoint, so its
// inputs are theirs less two for each repeat.
class PassLines final : public router::LineSource {
 public:
  PassLines(LineSource& lines, std::size_t repeats) : lines_(lines), repeats_(repeats) {}

  std::span<const router::ChannelSpan> pieces(router::LineAxis axis, std::int32_t line) override {
    return lines_.pieces(axis, line);
  }
  std::optional<router::ChannelSpan> channel_through(router::LineAxis axis, std::int32_t line,
                                                     std::int32_t at) override {
    return lines_.channel_through(axis, line, at);
  }
  std::optional<std::int32_t> next_lit(router::LineAxis axis, std::int64_t from, bool ascending) override {
    return lines_.next_lit(axis, from, ascending);
  }
  bool blocked(Point from, Point to) override { return lines_.blocked(from, to); }
  bool hugs(Point from, Point to) override { return lines_.hugs(from, to); }
  std::size_t inputs() override { return lines_.inputs() - 2 * repeats_; }
  std::size_t inputs_at_least() override { return lines_.inputs_at_least() - 2 * repeats_; }
  // Fewer inputs allow fewer crossings: counted again where any repeat.
  bool oversized() override {
    if (repeats_ == 0) return lines_.oversized();
    if (!oversized_) oversized_ = router::oversized_by_count(*this);
    return *oversized_;
  }
  std::size_t free_crossings() override { return lines_.free_crossings(); }
  std::size_t lit_bound(router::LineAxis axis) override { return lines_.lit_bound(axis); }

 private:
  LineSource& lines_;
  std::size_t repeats_;
  std::optional<bool> oversized_;
};

// The courses weighing on a pass: the context's routes not being healed,
// as weighed_lattice lays them.
class PassCourses final : public router::WireSource {
 public:
  PassCourses(const DrawingView& drawing, const ClosedContext& context, const doc::IdSet<RouteId>& healing)
      : drawing_(drawing), context_(context), healing_(healing) {}

  void runs_meeting(const router::Region& box, std::vector<router::WireRun>& out) override {
    const auto& geometries = drawing_.presentation().route_geometry;
    if (!bent_) {
      // add_wire_cost walks a bent edge along its first end's line as far
      // as the lit run goes, which can reach any window: such edges are
      // listed always. Found when a window first asks, as a pass whose
      // legs all end off the lattice asks for none.
      bent_.emplace();
      for (RouteId id : context_.routes()) {
        if (healing_.contains(id)) continue;
        const RouteGeometry* g = geometries.find(id);
        if (g == nullptr) continue;
        for (const auto& [_, edge] : g->edges) {
          if (edge.from.x != edge.to.x && edge.from.y != edge.to.y) {
            bent_->emplace_back(widget::to_point(edge.from), widget::to_point(edge.to));
          }
        }
      }
    }
    near_.clear();
    geometries.courses_near(box, near_);
    for (RouteId id : near_) {
      if (!context_.takes_part(id) || healing_.contains(id)) continue;
      const RouteGeometry* g = geometries.find(id);
      if (g == nullptr) continue;
      for (const auto& [_, edge] : g->edges) {
        // The bent ones come below, once.
        if (edge.from.x != edge.to.x && edge.from.y != edge.to.y) continue;
        out.emplace_back(widget::to_point(edge.from), widget::to_point(edge.to));
      }
    }
    out.insert(out.end(), bent_->begin(), bent_->end());
  }
  router::Cost amount() const noexcept override { return router::costs::WIRE; }

 private:
  const DrawingView& drawing_;
  const ClosedContext& context_;
  const doc::IdSet<RouteId>& healing_;
  std::optional<std::vector<router::WireRun>> bent_;
  std::vector<RouteId> near_;
};

// The pass's lattice built as pass_lattice builds it, for a leg whose
// window grows too large.
class PassWhole final : public router::WholeLattice {
 public:
  PassWhole(const DrawingView& drawing, const ClosedContext& context, const doc::IdSet<RouteId>& healing,
            HealSearched searched)
      : drawing_(drawing), context_(context), healing_(healing), searched_(searched) {}

  router::ClosedRouter build() override {
    // Made only where the pass has something left to search: see window_pass.
    return whole_pass_lattice(drawing_, context_, healing_, searched_,
                              "a whole-scope pass with nothing left to search was searched in windows");
  }

 private:
  const DrawingView& drawing_;
  const ClosedContext& context_;
  const doc::IdSet<RouteId>& healing_;
  HealSearched searched_;
};

// A whole-scope pass searched in windows of its lattice.
struct WindowPass {
  WindowPass(const DrawingView& drawing, const ClosedContext& context, const doc::IdSet<RouteId>& healing,
             HealSearched searched, std::unique_ptr<ScopeLines> lines_of_routes, std::span<const Point> extra,
             std::size_t repeats)
      : scope(std::move(lines_of_routes)),
        seeded(*scope, extra),
        lines(seeded, repeats),
        courses(drawing, context, healing),
        whole(drawing, context, healing, searched),
        router(lines, &courses, &whole) {}

  std::unique_ptr<ScopeLines> scope;
  router::SeededLines seeded;
  PassLines lines;
  PassCourses courses;
  PassWhole whole;
  router::WindowRouter router;
};

// The whole-scope pass in windows, its job started with what the passes
// before searched taken off: none where its lattice is not the lines of
// the context's routes with further seeds; null where those passes left it
// nothing to search, and so it is not made.
std::optional<std::unique_ptr<WindowPass>> window_pass(const DrawingView& drawing, const ClosedContext& context,
                                                       const doc::IdSet<RouteId>& healing,
                                                       const HealSearched& searched) {
  if (!context.overrides.rects.empty() || !context.overrides.slots.empty()) return std::nullopt;
  base::Span span(base::Level::Info, ROUTING_TARGET, "heal_lines");
  const router::Region whole = router::WHOLE_SCOPE_REGION;
  std::vector<Point> pass = seeds_within(drawing, context, heal_scope::WholeScope{});
  std::sort(pass.begin(), pass.end());
  pass.erase(std::unique(pass.begin(), pass.end()), pass.end());
  // Over every wire of the scope the lines take the wire ends the scene
  // keeps, instead of looking up both pins of each wire again.
  const doc::BlockIndex* entry = drawing.scope_entry();
  const bool every_route = context.scope_route_ids && entry != nullptr && *context.scope_route_ids == entry->routes;
  auto scope = every_route ? std::make_unique<ScopeLines>(drawing)
                            : std::make_unique<ScopeLines>(drawing, context.routes());
  std::vector<Point> lines = scope->seeds_of_routes();
  // The lines count a seed beyond the bounds, which a pass drops.
  if (!std::all_of(lines.begin(), lines.end(), [&](const Point& p) { return whole.contains(p.x, p.y); })) {
    return std::nullopt;
  }
  std::sort(lines.begin(), lines.end());
  const std::size_t offered = lines.size();
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  if (!std::includes(pass.begin(), pass.end(), lines.begin(), lines.end())) return std::nullopt;
  std::vector<Point> extra;
  std::set_difference(pass.begin(), pass.end(), lines.begin(), lines.end(), std::back_inserter(extra));
  const router::FreeParts free = scope_free_parts(drawing);
  auto made = std::make_unique<WindowPass>(drawing, context, healing, searched, std::move(scope), extra,
                                           offered - lines.size());
  // The inputs are counted (every shape of the scope read) only where the
  // seeds' part of them may not leave anything.
  if (searched.states >= router::job_states(made->lines.inputs_at_least(), free.states) &&
      searched.states >= router::job_states(made->lines.inputs(), free.states)) {
    return nullptr;
  }
  made->router.start_job(free.states, searched.states);
  return made;
}

// Rebuilds each item on the router, writing its course into the
// presentation and its waypoints into `results` when given; answers those
// that fell back.
template <class Router>
std::vector<Deferred> rebuild_items(const DrawingView& drawing, present::Presentation& presentation,
                                    const Obstacles& obstacles, std::span<const Deferred> items,
                                    bool tolerate_crossings, Router& router,
                                    std::map<RouteId, std::vector<Waypoint>>* results) {
  std::vector<Deferred> leftover;
  for (const Deferred& item : items) {
    RouteGeometry geometry = course_copy(drawing, item.route);
    auto rebuilt =
        widget::reconstruct_legs(item.waypoints, geometry, item.ends, obstacles, tolerate_crossings, &router);
    if (!rebuilt) base::unreachable("a lattice was given");
    presentation.route_geometry.set(item.route, std::move(geometry));
    if (results != nullptr) results->insert_or_assign(item.route, std::move(rebuilt->waypoints));
    if (rebuilt->fallback) leftover.push_back(item);
  }
  return leftover;
}

std::vector<Deferred> heal_deferred(const DrawingView& drawing, present::Presentation& presentation,
                                    const ClosedContext& context, const Obstacles& obstacles, const HealScope& scope,
                                    std::span<const Deferred> items, bool tolerate_crossings, HealSearched& searched,
                                    std::map<RouteId, std::vector<Waypoint>>* results) {
  const doc::IdSet<RouteId> healing = healing_set(items, [](const Deferred& d) { return d.route; });
  if (std::holds_alternative<heal_scope::WholeScope>(scope)) {
    if (std::optional<std::unique_ptr<WindowPass>> pass = window_pass(drawing, context, healing, searched)) {
      if (*pass == nullptr) return std::vector<Deferred>(items.begin(), items.end());
      router::WindowRouter& router = (*pass)->router;
      std::vector<Deferred> leftover =
          rebuild_items(drawing, presentation, obstacles, items, tolerate_crossings, router, results);
      searched.states += router.states_taken();
      if (!router.stats().handed_over) {
        base::event_with_fields(base::Level::Debug, ROUTING_TARGET, "pass_unbuilt", "wires={}", items.size());
      }
      return leftover;
    }
  }
  std::optional<router::ClosedRouter> router = pass_router(drawing, scope, context, healing, searched);
  if (!router) return std::vector<Deferred>(items.begin(), items.end());
  const std::uint64_t before = router->search_buffers().taken_total;
  std::vector<Deferred> leftover =
      rebuild_items(drawing, presentation, obstacles, items, tolerate_crossings, *router, results);
  searched.states += router->search_buffers().taken_total - before;
  note_unbuilt(*router, items.size());
  return leftover;
}

}  // namespace

router::JobLines scratch_lines(const DrawingView& drawing) {
  const Overrides none;
  return router::JobLines(
      builder_within(drawing, heal_scope::WholeScope{}, none, route_seeds(drawing, drawing.scope_route_ids())));
}

router::ClosedRouter scratch_closed_router(const DrawingView& drawing, std::span<const Point> extra) {
  const std::vector<RouteId> ids = drawing.scope_route_ids();
  const Overrides none;
  std::vector<Point> seeds = route_seeds(drawing, ids);
  seeds.insert(seeds.end(), extra.begin(), extra.end());
  router::ClosedRouter router = build_router_within(drawing, heal_scope::WholeScope{}, none, seeds);
  const auto& geometries = drawing.presentation().route_geometry;
  for (RouteId id : ids) {
    const RouteGeometry* g = geometries.find(id);
    if (g == nullptr) continue;
    for (const auto& [_, edge] : g->edges) {
      router.add_wire_cost(widget::to_point(edge.from), widget::to_point(edge.to), router::costs::WIRE);
    }
  }
  return router;
}

std::optional<std::pair<geom::Rect, std::vector<router::RouterDebugMark>>> healing_bound(
    const DrawingView& drawing, const Foreground& foreground) {
  const std::vector<RouteId> ids = drawing.scope_route_ids();
  ClosedContext context;
  doc::IdSet<RouteId> healing;
  std::vector<Point> points;
  const auto& document = drawing.view().document;
  for (RouteId id : ids) {
    if (!foreground.disturbed.contains(id)) continue;
    const auto ends = route_ends(drawing, id);
    if (!ends) continue;
    healing.insert(id);
    context.anchors.push_back(AnchorEntry{model::to_canvas(widget::to_grid(ends->from)), id,
                                          model::to_canvas(widget::to_grid(ends->to))});
    points.push_back(ends->from);
    points.push_back(ends->to);
    if (const auto* route = document.route(id)) {
      for (const Waypoint& w : route->waypoints) points.push_back(widget::to_point(w.pos));
    }
  }
  if (context.anchors.empty()) return std::nullopt;
  context.route_ids = ids;
  const geom::Rect region = healing_region(points);
  const router::ClosedRouter router = healing_lattice(drawing, heal_scope::Within{region}, context, healing);
  return std::pair{region, router.debug_marks()};
}

std::vector<Deferred> heal_settle(const DrawingView& drawing, present::Presentation& presentation,
                                  const ClosedContext& context, const Obstacles& obstacles, const HealScope& scope,
                                  std::span<const Deferred> items, HealSearched& searched,
                                  std::map<RouteId, std::vector<Waypoint>>& results) {
  return heal_deferred(drawing, presentation, context, obstacles, scope, items, false, searched, &results);
}

std::vector<Deferred> heal_reconstruct(const DrawingView& drawing, present::Presentation& presentation,
                                       const ClosedContext& context, const Obstacles& obstacles,
                                       const HealScope& scope, std::span<const Deferred> items,
                                       HealSearched& searched) {
  return heal_deferred(drawing, presentation, context, obstacles, scope, items, true, searched, nullptr);
}

std::vector<PreviewItem> heal_preview(Drawing& drawing, const ClosedContext& context, const HealScope& scope,
                                      std::span<const PreviewItem> items, HealSearched& searched) {
  std::optional<router::ClosedRouter> lattice = pass_router(
      drawing, scope, context, healing_set(items, [](const PreviewItem& p) { return p.first; }), searched);
  if (!lattice) return std::vector<PreviewItem>(items.begin(), items.end());
  router::ClosedRouter& router = *lattice;
  const std::uint64_t before = router.search_buffers().taken_total;
  std::vector<PreviewItem> leftover;
  for (const PreviewItem& item : items) {
    const auto& [id, rerouting] = item;
    RouteGeometry geometry = course_copy(drawing, id);
    const bool fell_back =
        rerouting.translate
            ? widget::reroute_preview_closed(rerouting.waypoints, geometry, rerouting.ends, *rerouting.translate,
                                                 router)
            : widget::reroute_preview_excluding(rerouting.waypoints, geometry, rerouting.ends,
                                                    dropped_of(context, id), router);
    drawing.presentation().route_geometry.set(id, std::move(geometry));
    if (fell_back) leftover.push_back(item);
  }
  searched.states += router.search_buffers().taken_total - before;
  note_unbuilt(router, items.size());
  return leftover;
}

}  // namespace tavrendol::editor::widget
