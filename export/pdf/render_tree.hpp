#pragma once
// An SVG document read for drawing: a flat list of painted paths and images in
// document order, each with its resolved paint and its transform from the
// document's own coordinates to the viewport (0, 0)–(width, height).
//
// Groups are dissolved while reading: their transforms are folded into the
// items' transforms and their opacity into the items' opacities. Path
// geometry lives in two shared arrays (verbs and points) that the items index.

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "export/pdf/png.hpp"
#include "export/pdf/surface.hpp"
#include "export/pdf/transform.hpp"

namespace tavrendol::export_::pdf {

// Points each verb takes: Move 1, Line 1, Cubic 3, Close 0, Rect 2 (the
// corner, then width and height as a point).
enum class Verb : std::uint8_t { Move, Line, Cubic, Close, Rect };

struct Point {
  float x = 0.0f, y = 0.0f;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct PaintStyle {
  std::optional<Rgb> fill = Rgb{};  // black unless said otherwise
  float fill_opacity = 1.0f;
  FillRule fill_rule = FillRule::NonZero;
  std::optional<Rgb> stroke;
  float stroke_opacity = 1.0f;
  float stroke_width = 1.0f;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  float miter_limit = 4.0f;
  friend bool operator==(const PaintStyle&, const PaintStyle&) = default;
};

struct PathItem {
  std::uint32_t first_verb = 0, verb_count = 0;
  std::uint32_t first_point = 0;
  PaintStyle style;
  std::uint32_t transform = 0;  // index into RenderTree::transforms
};

// How a picture of one aspect ratio sits in a box of another.
struct AspectRatio {
  enum class Align : std::uint8_t { None, Min, Mid, Max };
  Align x = Align::Mid, y = Align::Mid;
  bool slice = false;
  friend constexpr bool operator==(const AspectRatio&, const AspectRatio&) = default;
};

struct RenderTree;

struct ImageItem {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // the box in document coordinates
  AspectRatio aspect;
  float opacity = 1.0f;
  std::variant<std::shared_ptr<const RasterImage>, std::shared_ptr<const RenderTree>> content;
  std::uint32_t transform = 0;
};

using Item = std::variant<PathItem, ImageItem>;

struct RenderTree {
  float width = 0.0f, height = 0.0f;
  std::vector<Transform> transforms;  // [0]: the viewBox onto the viewport
  std::vector<Verb> verbs;
  std::vector<Point> points;
  std::vector<Item> items;
};

// The transform that puts the box (vx, vy, vw, vh) into the viewport
// (px, py, pw, ph) as the aspect ratio says; identity-free for degenerate
// boxes (a zero or non-finite side gives a plain translation).
Transform fit_box(float vx, float vy, float vw, float vh, AspectRatio aspect, float px, float py, float pw, float ph);

}  // namespace tavrendol::export_::pdf
