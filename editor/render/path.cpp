#include "editor/render/path.hpp"

#include <algorithm>
#include <cmath>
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
  out.reserve(piece_bound(points.size()) + 1 + 4 * crossings.size());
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
