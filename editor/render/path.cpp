#include "editor/render/path.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <cmath>
#include <optional>
#include <utility>

#include "editor/model/units.hpp"
#include "paint/renderer.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The routes pass draws every wire of the scope in every frame: the distances
// of a segment's jumps are sorted in a buffer that lives with the thread.
thread_local std::vector<float> hop_scratch;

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

  for (float t : at) {
    const std::size_t end = out.size();
    out.resize(end + 4);
    write_jump(a, u, t, horizontal, out.data() + end);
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
// length. For such a wire the drawn polyline is built in tight passes over
// buffers on the stack: the chamfered corners first, then, for a wire that
// crosses others, the jumps. The finished points are copied into a list of
// their exact size, the one allocation of the wire. Every value comes from
// the same arithmetic as in the general pass, so the points are bit for bit
// the same; table tests compare the two.

// Values held on the stack up to a count, beyond it in a buffer that lives
// with the thread (`Overflow::get()`); left unset, only what is written is read.
template <class T, std::size_t N, class Overflow>
class Room {
 public:
  explicit Room(std::size_t n) {
    if (n <= N) [[likely]] {
      at_ = local_.values;
    } else {
      std::vector<T>& spill = Overflow::get();
      if (spill.size() < n) spill.resize(n);
      at_ = spill.data();
    }
  }
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;
  T* data() noexcept { return at_; }

 private:
  union Local {
    Local() {}
    T values[N];
  } local_;
  T* at_ = nullptr;
};

template <class T, int Tag>
struct Spill {
  static std::vector<T>& get() {
    thread_local std::vector<T> values;
    return values;
  }
};

// A course of up to this many points is chamfered on the stack; most hold
// two to six.
constexpr std::size_t LOCAL_POINTS = 64;
// A wire that crosses up to this many others keeps their points on the
// stack; most cross one or none.
constexpr std::size_t LOCAL_CROSSINGS = 16;

using FlatRoom = Room<Pos2, 2 * LOCAL_POINTS, Spill<Pos2, 0>>;
using DrawnRoom = Room<Pos2, 2 * LOCAL_POINTS, Spill<Pos2, 1>>;
using CrossingRoom = Room<Pos2, LOCAL_CROSSINGS, Spill<Pos2, 2>>;
using HopRoom = Room<float, LOCAL_CROSSINGS, Spill<float, 3>>;

// The points of a course as the fast road reads them: point 0 as first(),
// point i ≥ 1 as at(i). `FINITE` tells that their differences are finite
// (the canvas images of grid points), which spares a test per leg.
struct PointsCourse {
  static constexpr bool FINITE = false;
  std::span<const Pos2> points;
  std::size_t size() const noexcept { return points.size(); }
  Pos2 first() const noexcept { return points[0]; }
  Pos2 at(std::size_t i) const noexcept { return points[i]; }
};

struct GridCourse {
  static constexpr bool FINITE = true;
  const presentation::route::RouteGeometry& geometry;
  std::size_t size() const noexcept { return geometry.edges.size() + 1; }
  Pos2 first() const noexcept { return units::to_canvas(geometry.start); }
  Pos2 at(std::size_t i) const noexcept { return units::to_canvas(geometry.edges.entry(i - 1).second.to); }
};

#if defined(__SSE2__)
// The chamfered path through a course of n ≥ 2 points, flattened into `out`
// (room for 2n − 2 points): the same points as `chamfer` through a
// `Splicer` without crossings. 0 when a leg does not lie on an axis. Every
// interior vertex writes the second point of its chamfer after the first,
// and keeps the first only at a right angle: a straight-on or folded-back
// vertex writes itself there, and the next point overwrites the second.
//
// A point's two coordinates sit side by side in one register: each lane
// does the general pass's arithmetic (IEEE single precision, no fused
// multiply-add), so the points keep their bits. A leg's zero test
// answers both coordinates at once: bit 0 for x, bit 1 for y; a leg on an
// axis has exactly one of them. Its unit vector is that mask's axis with
// the signs of the leg (the zero coordinate keeps its signed zero), and two
// legs on axes meet at a right angle exactly when their masks differ (their
// dot product is ±0, else ±1).
inline __m128 lanes(Pos2 p) noexcept {
  return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p)));
}

inline __m128 lanes(const PointsCourse& c, std::size_t i) noexcept { return lanes(c.points[i]); }

