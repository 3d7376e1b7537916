/*
 * Implements the course queries over the edge map: each converts grid points with to_canvas and
 * walks the edges once in course order. The single-edge projection in distance underlies
 * distance_along, slide_along and both edge hover tests. map_linear_distance_to_position goes the
 * other way, using up edge lengths until a distance fits on one edge. The hover tests share
 * within_hover, which compares against HOVER_RADIUS inclusively.
 */
#include "editor/model/route_geometry.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "editor/model/units.hpp"

namespace tavrendol::editor::model {

// Projects p onto the segment: t is (p − a)·d over |d|², clamped to 0…1 so the foot stays on the
// edge. Example: edge (0,0)→(2,0) gives a=(0,0), b=(30,0); for p=(45,10), t=1.5 is clamped to 1,
// the foot is (30,0), along is 30 and distance is hypot(15,10)≈18.03.
EdgeDistance distance(const RouteEdge& edge, geom::Pos2 p) noexcept {
  const geom::Pos2 a = model::to_canvas(edge.from);
  const geom::Pos2 b = model::to_canvas(edge.to);
  const geom::Vec2 d{b.x - a.x, b.y - a.y};
  const float len = std::hypot(d.x, d.y);
  // Without this return, len * len would be zero and t would come out of 0/0.
  if (len == 0.0f) return {0.0f, std::hypot(p.x - a.x, p.y - a.y)};
  float t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / (len * len);
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  const geom::Pos2 foot{d.x * t + a.x, a.y + d.y * t};
  return {t * len, std::hypot(p.x - foot.x, p.y - foot.y)};
}

namespace {

bool within_hover(geom::Pos2 a, geom::Pos2 b) noexcept {
  return std::hypot(a.x - b.x, a.y - b.y) <= HOVER_RADIUS;
}

}  // namespace

// The coordinates are widened to 64 bits before subtracting, so spans between far-apart 32-bit
// coordinates cannot overflow; equal spans, zero length included, fall to vertical.
bool RouteEdge::is_horizontal() const noexcept {
  const std::int64_t dx = std::llabs(static_cast<std::int64_t>(to.x) - from.x);
  const std::int64_t dy = std::llabs(static_cast<std::int64_t>(to.y) - from.y);
  return dx > dy;
}

float RouteEdge::length() const noexcept {
  const geom::Pos2 a = model::to_canvas(from);
  const geom::Pos2 b = model::to_canvas(to);
  return std::hypot(b.x - a.x, b.y - a.y);
}

LaidNote::Box RouteGeometry::box() const noexcept {
  // The box is seeded from the start point rather than zeros, so a course far from the origin does
  // not stretch its box to (0,0).
  LaidNote::Box b{start.x, start.y, start.x, start.y};
  b.grow(end);
  for (const auto& [_, edge] : edges) {
    b.grow(edge.from);
    b.grow(edge.to);
  }
  return b;
}

std::vector<geom::Pos2> RouteGeometry::points() const {
  std::vector<geom::Pos2> out;
  points_into(out);
  return out;
}

// Each edge's from is never read: the polyline is the start followed by every to, one point more
// than there are edges, which is what the reserve sizes for.
void RouteGeometry::points_into(std::vector<geom::Pos2>& out) const {
  out.clear();
  out.reserve(edges.size() + 1);
  out.push_back(model::to_canvas(start));
  for (const auto& [id, e] : edges) out.push_back(model::to_canvas(e.to));
}

const RouteEdge* RouteGeometry::edge(EdgeId id) const noexcept { return edges.find(id); }

doc::FracVal RouteGeometry::distance_along(geom::Pos2 p) const noexcept {
  if (edges.empty()) return {};
  float best = std::numeric_limits<float>::infinity();
  float result = 0.0f;
  float sum = 0.0f;
  // When e is tested, sum holds the lengths of the edges before it, so result is an offset along
  // the whole course. The strict < keeps the earlier edge on ties. Example: with lengths 30 and
  // 45, a point nearest the second edge at along 10 gives 40.
  for (const auto& [id, e] : edges) {
    const EdgeDistance d = model::distance(e, p);
    if (d.distance < best) {
      result = d.along + sum;
      best = d.distance;
    }
    sum = sum + e.length();
  }
  return doc::FracVal::from_canvas(static_cast<double>(result));
}

CoursePoint RouteGeometry::map_linear_distance_to_position(doc::FracVal distance) const noexcept {
  float rem = distance.to_canvas();
  for (const auto& [id, e] : edges) {
    const float len = e.length();
    // A remainder exactly equal to len stops on this edge, at its to end. Example: with lengths 30
    // and 45, distance 40 leaves 10 on the second edge, so t = 10/45.
    if (rem > len) {
      rem = rem - len;
      continue;
    }
    // A zero-length edge reached with nothing left stands at its point; the
    // plain ratio would be 0 / 0.
    const float t = len == 0.0f ? 0.0f : rem / len;
    const geom::Pos2 a = model::to_canvas(e.from);
    const geom::Pos2 b = model::to_canvas(e.to);
    // Vertical is the negation of is_horizontal, so a zero-length edge reports vertical.
    return {{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}, !e.is_horizontal()};
  }
  return {model::to_canvas(end), false};
}

doc::FracVal RouteGeometry::slide_along(doc::FracVal distance, geom::Vec2 offset) const noexcept {
  // This is a round trip: the course point is shifted by the offset and projected back onto the
  // nearest edge, so a sideways drag lands back on the course.
  const geom::Pos2 at = map_linear_distance_to_position(distance).point;
  if (edges.empty()) return {};
  return distance_along({at.x + offset.x, at.y + offset.y});
}

std::optional<EdgeId> RouteGeometry::hovered_edge(geom::Pos2 p) const noexcept {
  for (const auto& [id, e] : edges) {
    // The negated <= also skips a NaN distance.
    if (!(model::distance(e, p).distance <= HOVER_RADIUS)) continue;
    if (within_hover(model::to_canvas(e.from), p) || within_hover(model::to_canvas(e.to), p)) continue;
    return id;
  }
  return std::nullopt;
}

std::optional<float> RouteGeometry::hovered_edge_distance(geom::Pos2 p) const noexcept {
  // Only the route's own start and end block this test; interior corners still count here, unlike
  // in hovered_edge.
  if (within_hover(model::to_canvas(start), p) || within_hover(model::to_canvas(end), p)) return std::nullopt;
  std::optional<float> best;
  for (const auto& [id, e] : edges) {
    const float d = model::distance(e, p).distance;
    if (!(d <= HOVER_RADIUS)) continue;
    if (!best || d < *best) best = d;
  }
  return best;
}

std::optional<std::pair<EdgeId, EdgeId>> RouteGeometry::hovered_corner(geom::Pos2 p) const noexcept {
  // The windows of two consecutive edges, walked in place.
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    const auto& [id0, e0] = edges.entry(i);
    const auto& [id1, e1] = edges.entry(i + 1);
    // Only the joint at e0.to is tested, so n edges give n−1 candidate corners, and the first
    // match in course order wins.
    if (within_hover(model::to_canvas(e0.to), p) && e0.is_horizontal() != e1.is_horizontal()) {
      return std::pair{id0, id1};
    }
  }
  return std::nullopt;
}

}  // namespace tavrendol::editor::model
