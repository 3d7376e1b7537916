#include "editor/render/path.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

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

Direction direction(float dx, float dy) noexcept {
  if (dy == 0.0f && dx != 0.0f && std::isfinite(dx)) return {{std::copysign(1.0f, dx), dy}, std::fabs(dx)};
  if (dx == 0.0f && dy != 0.0f && std::isfinite(dy)) return {{dx, std::copysign(1.0f, dy)}, std::fabs(dy)};
  float len = std::hypot(dx, dy);
  if (len == 0.0f) return {{0.0f, 0.0f}, 0.0f};
  return {{dx / len, dy / len}, len};
}

Vec2 unit(Pos2 from, Pos2 to) noexcept { return direction(to.x - from.x, to.y - from.y).u; }

// The routes pass draws every wire of the scope in every frame: the distances
// of a segment's jumps are sorted in a buffer that lives with the thread.
thread_local std::vector<float> hop_scratch;

// Appends the jumps of one segment a → b to `out`, not b itself; `at` is
// scratch for their distances.
void splice_segment(Pos2 a, Pos2 b, std::span<const Crossing> crossings, std::vector<float>& at,
                    std::vector<Pos2>& out) {
  float dx = b.x - a.x;
  float dy = b.y - a.y;
  bool horizontal = std::fabs(dy) < AXIS_TOLERANCE;
  bool vertical = std::fabs(dx) < AXIS_TOLERANCE;
  // A very short segment passes both tests and a diagonal neither: neither
  // carries jumps.
  if (horizontal == vertical) return;

  // Most segments carry no crossing: their length and direction are only
  // worked out for one that does.
  at.clear();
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
    if (t >= JUMP_BASE && t <= len - JUMP_BASE) at.push_back(t);
  }
  if (at.empty()) return;
  if (at.size() > 1) std::sort(at.begin(), at.end());

  Vec2 o = horizontal ? Vec2{0.0f, -JUMP_HEIGHT} : Vec2{JUMP_HEIGHT, 0.0f};
  for (float t : at) {
    Pos2 c{a.x + t * u.x, a.y + t * u.y};
    out.push_back({c.x - JUMP_BASE * u.x, c.y - JUMP_BASE * u.y});
    out.push_back({c.x - JUMP_TOP * u.x + o.x, c.y - JUMP_TOP * u.y + o.y});
    out.push_back({c.x + JUMP_TOP * u.x + o.x, c.y + JUMP_TOP * u.y + o.y});
    out.push_back({c.x + JUMP_BASE * u.x, c.y + JUMP_BASE * u.y});
  }
}

// Builds a drawn polyline point by point: every point after the first ends
// a segment, whose jumps go in before it. With no crossings nothing is
// spliced. Flattening, splicing and the routes pass all go through here, so
// the one list the renderer takes over is filled in a single pass.
class Splicer {
 public:
  Splicer(std::span<const Crossing> crossings, std::vector<Pos2>& out)
      : crossings_(crossings), at_(hop_scratch), out_(out) {}

  void point(Pos2 p) {
    if (!out_.empty() && !crossings_.empty()) splice_segment(out_.back(), p, crossings_, at_, out_);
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
  std::vector<float>& at_;
  std::vector<Pos2>& out_;
};

// The pieces of the chamfered path through the points, in order, as
// emit(kind, from, to).
template <class Emit>
void chamfer(std::span<const Pos2> points, Emit&& emit) {
  if (points.empty()) {
    emit(PieceKind::Line, Pos2{0.0f, 0.0f}, Pos2{0.0f, 0.0f});
    return;
  }
  if (points.size() <= 2) {
    emit(PieceKind::Line, points.front(), points.back());
    return;
  }
  Pos2 current = points[0];
  // Each leg's direction serves the corners at both of its ends.
  Vec2 out_dir = unit(points[0], points[1]);
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    Pos2 v = points[i];
    Vec2 in = out_dir;
    out_dir = unit(v, points[i + 1]);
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
  }
  emit(PieceKind::Line, current, points.back());
}

// At most a line and a chamfer per interior vertex, then the last line.
std::size_t piece_bound(std::size_t points) noexcept { return points <= 2 ? 1 : 2 * points - 3; }

// ---- The routes pass's common case ---------------------------------------
//
// A settled wire runs on grid lines: every leg lies on an axis and has a
// length. For such a wire the chamfered polyline and its jumps are built in
// one tight loop, without the general pass's per-piece bookkeeping, and each
// segment looks only at the crossings on its own line: the crossings are
// turned into canvas points once per wire and sorted by side and line, so a
// segment finds its own by bisection (a wire along a bus can cross a hundred
// others). Every value comes from the same expressions as in the general
// pass, so the points are bit for bit the same; a table test compares the two.

// Whether every leg lies on an axis and has a finite, nonzero length: then
// `direction` answers each leg's unit vector from its first two branches.
bool axis_legs(std::span<const Pos2> points) noexcept {
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const float dx = points[i + 1].x - points[i].x;
    const float dy = points[i + 1].y - points[i].y;
    const bool along_x = dy == 0.0f && dx != 0.0f && std::isfinite(dx);
    const bool along_y = dx == 0.0f && dy != 0.0f && std::isfinite(dy);
    if (!along_x && !along_y) return false;
  }
  return true;
}