inline __m128 lanes(const GridCourse& c, std::size_t i) noexcept {
  const geom::GridPoint& g = c.geometry.edges.entry(i - 1).second.to;
  const __m128 grid = _mm_cvtepi32_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&g)));
  return _mm_mul_ps(grid, _mm_set1_ps(units::GRID));
}

inline void store(Pos2* at, __m128 p) noexcept { _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_castps_si128(p)); }

// Bit 0: the x difference is zero; bit 1: the y difference is.
inline int zero_mask(__m128 d) noexcept { return _mm_movemask_ps(_mm_cmpeq_ps(d, _mm_setzero_ps())) & 3; }

// Nonzero unless exactly one coordinate of the leg is zero and, where that
// is not known, both are finite.
template <bool Finite>
inline unsigned off_axis(int zero, __m128 d) noexcept {
  unsigned off = static_cast<unsigned>(((zero + 1) >> 1) ^ 1);
  if constexpr (!Finite) {
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), d);
    const int finite = _mm_movemask_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(std::numeric_limits<float>::infinity())));
    off |= static_cast<unsigned>((finite & 3) ^ 3);
  }
  return off;
}

// The unit vector of a leg on an axis, from its zero mask.
inline __m128 axis_unit(int zero, __m128 d) noexcept {
  alignas(16) static constexpr float AXIS[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}};
  return _mm_or_ps(_mm_and_ps(d, _mm_set1_ps(-0.0f)), _mm_load_ps(AXIS[zero]));
}

template <class Course>
std::size_t axis_chamfer_lanes(const Course& course, Pos2* out) noexcept {
  const std::size_t n = course.size();
  const __m128 cut = _mm_set1_ps(CHAMFER);
  __m128 v = lanes(course.first());
  store(out, v);
  __m128 next = lanes(course, 1);
  __m128 d = _mm_sub_ps(next, v);
  int zero = zero_mask(d);
  unsigned off = off_axis<Course::FINITE>(zero, d);
  __m128 in = axis_unit(zero, d);
  std::size_t k = 1;
  for (std::size_t i = 2; i < n; ++i) {
    v = next;
    next = lanes(course, i);
    d = _mm_sub_ps(next, v);
    const int zero_out = zero_mask(d);
    off |= off_axis<Course::FINITE>(zero_out, d);
    const __m128 o = axis_unit(zero_out, d);
    const bool corner = zero_out != zero;
    store(out + k, corner ? _mm_sub_ps(v, _mm_mul_ps(cut, in)) : v);
    store(out + k + 1, _mm_add_ps(v, _mm_mul_ps(cut, o)));
    k += corner ? 2 : 1;
    in = o;
    zero = zero_out;
  }
  store(out + k, next);
  return off != 0 ? 0 : k + 1;
}
#endif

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
// segment by row and then along it, those that hop on a vertical one by
// column and then along it. The crossings on one segment's line then sit
// side by side, in the order of their distance along a segment that runs
// towards +x (+y).
class SortedCrossings {
 public:
  explicit SortedCrossings(std::span<const Crossing> crossings) : room_(crossings.size()) {
    Pos2* at = room_.data();
    std::size_t rows = 0;
    for (const Crossing& c : crossings) {
      if (!c.vertical) at[rows++] = units::to_canvas(c.at);
    }
    std::size_t cols = rows;
    for (const Crossing& c : crossings) {
      if (c.vertical) at[cols++] = units::to_canvas(c.at);
    }
    // The hop query nearly always lists a wire's crossings in this order.
    const auto by_row = [](Pos2 a, Pos2 b) { return a.y < b.y || (a.y == b.y && a.x < b.x); };
    const auto by_col = [](Pos2 a, Pos2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    if (!std::is_sorted(at, at + rows, by_row)) sort_small(at, rows, by_row);
    if (!std::is_sorted(at + rows, at + cols, by_col)) sort_small(at + rows, cols - rows, by_col);
    rows_ = {at, rows};
    cols_ = {at + rows, cols - rows};
  }

  // The crossings that hop on a horizontal segment at row y (a vertical one
  // at column x): those whose row (column) differs from it by less than the
  // tolerance. The difference grows with the row, so they sit side by side.
  std::span<const Pos2> on_row(float y) const noexcept {
    return near(rows_, [y](Pos2 p) { return p.y - y; });
  }
  std::span<const Pos2> on_col(float x) const noexcept {
    return near(cols_, [x](Pos2 p) { return p.x - x; });
  }

 private:
  template <class Off>
  static std::span<const Pos2> near(std::span<const Pos2> sorted, Off off) noexcept {
    auto first = sorted.begin();
    if (sorted.size() <= 4) {
      while (first != sorted.end() && !(off(*first) > -AXIS_TOLERANCE)) ++first;
    } else {
      first = std::partition_point(sorted.begin(), sorted.end(), [&](Pos2 p) { return !(off(p) > -AXIS_TOLERANCE); });
    }
    auto last = first;
    while (last != sorted.end() && off(*last) < AXIS_TOLERANCE) ++last;
    return {first, last};
  }

  CrossingRoom room_;
  std::span<const Pos2> rows_;
  std::span<const Pos2> cols_;
};

// The jumps of one segment a → b that lies on one axis, over the crossings
// on its line, as `splice_segment` writes them, at `out`; answers how many
// points it wrote, or none when they would pass `end`.
[[gnu::noinline]] std::optional<std::size_t> axis_jumps(Pos2 a, Pos2 b, bool horizontal,
                                                        std::span<const Pos2> candidates, Pos2* out,
                                                        const Pos2* end) {
  const Direction d = direction(b.x - a.x, b.y - a.y);
  const float len = d.len;
  if (!(len > 0.0f)) return 0;
  const Vec2 u = d.u;
  HopRoom room(candidates.size());
  float* at = room.data();
  // The candidates come in order of their distance along the segment, or
  // against it when it runs towards −x (−y); a segment's jumps go in by
  // distance, so a run out of order is sorted as the general pass sorts.
  const bool backwards = horizontal ? u.x < 0.0f : u.y < 0.0f;
  std::size_t count = 0;
  bool ordered = true;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Pos2 p = candidates[backwards ? candidates.size() - 1 - i : i];
    const float t = (p.x - a.x) * u.x + (p.y - a.y) * u.y;
    if (t >= JUMP_BASE && t <= len - JUMP_BASE) {
      ordered &= count == 0 || at[count - 1] <= t;
      at[count++] = t;
    }
  }
  if (count == 0) return 0;
  if (static_cast<std::size_t>(end - out) < 4 * count) return std::nullopt;
  if (!ordered) sort_small(at, count, [](float x, float y) { return x < y; });
  for (std::size_t i = 0; i < count; ++i) out = write_jump(a, u, at[i], horizontal, out);
  return 4 * count;
}

