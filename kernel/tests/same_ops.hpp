#pragma once
// Two frames' display lists compared operation by operation: shapes by
// value, a polyline's or polygon's points each from its own frame's list, a
// text's font by family and size.

#include <algorithm>
#include <span>
#include <variant>
#include <vector>

#include "kernel/view.hpp"
#include "paint/record.hpp"

namespace tavrendol::kernel::testing {

// Operations compared field by field; a text's font by family and size.
inline bool same_font(const paint::Font& a, const paint::Font& b) {
  return a.size == b.size && (a.family == b.family || (a.family && b.family && *a.family == *b.family));
}
// A polyline's or polygon's points by value, each from its own list.
using Points = std::span<const geom::Pos2>;
inline bool same_points(paint::Points a, Points in_a, paint::Points b, Points in_b) {
  const Points x = a.in(in_a);
  const Points y = b.in(in_b);
  return std::equal(x.begin(), x.end(), y.begin(), y.end());
}
inline bool same_op(const paint::DrawOp& a, Points in_a, const paint::DrawOp& b, Points in_b) {
  if (a.index() != b.index()) return false;
  if (const auto* t = std::get_if<paint::Polyline>(&a)) {
    const auto& u = std::get<paint::Polyline>(b);
    return same_points(t->points, in_a, u.points, in_b) && t->width == u.width && t->color == u.color;
  }
  if (const auto* t = std::get_if<paint::Polygon>(&a)) {
    const auto& u = std::get<paint::Polygon>(b);
    return same_points(t->points, in_a, u.points, in_b) && t->stroke_width == u.stroke_width &&
           t->stroke_color == u.stroke_color && t->fill_color == u.fill_color;
  }
  if (const auto* t = std::get_if<paint::Text>(&a)) {
    const auto& u = std::get<paint::Text>(b);
    return same_font(t->font, u.font) && t->text == u.text && t->rect == u.rect && t->color == u.color &&
           t->anchor == u.anchor;
  }
  if (const auto* t = std::get_if<paint::RotatedText>(&a)) {
    const auto& u = std::get<paint::RotatedText>(b);
    return same_font(t->font, u.font) && t->text == u.text && t->pos == u.pos && t->color == u.color &&
           t->angle == u.angle && t->anchor == u.anchor;
  }
  if (const auto* t = std::get_if<paint::WrappedText>(&a)) {
    const auto& u = std::get<paint::WrappedText>(b);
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
inline bool same_ops(const View& view, const std::vector<paint::DrawOp>& ops, Points points) {
  return std::equal(view.ops.begin(), view.ops.end(), ops.begin(), ops.end(),
                    [&](const paint::DrawOp& a, const paint::DrawOp& b) { return same_op(a, view.points, b, points); });
}
inline bool same_ops(const View& view, const paint::Frame& frame) { return same_ops(view, frame.ops, frame.points); }
inline bool same_ops(const View& a, const View& b) { return same_ops(a, b.ops, b.points); }

}  // namespace tavrendol::kernel::testing
