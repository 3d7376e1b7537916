#pragma once
// A route's course on the canvas as the presentation keeps it: its start and
// end grid points and its straight edges, each under a numeric identifier, in
// course order; and the queries that route drawing, route hit testing, route
// labels, the route tools and the router ask of it: the polyline, the
// distance from a point to an edge, the distance along the course, mapping a
// distance back to a position, sliding along the course, and the hover tests
// for an edge and a corner.
//
// Every query converts a grid coordinate c to the 32-bit float c × 15 before
// any arithmetic; distances along the course leave as fixed point (canvas
// units × 2^24). Every query is one pass over the edges; only `points` and
// `windows` build lists.
//
// Sections: insertion-ordered identifier maps; edges; the geometry;
// crossings.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/geometry.hpp"
#include "geom/grid_rect.hpp"
#include "geom/pos2.hpp"

namespace tavrendol::editor::model {

// The identifier of one edge within one geometry. Builders number a
// geometry's edges 1, 2, 3, … in course order.
using EdgeId = std::uint64_t;

// A map that keeps its entries in insertion order and finds a key by a
// linear scan: courses hold a handful of edges, for which a flat vector beats
// any node-based map.
template <class K, class V>
class IdMap {
 public:
  using Entry = std::pair<K, V>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  void reserve(std::size_t n) { entries_.reserve(n); }
  void clear() noexcept {
    entries_.clear();
    largest_ = K{};
  }

  // Replaces the value of a present key in its place; a new key goes last.
  void insert(K key, V value) {
    if (V* present = find(key)) {
      *present = std::move(value);
      return;
    }
    entries_.emplace_back(key, std::move(value));
    if (largest_ < key) largest_ = key;
  }

  // Appends the value under one more than the largest key present (1 in an
  // empty map) and answers that key.
  K push(V value) {
    const K key = static_cast<K>(largest_ + 1);
    entries_.emplace_back(key, std::move(value));
    largest_ = key;
    return key;
  }

  const V* find(K key) const noexcept {
    for (const Entry& e : entries_) {
      if (e.first == key) return &e.second;
    }
    return nullptr;
  }
  V* find(K key) noexcept { return const_cast<V*>(std::as_const(*this).find(key)); }

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }
  // The entry at a position in insertion order (not a key lookup).
  const Entry& entry(std::size_t position) const noexcept { return entries_[position]; }

  friend bool operator==(const IdMap& a, const IdMap& b) { return a.entries_ == b.entries_; }

 private:
  std::vector<Entry> entries_;
  K largest_{};  // the largest key ever present since the last clear
};

