#include "editor/render/path.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "editor/model/units.hpp"
#include "paint/renderer.hpp"

namespace tavrendol::editor::render::path {
namespace {

using geom::Pos2;
using geom::Vec2;

// A vector's length and its direction (zero for a zero vector). Wires run
// at right angles, so most vectors lie on an axis: there the length is the
// one component's magnitude and the direction its sign, bit for bit what the
// hypotenuse and the division give, at a fraction of their cost.
struct Direction {
  Vec2 u;
  float len = 0.0f;
};

inline Direction direction(float dx, float dy) noexcept {
  if (dy == 0.0f && dx != 0.0f && std::isfinite(dx)) return {{std::copysign(1.0f, dx), dy}, std::fabs(dx)};
  if (dx == 0.0f && dy != 0.0f && std::isfinite(dy)) return {{dx, std::copysign(1.0f, dy)}, std::fabs(dy)};
  float len = std::hypot(dx, dy);
  if (len == 0.0f) return {{0.0f, 0.0f}, 0.0f};
  return {{dx / len, dy / len}, len};
}

Vec2 unit(Pos2 from, Pos2 to) noexcept { return direction(to.x - from.x, to.y - from.y).u; }

// The four points of the jump at distance t along a segment from a in
// direction u, at `out`; answers the place after them.
inline Pos2* write_jump(Pos2 a, Vec2 u, float t, bool horizontal, Pos2* out) noexcept {
  const Vec2 o = horizontal ? Vec2{0.0f, -JUMP_HEIGHT} : Vec2{JUMP_HEIGHT, 0.0f};
  const Pos2 c{a.x + t * u.x, a.y + t * u.y};
  out[0] = {c.x - JUMP_BASE * u.x, c.y - JUMP_BASE * u.y};
  out[1] = {c.x - JUMP_TOP * u.x + o.x, c.y - JUMP_TOP * u.y + o.y};
  out[2] = {c.x + JUMP_TOP * u.x + o.x, c.y + JUMP_TOP * u.y + o.y};
  out[3] = {c.x + JUMP_BASE * u.x, c.y + JUMP_BASE * u.y};
  return out + 4;
}

// A segment's jump distances, kept on the stack up to a count (a segment
// rarely crosses more than one or two wires) and beyond it in a list of
// their own.
class Distances {
 public:
  void push(float t) {
    if (count_ < LOCAL) {
      local_[count_] = t;
    } else {
      if (count_ == LOCAL) spill_.assign(local_, local_ + LOCAL);
      spill_.push_back(t);
    }
    ++count_;
  }

  // In ascending order.
  std::span<float> sorted() {
    float* first = count_ <= LOCAL ? local_ : spill_.data();
    if (count_ > 1) std::sort(first, first + count_);
    return {first, count_};
  }

 private:
  static constexpr std::size_t LOCAL = 16;
  float local_[LOCAL];
  std::vector<float> spill_;
  std::size_t count_ = 0;
};

// Appends the jumps of one segment a → b to `out`, not b itself.
void splice_segment(Pos2 a, Pos2 b, std::span<const Crossing> crossings, std::vector<Pos2>& out) {
  float dx = b.x - a.x;
  float dy = b.y - a.y;
  bool horizontal = std::fabs(dy) < AXIS_TOLERANCE;
  bool vertical = std::fabs(dx) < AXIS_TOLERANCE;
  // A very short segment passes both tests and a diagonal neither: neither
  // carries jumps.
  if (horizontal == vertical) return;

  // Most segments carry no crossing: their length and direction are only
  // worked out for one that does.
  Distances at;
  bool any = false;
  float len = -1.0f;
  Vec2 u;
  for (const Crossing& c : crossings) {
    if (c.vertical != vertical) continue;
    Pos2 p = units::to_canvas(c.at);
    bool on_line = horizontal ? std::fabs(p.y - a.y) < AXIS_TOLERANCE : std::fabs(p.x - a.x) < AXIS_TOLERANCE;
    if (!on_line) continue;
    if (len < 0.0f) {
      Direction d = direction(dx, dy);
      len = d.len;
      if (!(len > 0.0f)) return;
      u = d.u;
    }
    float t = (p.x - a.x) * u.x + (p.y - a.y) * u.y;
    if (t >= JUMP_BASE && t <= len - JUMP_BASE) {
      at.push(t);
      any = true;
    }
  }
  if (!any) return;
  for (float t : at.sorted()) {
    const std::size_t end = out.size();
    out.resize(end + 4);
    write_jump(a, u, t, horizontal, out.data() + end);
  }
}

// Builds a drawn polyline point by point: every point after the first ends
// a segment, whose jumps go in before it. With no crossings nothing is
// spliced. Flattening, splicing and the routes pass all go through here, so
// the list handed to the renderer is filled in a single pass.
class Splicer {
 public:
  Splicer(std::span<const Crossing> crossings, std::vector<Pos2>& out) : crossings_(crossings), out_(out) {}

