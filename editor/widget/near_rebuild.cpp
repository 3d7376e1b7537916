// Rebuilding the cached courses of the scope's routes that reach an area,
// for the presentation's refresh: straight from each route's waypoints where
// that is clear, healed on a lattice otherwise (editor/widget/healing.hpp).
//
// A rebuild near a change notes, on each course it passes, the routing scene
// under which its straight rebuild laid it; the presentation's note cover
// (editor/present/note_cover.hpp) remembers which areas were passed whole, so
// that a later rebuild inside one visits only the routes whose course may
// change there.

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/log.hpp"
#include "base/sat.hpp"
#include "editor/drawing/services.hpp"
#include "editor/model/units.hpp"
#include "editor/present/note_cover.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/healing.hpp"
#include "editor/widget/routing_scene.hpp"
#include "router/router.hpp"

namespace tavrendol::editor::widget {

using doc::RouteId;
using doc::Waypoint;
using drawing::Drawing;
using drawing::DrawingView;
using model::ShapeId;

namespace {

using model::RouteReach;
using model::RouteGeometry;
using router::Point;

// What the view's document changed against the document its routing scene
// was built for, as far as a straight rebuild of a course can tell: the
// routes whose records differ, and per differing shape the lattice box of
// its rectangle and pin seeds in either document, grown by two steps.
//
// A straight rebuild of a route reads the route's record, the anchors of
// its two pins (each from its pin's record and the shape holding the pin,
// which lies within its shape's box) and whether each leg hugs a block (a
// block within a step of the leg, which lies inside the box of the course
// and the waypoints). So when the record is the same in both documents and
// no changed shape's box meets that box, the rebuild reads the same in both
// and lays the same course: the straight rebuild under the scene's
// document, once noted on a course, is the rebuild under the view's.
class SceneChanges {
 public:
  SceneChanges(const DrawingView& drawing, const SceneView& view) : serial_(view.scene->serial) {
    routes_ = view.touched_routes;
    boxes_.reserve(2 * view.touched.size());
    for (ShapeId id : view.touched) {
      if (const auto i = view.scene->index_of(id)) add(view.scene->reach[*i]);
      if (const auto shape = routing_shape(drawing, id)) add(reach_box(*shape));
    }
  }

  // Whether the course carries a note for this scene and route that still
  // holds here: then the route's straight rebuild lays the course itself.
  bool keeps(const RouteGeometry& course, RouteId id) const {
    if (serial_ == 0) return false;
    const model::LaidNote::Box* box = course.laid.box_for(serial_, id.value);
    return box != nullptr && clear_of(id, *box);
  }

  std::uint64_t serial() const noexcept { return serial_; }
  std::span<const RouteId> routes() const noexcept { return routes_; }
  // Calls f(region) with each changed shape's box, grown as the notes are
  // tried against it, clamped to the lattice's range.
  template <class F>
  void each_box(F&& f) const {
    for (const Wide& b : boxes_) {
      f(router::Region{base::clamp_i32(b.x0), base::clamp_i32(b.x1), base::clamp_i32(b.y0), base::clamp_i32(b.y1)});
    }
  }

  // Notes on the course, which the route's straight rebuild lays in the
  // view's document, that it does under the scene's as well, where the
  // changes leave it alone.
  void note(const RouteGeometry& course, RouteId id, std::span<const Waypoint> waypoints) const {
    if (serial_ == 0) return;
    model::LaidNote::Box box = course.box();
    for (const Waypoint& w : waypoints) box.grow(w.pos);
    if (clear_of(id, box)) course.laid.note(serial_, id.value, box);
  }

 private:
  void add(const router::Block& b) {
    constexpr std::int64_t MARGIN = 2;
    boxes_.push_back(Wide{b.x0 - MARGIN, b.y0 - MARGIN, std::int64_t{b.x1} + MARGIN, std::int64_t{b.y1} + MARGIN});
  }
  bool clear_of(RouteId id, const model::LaidNote::Box& box) const {
    if (std::binary_search(routes_.begin(), routes_.end(), id)) return false;
    return std::none_of(boxes_.begin(), boxes_.end(), [&](const Wide& b) {
      return b.x0 <= box.x1 && box.x0 <= b.x1 && b.y0 <= box.y1 && box.y0 <= b.y1;
    });
  }

