#pragma once
// Healing: re-solving the wires whose legs cannot all be laid straight, and
// the wires a drag disturbs, on a lattice built for the occasion. The lattice
// holds the scope's blocks, a channel beside every pin and through every
// anchor and waypoint that matters, and a surcharge of 10.0 per step on the
// courses of every other wire, so that healed wires keep off them. A wire
// never pays for its own old course.
//
// Healing runs twice at most: first on a lattice limited to the region
// around the wires to heal (their ends and waypoints, twelve grid steps of
// margin), then on the whole scope for the wires that still fell back to an
// L-shaped course there. What falls back on the whole scope keeps its L.
//
// The two passes search as one routing job on the whole scope's lattice
// (router::job_states of its inputs, with the scope's share of the free
// part, scope_free_parts): the regional pass within a job on its own
// lattice, the whole-scope pass within what that job on the whole scope's
// lattice leaves. A pass left nothing is not made, and its wires keep the
// courses the regional pass laid. So healing one scope costs at most what
// one job on that scope may, whatever the other scopes hold or the order
// they are healed in: a document of many small scopes, each of whose wires
// must go round all of its blocks, costs in proportion to its size, and a
// scope's courses never depend on the scopes healed before it.
//
// Also here: the whole-scope lattice on which the route tool lays a new
// wire among the existing ones, and the regional lattice's diagnostics.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/log.hpp"
#include "doc/id_set.hpp"
#include "editor/widget/closed_routing.hpp"
#include "geom/rect.hpp"
#include "router/router.hpp"

