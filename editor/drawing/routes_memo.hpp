#pragma once
// What the routes pass of one frame keeps for the next: the crossings among
// the courses it drew and each route's drawn polyline. Frame after frame a
// scene that stands still draws the same courses with the same crossings,
// which the memo then answers by comparing the courses instead of sweeping
// over every edge of them and laying every hop again. The same holds for
// where the courses run through the shapes on view. The session keeps one
// and lends it to each frame's drawing view (DrawingView::keep_routes_in).
//
// The crossings of the last two lists of courses asked for are kept, not
// only the last: fitting the view to the content measures every course of
// the scope, the frame after it draws those on view (fewer, where the view
// cannot take in the whole scope), and an export draws every course again.
// Who hops follows the order the routes are listed in, so a list answers
// only for the same routes in the same order.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/id.hpp"
#include "editor/model/route_geometry.hpp"
#include "editor/render/crossings.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::drawing {

// The crossings among a list of courses, laid end to end route by route,
// and the routes that cross anything ascending by identifier, each with its
// position in the list. A route listed twice answers by its last listing
// that crosses anything.
struct FoundHops {
  render::HopLists lists;
  std::vector<std::pair<doc::RouteId, std::uint32_t>> routes;
};

// The crossings of each route that crosses anything. Shared with the memo
// that found them, if any; none holds no crossings.
struct Hops {
  std::shared_ptr<const FoundHops> found;

  // The route's crossings; empty for a route that crosses nothing.
  std::span<const model::Crossing> of(doc::RouteId route) const;
};

// The crossings among the courses, as render::route_hops finds them.
Hops found_among(std::span<const render::RouteCourse> courses);

// What the routes pass of the last frame found, for the next one.
class RoutesMemo {
 public:
  // The crossings among the courses as render::route_hops finds them; found
  // anew unless the courses are one of the last two lists asked for: the
  // same routes in the same order, each course the same value.
  Hops hops(std::vector<render::RouteCourse> courses);
  // The route's drawn polyline, as render::polyline_with_hops makes it from
  // the course and crossings; made anew unless the route's last one was made
  // from the same course value and crossings. Valid until the next call.
  const std::vector<geom::Pos2>& polyline(doc::RouteId route, const std::shared_ptr<const model::RouteGeometry>& course,
                                          std::span<const model::Crossing> crossings);
  // Forgets the polylines of the routes not asked for since the last sweep.
  void sweep();

  // Where the courses run through the rectangles (the scene's conflict
  // hatching), as last kept for the same courses (as hops compares them)
  // and the same rectangles in the same order; null for any other.
  const std::vector<geom::Rect>* known_conflicts(std::span<const render::RouteCourse> courses,
                                                 std::span<const geom::Rect> rects) const;
  // Keeps what was found for the courses and rectangles, in place of the
  // last.
  void keep_conflicts(std::vector<render::RouteCourse> courses, std::span<const geom::Rect> rects,
                      std::vector<geom::Rect> found);

  // For a reader that draws apart from the frames (an export): what the
  // memo holds for the same courses, or for the same course and crossings,
  // without holding anything of its own. None where it holds something
  // else, which the reader then finds itself.
  std::optional<Hops> known_hops(std::span<const render::RouteCourse> courses) const;
  const std::vector<geom::Pos2>* known_polyline(doc::RouteId route, const model::RouteGeometry& course,
                                                std::span<const model::Crossing> crossings) const;

 private:
  // The lists of courses asked for and what was found among them, the one
  // asked for last first.
  struct Found {
    std::vector<render::RouteCourse> courses;
    Hops hops;
  };
  static constexpr std::size_t KEPT = 2;
  std::vector<Found> found_;
  const Found* found_for(std::span<const render::RouteCourse> courses) const;
  struct Drawn {
    std::shared_ptr<const model::RouteGeometry> course;
    std::vector<model::Crossing> crossings;
    std::vector<geom::Pos2> points;
    bool asked = true;
  };
  std::unordered_map<doc::RouteId, Drawn> drawn_;
  // What keep_conflicts was last given.
  struct Conflicts {
    std::vector<render::RouteCourse> courses;
    std::vector<geom::Rect> rects;
    std::vector<geom::Rect> found;
  };
  std::optional<Conflicts> conflicts_;
};

}  // namespace tavrendol::editor::drawing