// `direction` of a leg known to lie on an axis: its one nonzero, finite
// component's sign is what copysign would give it.
inline Vec2 axis_unit(float dx, float dy) noexcept {
  if (dy == 0.0f) return Vec2{dx > 0.0f ? 1.0f : -1.0f, dy};
  return Vec2{dx, dy > 0.0f ? 1.0f : -1.0f};
}

// Most wires cross a few others at most: their crossings and jump distances
// stay on the stack.
constexpr std::size_t LOCAL_CROSSINGS = 16;

thread_local std::vector<Pos2> crossing_scratch;

// Small runs are sorted in place; long ones by the library.
template <class T, class Less>
void sort_small(T* first, std::size_t n, Less less) {
  if (n > LOCAL_CROSSINGS) {
    std::sort(first, first + n, less);
    return;
  }
  for (std::size_t i = 1; i < n; ++i) {
    const T v = first[i];
    std::size_t j = i;
    for (; j > 0 && less(v, first[j - 1]); --j) first[j] = first[j - 1];
    first[j] = v;
  }
}

// One wire's crossings in canvas units: those that hop on a horizontal
// segment sorted by row, then those that hop on a vertical one sorted by
// column.
class SortedCrossings {
 public:
  explicit SortedCrossings(std::span<const Crossing> crossings) {
    if (crossings.empty()) return;
    Pos2* at = local_.points;
    if (crossings.size() > LOCAL_CROSSINGS) {
      crossing_scratch.resize(crossings.size());
      at = crossing_scratch.data();
    }
    std::size_t rows = 0;
    for (const Crossing& c : crossings) {
      if (!c.vertical) at[rows++] = units::to_canvas(c.at);
    }
    std::size_t cols = rows;
    for (const Crossing& c : crossings) {
      if (c.vertical) at[cols++] = units::to_canvas(c.at);
    }
    sort_small(at, rows, [](Pos2 a, Pos2 b) { return a.y < b.y; });
    sort_small(at + rows, cols - rows, [](Pos2 a, Pos2 b) { return a.x < b.x; });
    on_rows_ = {at, rows};
    on_cols_ = {at + rows, cols - rows};
  }
  SortedCrossings(const SortedCrossings&) = delete;
  SortedCrossings& operator=(const SortedCrossings&) = delete;

  std::size_t size() const noexcept { return on_rows_.size() + on_cols_.size(); }

  // The crossings that hop on a horizontal segment at row y (a vertical one
  // at column x): those whose row (column) differs from it by less than the
  // tolerance. The difference grows with the row, so they sit side by side.
  std::span<const Pos2> on_row(float y) const noexcept {
    return near(on_rows_, [y](Pos2 p) { return p.y - y; });
  }
  std::span<const Pos2> on_col(float x) const noexcept {
    return near(on_cols_, [x](Pos2 p) { return p.x - x; });
  }

 private:
  template <class Off>
  static std::span<const Pos2> near(std::span<const Pos2> sorted, Off off) noexcept {
    const auto first = std::partition_point(sorted.begin(), sorted.end(),
                                            [&](Pos2 p) { return !(off(p) > -AXIS_TOLERANCE); });
    auto last = first;
    while (last != sorted.end() && off(*last) < AXIS_TOLERANCE) ++last;
    return {first, last};
  }

  // Left unset: only what the constructor writes is read.
  union Local {
    Local() {}
    Pos2 points[LOCAL_CROSSINGS];
  } local_;
  std::span<const Pos2> on_rows_;
  std::span<const Pos2> on_cols_;
};

// Writes the points of an axis-legged course into `out`: the same points as
// `chamfer` fed through a `Splicer`. `out` has room for every point and one
// jump per crossing; a course that passes one crossing on two segments (it
// runs over itself) may need more, and is left to the general pass.
class AxisWriter {
 public:
  AxisWriter(const SortedCrossings& crossings, Pos2* out)
      : crossings_(crossings),
        out_(out),
        next_(out),
        jumps_left_(crossings.size()),
        any_crossings_(crossings.size() != 0) {}

  void first(Pos2 p) noexcept { *next_++ = p; }

  // A segment from the last point to p, its jumps, then p.
  [[gnu::always_inline]] void to(Pos2 p) {
    if (any_crossings_) {
      // A chamfer and a segment too short for either axis carry no jump: the
      // test that tells them apart is all most segments need.
      const Pos2 a = next_[-1];
      const bool horizontal = std::fabs(p.y - a.y) < AXIS_TOLERANCE;
      const bool vertical = std::fabs(p.x - a.x) < AXIS_TOLERANCE;
      if (horizontal != vertical) splice(a, p, horizontal);
    }
    *next_++ = p;
  }

  // None when the jumps outgrew the room.
  std::optional<std::size_t> written() const noexcept {
    if (overflow_) return std::nullopt;
    return static_cast<std::size_t>(next_ - out_);
  }

