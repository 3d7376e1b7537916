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

// The points of a course as the fast road reads them: point 0 as first(),
// point i ≥ 1 through `lanes(course, i)`. `FINITE` tells that their
// differences are finite (the canvas images of grid points), which spares a
// test per leg.
struct PointsCourse {
  static constexpr bool FINITE = false;
  std::span<const Pos2> points;
  std::size_t size() const noexcept { return points.size(); }
  Pos2 first() const noexcept { return points[0]; }
  Pos2 at(std::size_t i) const noexcept { return points[i]; }
};

struct GridCourse {
  static constexpr bool FINITE = true;
  explicit GridCourse(const presentation::route::RouteGeometry& geometry) noexcept
      : start(geometry.start),
        edges(geometry.edges.empty() ? nullptr : &geometry.edges.entry(0)),
        count(geometry.edges.size()) {}
  geom::GridPoint start;
  // The edges in course order; read through a pointer of its own, which
  // the points written on the way cannot change.
  const std::pair<presentation::route::EdgeId, presentation::route::RouteEdge>* edges;
  std::size_t count;
  std::size_t size() const noexcept { return count + 1; }
  Pos2 first() const noexcept { return units::to_canvas(start); }
  const geom::GridPoint& grid(std::size_t i) const noexcept { return edges[i - 1].second.to; }
};

// ---- The routes pass's common case ---------------------------------------
//
// A settled wire runs on grid lines: every leg lies on an axis and has a
// length. For such a wire the drawn polyline is built in one tight pass
// over a buffer on the stack, its jumps written as the segments that carry
// them are closed, and the finished points are copied into a list of their
// exact size, the one allocation of the wire. Every value comes from the
// same arithmetic as in the general pass, so the points are bit for bit the
// same; table tests compare the two. The pass is written for SSE2; other
// targets draw every course by the general pass.
#if defined(__SSE2__)

// The fast road's arithmetic works on a point's two coordinates side by
// side in one register: each lane does the general pass's arithmetic (IEEE
// single precision, no fused multiply-add), so the points keep their bits.
inline __m128 lanes(Pos2 p) noexcept {
  return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p)));
}

inline Pos2 point(__m128 p) noexcept {
  Pos2 out;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&out), _mm_castps_si128(p));
  return out;
}

inline __m128 magnitude(__m128 d) noexcept { return _mm_andnot_ps(_mm_set1_ps(-0.0f), d); }

inline void store(Pos2* at, __m128 p) noexcept { _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_castps_si128(p)); }

// A leg's zero test answers both coordinates at once: bit 0 for x, bit 1
// for y; a leg on an axis has exactly one of them.
inline int zero_mask(__m128 d) noexcept { return _mm_movemask_ps(_mm_cmpeq_ps(d, _mm_setzero_ps())) & 3; }

// The unit vector of a leg on an axis, from its zero mask: that axis with
// the signs of the leg (the zero coordinate keeps its signed zero). Two
// legs on axes meet at a right angle exactly when their masks differ (their
// dot product is ±0, else ±1).
inline __m128 axis_unit(int zero, __m128 d) noexcept {
  alignas(16) static constexpr float AXIS[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}};
  return _mm_or_ps(_mm_and_ps(d, _mm_set1_ps(-0.0f)), _mm_load_ps(AXIS[zero]));
}

// The jumps of one segment, from its start a in direction u: the four
// points of a jump at distance t, as `write_jump` gives them.
class JumpShape {
 public:
  JumpShape(Pos2 a, Vec2 u, bool horizontal) noexcept
      : a_(lanes(a)),
        u_(lanes(Pos2{u.x, u.y})),
        rise_(lanes(horizontal ? Pos2{0.0f, -JUMP_HEIGHT} : Pos2{JUMP_HEIGHT, 0.0f})) {}

  void write(float t, Pos2* out) const noexcept { write(a_, u_, t, rise_, out); }

