/*
 * Draws a port. outline_points builds a rounded pentagon, draw_port_outline fills and strokes it,
 * and draw_port then adds the stub with its direction mirrored, the labels centred at label_point
 * and the tag beside the stub, in that order. port_room counts the outline's polygon on top of
 * pin_room's count for the same pin.
 */
#include "editor/render/port.hpp"

#include <cmath>
#include <vector>

#include "editor/render/ink.hpp"
#include "editor/render/pin.hpp"
#include "editor/render/pin_labels.hpp"

namespace tavrendol::editor::render {
namespace {

using geom::Pos2;
using geom::Vec2;
using paint::Anchor;
using paint::HAlign;
using paint::VAlign;
using paint::Role;

float vec_length(Vec2 v) noexcept { return std::sqrt(v.x * v.x + v.y * v.y); }

// A zero vector stays zero.
Vec2 unit(Vec2 v) noexcept {
  float len = vec_length(v);
  if (len == 0.0f) return {0.0f, 0.0f};
  return {v.x / len, v.y / len};
}

Pos2 centre(const geom::Rect& r) noexcept { return {(r.min.x + r.max.x) / 2.0f, (r.min.y + r.max.y) / 2.0f}; }

}  // namespace

// Corners run from the square end's top, along the top to where the point begins 15 back, to the
// point at centre height, and back along the bottom. Example facing right, x 0..60, centre y 20:
// (0,3.5), (45,3.5), (60,20), (45,36.5), (0,36.5).
std::array<Pos2, OUTLINE_POINTS> outline_points(const geom::Rect& rect, bool faces_right) noexcept {
  Pos2 c = centre(rect);
  float top = c.y - HALF_HEIGHT;
  float bottom = c.y + HALF_HEIGHT;
  float x0 = rect.min.x;
  float x1 = rect.max.x;
  std::array<Pos2, 5> corners =
      faces_right ? std::array<Pos2, 5>{Pos2{x0, top}, Pos2{x1 - POINT_DEPTH, top}, Pos2{x1, c.y},
                                        Pos2{x1 - POINT_DEPTH, bottom}, Pos2{x0, bottom}}
                  : std::array<Pos2, 5>{Pos2{x1, top}, Pos2{x0 + POINT_DEPTH, top}, Pos2{x0, c.y},
                                        Pos2{x0 + POINT_DEPTH, bottom}, Pos2{x1, bottom}};

  std::array<Pos2, OUTLINE_POINTS> out{};
  std::size_t k = 0;
  // Each of the five corners writes its entry point plus CORNER_SAMPLES curve samples, 5 × (1 + 4)
  // = 25, so OUTLINE_POINTS must stay equal to 5 × (1 + CORNER_SAMPLES) or `out` overflows.
  for (std::size_t i = 0; i < corners.size(); ++i) {
    Pos2 v = corners[i];
    Pos2 p = corners[(i + corners.size() - 1) % corners.size()];
    Pos2 n = corners[(i + 1) % corners.size()];
    Vec2 in{v.x - p.x, v.y - p.y};
    Vec2 on{n.x - v.x, n.y - v.y};
    // The radius is capped at half of each adjacent edge so the cuts of neighbouring corners
    // cannot cross. Example: top edge 45 long gives min(22.5, 3, …) = 3.
    float r = std::fmin(std::fmin(0.5f * vec_length(in), PORT_CORNER_RADIUS), 0.5f * vec_length(on));
    Vec2 ui = unit(in);
    Vec2 uo = unit(on);
    Pos2 a{v.x - r * ui.x, v.y - r * ui.y};
    Pos2 b{v.x + r * uo.x, v.y + r * uo.y};
    out[k++] = a;
    // A quadratic curve from a to b with the corner as its control point.
    for (int s = 1; s <= CORNER_SAMPLES; ++s) {
      // t runs from 0.25 to 1, and at t = 1 the weights are 0, 0, 1, giving b exactly. t = 0 is
      // skipped because a is already written. At t = 0.5 the sample is 0.25a + 0.5v + 0.25b.
      float t = static_cast<float>(s) / static_cast<float>(CORNER_SAMPLES);
      float u = 1.0f - t;
      float wa = u * u;
      float wv = 2.0f * t * u;
      float wb = t * t;
      out[k++] = Pos2{wa * a.x + wv * v.x + wb * b.x, wa * a.y + wv * v.y + wb * b.y};
    }
  }
  return out;
}

void draw_port_outline(const geom::Rect& rect, bool faces_right, Role fill, Role stroke, const model::Style& style,
                       float width) {
  const std::array<Pos2, OUTLINE_POINTS> points = outline_points(rect, faces_right);
  style.renderer.add_convex_polygon(points, render::fill(style, fill), render::stroke(style, stroke, width));
}

// Example facing right with centre (30,20): (22.5,12.5).
geom::Pos2 label_point(const geom::Rect& rect, bool faces_right) noexcept {
  Pos2 c = centre(rect);
  return {faces_right ? c.x - LABEL_SHIFT : c.x + LABEL_SHIFT, c.y - LABEL_SHIFT};
}

paint::Room port_room(const doc::Pin& pin) noexcept {
  // Mirroring keeps a directed stub directed: its arrowhead counts alike.
  paint::Room room{.ops = 1, .points = OUTLINE_POINTS};
  room += render::pin_room(pin);
  return room;
}

void draw_port(const geom::Rect& rect, bool faces_right, std::string_view name, std::string_view type_name,
               float width, std::string_view tag, bool tag_hidden, doc::PinDir dir, Role fill, Role stroke,
               const model::Style& style, Role stem) {
  draw_port_outline(rect, faces_right, fill, stroke, style, width);

  Pos2 c = centre(rect);
  // Unlike draw_pin's stub, this one starts right at the edge, with no gap, on the pointed side at
  // centre height.
  float edge = faces_right ? rect.max.x : rect.min.x;
  float outward = faces_right ? 1.0f : -1.0f;
  // An Input pin's port draws an Output arrow: its base at the edge, pointing outward.
  render::draw_pin_stub(mirrored(dir), stem, style, {edge, c.y}, {edge + outward * STUB_LENGTH, c.y},
                     STUB_WIDTH);

  Pos2 labels = label_point(rect, faces_right);
  render::draw_pin_labels(HAlign::Centre, name, type_name, style, labels.x, labels.y);

  // The tag is placed as a pin's is, start-aligned when facing right and end-aligned when facing
  // left, so it always reads away from the port.
  if (!tag_hidden && !tag.empty()) {
    style.renderer.text({edge + outward * TAG_OUTSET, c.y - TAG_RISE},
                        Anchor{faces_right ? HAlign::Start : HAlign::End, VAlign::Middle}, tag, style.theme.tag,
                        render::fill(style, Role::PinTag));
  }
}

}  // namespace tavrendol::editor::render
