#pragma once
// Two display lists compared operation by operation: shapes by value, a
// polyline's or polygon's points each from its own list, a text's font by
// family and size.

#include <algorithm>
#include <span>
#include <variant>
#include <vector>

#include "paint/record.hpp"

namespace tavrendol::paint::testing {

// Operations compared field by field; a text's font by family and size.
inline bool same_font(const Font& a, const Font& b) {
  return a.size == b.size && (a.family == b.family || (a.family && b.family && *a.family == *b.family));
}
// A polyline's or polygon's points by value, each from its own list.
using PointList = std::span<const geom::Pos2>;
inline bool same_points(Points a, PointList in_a, Points b, PointList in_b) {
  const PointList x = a.in(in_a);
  const PointList y = b.in(in_b);
  return std::equal(x.begin(), x.end(), y.begin(), y.end());
}
inline bool same_op(const DrawOp& a, PointList in_a, const DrawOp& b, PointList in_b) {
  if (a.index() != b.index()) return false;
  if (const auto* t = std::get_if<Polyline>(&a)) {
    const auto& u = std::get<Polyline>(b);
    return same_points(t->points, in_a, u.points, in_b) && t->width == u.width && t->color == u.color;
  }
  if (const auto* t = std::get_if<Polygon>(&a)) {
    const auto& u = std::get<Polygon>(b);
    return same_points(t->points, in_a, u.points, in_b) && t->stroke_width == u.stroke_width &&
           t->stroke_color == u.stroke_color && t->fill_color == u.fill_color;
  }
  if (const auto* t = std::get_if<Text>(&a)) {
    const auto& u = std::get<Text>(b);
    return same_font(t->font, u.font) && t->text == u.text && t->rect == u.rect && t->color == u.color &&
           t->anchor == u.anchor;
  }
  if (const auto* t = std::get_if<RotatedText>(&a)) {
    const auto& u = std::get<RotatedText>(b);
    return same_font(t->font, u.font) && t->text == u.text && t->pos == u.pos && t->color == u.color &&
           t->angle == u.angle && t->anchor == u.anchor;
  }
  if (const auto* t = std::get_if<WrappedText>(&a)) {
    const auto& u = std::get<WrappedText>(b);
    return same_font(t->font, u.font) && t->text == u.text && t->rect == u.rect && t->color == u.color &&
           t->max_width == u.max_width && t->anchor == u.anchor;
  }
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        if constexpr (requires { x == x; }) {
          return x == std::get<T>(b);
        } else {
          return false;
        }
      },
      a);
}
// Two lists of operations, each with the points its polylines and polygons
// index.
inline bool same_ops(std::span<const DrawOp> a, PointList in_a, std::span<const DrawOp> b, PointList in_b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](const DrawOp& x, const DrawOp& y) { return same_op(x, in_a, y, in_b); });
}
inline bool same_ops(const Frame& a, const Frame& b) { return same_ops(a.ops, a.points, b.ops, b.points); }

}  // namespace tavrendol::paint::testing