  struct Wide {
    std::int64_t x0, y0, x1, y1;
  };
  std::uint64_t serial_;
  std::span<const RouteId> routes_;
  std::vector<Wide> boxes_;
};

// The scope's routes that reach, ascending: a walk over every route of the
// scope.
std::vector<RouteId> scope_routes_reaching(const DrawingView& drawing, const RouteReach& reach) {
  std::vector<RouteId> out;
  for (RouteId id : drawing.scope_route_ids()) {
    if (drawing.route_reaches(id, reach)) out.push_back(id);
  }
  return out;
}


}  // namespace

void reconstruct_routes_reaching(const DrawingView& drawing, present::Presentation& presentation, const RouteReach& reach) {
  std::vector<RouteId> reaching;
  if (const auto* only = std::get_if<model::route_reach::Only>(&reach)) {
    // Taking a few previews back (or rebuilding the routes near a change)
    // asks after those routes, not every wire: the scope's set answers
    // membership, and the listed ids come ascending.
    if (const doc::BlockIndex* entry = drawing.scope_entry()) {
      for (RouteId id : only->routes) {
        if (entry->routes.contains(id)) reaching.push_back(id);
      }
    }
  } else {
    reaching = scope_routes_reaching(drawing, reach);
  }
  reconstruct_scope_routes(drawing, presentation, std::move(reaching));
}

namespace {

// The routes of a rebuild near a change that were left out of its list
// (each would be rebuilt as it stands), for healing, which reads the ends of
// every route of the pass in its order: `again()` answers the routes near
// the change as the courses stand now, and `asked` the routes that were
// tried for the list (ascending), whose courses the pass may have written.
struct LeftOut {
  std::function<std::vector<RouteId>()> again;
  std::span<const RouteId> asked;
};

// The routes near the change as they stood before the pass: those that
// stand near it now and were not tried, whose courses the pass did not
// write, and the listed ones.
std::vector<RouteId> whole_pass(const LeftOut& left, std::span<const RouteId> listed) {
  std::vector<RouteId> now = left.again();
  std::vector<RouteId> out;
  out.reserve(now.size() + listed.size());
  std::ranges::set_difference(now, left.asked, std::back_inserter(out));
  const auto middle = static_cast<std::ptrdiff_t>(out.size());
  out.insert(out.end(), listed.begin(), listed.end());
  std::inplace_merge(out.begin(), out.begin() + middle, out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void rebuild_listed(const DrawingView& drawing, present::Presentation& presentation, const SceneView& view,
                    const SceneChanges& changes, std::vector<RouteId> reaching, const LeftOut* left);

}  // namespace

void reconstruct_scope_routes(const DrawingView& drawing, present::Presentation& presentation,
                              std::vector<RouteId> reaching) {
  if (reaching.empty()) return;
  // The scene is read before anything is laid: its changes are those of
  // this view whatever is written below.
  const SceneView view = routing_scene(drawing);
  const SceneChanges changes(drawing, view);
  rebuild_listed(drawing, presentation, view, changes, std::move(reaching), nullptr);
}

namespace {

// Rebuilds the listed routes (ascending, each one of the scope's); with
// `left`, routes were left out of the list that healing must read as well.
void rebuild_listed(const DrawingView& drawing, present::Presentation& presentation, const SceneView& view,
                    const SceneChanges& changes, std::vector<RouteId> reaching, const LeftOut* left) {
  if (reaching.empty()) return;
  const auto& document = drawing.view().document;
  auto& geometries = presentation.route_geometry;
  struct Anchored {
    RouteId id;
    Endpoints ends;
    const doc::Route* route;
  };
  std::vector<Anchored> anchored;
  // Where each route whose note still holds stands in `reaching`: it is
  // passed over without finding its ends, which only healing asks for.
  std::vector<std::size_t> kept;
  {
    base::Span span(base::Level::Info, ROUTING_TARGET, "anchors", "routes={}", reaching.size());
    anchored.reserve(reaching.size());
    widget::AnchorShapes shapes(drawing);
    for (std::size_t i = 0; i < reaching.size(); ++i) {
      const RouteId id = reaching[i];
      if (const RouteGeometry* found = geometries.find(id); found != nullptr && changes.keeps(*found, id)) {
        kept.push_back(i);
        continue;
      }
      const doc::Route* route = document.route(id);
      if (const auto ends = widget::ends_of(drawing, &view, route, shapes)) anchored.push_back({id, *ends, route});
    }
  }
  Obstacles obstacles;
  {
    base::Span span(base::Level::Info, ROUTING_TARGET, "obstacles");
    obstacles = scene_obstacles(drawing, Overrides{});
  }
  std::vector<Deferred> deferred;
  {
    base::Span span(base::Level::Info, ROUTING_TARGET, "straighten", "routes={}", anchored.size());
    std::vector<Point> points;
    widget::Corners corners;
    for (const auto& [id, ends, route] : anchored) {
      const RouteGeometry* found = geometries.find(id);
      // Most routes near a change still lay as they did: their rebuild would
      // write the course they have, which changes nothing.
      if (found != nullptr && rebuilds_as(route->waypoints, *found, ends, obstacles, points, corners)) {
        changes.note(*found, id, route->waypoints);
        continue;
      }
      // The rebuild writes start, end and every edge, or nothing at all.
      RouteGeometry geometry;
      const auto rebuilt = reconstruct_legs(route->waypoints, geometry, ends, obstacles, true, nullptr);
      // A deferred route gets its course from the healing below, which lays
      // every one of them: an empty course filed for it meanwhile would only
      // be unfiled again, and the empty courses all share the cell at the
      // origin, whose list each unfiling searches.
      if (rebuilt) {
        geometries.set(id, std::move(geometry));
        changes.note(*geometries.find(id), id, route->waypoints);
      } else {
        deferred.push_back(Deferred{id, ends, route->waypoints});
      }
    }
  }
  if (!deferred.empty() && left != nullptr) {
    reaching = whole_pass(*left, reaching);
    // Every route of the pass is kept but those anchored.
    kept.clear();
    std::size_t next = 0;
    for (std::size_t i = 0; i < reaching.size(); ++i) {
      if (next < anchored.size() && anchored[next].id == reaching[i]) {
        ++next;
      } else {
        kept.push_back(i);
      }
    }
  }
  if (!deferred.empty() && !kept.empty()) {
    // Healing reads the ends of every route of the pass, in its order.
    widget::AnchorShapes shapes(drawing);
    std::vector<Anchored> all;
    all.reserve(anchored.size() + kept.size());
    std::size_t next = 0;
    auto kept_at = kept.begin();
    for (std::size_t i = 0; i < reaching.size(); ++i) {
      if (kept_at != kept.end() && *kept_at == i) {
        ++kept_at;
        const doc::Route* route = document.route(reaching[i]);
        if (const auto ends = widget::ends_of(drawing, &view, route, shapes)) all.push_back({reaching[i], *ends, route});
      } else if (next < anchored.size() && anchored[next].id == reaching[i]) {
        all.push_back(anchored[next++]);
      }
    }
    anchored = std::move(all);
  }
  if (deferred.empty()) return;
  base::Span span(base::Level::Info, ROUTING_TARGET, "route_deferred", "deferred={}", deferred.size());
  ClosedContext context;
  context.route_ids = std::move(reaching);
  context.anchors.reserve(anchored.size());
  for (const auto& [id, ends, route] : anchored) {
    context.anchors.push_back(AnchorEntry{model::to_canvas(to_grid(ends.from)), id,
                                          model::to_canvas(to_grid(ends.to))});
  }
  // Healing builds its lattice next, the largest thing a presentation holds:
  // the list it no longer needs goes first.
  std::vector<Anchored>().swap(anchored);
  const geom::Rect region = healing_region(region_points(deferred));
  heal(std::move(deferred), region,
       [&](const HealScope& scope, std::span<const Deferred> items, HealSearched& searched) {
         return heal_reconstruct(drawing, presentation, context, obstacles, scope, items, searched);
       });
}

using present::NoteCover;
using present::RouteGeometries;

// The cover keeps only so many areas, and is let go past so many unnoted
// routes: asking it would then cost more than it saves.
constexpr std::size_t COVER_AREAS = 4;
constexpr std::size_t MOST_UNNOTED = 4096;

// Whether one of the areas holds the rectangle, bounds included.
bool passed(std::span<const geom::Rect> areas, const geom::Rect& r) {
  return std::ranges::any_of(areas, [&](const geom::Rect& a) {
    return a.min.x <= r.min.x && a.min.y <= r.min.y && r.max.x <= a.max.x && r.max.y <= a.max.y;
  });
}

router::Region region_of(const model::LaidNote::Box& b) noexcept { return {b.x0, b.x1, b.y0, b.y1}; }

bool meets(const model::LaidNote::Box& b, const router::Region& r) noexcept {
  return b.x0 <= r.x1 && r.x0 <= b.x1 && b.y0 <= r.y1 && r.y0 <= b.y1;
}

// Files the route under its note box, or, with none, takes it out.
void file_note(NoteCover& cover, RouteId id, const model::LaidNote::Box* box) {
  auto it = cover.filed.find(id);
  if (it != cover.filed.end()) {
    const model::LaidNote::Box& was = it->second;
    if (box != nullptr && was == *box) return;
    cover.filing.unfile(id, region_of(was));
    if (box == nullptr) {
      cover.filed.erase(it);
      return;
    }
    it->second = *box;
  } else {
    if (box == nullptr) return;
    cover.filed.emplace(id, *box);
  }
  cover.filing.file(id, region_of(*box));
}

// After a pass, what the courses of the asked routes (ascending, each once,
// every route listed unnoted among them) carry: the noted ones are filed
// under their note box, the others listed unnoted.
void learn(NoteCover& cover, const RouteGeometries& geometries, std::span<const RouteId> asked) {
  std::vector<RouteId> unnoted;
  for (RouteId id : asked) {
    const RouteGeometry* course = geometries.find(id);
    const model::LaidNote::Box* box = course != nullptr ? course->laid.box_for(cover.serial, id.value) : nullptr;
    file_note(cover, id, box);
    if (course != nullptr && box == nullptr) unnoted.push_back(id);
  }
  cover.unnoted = std::move(unnoted);
}

void ascending_once(std::vector<RouteId>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

void reconstruct_near(const DrawingView& drawing, present::Presentation& presentation,
                      const model::route_reach::Near& near) {
  NoteCover& cover = presentation.note_cover;
  RouteGeometries& geometries = presentation.route_geometry;
  // The scene is read before anything is laid: its changes are those of
  // this view whatever is written below.
  const SceneView view = routing_scene(drawing);
  const SceneChanges changes(drawing, view);
  const std::uint64_t serial = changes.serial();
  auto forget = [&] {
    cover = NoteCover{};
    geometries.unmark(RouteGeometries::Follower::Notes);
  };
  // The courses written since the last pass, while the cover holds.
  std::optional<std::vector<RouteGeometries::Written>> written;
  if (serial != 0 && cover.serial == serial) {
    written = geometries.written_since(cover.mark, RouteGeometries::Follower::Notes);
  }
  if (!written) {
    cover = NoteCover{};
    cover.serial = serial;
  }
  // Every route whose course the cover may no longer know.
  std::vector<RouteId> asked = cover.unnoted;
  if (written) {
    for (const RouteGeometries::Written& w : *written) asked.push_back(w.route);
  }
  const doc::BlockIndex* entry = drawing.scope_entry();
  // Every route has a course, but for those the changes made.
  const bool every = drawing::courses_cover(drawing, changes.routes());
  const model::RouteReach reach = near;
  std::vector<RouteId> reaching;
  std::optional<LeftOut> left;
  const bool within = written && every && entry != nullptr && passed(cover.areas, near.rect);
  if (within) {
    // Only the routes that may change: the unnoted and written ones, those
    // whose records changed, those whose note box meets a changed shape, and
    // the previews taken back.
    std::span<const RouteId> touched = changes.routes();
    asked.insert(asked.end(), touched.begin(), touched.end());
    changes.each_box([&](const router::Region& r) {
      if (cover.filing.meeting(r, asked)) return;
      for (const auto& [id, box] : cover.filed) {
        if (meets(box, r)) asked.push_back(id);
      }
    });
    for (RouteId id : near.routes) asked.push_back(id);
    ascending_once(asked);
    for (RouteId id : asked) {
      if (entry->routes.contains(id) && drawing.route_reaches(id, reach)) reaching.push_back(id);
    }
    left = LeftOut{[&] {
                     std::optional<doc::IdSet<RouteId>> only = drawing::routes_near(drawing, near, changes.routes());
                     if (!only) return scope_routes_reaching(drawing, reach);
                     std::vector<RouteId> now;
                     only->append_to(now);
                     return now;
                   },
                   asked};
  } else {
    // Without a course for every route the filing cannot answer.
    std::optional<doc::IdSet<RouteId>> only =
        every ? drawing::routes_near(drawing, near, changes.routes()) : std::nullopt;
    if (!only) {
      forget();
      rebuild_listed(drawing, presentation, view, changes, scope_routes_reaching(drawing, reach), nullptr);
      return;
    }
    only->append_to(reaching);
    asked.insert(asked.end(), reaching.begin(), reaching.end());
  }
  cover.mark = geometries.mark(RouteGeometries::Follower::Notes);
  rebuild_listed(drawing, presentation, view, changes, reaching, left ? &*left : nullptr);
  const auto during = geometries.written_since(cover.mark, RouteGeometries::Follower::Notes);
  if (!during || serial == 0) {
    forget();
    return;
  }
  for (const RouteGeometries::Written& w : *during) asked.push_back(w.route);
  ascending_once(asked);
  learn(cover, geometries, asked);
  if (cover.unnoted.size() > MOST_UNNOTED) {
    forget();
    return;
  }
  if (!within) {
    cover.areas.push_back(near.rect);
    if (cover.areas.size() > COVER_AREAS) cover.areas.erase(cover.areas.begin());
  }
  cover.mark = geometries.mark(RouteGeometries::Follower::Notes);
}

}  // namespace tavrendol::editor::widget