  static void write(__m128 a, __m128 u, float t, __m128 rise, Pos2* out) noexcept {
    const __m128 c = _mm_add_ps(a, _mm_mul_ps(_mm_set1_ps(t), u));
    const __m128 base = _mm_mul_ps(_mm_set1_ps(JUMP_BASE), u);
    const __m128 top = _mm_mul_ps(_mm_set1_ps(JUMP_TOP), u);
    const __m128 p0 = _mm_sub_ps(c, base);
    const __m128 p1 = _mm_add_ps(_mm_sub_ps(c, top), rise);
    const __m128 p2 = _mm_add_ps(_mm_add_ps(c, top), rise);
    const __m128 p3 = _mm_add_ps(c, base);
    _mm_storeu_ps(&out[0].x, _mm_movelh_ps(p0, p1));
    _mm_storeu_ps(&out[2].x, _mm_movelh_ps(p2, p3));
  }

 private:
  __m128 a_;
  __m128 u_;
  __m128 rise_;
};

// Values held on the stack up to a count, beyond it in a buffer that lives
// with the thread (`Overflow::get()`); left unset, only what is written is read.
template <class T, std::size_t N, class Overflow>
class Room {
 public:
  explicit Room(std::size_t n = 0) { make(n); }
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;
  T* data() noexcept { return at_; }

  // Room for n values instead, none of the old ones kept.
  T* make(std::size_t n) {
    if (n <= N) [[likely]] {
      at_ = local_.values;
    } else {
      std::vector<T>& spill = Overflow::get();
      if (spill.size() < n) spill.resize(n);
      at_ = spill.data();
    }
    return at_;
  }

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

// A course of up to this many points is drawn on the stack; most hold two
// to six.
constexpr std::size_t LOCAL_POINTS = 64;
// A wire that crosses up to this many others keeps their points on the
// stack; most cross one or none.
constexpr std::size_t LOCAL_CROSSINGS = 16;

using DrawnRoom = Room<Pos2, 2 * LOCAL_POINTS, Spill<Pos2, 0>>;
using CrossingRoom = Room<Crossing, LOCAL_CROSSINGS, Spill<Crossing, 1>>;
using HopRoom = Room<float, LOCAL_CROSSINGS, Spill<float, 2>>;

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

// One wire's crossings: those that hop on a horizontal segment by row and
// then along it, those that hop on a vertical one by column and then along
// it. The crossings on one segment's line then sit side by side, in the
// order of their distance along a segment that runs towards +x (+y): grid
// order is canvas order, as the canvas image of a grid line grows with it.
class SortedCrossings {
 public:
  explicit SortedCrossings(std::span<const Crossing> crossings) {
    // The hop query nearly always lists a wire's crossings in this order:
    // they are read where they are.
    const auto first_col = std::find_if(crossings.begin(), crossings.end(), [](const Crossing& c) { return c.vertical; });
    const std::span<const Crossing> rows{crossings.begin(), first_col};
    const std::span<const Crossing> cols{first_col, crossings.end()};
    if (std::all_of(cols.begin(), cols.end(), [](const Crossing& c) { return c.vertical; }) &&
        std::is_sorted(rows.begin(), rows.end(), by_row) && std::is_sorted(cols.begin(), cols.end(), by_col)) {
      rows_ = rows;
      cols_ = cols;
      return;
    }
    Crossing* at = room_.make(crossings.size());
    std::size_t row_count = 0;
    for (const Crossing& c : crossings) {
      if (!c.vertical) at[row_count++] = c;
    }
    std::size_t count = row_count;
    for (const Crossing& c : crossings) {
      if (c.vertical) at[count++] = c;
    }
    sort_small(at, row_count, by_row);
    sort_small(at + row_count, count - row_count, by_col);
    rows_ = {at, row_count};
    cols_ = {at + row_count, count - row_count};
  }

  // The crossings that hop on a horizontal segment at row y (a vertical one
  // at column x): those whose row (column) differs from it by less than the
  // tolerance. The difference grows with the row, so they sit side by side.
  std::span<const Crossing> on_row(float y) const noexcept {
    return near(rows_, [y](const Crossing& c) { return units::to_canvas(c.at.y) - y; });
  }
  std::span<const Crossing> on_col(float x) const noexcept {
    return near(cols_, [x](const Crossing& c) { return units::to_canvas(c.at.x) - x; });
  }

 private:
  static bool by_row(const Crossing& a, const Crossing& b) noexcept {
    return a.at.y < b.at.y || (a.at.y == b.at.y && a.at.x < b.at.x);
  }
  static bool by_col(const Crossing& a, const Crossing& b) noexcept {
    return a.at.x < b.at.x || (a.at.x == b.at.x && a.at.y < b.at.y);
  }

