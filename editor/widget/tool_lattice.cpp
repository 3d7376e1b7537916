#include "editor/widget/tool_lattice.hpp"

#include <algorithm>
#include <utility>

#include "base/log.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/healing.hpp"
#include "editor/widget/reconstruct.hpp"

namespace tavrendol::editor::widget {

using drawing::DrawingView;
using router::Point;

namespace {

std::shared_ptr<ScopeLines> lines_for(const DrawingView& drawing, std::shared_ptr<ScopeLines> given) {
  if (given != nullptr) {
    given->read_from(drawing);
    return given;
  }
  base::Span span(base::Level::Info, ROUTING_TARGET, "tool_lines");
  return std::make_shared<ScopeLines>(drawing);
}

// Whether a straight run (ends sharing a row or a column) meets the box,
// its ends included. Such a run weighs only the edges between its ends, and
// every edge of a window has an end inside the window's box: a run clear of
// the box weighs none of them.
bool straight_run_meets(const router::Region& box, Point from, Point to) noexcept {
  return std::max(from.x, to.x) >= box.x0 && std::min(from.x, to.x) <= box.x1 && std::max(from.y, to.y) >= box.y0 &&
         std::min(from.y, to.y) <= box.y1;
}

}  // namespace

ToolLattice::ToolLattice(const DrawingView& drawing, std::vector<Point> endpoints, const ToolLattice* earlier,
                         std::size_t most_nodes)
    : stamp_(drawing.view().document.stamp()),
      scope_(drawing.current_scope()),
      states_free_(scope_free_parts(drawing).states),
      endpoints_(std::move(endpoints)),
      lines_(lines_for(drawing, earlier != nullptr ? earlier->lines_ : nullptr)),
      seeded_(*lines_, endpoints_),
      router_(seeded_, &wires_, &whole_, most_nodes) {
  wires_.list = earlier != nullptr ? earlier->wires_.list : list_courses(drawing);
  whole_.endpoints = endpoints_;
}

std::shared_ptr<const ToolLattice::CourseList> ToolLattice::list_courses(const DrawingView& drawing) {
  base::Span span(base::Level::Info, ROUTING_TARGET, "tool_courses");
  auto list = std::make_shared<CourseList>();
  list->routes = drawing.scope_route_ids();
  // They come ascending; the check is a pass, the sort a tenth of the walk
  // below on a large scope.
  if (!std::is_sorted(list->routes.begin(), list->routes.end())) std::sort(list->routes.begin(), list->routes.end());
  // add_wire_cost walks a bent edge along its first end's line as far as
  // the lit run goes, which can reach any window: such edges are listed
  // always. A course is made of straight edges, so this is mostly empty.
  const auto& geometries = drawing.presentation().route_geometry;
  for (const doc::RouteId id : list->routes) {
    const model::RouteGeometry* g = geometries.find(id);
    if (g == nullptr) continue;
    for (const auto& [_, edge] : g->edges) {
      if (edge.from.x != edge.to.x && edge.from.y != edge.to.y) {
        list->bent.emplace_back(to_point(edge.from), to_point(edge.to));
      }
    }
  }
  return list;
}

bool ToolLattice::serves(const DrawingView& drawing) const noexcept {
  return stamp_ == drawing.view().document.stamp() && scope_ == drawing.current_scope();
}

router::WindowRouter& ToolLattice::router(const DrawingView& drawing) {
  lines_->read_from(drawing);
  wires_.drawing = &drawing;
  whole_.drawing = &drawing;
  // As the fresh build's: the scope's share of the free part of a job's
  // allowance.
  router_.start_job(states_free_);
  return router_;
}

void ToolLattice::Courses::runs_meeting(const router::Region& box, std::vector<router::WireRun>& out) {
  const auto& geometries = drawing->presentation().route_geometry;
  near_.clear();
  geometries.courses_near(box, near_);
  for (const doc::RouteId id : near_) {
    if (!std::binary_search(list->routes.begin(), list->routes.end(), id)) continue;
    const model::RouteGeometry* g = geometries.find(id);
    if (g == nullptr) continue;
    for (const auto& [_, edge] : g->edges) {
      // The bent ones come below, once.
      if (edge.from.x != edge.to.x && edge.from.y != edge.to.y) continue;
      const Point from = to_point(edge.from);
      const Point to = to_point(edge.to);
      // A course near the box may run far from it, and weighing an edge
      // reads the lines through both its ends: only the edges that can
      // weigh the window are handed on.
      if (straight_run_meets(box, from, to)) out.emplace_back(from, to);
    }
  }
  out.insert(out.end(), list->bent.begin(), list->bent.end());
}

router::ClosedRouter ToolLattice::Whole::build() {
  base::Span span(base::Level::Info, ROUTING_TARGET, "tool_whole_lattice", "endpoints={}", endpoints.size());
  return scratch_closed_router(*drawing, endpoints);
}

}  // namespace tavrendol::editor::widget
