#include "editor/render/path.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "editor/model/units.hpp"
#include "paint/renderer.hpp"

namespace tavrendol::editor::render {

using model::Crossing;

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
// rarely crosses more than one or two wires) and beyond it on the heap.
using Distances = boost::container::small_vector<float, 16>;

// Builds a drawn polyline point by point at the end of a list: every point
// after the first ends a segment, whose jumps go in before it. With no
// crossings nothing is spliced. Flattening, splicing and the routes pass all
// go through here, so the list handed to the renderer is filled in a single
// pass. The list is grown once by the room the caller names for its own
// points and written through a pointer; only jumps, which no caller can
// count ahead, make more room as they come.
class Splicer {
 public:
  Splicer(std::span<const Crossing> crossings, std::vector<Pos2>& out, std::size_t room)
      : crossings_(crossings), out_(out) {
    const std::size_t size = out.size();
    out.resize(size + room);
    begin_ = out.data();
    at_ = begin_ + size;
    if (crossings.size() > LINEAR_CROSSINGS) sort_by_line();
  }
  Splicer(const Splicer&) = delete;
  Splicer& operator=(const Splicer&) = delete;
  ~Splicer() { out_.resize(static_cast<std::size_t>(at_ - begin_)); }

  void point(Pos2 p) {
    if (at_ != begin_ && !crossings_.empty()) {
      const Pos2 a = at_[-1];
      const bool horizontal = std::fabs(p.y - a.y) < AXIS_TOLERANCE;
      const bool vertical = std::fabs(p.x - a.x) < AXIS_TOLERANCE;
      // A very short segment passes both tests and a diagonal neither:
      // neither carries jumps. Most segments have no crossing on their
      // line, which this look tells without the work of splicing.
      if (horizontal != vertical) {
        const std::span<const Crossing> candidates = on_line(a, vertical);
        if (!candidates.empty()) splice_segment(a, p, horizontal, vertical, candidates);
      }
    }
    *at_++ = p;
  }

  // A piece's start unless it repeats the last point exactly (a NaN never
  // does), then its end.
  void piece(Pos2 from, Pos2 to) {
    if (at_ == begin_ || !(at_[-1].x == from.x && at_[-1].y == from.y)) point(from);
    point(to);
  }

 private:
  // A wire crosses one or two others as a rule: up to this many crossings
  // are read whole for every segment.
  static constexpr std::size_t LINEAR_CROSSINGS = 8;

  // The hop query lists a wire's crossings that hop on a horizontal segment
  // by row, then those that hop on a vertical one by column: a longer list
  // in that order is searched by line, any other is read whole.
  void sort_by_line() noexcept {
    const auto first_col = std::ranges::find_if(crossings_, [](const Crossing& c) { return c.vertical; });
    const std::span<const Crossing> rows{crossings_.begin(), first_col};
    const std::span<const Crossing> cols{first_col, crossings_.end()};
    if (std::ranges::all_of(cols, [](const Crossing& c) { return c.vertical; }) &&
        std::ranges::is_sorted(rows, {}, [](const Crossing& c) { return c.at.y; }) &&
        std::ranges::is_sorted(cols, {}, [](const Crossing& c) { return c.at.x; })) {
      by_line_ = true;
      rows_ = rows;
      cols_ = cols;
    }
  }

  // The crossings of the segment's orientation that may lie on the line
  // through a: in a list sorted by line exactly those whose row (column)
  // differs from a's by less than the tolerance, side by side as the
  // difference grows with the row; in any other list every crossing, which
  // `splice_segment` tests one by one. Empty when none lies on the line.
  std::span<const Crossing> on_line(Pos2 a, bool vertical) const noexcept {
    if (!by_line_) {
      for (const Crossing& c : crossings_) {
        if (c.vertical != vertical) continue;
        const float off = vertical ? model::to_canvas(c.at.x) - a.x : model::to_canvas(c.at.y) - a.y;
        if (std::fabs(off) < AXIS_TOLERANCE) return crossings_;
      }
      return {};
    }
    const std::span<const Crossing> sorted = vertical ? cols_ : rows_;
    const float line = vertical ? a.x : a.y;
    auto off = [&](const Crossing& c) { return model::to_canvas(vertical ? c.at.x : c.at.y) - line; };
    const auto first =
        std::partition_point(sorted.begin(), sorted.end(), [&](const Crossing& c) { return !(off(c) > -AXIS_TOLERANCE); });
    auto last = first;
    while (last != sorted.end() && off(*last) < AXIS_TOLERANCE) ++last;
    return {first, last};
  }

  // Writes the jumps of one segment a → b that lies on one axis, not b
  // itself, over the crossings that may lie on its line.
  [[gnu::noinline]] void splice_segment(Pos2 a, Pos2 b, bool horizontal, bool vertical,
                                        std::span<const Crossing> candidates) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    // Their length and direction are only worked out for a segment that
    // carries a crossing.
    Distances at;
    float len = -1.0f;
    Vec2 u;
    for (const Crossing& c : candidates) {
      if (c.vertical != vertical) continue;
      Pos2 p = model::to_canvas(c.at);
      bool on_line = horizontal ? std::fabs(p.y - a.y) < AXIS_TOLERANCE : std::fabs(p.x - a.x) < AXIS_TOLERANCE;
      if (!on_line) continue;
      if (len < 0.0f) {
        Direction d = direction(dx, dy);
        len = d.len;
        if (!(len > 0.0f)) return;
        u = d.u;
      }
      float t = (p.x - a.x) * u.x + (p.y - a.y) * u.y;
      if (t >= JUMP_BASE && t <= len - JUMP_BASE) at.push_back(t);
    }
    if (at.empty()) return;
    make_room(4 * at.size());
    // Sorted as a plain array: through the container's iterators the sort
    // measured slower on wires with many hops.
    const std::span<float> sorted{at.data(), at.size()};
    std::sort(sorted.begin(), sorted.end());
    for (float t : sorted) at_ = write_jump(a, u, t, horizontal, at_);
  }