  template <class Off>
  static std::span<const Crossing> near(std::span<const Crossing> sorted, Off off) noexcept {
    auto first = sorted.begin();
    if (sorted.size() <= 4) {
      while (first != sorted.end() && !(off(*first) > -AXIS_TOLERANCE)) ++first;
    } else {
      first = std::partition_point(sorted.begin(), sorted.end(),
                                   [&](const Crossing& c) { return !(off(c) > -AXIS_TOLERANCE); });
    }
    auto last = first;
    while (last != sorted.end() && off(*last) < AXIS_TOLERANCE) ++last;
    return {first, last};
  }

  CrossingRoom room_;
  std::span<const Crossing> rows_;
  std::span<const Crossing> cols_;
};

// The axis a segment a → b lies on, as `splice_segment` tells it: none for a
// diagonal and for one too short to tell.
enum class SegmentAxis : std::uint8_t { None, X, Y };

inline SegmentAxis segment_axis(Pos2 a, Pos2 b) noexcept {
  const bool horizontal = std::fabs(b.y - a.y) < AXIS_TOLERANCE;
  const bool vertical = std::fabs(b.x - a.x) < AXIS_TOLERANCE;
  if (horizontal == vertical) return SegmentAxis::None;
  return horizontal ? SegmentAxis::X : SegmentAxis::Y;
}

// The jumps of the segment a → b, which lies on one axis, over the crossings
// on its line, as `splice_segment` writes them, at `out`; answers how many
// jumps it wrote, or none when there would be more than `budget`.
[[gnu::noinline]] std::optional<std::size_t> axis_jumps(Pos2 a, Pos2 b, bool horizontal,
                                                        std::span<const Crossing> candidates, Pos2* out,
                                                        std::size_t budget) {
  const Direction d = direction(b.x - a.x, b.y - a.y);
  const float len = d.len;
  if (!(len > 0.0f)) return 0;
  const Vec2 u = d.u;
  const JumpShape shape(a, u, horizontal);
  // The candidates come in order of their distance along the segment, or
  // against it when it runs towards −x (−y), and the jumps are written as
  // they are found; a segment's jumps go in by distance, so a run out of
  // order is sorted as the general pass sorts, and written again.
  const bool backwards = horizontal ? u.x < 0.0f : u.y < 0.0f;
  const std::size_t n = candidates.size();
  std::size_t count = 0;
  float last = -std::numeric_limits<float>::infinity();
  bool ordered = true;
  for (std::size_t i = 0; i < n; ++i) {
    const Pos2 p = units::to_canvas(candidates[backwards ? n - 1 - i : i].at);
    const float t = (p.x - a.x) * u.x + (p.y - a.y) * u.y;
    if (t >= JUMP_BASE && t <= len - JUMP_BASE) {
      if (count == budget) return std::nullopt;
      ordered &= last <= t;
      last = t;
      shape.write(t, out + 4 * count++);
    }
  }
  if (ordered) return count;
  HopRoom room(count);
  float* at = room.data();
  count = 0;
  for (const Crossing& c : candidates) {
    const Pos2 p = units::to_canvas(c.at);
    const float t = (p.x - a.x) * u.x + (p.y - a.y) * u.y;
    if (t >= JUMP_BASE && t <= len - JUMP_BASE) at[count++] = t;
  }
  sort_small(at, count, [](float x, float y) { return x < y; });
  for (std::size_t i = 0; i < count; ++i) shape.write(at[i], out + 4 * i);
  return count;
}

// What the fast road asks of a wire's crossings: before it writes the end
// of a segment, `before(a, b, out)` writes the segment's jumps at `out` and
// answers how many points that took. The drawn list has room for one jump
// per crossing, all that a wire needs unless it runs over itself; `spent()`
// tells that a wire needed more, which leaves it to the general pass.
struct NoHops {
  static constexpr bool ANY = false;
};

// The common case: one crossing. Only a segment that starts on the
// crossing's line can carry its jump, and one comparison turns the others
// away.
class OneHop {
 public:
  static constexpr bool ANY = true;

  explicit OneHop(const Crossing& crossing) noexcept
      : at_(lanes(units::to_canvas(crossing.at))),
        rise_(lanes(crossing.vertical ? Pos2{JUMP_HEIGHT, 0.0f} : Pos2{0.0f, -JUMP_HEIGHT})),
        line_bit_(crossing.vertical ? 1 : 2) {}