 private:
  // `splice_segment` over the crossings on the line of a segment that lies
  // on one axis.
  [[gnu::noinline]] void splice(Pos2 a, Pos2 b, bool horizontal) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const std::span<const Pos2> candidates = horizontal ? crossings_.on_row(a.y) : crossings_.on_col(a.x);
    if (candidates.empty()) return;
    const Direction d = direction(dx, dy);
    const float len = d.len;
    if (!(len > 0.0f)) return;
    const Vec2 u = d.u;
    float local[LOCAL_CROSSINGS];  // left unset: only what is written is read
    float* at = local;
    if (candidates.size() > LOCAL_CROSSINGS) {
      hop_scratch.resize(candidates.size());
      at = hop_scratch.data();
    }
    std::size_t count = 0;
    for (const Pos2 p : candidates) {
      const float t = (p.x - a.x) * u.x + (p.y - a.y) * u.y;
      if (t >= JUMP_BASE && t <= len - JUMP_BASE) at[count++] = t;
    }
    if (count == 0) return;
    if (count > jumps_left_) {
      overflow_ = true;
      return;
    }
    jumps_left_ -= count;
    // None is NaN, so any sort gives the general pass's order.
    sort_small(at, count, [](float x, float y) { return x < y; });
    const Vec2 o = horizontal ? Vec2{0.0f, -JUMP_HEIGHT} : Vec2{JUMP_HEIGHT, 0.0f};
    for (std::size_t i = 0; i < count; ++i) {
      const float t = at[i];
      const Pos2 c{a.x + t * u.x, a.y + t * u.y};
      *next_++ = {c.x - JUMP_BASE * u.x, c.y - JUMP_BASE * u.y};
      *next_++ = {c.x - JUMP_TOP * u.x + o.x, c.y - JUMP_TOP * u.y + o.y};
      *next_++ = {c.x + JUMP_TOP * u.x + o.x, c.y + JUMP_TOP * u.y + o.y};
      *next_++ = {c.x + JUMP_BASE * u.x, c.y + JUMP_BASE * u.y};
    }
  }

  const SortedCrossings& crossings_;
  Pos2* out_;
  Pos2* next_;
  std::size_t jumps_left_;
  const bool any_crossings_;
  bool overflow_ = false;
};

// The chamfered, spliced polyline of a course of two or more points whose
// legs all lie on axes, into `out` (which has room for the bound); none when
// the jumps do not fit.
std::optional<std::size_t> axis_polyline(std::span<const Pos2> points, std::span<const Crossing> crossings,
                                         Pos2* out) {
  const SortedCrossings sorted(crossings);
  AxisWriter w(sorted, out);
  w.first(points[0]);
  Vec2 out_dir = axis_unit(points[1].x - points[0].x, points[1].y - points[0].y);
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const Pos2 v = points[i];
    const Vec2 in = out_dir;
    out_dir = axis_unit(points[i + 1].x - v.x, points[i + 1].y - v.y);
    if (std::fabs(in.x * out_dir.x + in.y * out_dir.y) < RIGHT_ANGLE_DOT) {
      w.to(Pos2{v.x - CHAMFER * in.x, v.y - CHAMFER * in.y});
      w.to(Pos2{v.x + CHAMFER * out_dir.x, v.y + CHAMFER * out_dir.y});
    } else {
      w.to(v);
    }
  }
  w.to(points.back());
  return w.written();
}

}  // namespace

void chamfer_into(std::span<const Pos2> points, RenderedPath& out) {
  out.pieces.clear();
  out.pieces.reserve(piece_bound(points.size()));
  chamfer(points, [&](PieceKind kind, Pos2 from, Pos2 to) { out.pieces.push_back({kind, from, to}); });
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
  // Joined pieces share their ends: one point more than there are pieces.
  const std::size_t bound = piece_bound(points.size()) + 1 + 4 * crossings.size();
  if (points.size() >= 2 && axis_legs(points)) {
    out.resize(bound);
    if (const std::optional<std::size_t> written = axis_polyline(points, crossings, out.data())) {
      out.resize(*written);
      return out;
    }
    out.clear();
  }
  out.reserve(bound);
  Splicer spliced(crossings, out);
  chamfer(points, [&](PieceKind, Pos2 from, Pos2 to) { spliced.piece(from, to); });
  return out;
}

void RenderedPath::render_with_hops(const Style& style, paint::theme::Role role, std::span<const Crossing> crossings,
                                    float width) const {
  std::vector<Pos2> points;
  points.reserve(pieces.size() + 1 + 4 * crossings.size());
  Splicer spliced(crossings, points);
  for (const Piece& piece : pieces) spliced.piece(piece.from, piece.to);
  stroke_polyline(style, role, std::move(points), width);
}

void stroke_polyline(const Style& style, paint::theme::Role role, std::vector<Pos2> points, float width) {
  paint::renderer::Fill color = style.color(role);
  paint::renderer::Stroke stroke{
      .width = width > 0.0f ? width : 0.0f,
      .opacity = color.opacity,
      .base = color.base,
  };
  style.renderer.line(std::move(points), stroke);
}

}  // namespace tavrendol::editor::render::path