// The `n` points of a chamfered polyline with the jumps over the crossings
// spliced in, into `out` (room for `room` points); none when the jumps do
// not fit, which only a course that passes one crossing on two of its
// segments (it runs over itself) can cause.
std::optional<std::size_t> axis_splice(const Pos2* flat, std::size_t n, std::span<const Crossing> crossings,
                                       Pos2* out, std::size_t room) {
  const SortedCrossings sorted(crossings);
  Pos2* next = out;
  const Pos2* end = out + room;
  *next++ = flat[0];
  for (std::size_t j = 1; j < n; ++j) {
    const Pos2 a = flat[j - 1];
    const Pos2 b = flat[j];
    // A chamfer and a segment too short for either axis carry no jump: the
    // test that tells them apart is all most segments need.
    const bool horizontal = std::fabs(b.y - a.y) < AXIS_TOLERANCE;
    const bool vertical = std::fabs(b.x - a.x) < AXIS_TOLERANCE;
    if (horizontal != vertical) {
      const std::span<const Pos2> candidates = horizontal ? sorted.on_row(a.y) : sorted.on_col(a.x);
      if (!candidates.empty()) {
        // The points still to come after the segment's jumps must fit too.
        const std::optional<std::size_t> jumps = axis_jumps(a, b, horizontal, candidates, next, end - (n - j));
        if (!jumps) return std::nullopt;
        next += *jumps;
      }
    }
    *next++ = b;
  }
  return static_cast<std::size_t>(next - out);
}