  // Room for n more points beyond what the caller named, plus that room
  // again: the points still to come keep theirs.
  void make_room(std::size_t n) {
    const std::size_t written = static_cast<std::size_t>(at_ - begin_);
    out_.resize(out_.size() + n);
    begin_ = out_.data();
    at_ = begin_ + written;
  }

  std::span<const Crossing> crossings_;
  bool by_line_ = false;
  std::span<const Crossing> rows_;
  std::span<const Crossing> cols_;
  std::vector<Pos2>& out_;
  Pos2* begin_;
  Pos2* at_;
};

// The points of a course, read in place: a list of points, or a route
// geometry's start and then every edge's end.
struct PointsCourse {
  std::span<const Pos2> points;
  std::size_t size() const noexcept { return points.size(); }
  Pos2 at(std::size_t i) const noexcept { return points[i]; }
};

struct GridCourse {
  explicit GridCourse(const model::RouteGeometry& geometry) noexcept
      : start(geometry.start),
        edges(geometry.edges.empty() ? nullptr : &geometry.edges.entry(0)),
        count(geometry.edges.size()) {}
  geom::GridPoint start;
  // The edges in course order.
  const std::pair<model::EdgeId, model::RouteEdge>* edges;
  std::size_t count;
  std::size_t size() const noexcept { return count + 1; }
  Pos2 at(std::size_t i) const noexcept { return model::to_canvas(i == 0 ? start : edges[i - 1].second.to); }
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
  // Two points per piece at most: joined pieces share their ends, but a NaN
  // never equals the end it repeats.
  Splicer spliced(crossings, out, 2 * piece_bound(course.size()));
  chamfer(course, [&](PieceKind, Pos2 from, Pos2 to) { spliced.piece(from, to); });
}

// The stroke of a role at a width, written into `stroke`; a negative or NaN
// width strokes at 0. The colour is the style's (`Style::color`: the
// theme's slot, none for Transparent, at the role's opacity times the
// style's), read field by field and written in place: going through the
// packed colour value, and through a returned stroke, made the compiler copy
// the slot with a narrower store than the load that read it back, a stall
// on every wire.
[[gnu::always_inline]] inline void set_stroke(paint::Stroke& stroke, const model::Style& style,
                                              paint::Role role, float width) noexcept {
  const paint::RoleColor& entry = style.theme.entry(role);
  stroke.width = width > 0.0f ? width : 0.0f;
  stroke.opacity = entry.opacity * style.opacity;
  if (role != paint::Role::Transparent) {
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
  Splicer flat({}, out, 2 * path.pieces.size());
  for (const Piece& piece : path.pieces) flat.piece(piece.from, piece.to);
}

std::vector<Pos2> splice_hops(std::span<const Pos2> points, std::span<const Crossing> crossings) {
  std::vector<Pos2> out;
  if (points.empty()) return out;
  Splicer spliced(crossings, out, points.size());
  for (Pos2 p : points) spliced.point(p);
  return out;
}

std::vector<Pos2> polyline_with_hops(std::span<const Pos2> points, std::span<const Crossing> crossings) {
  std::vector<Pos2> out;
  drawn_polyline(PointsCourse{points}, crossings, out);
  return out;
}

std::vector<Pos2> polyline_with_hops(const model::RouteGeometry& course,
                                     std::span<const Crossing> crossings) {
  std::vector<Pos2> out;
  drawn_polyline(GridCourse{course}, crossings, out);
  return out;
}

void RenderedPath::render_with_hops(const model::Style& style, paint::Role role, std::span<const Crossing> crossings,
                                    float width) const {
  std::vector<Pos2>& points = style.renderer.path();
  {
    Splicer spliced(crossings, points, 2 * pieces.size());
    for (const Piece& piece : pieces) spliced.piece(piece.from, piece.to);
  }
  stroke_polyline(style, role, points, width);
}

void stroke_polyline(const model::Style& style, paint::Role role, std::span<const Pos2> points, float width) {
  paint::Stroke stroke;
  set_stroke(stroke, style, role, width);
  style.renderer.line(points, stroke);
}

void stroke_course(const model::Style& style, const model::RouteGeometry& course,
                   std::span<const Crossing> crossings, std::span<const CourseStroke> strokes) {
  if (strokes.empty()) return;
  std::vector<Pos2>& points = style.renderer.path();
  drawn_polyline(GridCourse{course}, crossings, points);
  stroke_drawn(style, points, strokes);
}

void stroke_drawn(const model::Style& style, std::span<const Pos2> drawn, std::span<const CourseStroke> strokes) {
  for (const CourseStroke& each : strokes) {
    paint::Stroke stroke;
    set_stroke(stroke, style, each.role, each.width);
    style.renderer.line(drawn, stroke);
  }
}

}  // namespace tavrendol::editor::render