// Every run of n consecutive entries, in order, each as its own list; none
// when the map holds fewer than n entries (or n is 0).
template <class K, class V>
std::vector<std::vector<std::pair<K, V>>> windows(const IdMap<K, V>& map, std::size_t n) {
  std::vector<std::vector<std::pair<K, V>>> out;
  if (n == 0 || map.size() < n) return out;
  out.reserve(map.size() - n + 1);
  for (std::size_t i = 0; i + n <= map.size(); ++i) {
    out.emplace_back(map.begin() + static_cast<std::ptrdiff_t>(i), map.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  return out;
}

// One straight edge of a course, in grid points.
struct RouteEdge {
  geom::GridPoint from;
  geom::GridPoint to;

  // Horizontal when |dx| > |dy| in grid units; a zero-length edge counts as
  // vertical.
  bool is_horizontal() const noexcept;
  // The hypotenuse of its canvas extent, in 32 bits.
  float length() const noexcept;

  friend constexpr bool operator==(const RouteEdge&, const RouteEdge&) = default;
};

using EdgeMap = IdMap<EdgeId, RouteEdge>;

// A point of the course and whether the edge it lies on is vertical (route
// labels turn a quarter there).
struct CoursePoint {
  geom::Pos2 point;
  bool vertical = false;
  friend constexpr bool operator==(const CoursePoint&, const CoursePoint&) = default;
};

// The hover radius of every hover test, inclusive.
inline constexpr float HOVER_RADIUS = 10.5f;

// What a rebuild of a route's course learnt of one course object: that the
// object is the course the route's straight rebuild lays under the document
// a routing scene was built for (the scene is named by its serial), with
// the lattice box of the course and the route's waypoints, inside which
// everything the rebuild asks lies. A copy of a course starts without a
// note, as does a course built in any other way: a note only ever speaks of
// the object it was made on, which no one changes once it is shared. Notes
// never make two courses differ.
class LaidNote {
 public:
  struct Box {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;

    // Grown to hold the point.
    constexpr void grow(geom::GridPoint p) noexcept {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }

    friend constexpr bool operator==(const Box&, const Box&) = default;
  };

  LaidNote() = default;
  LaidNote(const LaidNote&) noexcept {}
  LaidNote& operator=(const LaidNote&) noexcept { return *this; }

  // Notes the scene (never 0) and route; replaces an earlier note. A scene
  // numbered past 32 bits leaves no note (and clears the earlier one): a
  // note holds the scene's number in 32 bits, so that every course takes
  // 8 bytes less, and no scene in a session's life gets that far.
  void note(std::uint64_t scene, std::uint32_t route, Box box) const noexcept {
    scene_ = scene <= UINT32_MAX ? static_cast<std::uint32_t>(scene) : 0;
    route_ = route;
    box_ = box;
  }
  // The box, when the note was made for this scene and route.
  const Box* box_for(std::uint64_t scene, std::uint32_t route) const noexcept {
    return scene_ != 0 && scene_ == scene && route_ == route ? &box_ : nullptr;
  }

  friend constexpr bool operator==(const LaidNote&, const LaidNote&) noexcept { return true; }

 private:
  mutable std::uint32_t scene_ = 0;
  mutable std::uint32_t route_ = 0;
  mutable Box box_;
};
static_assert(sizeof(LaidNote) == 24);

struct RouteGeometry {
  // Course order.
  EdgeMap edges;
  geom::GridPoint start;
  geom::GridPoint end;
  // Kept by the rebuild of courses; not part of the course.
  LaidNote laid;

  // The smallest grid box holding the start, the end and every edge's ends.
  LaidNote::Box box() const noexcept;

  // The polyline in canvas units: the start, then the `to` of every edge.
  std::vector<geom::Pos2> points() const;
  // The same into a buffer the caller reuses (cleared first).
  void points_into(std::vector<geom::Pos2>& out) const;

  // The edge under the identifier, none when absent.
  const RouteEdge* edge(EdgeId id) const noexcept;

  // The point's position along the course: the along-distance on the edge
  // nearest to it (the earlier edge on ties) plus the lengths of the edges
  // before it; 0 for a course without edges.
  doc::FracVal distance_along(geom::Pos2 p) const noexcept;

  // The point at a distance along the course; past the last edge (or with
  // none), the end point, not vertical.
  CoursePoint map_linear_distance_to_position(doc::FracVal distance) const noexcept;

  // A position along the course moved by a pointer movement: mapped to its
  // point, moved, and projected back; 0 for a course without edges.
  doc::FracVal slide_along(doc::FracVal distance, geom::Vec2 offset) const noexcept;

  // The first edge within the hover radius whose two ends are both farther
  // than the radius: a point near a corner or an end never hovers an edge.
  std::optional<EdgeId> hovered_edge(geom::Pos2 p) const noexcept;

  // The distance to the nearest edge within the hover radius; none near the
  // route's start or end, or when no edge is that close.
  std::optional<float> hovered_edge_distance(geom::Pos2 p) const noexcept;

  // The two edges meeting at the first corner within the hover radius; a
  // joint between two collinear edges is no corner.
  std::optional<std::pair<EdgeId, EdgeId>> hovered_corner(geom::Pos2 p) const noexcept;

  friend bool operator==(const RouteGeometry&, const RouteGeometry&) = default;
};

// A place where a route crosses another, as the router finds it: the grid
// point and on which of this route's segments the hop is drawn: `vertical`
// for a vertical segment through the point, clear for a horizontal one.
struct Crossing {
  geom::GridPoint at;
  bool vertical = false;
  friend constexpr bool operator==(const Crossing&, const Crossing&) = default;
};

// Where the perpendicular from a point meets an edge: `along` the edge from
// its `from` end (clamped to the edge) and the `distance` from the point to
// that foot, canvas units.
struct EdgeDistance {
  float along = 0.0f;
  float distance = 0.0f;
  friend constexpr bool operator==(const EdgeDistance&, const EdgeDistance&) = default;
};

// A zero-length edge gives along 0 and the straight distance to its point.
EdgeDistance distance(const RouteEdge& edge, geom::Pos2 p) noexcept;

}  // namespace tavrendol::editor::model