// The same for a wire that crosses one other, the common case. Only a
// segment on the crossing's line can carry its jump, so one comparison
// turns nearly every segment away, and the points between the jumps are
// copied in runs.
std::optional<std::size_t> axis_splice_one(const Pos2* flat, std::size_t n, const Crossing& crossing, Pos2* out,
                                           std::size_t room) {
  const Pos2 p = units::to_canvas(crossing.at);
  const bool vertical = crossing.vertical;
  const float line = vertical ? p.x : p.y;
  Pos2* next = out;
  const Pos2* end = out + room;
  std::size_t copied = 0;  // flat[0, copied) is in place
  for (std::size_t j = 1; j < n; ++j) {
    const Pos2 a = flat[j - 1];
    if (!(std::fabs((vertical ? a.x : a.y) - line) < AXIS_TOLERANCE)) [[likely]] continue;
    const Pos2 b = flat[j];
    const bool on_x = std::fabs(b.y - a.y) < AXIS_TOLERANCE;
    const bool on_y = std::fabs(b.x - a.x) < AXIS_TOLERANCE;
    if (on_x == on_y || on_y != vertical) continue;
    const Direction d = direction(b.x - a.x, b.y - a.y);
    if (!(d.len > 0.0f)) continue;
    const float t = (p.x - a.x) * d.u.x + (p.y - a.y) * d.u.y;
    if (!(t >= JUMP_BASE && t <= d.len - JUMP_BASE)) continue;
    // The points still to come after the jump must fit too.
    if (end - next < static_cast<std::ptrdiff_t>(j - copied + 4 + (n - j))) return std::nullopt;
    while (copied < j) *next++ = flat[copied++];
    next = write_jump(a, d.u, t, on_x, next);
  }
  while (copied < n) *next++ = flat[copied++];
  return static_cast<std::size_t>(next - out);
}

// The drawn polyline of a course of n ≥ 2 points, the i-th read as at(i),
// into `out`, when its legs all lie on axes and its jumps fit; false, with
// `out` untouched, otherwise.
template <class Course>
bool axis_polyline(const Course& course, std::span<const Crossing> crossings, std::vector<Pos2>& out) {
  FlatRoom flat(2 * course.size() - 2);
#if defined(__SSE2__)
  const std::size_t k = axis_chamfer_lanes(course, flat.data());
#else
  const std::size_t k = 0;  // the general pass draws every course
#endif
  if (k == 0) return false;
  if (crossings.empty()) {
    out.assign(flat.data(), flat.data() + k);
    return true;
  }
  const std::size_t room = k + 4 * crossings.size();
  DrawnRoom drawn(room);
  const std::optional<std::size_t> written =
      crossings.size() == 1 ? axis_splice_one(flat.data(), k, crossings[0], drawn.data(), room)
                            : axis_splice(flat.data(), k, crossings, drawn.data(), room);
  if (!written) return false;
  out.assign(drawn.data(), drawn.data() + *written);
  return true;
}

// The general pass, for any course.
void general_polyline(std::span<const Pos2> points, std::span<const Crossing> crossings, std::vector<Pos2>& out) {
  // Joined pieces share their ends: one point more than there are pieces.
  out.reserve(piece_bound(points.size()) + 1 + 4 * crossings.size());
  Splicer spliced(crossings, out);
  chamfer(points, [&](PieceKind, Pos2 from, Pos2 to) { spliced.piece(from, to); });
}

thread_local std::vector<Pos2> course_scratch;

// The drawn polyline of a course's points into `out` (empty).
[[gnu::always_inline]] inline void course_polyline(const presentation::route::RouteGeometry& course,
                                                   std::span<const Crossing> crossings, std::vector<Pos2>& out) {
  if (!course.edges.empty() && axis_polyline(GridCourse{course}, crossings, out)) return;
  course.points_into(course_scratch);
  general_polyline(course_scratch, crossings, out);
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
  if (points.size() >= 2 && axis_polyline(PointsCourse{points}, crossings, out)) return out;
  general_polyline(points, crossings, out);
  return out;
}

std::vector<Pos2> polyline_with_hops(const presentation::route::RouteGeometry& course,
                                     std::span<const Crossing> crossings) {
  std::vector<Pos2> out;
  course_polyline(course, crossings, out);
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

namespace {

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

void stroke_polyline(const Style& style, paint::theme::Role role, std::vector<Pos2> points, float width) {
  paint::renderer::Stroke stroke;
  set_stroke(stroke, style, role, width);
  style.renderer.line(std::move(points), stroke);
}

void stroke_course(const Style& style, const presentation::route::RouteGeometry& course,
                   std::span<const Crossing> crossings, std::span<const CourseStroke> strokes) {
  if (strokes.empty()) return;
  std::vector<Pos2> points;
  course_polyline(course, crossings, points);
  paint::renderer::Stroke stroke;
  for (std::size_t i = 0; i + 1 < strokes.size(); ++i) {
    set_stroke(stroke, style, strokes[i].role, strokes[i].width);
    style.renderer.line(points, stroke);
  }
  set_stroke(stroke, style, strokes.back().role, strokes.back().width);
  style.renderer.line(std::move(points), stroke);
}

}  // namespace tavrendol::editor::render::path