  void point(Pos2 p) {
    if (!out_.empty() && !crossings_.empty()) splice_segment(out_.back(), p, crossings_, out_);
    out_.push_back(p);
  }

  // A piece's start unless it repeats the last point exactly (a NaN never
  // does), then its end.
  void piece(Pos2 from, Pos2 to) {
    if (out_.empty() || !(out_.back().x == from.x && out_.back().y == from.y)) point(from);
    point(to);
  }

 private:
  std::span<const Crossing> crossings_;
  std::vector<Pos2>& out_;
};

// The points of a course, read in place: a list of points, or a route
// geometry's start and then every edge's end.
struct PointsCourse {
  std::span<const Pos2> points;
  std::size_t size() const noexcept { return points.size(); }
  Pos2 at(std::size_t i) const noexcept { return points[i]; }
};

struct GridCourse {
  explicit GridCourse(const presentation::route::RouteGeometry& geometry) noexcept
      : start(geometry.start),
        edges(geometry.edges.empty() ? nullptr : &geometry.edges.entry(0)),
        count(geometry.edges.size()) {}
  geom::GridPoint start;
  // The edges in course order.
  const std::pair<presentation::route::EdgeId, presentation::route::RouteEdge>* edges;
  std::size_t count;
  std::size_t size() const noexcept { return count + 1; }
  Pos2 at(std::size_t i) const noexcept { return units::to_canvas(i == 0 ? start : edges[i - 1].second.to); }
};

// The pieces of the chamfered path through the course's points, in order, as
// emit(kind, from, to).
template <class Course, class Emit>
void chamfer(const Course& course, Emit&& emit) {
  const std::size_t n = course.size();
  if (n == 0) {
    emit(PieceKind::Line, Pos2{0.0f, 0.0f}, Pos2{0.0f, 0.0f});
    return;
  }
  if (n <= 2) {
    emit(PieceKind::Line, course.at(0), course.at(n - 1));
    return;
  }
  Pos2 current = course.at(0);
  Pos2 v = course.at(1);
  // Each leg's direction serves the corners at both of its ends.
  Vec2 out_dir = unit(current, v);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const Pos2 next = course.at(i + 1);
    Vec2 in = out_dir;
    out_dir = unit(v, next);
    if (std::fabs(in.x * out_dir.x + in.y * out_dir.y) < RIGHT_ANGLE_DOT) {
      Pos2 a{v.x - CHAMFER * in.x, v.y - CHAMFER * in.y};
      Pos2 b{v.x + CHAMFER * out_dir.x, v.y + CHAMFER * out_dir.y};
      emit(PieceKind::Line, current, a);
      emit(PieceKind::Chamfer, a, b);
      current = b;
    } else {
      emit(PieceKind::Line, current, v);
      current = v;
    }
    v = next;
  }
  emit(PieceKind::Line, current, v);
}

// At most a line and a chamfer per interior vertex, then the last line.
std::size_t piece_bound(std::size_t points) noexcept { return points <= 2 ? 1 : 2 * points - 3; }

// The drawn polyline of a course, appended to `out`.
template <class Course>
void drawn_polyline(const Course& course, std::span<const Crossing> crossings, std::vector<Pos2>& out) {
  // Joined pieces share their ends: one point more than there are pieces.
  out.reserve(out.size() + piece_bound(course.size()) + 1 + 4 * crossings.size());
  Splicer spliced(crossings, out);
  chamfer(course, [&](PieceKind, Pos2 from, Pos2 to) { spliced.piece(from, to); });
}

// The stroke of a role at a width, written into `stroke`; a negative or NaN
// width strokes at 0. The colour is the style's (`Style::color`: the
// theme's slot, none for Transparent, at the role's opacity times the
// style's), read field by field and written in place: going through the
// packed colour value, and through a returned stroke, made the compiler copy
// the slot with a narrower store than the load that read it back, a stall
// on every wire.
[[gnu::always_inline]] inline void set_stroke(paint::renderer::Stroke& stroke, const Style& style,
                                              paint::theme::Role role, float width) noexcept {
  const paint::theme::RoleColor& entry = style.theme.entry(role);
  stroke.width = width > 0.0f ? width : 0.0f;
  stroke.opacity = entry.opacity * style.opacity;
  if (role != paint::theme::Role::Transparent) {
    stroke.base = entry.base;
  } else {
    stroke.base.reset();
  }
}

}  // namespace

