#pragma once
// A wire's polyline as it is drawn: right-angle corners cut back into short
// chamfers, and small jumps spliced in where the wire passes over another.
// Both steps are pure over canvas points, so route drawing, the tools that
// preview routes and export all draw the same shape.

#include <cstdint>
#include <span>
#include <vector>

#include "editor/model/route_geometry.hpp"
#include "editor/model/style.hpp"
#include "geom/pos2.hpp"
#include "paint/theme.hpp"

namespace tavrendol::editor::render {

// How far a right-angle corner is cut back along each of its legs, px. A leg
// shorter than this is cut all the same.
inline constexpr float CHAMFER = 3.75f;
// Two legs meet at a right angle when the absolute dot product of their unit
// directions is below this.
inline constexpr float RIGHT_ANGLE_DOT = 0.1f;
// A segment is horizontal (vertical) when its y (x) extent is below this.
inline constexpr float AXIS_TOLERANCE = 0.1f;
// A jump: half the length of its base, half the length of its top, and its
// height, px. Its centre keeps at least JUMP_BASE from either end of the
// segment it sits on.
inline constexpr float JUMP_BASE = 4.5f;
inline constexpr float JUMP_TOP = 1.5f;
inline constexpr float JUMP_HEIGHT = 3.0f;

enum class PieceKind : std::uint8_t { Line, Chamfer };

struct Piece {
  PieceKind kind = PieceKind::Line;
  geom::Pos2 from;
  geom::Pos2 to;
  friend bool operator==(const Piece&, const Piece&) = default;
};

// Consecutive pieces join: each starts where the one before it ends.
struct RenderedPath {
  std::vector<Piece> pieces;

  // Strokes the path as one polyline in the role's colour, with a jump at
  // every crossing that lies on one of its axis-aligned segments. A negative
  // or NaN width strokes at 0.
  void render_with_hops(const model::Style& style, paint::Role role,
                        std::span<const model::Crossing> crossings, float width) const;

  friend bool operator==(const RenderedPath&, const RenderedPath&) = default;
};

// The pieces of the polyline through `points` with every right-angle corner
// chamfered; straight-on and folded-back vertices are kept as plain joints.
// No points give one zero-length piece at the origin.
RenderedPath render_path_with_chamfered_corners(std::span<const geom::Pos2> points);

// As above, into `out`, reusing its storage.
void chamfer_into(std::span<const geom::Pos2> points, RenderedPath& out);

// The path's pieces as one list of points: each piece's start unless it is
// exactly the point before it, then its end. Appends to `out`.
void flatten_into(const RenderedPath& path, std::vector<geom::Pos2>& out);

// The polyline with the four points of a jump inserted for every crossing
// that lies on one of its axis-aligned segments, far enough from both ends;
// jumps on one segment come in order of distance along it. A jump rises on
// a horizontal segment and bulges to the right on a vertical one.
std::vector<geom::Pos2> splice_hops(std::span<const geom::Pos2> points, std::span<const model::Crossing> crossings);

// What render_with_hops strokes for the chamfered path through `points`,
// built in one pass without the intermediate pieces.
std::vector<geom::Pos2> polyline_with_hops(std::span<const geom::Pos2> points,
                                           std::span<const model::Crossing> crossings);
// The same for the course's points: its start, then every edge's end.
std::vector<geom::Pos2> polyline_with_hops(const model::RouteGeometry& course,
                                           std::span<const model::Crossing> crossings);

// Strokes the points as one polyline in the role's colour; a negative or NaN
// width strokes at 0.
void stroke_polyline(const model::Style& style, paint::Role role, std::span<const geom::Pos2> points, float width);

// One stroke of a course: its role and width.
struct CourseStroke {
  paint::Role role;
  float width = 0.0f;
};

// Strokes the course's drawn polyline (what polyline_with_hops gives) once
// per stroke, in their order. The routes pass strokes every wire of the
// scope in every frame: the polyline is built once, in the renderer's path
// buffer, and read from there by every stroke.
void stroke_course(const model::Style& style, const model::RouteGeometry& course,
                   std::span<const model::Crossing> crossings, std::span<const CourseStroke> strokes);
// The same with the drawn polyline made before.
void stroke_drawn(const model::Style& style, std::span<const geom::Pos2> drawn, std::span<const CourseStroke> strokes);

}  // namespace tavrendol::editor::render