namespace tavrendol::editor::widget {

namespace heal_scope {
// The whole scope: lattice bounds ±2^27 on both axes.
struct WholeScope {
  friend constexpr bool operator==(WholeScope, WholeScope) = default;
};
// A canvas rectangle.
struct Within {
  geom::Rect rect;
  friend constexpr bool operator==(const Within&, const Within&) = default;
};
}  // namespace heal_scope

// Where a lattice is built, the two cases in their fixed order.
using HealScope = std::variant<heal_scope::WholeScope, heal_scope::Within>;

// "WholeScope", or "Within(" + the rectangle's text form + ")".
std::string debug_string(const HealScope& scope);

// The inclusive lattice bounds: for a rectangle its corners on the lattice,
// each axis ordered low to high.
router::Region lattice_bounds(const HealScope& scope) noexcept;

// The canvas box of the points (× 15), NaN never replacing a bound, grown by
// 180 on every side; (−180, −180) to (180, 180) without points.
geom::Rect healing_region(std::span<const router::Point> points);

// The points a region is taken over: each item's two ends, then its
// waypoints.
std::vector<router::Point> region_points(std::span<const Deferred> items);
// For previews: the ends, then the stored waypoints without the dropped
// ones, shifted by the route's translation.
std::vector<router::Point> region_points(const drawing::DrawingView& drawing, const ClosedContext& context,
                                         std::span<const PreviewItem> items);

// The lattice points to seed as endpoints: every anchor of the context,
// then every kept waypoint (shifted by its route's translation) of the
// context's routes; only those inside the scope's bounds. Duplicates stay.
std::vector<router::Point> seeds_within(const drawing::DrawingView& drawing, const ClosedContext& context,
                                        const HealScope& scope);

// The share of the free parts of the routing allowances (router::FreeParts)
// that the drawing's scope routes within: in proportion to its blocks and
// routes among all of the document's. Every lattice built for the scope,
// and every job on it, has that share, whether the whole document is
// presented or one wire of the scope re-routed in a frame, so a scope routes
// alike whatever else is routed before it or after, and a pass over every
// scope of a document shares the free parts once. A document of one scope
// gives it all of them.
router::FreeParts scope_free_parts(const drawing::DrawingView& drawing);

// A lattice over the routing shapes (the overrides' rectangles first), with
// a cost-0 channel two steps out of every pin and the extra endpoints.
router::ClosedRouter build_router_within(const drawing::DrawingView& drawing, const HealScope& scope,
                                         const Overrides& overrides, std::span<const router::Point> extra);

// The lattice of a healing pass: seeded from the context, every context
// route outside `healing` that has a course weighing 10.0 per step on it.
// It keeps only what searching reads: no seeds or channel tables (see
// ClosedRouter::drop_build_inputs).
router::ClosedRouter healing_lattice(const drawing::DrawingView& drawing, const HealScope& scope,
                                     const ClosedContext& context, const doc::IdSet<doc::RouteId>& healing);

// What the passes of one healing have searched so far, in states.
struct HealSearched {
  std::uint64_t states = 0;
};

// The whole-scope lattice on which a new wire is laid among the existing
// ones: every route's anchors and waypoints, then the extra endpoints,
// seeded; every course weighing on it.
router::ClosedRouter scratch_closed_router(const drawing::DrawingView& drawing, std::span<const router::Point> extra);

using ShapeList = std::vector<std::pair<model::ShapeId, model::ShapeRef>>;

// The shapes that can add anything to a lattice whose blocks and seeds are
// cut to `near`: those that reach into it, and those the overrides move or
// whose pins they move, in routing-shape order.
ShapeList shapes_near(const drawing::DrawingView& drawing, const router::Region& near, const Overrides& overrides);
// Each shape's block with its moats and a channel seed beside each pin.
void add_shapes(router::ChannelLatticeBuilder& builder,
                std::span<const std::pair<model::ShapeId, model::ShapeRef>> shapes, const Overrides& overrides);

// The lines of the lattice scratch_closed_router builds without any extra
// endpoint, read unbuilt: a window search over them, with the extra
// endpoints laid over them (router::SeededLines), routes as that lattice.
router::JobLines scratch_lines(const drawing::DrawingView& drawing);

// The region and lattice marks of the regional lattice that healing the
// foreground's disturbed routes would build; none when none of them is
// anchored.
std::optional<std::pair<geom::Rect, std::vector<router::RouterDebugMark>>> healing_bound(
    const drawing::DrawingView& drawing, const Foreground& foreground);

// The bodies: each builds one lattice for the scope, whose searches may take
// a job's allowance on it less what the passes before searched (none built
// when that leaves nothing), handles its items in order, adds the states it
// searched to `searched`, and answers those that still fell back. Without a
// lattice it handles nothing: every item keeps the course it has, and is
// answered. On the whole scope the lattice is built only where it must be:
// where no override moves a shape or a pin and the context's routes seed
// no fewer points than their own lines hold, settling and presenting search
// each leg on windows of those lines (router::WindowRouter), building the
// lattice only for a window grown too large; otherwise it is built once a
// leg must search, a pass whose legs all end where the lattice has no node
// answering from the lines through those ends. Either way the courses and
// fallbacks are the built lattice's, and a pass that built nothing says so
// (the DEBUG event "pass_unbuilt", its field the wires given). Settling and
// presenting write the courses into `presentation`, the one the view reads.
//
// Settling: rebuilds without tolerating crossings; the new waypoints go into
// `results` (a later entry for a route replaces an earlier one).
std::vector<Deferred> heal_settle(const drawing::DrawingView& drawing, present::Presentation& presentation,
                                  const ClosedContext& context, const Obstacles& obstacles, const HealScope& scope,
                                  std::span<const Deferred> items, HealSearched& searched,
                                  std::map<doc::RouteId, std::vector<doc::Waypoint>>& results);
// Presenting: tolerates crossings; only the course stays.
std::vector<Deferred> heal_reconstruct(const drawing::DrawingView& drawing, present::Presentation& presentation,
                                       const ClosedContext& context, const Obstacles& obstacles,
                                       const HealScope& scope, std::span<const Deferred> items,
                                       HealSearched& searched);
// Previewing: a translated route is shifted whole, any other re-solved
// without its dropped waypoints.
std::vector<PreviewItem> heal_preview(drawing::Drawing& drawing, const ClosedContext& context, const HealScope& scope,
                                      std::span<const PreviewItem> items, HealSearched& searched);

// The lattice point of a canvas position.
router::Point lattice(geom::Pos2 p) noexcept;
// A copy of the route's course to rebuild in place, empty when it has none.
model::RouteGeometry course_copy(const drawing::DrawingView& drawing, doc::RouteId id);

// The two passes: `body(scope, items, searched)` in the region, then, when
// anything fell back, on the whole scope for those, inside the span
// "heal_whole_scope"; what falls back there keeps its fallback course.
// Then the DEBUG event "healed", its fields the wires given, those that
// still fell back and the states searched ("wires=3 fell_back=1
// states=800").
template <class Item, class Body>
void heal(std::vector<Item> items, const geom::Rect& region, Body&& body) {
  HealSearched searched;
  std::vector<Item> leftover = body(HealScope{heal_scope::Within{region}}, std::span<const Item>(items), searched);
  if (!leftover.empty()) {
    base::Span span(base::Level::Info, ROUTING_TARGET, "heal_whole_scope", "wires={}", leftover.size());
    leftover = body(HealScope{heal_scope::WholeScope{}}, std::span<const Item>(leftover), searched);
  }
  base::event_with_fields(base::Level::Debug, ROUTING_TARGET, "healed", "wires={} fell_back={} states={}",
                          items.size(), leftover.size(), searched.states);
}

}  // namespace tavrendol::editor::widget