void chamfer_into(std::span<const Pos2> points, RenderedPath& out) {
  out.pieces.clear();
  out.pieces.reserve(piece_bound(points.size()));
  chamfer(PointsCourse{points}, [&](PieceKind kind, Pos2 from, Pos2 to) { out.pieces.push_back({kind, from, to}); });
}

RenderedPath render_path_with_chamfered_corners(std::span<const Pos2> points) {
  RenderedPath path;
  chamfer_into(points, path);
  return path;
}

void flatten_into(const RenderedPath& path, std::vector<Pos2>& out) {
  Splicer flat({}, out);
  for (const Piece& piece : path.pieces) flat.piece(piece.from, piece.to);
}

std::vector<Pos2> splice_hops(std::span<const Pos2> points, std::span<const Crossing> crossings) {
  std::vector<Pos2> out;
  if (points.empty()) return out;
  out.reserve(points.size() + 4 * crossings.size());
  Splicer spliced(crossings, out);
  for (Pos2 p : points) spliced.point(p);
  return out;
}

std::vector<Pos2> polyline_with_hops(std::span<const Pos2> points, std::span<const Crossing> crossings) {
  std::vector<Pos2> out;
  drawn_polyline(PointsCourse{points}, crossings, out);
  return out;
}

std::vector<Pos2> polyline_with_hops(const presentation::route::RouteGeometry& course,
                                     std::span<const Crossing> crossings) {
  std::vector<Pos2> out;
  drawn_polyline(GridCourse{course}, crossings, out);
  return out;
}

void RenderedPath::render_with_hops(const Style& style, paint::theme::Role role, std::span<const Crossing> crossings,
                                    float width) const {
  std::vector<Pos2>& points = style.renderer.path();
  points.reserve(pieces.size() + 1 + 4 * crossings.size());
  Splicer spliced(crossings, points);
  for (const Piece& piece : pieces) spliced.piece(piece.from, piece.to);
  stroke_polyline(style, role, points, width);
}

void stroke_polyline(const Style& style, paint::theme::Role role, std::span<const Pos2> points, float width) {
  paint::renderer::Stroke stroke;
  set_stroke(stroke, style, role, width);
  style.renderer.line(points, stroke);
}

void stroke_course(const Style& style, const presentation::route::RouteGeometry& course,
                   std::span<const Crossing> crossings, std::span<const CourseStroke> strokes) {
  if (strokes.empty()) return;
  std::vector<Pos2>& points = style.renderer.path();
  drawn_polyline(GridCourse{course}, crossings, points);
  for (const CourseStroke& each : strokes) {
    paint::renderer::Stroke stroke;
    set_stroke(stroke, style, each.role, each.width);
    style.renderer.line(points, stroke);
  }
}

}  // namespace tavrendol::editor::render::path