  std::size_t before(__m128 a, __m128 b, Pos2* out) noexcept {
    const int near = _mm_movemask_ps(_mm_cmplt_ps(magnitude(_mm_sub_ps(a, at_)), _mm_set1_ps(AXIS_TOLERANCE)));
    if ((near & line_bit_) == 0) [[likely]] return 0;
    return jump(a, b, out);
  }

  bool spent() const noexcept { return spent_; }

 private:
  // The jump on a segment whose start lies on the crossing's line, as
  // `splice_segment` finds it: the segment must lie on the crossing's axis
  // (its other coordinate spans less than the tolerance, its own does not),
  // and the crossing must sit far enough from both of its ends. A segment
  // of an axis course spans exactly zero across its axis: its unit vector
  // and length then come from its zero mask, as `direction` gives them;
  // any other goes through `direction` itself.
  std::size_t jump(__m128 a, __m128 b, Pos2* out) noexcept {
    const __m128 d = _mm_sub_ps(b, a);
    const __m128 span = magnitude(d);
    const int small = _mm_movemask_ps(_mm_cmplt_ps(span, _mm_set1_ps(AXIS_TOLERANCE))) & 3;
    if (small != line_bit_) return 0;
    __m128 u;
    float len;
    if (zero_mask(d) == line_bit_) [[likely]] {
      u = axis_unit(line_bit_, d);
      // The span along the axis: the other lane is zero.
      const __m128 along = _mm_and_ps(span, _mm_castsi128_ps(_mm_set_epi32(0, 0, line_bit_ == 1 ? -1 : 0,
                                                                            line_bit_ == 2 ? -1 : 0)));
      len = _mm_cvtss_f32(_mm_add_ss(along, _mm_shuffle_ps(along, along, 1)));
      if (!std::isfinite(len)) return general(point(a), point(b), out);
    } else {
      return general(point(a), point(b), out);
    }
    const __m128 m = _mm_mul_ps(_mm_sub_ps(at_, a), u);
    const float t = _mm_cvtss_f32(_mm_add_ss(m, _mm_shuffle_ps(m, m, 1)));
    if (!(t >= JUMP_BASE && t <= len - JUMP_BASE)) return 0;
    return take(a, u, t, out);
  }

  // The same through the general pass's own arithmetic.
  std::size_t general(Pos2 a, Pos2 b, Pos2* out) noexcept {
    const Direction d = direction(b.x - a.x, b.y - a.y);
    if (!(d.len > 0.0f)) return 0;
    const Pos2 at = point(at_);
    const float t = (at.x - a.x) * d.u.x + (at.y - a.y) * d.u.y;
    if (!(t >= JUMP_BASE && t <= d.len - JUMP_BASE)) return 0;
    return take(lanes(a), lanes(Pos2{d.u.x, d.u.y}), t, out);
  }

  std::size_t take(__m128 a, __m128 u, float t, Pos2* out) noexcept {
    if (used_) {
      spent_ = true;
      return 0;
    }
    used_ = true;
    JumpShape::write(a, u, t, rise_, out);
    return 4;
  }

  __m128 at_;
  __m128 rise_;
  int line_bit_;
  bool used_ = false;
  bool spent_ = false;
};

// Several crossings: a segment looks up those on its line.
class ManyHops {
 public:
  static constexpr bool ANY = true;

  explicit ManyHops(std::span<const Crossing> crossings) noexcept
      : sorted_(crossings), budget_(crossings.size()) {}

  std::size_t before(__m128 a_lanes, __m128 b_lanes, Pos2* out) noexcept {
    const Pos2 a = point(a_lanes);
    const Pos2 b = point(b_lanes);
    const SegmentAxis axis = segment_axis(a, b);
    if (axis == SegmentAxis::None) return 0;
    const bool horizontal = axis == SegmentAxis::X;
    const std::span<const Crossing> candidates = horizontal ? sorted_.on_row(a.y) : sorted_.on_col(a.x);
    if (candidates.empty()) return 0;
    const std::optional<std::size_t> jumps = axis_jumps(a, b, horizontal, candidates, out, budget_);
    if (!jumps) {
      spent_ = true;
      return 0;
    }
    budget_ -= *jumps;
    return 4 * *jumps;
  }

