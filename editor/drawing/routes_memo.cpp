/*
 * Caches, from one frame to the next, the crossings found among lists of route courses, each
 * route's drawn polyline, and the last conflict rectangles. `hops` keeps the two lists asked for
 * most recently in `found_`, newest first. It reuses a list that matches by value and otherwise
 * computes one through `found_among`. `polyline` keeps one `Drawn` entry per route in `drawn_`,
 * rebuilt only when the course or the crossings differ, and marks it asked so that `sweep` can
 * drop the routes not drawn since the previous sweep. The `known_` readers only look and never
 * store.
 */
#include "editor/drawing/routes_memo.hpp"

#include <algorithm>
#include <utility>

#include "editor/render/path.hpp"

namespace tavrendol::editor::drawing {

// Binary search over `routes`, which `found_among` leaves ascending by identifier with one entry
// per route; the stored index picks that route's hop list. A default `Hops` with no `found`
// answers empty for every route.
std::span<const model::Crossing> Hops::of(doc::RouteId route) const {
  if (!found) return {};
  const auto it = std::lower_bound(found->routes.begin(), found->routes.end(), route,
                                   [](const auto& entry, doc::RouteId id) { return entry.first < id; });
  if (it == found->routes.end() || it->first != route) return {};
  return found->lists.of(it->second);
}

// Only routes whose hop list is non-empty are recorded, each paired with its position in
// `courses`; the loop stops at the shorter of the course count and the list count.
Hops found_among(std::span<const render::RouteCourse> courses) {
  auto found = std::make_shared<FoundHops>();
  found->lists = render::route_hop_lists(courses);
  for (std::size_t i = 0; i < courses.size() && i < found->lists.routes(); ++i) {
    if (found->lists.of(i).empty()) continue;
    found->routes.emplace_back(courses[i].first, static_cast<std::uint32_t>(i));
  }
  // Stable, so that of a route listed twice the last listing stays last and
  // is the one kept.
  const auto by_id = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(found->routes.begin(), found->routes.end(), by_id))
    std::stable_sort(found->routes.begin(), found->routes.end(), by_id);
  // Deduplicating from the back makes `std::unique` keep the last listing of each identifier, e.g.
  // [(3,0),(5,1),(5,4)] keeps (3,0) and (5,4); the discarded slots gather at the front, which the
  // erase removes.
  const auto last = std::unique(found->routes.rbegin(), found->routes.rend(),
                                [](const auto& a, const auto& b) { return a.first == b.first; });
  found->routes.erase(found->routes.begin(), last.base());
  return Hops{std::move(found)};
}

namespace {

// Same length and, pair by pair, the same route identifier and a course that is either the same
// pointer (both null included) or equal by value when both are non-null.
bool same_courses(std::span<const render::RouteCourse> a, std::span<const render::RouteCourse> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const render::RouteCourse& x, const render::RouteCourse& y) {
    if (x.first != y.first) return false;
    if (x.second == y.second) return true;
    return x.second != nullptr && y.second != nullptr && *x.second == *y.second;
  });
}

}  // namespace

// Linear scan over at most `KEPT` lists; the pointer returned points into `found_`, so it is
// invalidated by the erase and insert in `hops`.
const RoutesMemo::Found* RoutesMemo::found_for(std::span<const render::RouteCourse> courses) const {
  for (const Found& found : found_) {
    if (same_courses(found.courses, courses)) return &found;
  }
  return nullptr;
}

Hops RoutesMemo::hops(std::vector<render::RouteCourse> courses) {
  Found asked;
  // The `Hops` is copied out before the erase because `known` points into `found_`. The hit is
  // then reinserted at the front, so repeated asks keep it the newest.
  if (const Found* known = found_for(courses)) {
    asked.hops = known->hops;
    std::erase_if(found_, [&](const Found& f) { return &f == known; });
  } else {
    asked.hops = found_among(courses);
    // On a miss the oldest list, at the back, is dropped once `KEPT` lists are held, so `found_`
    // never exceeds `KEPT`.
    if (found_.size() == KEPT) found_.pop_back();
  }
  // The courses asked for now are held, so that those replaced since can go.
  asked.courses = std::move(courses);
  found_.insert(found_.begin(), std::move(asked));
  return found_.front().hops;
}

const std::vector<geom::Pos2>& RoutesMemo::polyline(doc::RouteId route,
                                                    const std::shared_ptr<const model::RouteGeometry>& course,
                                                    std::span<const model::Crossing> crossings) {
  // `try_emplace` adds a default `Drawn` for a new route, and `added` then forces a rebuild;
  // setting `asked` keeps the entry through the next sweep.
  auto [it, added] = drawn_.try_emplace(route);
  Drawn& drawn = it->second;
  drawn.asked = true;
  // Reuse needs both courses non-null, equal by pointer or by value, and identical crossings; a
  // null course leaves `points` empty.
  const bool kept = !added && course != nullptr && drawn.course != nullptr &&
                    (drawn.course == course || *drawn.course == *course) &&
                    std::ranges::equal(drawn.crossings, crossings);
  if (!kept) {
    drawn.points.clear();
    if (course != nullptr) drawn.points = render::polyline_with_hops(*course, crossings);
    drawn.crossings.assign(crossings.begin(), crossings.end());
  }
  // Stored even when kept, so later pointer comparisons meet the newest course object.
  drawn.course = course;
  return drawn.points;
}

std::optional<Hops> RoutesMemo::known_hops(std::span<const render::RouteCourse> courses) const {
  if (const Found* known = found_for(courses)) return known->hops;
  return std::nullopt;
}

// Unlike `polyline`, `asked` is left untouched, so an export lookup does not keep a route from
// being swept.
const std::vector<geom::Pos2>* RoutesMemo::known_polyline(doc::RouteId route, const model::RouteGeometry& course,
                                                          std::span<const model::Crossing> crossings) const {
  const auto it = drawn_.find(route);
  if (it == drawn_.end() || it->second.course == nullptr) return nullptr;
  const Drawn& drawn = it->second;
  if (!(drawn.course.get() == &course || *drawn.course == course) || !std::ranges::equal(drawn.crossings, crossings)) {
    return nullptr;
  }
  return &drawn.points;
}

const std::vector<geom::Rect>* RoutesMemo::known_conflicts(std::span<const render::RouteCourse> courses,
                                                           std::span<const geom::Rect> rects) const {
  if (!conflicts_ || !std::ranges::equal(conflicts_->rects, rects) || !same_courses(conflicts_->courses, courses)) {
    return nullptr;
  }
  return &conflicts_->found;
}

void RoutesMemo::keep_conflicts(std::vector<render::RouteCourse> courses, std::span<const geom::Rect> rects,
                                std::vector<geom::Rect> found) {
  conflicts_ = Conflicts{std::move(courses), {rects.begin(), rects.end()}, std::move(found)};
}

// Mark and sweep: an entry asked for since the last sweep survives with its mark cleared, and any
// other entry is erased.
void RoutesMemo::sweep() {
  for (auto it = drawn_.begin(); it != drawn_.end();) {
    if (!it->second.asked) {
      it = drawn_.erase(it);
    } else {
      it->second.asked = false;
      ++it;
    }
  }
}

}  // namespace tavrendol::editor::drawing
