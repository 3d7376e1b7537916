#pragma once
// An affine transform in PDF's order [a b c d e f]: a point (x, y) maps to
// (a x + c y + e, b x + d y + f). The SVG reader composes transform lists
// with it and the surface writes it as a `cm` operand.

#include <cmath>

namespace tavrendol::export_::pdf {

struct Transform {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, e = 0.0f, f = 0.0f;

  static constexpr Transform translate(float x, float y) { return {1.0f, 0.0f, 0.0f, 1.0f, x, y}; }
  static constexpr Transform scale(float x, float y) { return {x, 0.0f, 0.0f, y, 0.0f, 0.0f}; }
  static Transform rotate_degrees(float degrees) {
    const float r = degrees * 0.017453292f;
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0.0f, 0.0f};
  }

  bool is_identity() const { return a == 1.0f && b == 0.0f && c == 0.0f && d == 1.0f && e == 0.0f && f == 0.0f; }

  friend constexpr bool operator==(const Transform&, const Transform&) = default;
};

// outer ∘ inner: inner applies to a point first.
constexpr Transform then(const Transform& outer, const Transform& inner) {
  return {outer.a * inner.a + outer.c * inner.b,         outer.b * inner.a + outer.d * inner.b,
          outer.a * inner.c + outer.c * inner.d,         outer.b * inner.c + outer.d * inner.d,
          outer.a * inner.e + outer.c * inner.f + outer.e, outer.b * inner.e + outer.d * inner.f + outer.f};
}

}  // namespace tavrendol::export_::pdf