  bool spent() const noexcept { return spent_; }

 private:
  SortedCrossings sorted_;
  std::size_t budget_;
  bool spent_ = false;
};

inline __m128 lanes(const PointsCourse& c, std::size_t i) noexcept { return lanes(c.points[i]); }

inline __m128 lanes(const GridCourse& c, std::size_t i) noexcept {
  const geom::GridPoint& g = c.grid(i);
  const __m128 grid = _mm_cvtepi32_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&g)));
  return _mm_mul_ps(grid, _mm_set1_ps(units::GRID));
}

// Nonzero unless exactly one coordinate of the leg is zero and, where that
// is not known, both are finite.
template <bool Finite>
inline unsigned off_axis(int zero, __m128 d) noexcept {
  unsigned off = static_cast<unsigned>(((zero + 1) >> 1) ^ 1);
  if constexpr (!Finite) {
    const int finite = _mm_movemask_ps(_mm_cmplt_ps(magnitude(d), _mm_set1_ps(std::numeric_limits<float>::infinity())));
    off |= static_cast<unsigned>((finite & 3) ^ 3);
  }
  return off;
}

// The drawn polyline of a course of n ≥ 2 points, into `out` (room for
// 2n − 2 points and four per jump that `hops` may write): the same points
// as `chamfer` through a `Splicer`. 0 when a leg does not lie on an axis.
// Every interior vertex closes the segment that ends there (the first point
// of its chamfer at a right angle, the vertex itself when straight on or
// folded back), after that segment's jumps; it writes the second point of
// its chamfer after it, which the next point overwrites when the vertex is
// no corner.
template <class Course, class Hops>
std::size_t axis_drawn_lanes(const Course& course, Hops& hops, Pos2* out) noexcept {
  const std::size_t n = course.size();
  const __m128 cut = _mm_set1_ps(CHAMFER);
  __m128 v = lanes(course.first());
  store(out, v);
  __m128 start = v;  // of the segment being drawn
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
    const __m128 end = corner ? _mm_sub_ps(v, _mm_mul_ps(cut, in)) : v;
    if constexpr (Hops::ANY) k += hops.before(start, end, out + k);
    const __m128 resume = _mm_add_ps(v, _mm_mul_ps(cut, o));
    store(out + k, end);
    store(out + k + 1, resume);
    k += corner ? 2 : 1;
    start = corner ? resume : v;
    in = o;
    zero = zero_out;
  }
  if constexpr (Hops::ANY) k += hops.before(start, next, out + k);
  store(out + k, next);
  return off != 0 ? 0 : k + 1;
}
#endif

// The drawn polyline of a course of n ≥ 2 points into `out`, when its legs
// all lie on axes and its jumps fit; false, with `out` untouched, otherwise.
template <class Course>
bool axis_polyline(const Course& course, std::span<const Crossing> crossings, std::vector<Pos2>& out) {
#if defined(__SSE2__)
  DrawnRoom drawn(2 * course.size() - 2 + 4 * crossings.size());
  std::size_t k = 0;
  if (crossings.empty()) {
    NoHops none;
    k = axis_drawn_lanes(course, none, drawn.data());
  } else if (crossings.size() == 1) {
    OneHop one(crossings[0]);
    k = axis_drawn_lanes(course, one, drawn.data());
    if (one.spent()) return false;
  } else {
    ManyHops many(crossings);
    k = axis_drawn_lanes(course, many, drawn.data());
    if (many.spent()) return false;
  }
  if (k == 0) return false;
  out.assign(drawn.data(), drawn.data() + k);
  return true;
#else
  (void)course;  // the general pass draws every course
  (void)crossings;
  (void)out;
  return false;
#endif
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
  // The last stroke takes the list over; its colour is read first, while
  // the polyline is being built.
  paint::renderer::Stroke last;
  set_stroke(last, style, strokes.back().role, strokes.back().width);
  std::vector<Pos2> points;
  course_polyline(course, crossings, points);
  for (const CourseStroke& under : strokes.first(strokes.size() - 1)) {
    paint::renderer::Stroke stroke;
    set_stroke(stroke, style, under.role, under.width);
    style.renderer.line(points, stroke);
  }
  style.renderer.line(std::move(points), last);
}

}  // namespace tavrendol::editor::render::path
