#pragma once
// The display list: what one frame draws, in screen pixels with colours
// already resolved to packed RGBA8 (red lowest, 0 for no colour). Polylines
// and polygons name a run of the frame's one point list rather than owning
// their points, so that recording a wire allocates nothing.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "doc/hash.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/font.hpp"
#include "paint/renderer.hpp"

namespace tavrendol::paint {

struct Rect {
  geom::Rect rect;
  float stroke_width = 0.0f;
  std::uint32_t stroke_color = 0;
  float radius = 0.0f;
  std::uint32_t fill_color = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Segment {
  geom::Pos2 a;
  geom::Pos2 b;
  float width = 0.0f;
  std::uint32_t color = 0;
  friend bool operator==(const Segment&, const Segment&) = default;
};

// A run of consecutive points of the frame's point list.
struct Points {
  std::size_t first = 0;
  std::size_t count = 0;

  // The run's points in `all`, the list it was recorded into.
  std::span<const geom::Pos2> in(std::span<const geom::Pos2> all) const noexcept { return all.subspan(first, count); }
  friend bool operator==(const Points&, const Points&) = default;
};

struct Polyline {
  Points points;
  float width = 0.0f;
  std::uint32_t color = 0;
  friend bool operator==(const Polyline&, const Polyline&) = default;
};

struct Circle {
  geom::Pos2 centre;
  float stroke_width = 0.0f;
  std::uint32_t stroke_color = 0;
  float radius = 0.0f;
  std::uint32_t fill_color = 0;
  friend bool operator==(const Circle&, const Circle&) = default;
};

// Convex and closed.
struct Polygon {
  Points points;
  float stroke_width = 0.0f;
  std::uint32_t stroke_color = 0;
  std::uint32_t fill_color = 0;
  friend bool operator==(const Polygon&, const Polygon&) = default;
};

// The rectangle is the laid-out text's box after anchoring; the kernel tests
// it against the edit field.
struct Text {
  Font font;
  std::string text;
  geom::Rect rect;
  std::uint32_t color = 0;
  Anchor anchor;
};

struct RotatedText {
  Font font;
  std::string text;
  geom::Pos2 pos;
  std::uint32_t color = 0;
  float angle = 0.0f;  // radians
  Anchor anchor;
};

struct WrappedText {
  Font font;
  std::string text;
  geom::Rect rect;
  std::uint32_t color = 0;
  float max_width = 0.0f;
  Anchor anchor;
};

// The asset's bytes travel beside the display list, keyed by this digest.
struct Image {
  doc::AssetHash hash;
  geom::Rect rect;
  friend bool operator==(const Image&, const Image&) = default;
};

}  // namespace tavrendol::paint

namespace tavrendol::paint {

using DrawOp = std::variant<Rect, Segment, Polyline, Circle, Polygon,
                            Text, RotatedText, WrappedText, Image>;

}  // namespace tavrendol::paint
