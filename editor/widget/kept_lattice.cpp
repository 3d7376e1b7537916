#include "editor/widget/kept_lattice.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "editor/drawing/drawing_view.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/healing.hpp"
#include "router/endpoint_reuse.hpp"

namespace tavrendol::editor::widget {

using doc::RouteId;
using drawing::DrawingView;
using router::Point;

namespace {

bool kept_listed(std::span<const Point> in, Point p) { return std::find(in.begin(), in.end(), p) != in.end(); }

// The very same course is the same without reading it: an undo puts back
// the shared courses it replaced, and comparing those edge by edge would
// read every one of them from memory for nothing.
bool same_course(const model::RouteGeometry* a, const model::RouteGeometry* b) {
  if (a == b) return true;
  return a != nullptr && b != nullptr && *a == *b;
}

// Whether every course written since the mark is back as it was.
bool courses_unchanged(const present::RouteGeometries& courses, std::uint64_t mark) {
  const auto written = courses.written_since(mark);
  if (!written) return false;
  return std::all_of(written->begin(), written->end(), [&](const present::RouteGeometries::Written& w) {
    return same_course(w.before.get(), w.now);
  });
}

// One edge of a course as the lattice weighs it: 10.0 per lattice step
// from its first point towards its second, as every wire of the scope
// weighs on a fresh lattice.
using Run = router::WireRun;

// The runs of a course rewritten from `before` to `now` (either may be
// none) that differ: a rebuilt course mostly keeps its edges in order, so
// the edges the two share at their start and at their end are left out
// before anything is sorted. A course rewritten in two places apart (a long
// wire that passes the change twice) keeps what lies between them too, at
// the same place counted from its start or from its end: such edges are
// paired off one for one and left out as well. What both still hold
// elsewhere cancels later.
void changed_runs(const model::RouteGeometry* before, const model::RouteGeometry* now, std::vector<Run>& lighter,
                  std::vector<Run>& heavier, std::vector<std::uint8_t>& paired) {
  const std::size_t a = before != nullptr ? before->edges.size() : 0;
  const std::size_t b = now != nullptr ? now->edges.size() : 0;
  auto same = [&](std::size_t i, std::size_t j) { return before->edges.entry(i).second == now->edges.entry(j).second; };
  std::size_t head = 0;
  while (head < a && head < b && same(head, head)) ++head;
  std::size_t tail = 0;
  while (tail < a - head && tail < b - head && same(a - 1 - tail, b - 1 - tail)) ++tail;
  // The middles left, [head, a - tail) of the one before and [head, b -
  // tail) of the one now; bit 1 marks an edge of the one before as paired
  // off, bit 2 one of the one now, by place in the middle.
  const std::size_t left = a - head - tail;
  const std::size_t right = b - head - tail;
  const std::size_t both = std::min(left, right);
  paired.assign(std::max(left, right), 0);
  auto pair_off = [&](std::size_t i, std::size_t j) {
    if ((paired[i] & 1) != 0 || (paired[j] & 2) != 0 || !same(head + i, head + j)) return;
    paired[i] |= 1;
    paired[j] |= 2;
  };
  for (std::size_t k = 0; k < both; ++k) pair_off(k, k);
  for (std::size_t k = 0; k < both; ++k) pair_off(left - 1 - k, right - 1 - k);
  auto take = [&](const model::RouteGeometry& course, std::size_t count, std::uint8_t bit, std::vector<Run>& out) {
    for (std::size_t i = 0; i < count; ++i) {
      if ((paired[i] & bit) != 0) continue;
      const model::RouteEdge& edge = course.edges.entry(head + i).second;
      out.emplace_back(widget::to_point(edge.from), widget::to_point(edge.to));
    }
  };
  if (before != nullptr) take(*before, left, 1, lighter);
  if (now != nullptr) take(*now, right, 2, heavier);
}

// Takes out of both lists what they have in common, counting repeats: the
// weight one adds and the other takes off again cancels, step for step.
// What is left of each comes sorted.
void cancel_common(std::vector<Run>& a, std::vector<Run>& b) {
  auto before = [](const Run& x, const Run& y) {
    return std::tie(x.first.x, x.first.y, x.second.x, x.second.y) <
           std::tie(y.first.x, y.first.y, y.second.x, y.second.y);
  };
  std::sort(a.begin(), a.end(), before);
  std::sort(b.begin(), b.end(), before);
  std::size_t i = 0;
  std::size_t j = 0;
  std::size_t ka = 0;
  std::size_t kb = 0;
  while (i < a.size() && j < b.size()) {
    if (before(a[i], b[j])) {
      a[ka++] = a[i++];
    } else if (before(b[j], a[i])) {
      b[kb++] = b[j++];
    } else {
      ++i;
      ++j;
    }
  }
  while (i < a.size()) a[ka++] = a[i++];
  while (j < b.size()) b[kb++] = b[j++];
  a.resize(ka);
  b.resize(kb);
}

// Whether seeding the endpoints `points` instead of those the basis was
// built for gives the same lattice: each of those asked for again, each
// other one already on it.
bool endpoints_serve(const router::ClosedRouter& router, const LatticeBasis& basis, std::span<const Point> points) {
  for (const Point& p : basis.built_for) {
    if (!kept_listed(points, p)) return false;
  }
  const router::ChannelLattice& channels = router.channels();
  for (const Point& p : points) {
    if (!kept_listed(basis.built_for, p) && !router::holds_endpoint(channels, p)) return false;
  }
  return true;
}

// The route of the scope that one edit added since the basis's document:
// the view's document is folded from it and wrote that route and no other
// record. None otherwise.
std::optional<RouteId> added_route(const DrawingView& drawing, const LatticeBasis& basis) {
  const auto view = drawing.view();
  const doc::Lineage* lineage = view.document.lineage();
  if (lineage == nullptr || lineage->from != basis.stamp || lineage->before == nullptr) return std::nullopt;
  for (std::size_t kind = 0; kind < doc::KIND_COUNT; ++kind) {
    if (kind != doc::RouteKind::index && !lineage->touched[kind].empty()) return std::nullopt;
  }
  const std::vector<std::uint32_t>& routes = lineage->touched[doc::RouteKind::index];
  if (routes.empty()) return std::nullopt;
  const RouteId id{routes.front()};
  // A route is listed once per operation that wrote it.
  if (std::any_of(routes.begin(), routes.end(), [&](std::uint32_t r) { return r != id.value; })) return std::nullopt;
  if (lineage->before->routes.find(id) != lineage->before->routes.end()) return std::nullopt;
  if (view.document.route(id) == nullptr) return std::nullopt;
  const doc::BlockIndex* entry = view.index.scope(drawing.current_scope().value_or(doc::BlockId{}));
  if (entry == nullptr || !entry->routes.contains(id)) return std::nullopt;
  return id;
}

// The route the basis remembers as added last, where the view's document
// is the content it was added to, restored (an undo), or folded from the
// basis's document by an edit that deleted that route and wrote no other
// record. None otherwise.
std::optional<RouteId> removed_route(const DrawingView& drawing, const LatticeBasis& basis) {
  if (!basis.added) return std::nullopt;
  const RouteId id = basis.added->route;
  const doc::Document& document = drawing.view().document;
  if (document.content() == basis.added->before.content()) return id;
  const doc::Lineage* lineage = document.lineage();
  if (lineage == nullptr || lineage->from != basis.stamp || lineage->before == nullptr) return std::nullopt;
  for (std::size_t kind = 0; kind < doc::KIND_COUNT; ++kind) {
    if (kind != doc::RouteKind::index && !lineage->touched[kind].empty()) return std::nullopt;
  }
  const std::vector<std::uint32_t>& routes = lineage->touched[doc::RouteKind::index];
  if (routes.empty() || std::any_of(routes.begin(), routes.end(), [&](std::uint32_t r) { return r != id.value; }))
    return std::nullopt;
  if (document.route(id) != nullptr) return std::nullopt;
  return id;
}

// Brings the kept lattice up to the drawing's document and courses; false
// where that would not be exactly the lattice built afresh. The courses
// written since its mark that now differ weigh anew: their old weight taken
// off, their new one laid on, edge by edge as a fresh build lays them, where
// an edge that weighed before and weighs again stays as it is (the
// router then measures its search bounds again, as lighter runs could
// undercut them).
bool follow(const DrawingView& drawing, KeptLattice& kept) {
  LatticeBasis& basis = kept.basis;
  if (basis.scope != drawing.current_scope()) return false;
  const present::RouteGeometries& courses = drawing.presentation().route_geometry;
  const auto written = courses.written_since(basis.courses);
  if (!written) return false;
  const doc::DocStamp stamp = drawing.view().document.stamp();
  std::optional<RouteId> added;
  std::optional<RouteId> removed;
  std::vector<Point> seeds;
  const doc::Document& document = drawing.view().document;
  if (basis.stamp != stamp && !(document.content() == basis.document.content())) {
    added = added_route(drawing, basis);
    if (!added) removed = removed_route(drawing, basis);
    if (!added && !removed) return false;
    if (added) {
      // The new route seeds its anchors and waypoints; each must add nothing.
      const std::array<RouteId, 1> ids{*added};
      seeds = route_seeds(drawing, ids);
      const router::ChannelLattice& channels = kept.router->channels();
      for (const Point& p : seeds) {
        if (!kept_listed(basis.built_for, p) && !router::holds_endpoint(channels, p)) return false;
      }
    }
  }
  // The routes whose weight changes: the course that weighs on the lattice
  // now and the one that should (none for the added route: nothing did;
  // none for the removed one).
  const doc::BlockIndex* entry = drawing.view().index.scope(basis.scope.value_or(doc::BlockId{}));
  struct Moved {
    const model::RouteGeometry* weighing;
    const model::RouteGeometry* now;
  };
  std::vector<Moved> moved;
  bool removed_written = false;
  for (const present::RouteGeometries::Written& w : *written) {
    if (w.route == removed) {
      removed_written = true;
      if (w.before != nullptr) moved.push_back({w.before.get(), nullptr});
      continue;
    }
    const model::RouteGeometry* weighing = w.route == added ? nullptr : w.before.get();
    const model::RouteGeometry* now = w.now;
    // The very course put back (as an undo does) weighs as before, in the
    // scope or not: only the others are looked up among the scope's routes.
    if (weighing == now) continue;
    if (entry == nullptr || !entry->routes.contains(w.route)) continue;
    if (!same_course(weighing, now)) moved.push_back({weighing, now});
  }
  // A removed route's course is dropped with it; one that lingers is not
  // told apart from one that weighs.
  if (removed && !removed_written) return false;
  if (basis.stamp == stamp && moved.empty()) return true;

  const char* edit = added ? "added" : removed ? "removed" : basis.stamp != stamp ? "restored" : "none";
  base::Span span(base::Level::Info, ROUTING_TARGET, "kept_lattice_follows", "routes={} edit={}", moved.size(), edit);
  // A tool may still route on the router as it was.
  if (!moved.empty() && kept.router.use_count() > 1) kept.router = std::make_shared<router::ClosedRouter>(*kept.router);
  // A rebuilt course mostly keeps its edges, and a long edge walks many
  // runs: an edge that weighed before and weighs again is left alone.
  std::vector<Run> lighter;
  std::vector<Run> heavier;
  std::vector<std::uint8_t> paired;
  for (const Moved& m : moved) changed_runs(m.weighing, m.now, lighter, heavier, paired);
  cancel_common(lighter, heavier);
  kept.router->reweigh_runs(lighter, heavier, router::costs::WIRE);
  if (added) {
    basis.added = LatticeBasis::Added{basis.document, *added, basis.built_for};
    std::erase_if(basis.built_for, [&](Point p) { return kept_listed(seeds, p); });
  } else if (removed) {
    basis.built_for = std::move(basis.added->built_for);
    basis.added.reset();
  }
  basis.stamp = stamp;
  basis.document = document;
  basis.courses = courses.mark();
  return true;
}

}  // namespace

bool lattice_serves(const DrawingView& drawing, const router::ClosedRouter& router, const LatticeBasis& basis,
                    std::span<const Point> points) {
  return basis.stamp == drawing.view().document.stamp() && basis.scope == drawing.current_scope() &&
         courses_unchanged(drawing.presentation().route_geometry, basis.courses) &&
         endpoints_serve(router, basis, points);
}

KeptLattice scratch_lattice(const DrawingView& drawing, std::span<const Point> points) {
  std::shared_ptr<KeptLattice>& slot = drawing.presentation().kept_lattice;
  if (slot != nullptr) {
    // Out of the slot first, so that only the tools' copies count as
    // other users of its router.
    KeptLattice kept = *slot;
    slot.reset();
    if (follow(drawing, kept) && endpoints_serve(*kept.router, kept.basis, points)) {
      kept.router->start_job();
      slot = std::make_shared<KeptLattice>(kept);
      return kept;
    }
  }
  KeptLattice built;
  built.router =
      std::make_shared<router::ClosedRouter>(scratch_closed_router(drawing, points, built.basis.built_for));
  built.basis.stamp = drawing.view().document.stamp();
  built.basis.document = drawing.view().document;
  built.basis.scope = drawing.current_scope();
  built.basis.courses = drawing.presentation().route_geometry.mark();
  slot = std::make_shared<KeptLattice>(built);
  return built;
}

}  // namespace tavrendol::editor::widget
