#pragma once
// The most bytes each kind of element the SVG renderer writes can take, as
// the renderer writes it: a line feed, the start tag with every attribute it
// may carry (fill and stroke with their opacities), each number counted at
// COORDINATE_CHARS. What a scope will write is counted from these before
// anything is drawn.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrendol::export_::svg {

// The most characters a number of the SVG text is written with: a sign,
// nine significant digits (what a 32-bit float needs to read back), a point
// and a leading zero. Only a fraction within a thousandth of zero is written
// longer, which a coordinate on the grid, plus or minus a glyph's offset,
// almost never is; widths and opacities are short.
inline constexpr std::size_t COORDINATE_CHARS = 12;

namespace weight {

inline constexpr std::size_t NUMBER = COORDINATE_CHARS;

// "\n<name" and "/>".
constexpr std::size_t element(std::string_view name) { return name.size() + 4; }
// ` name="…"` around a value of `value` bytes.
constexpr std::size_t attribute(std::string_view name, std::size_t value) { return name.size() + 4 + value; }
// "x0 y0 x1 y1 …" of `count` points.
constexpr std::size_t coordinates(std::size_t count) { return count == 0 ? 0 : count * (2 * NUMBER + 2) - 1; }
// The Base64 text of `bytes` bytes.
constexpr std::size_t base64(std::size_t bytes) { return (bytes / 3 + (bytes % 3 != 0 ? 1 : 0)) * 4; }

// A colour: "#" and six hexadecimal digits.
inline constexpr std::size_t COLOUR = 7;
inline constexpr std::size_t FILL = attribute("fill", COLOUR) + attribute("fill-opacity", NUMBER);
inline constexpr std::size_t STROKE =
    attribute("stroke", COLOUR) + attribute("stroke-width", NUMBER) + attribute("stroke-opacity", NUMBER);

inline constexpr std::size_t RECT = element("rect") + attribute("x", NUMBER) + attribute("y", NUMBER) +
                                    attribute("width", NUMBER) + attribute("height", NUMBER) +
                                    attribute("rx", NUMBER) + FILL + STROKE;
inline constexpr std::size_t LINE = element("line") + attribute("x1", NUMBER) + attribute("y1", NUMBER) +
                                    attribute("x2", NUMBER) + attribute("y2", NUMBER) +
                                    attribute("stroke-linecap", 5) + STROKE;

constexpr std::size_t polygon(std::size_t points) {
  return element("polygon") + attribute("points", coordinates(points)) + FILL + STROKE;
}
constexpr std::size_t polyline(std::size_t points) {
  return element("polyline") + attribute("points", coordinates(points)) + attribute("fill", 4) +
         attribute("stroke-linecap", 5) + attribute("stroke-linejoin", 5) + STROKE;
}

// What a hop over a crossing adds to its route's polyline: four points.
inline constexpr std::size_t HOP = 4 * (2 * NUMBER + 2);

// A picture of `bytes` bytes, whole in its data URL: "data:", the longer
// media type ("image/svg+xml"), ";base64," and the encoded bytes.
constexpr std::size_t image(std::size_t bytes) {
  return element("image") + attribute("x", NUMBER) + attribute("y", NUMBER) + attribute("width", NUMBER) +
         attribute("height", NUMBER) + attribute("preserveAspectRatio", 13) +
         attribute("href", 5 + 13 + 8 + base64(bytes));
}
// Bytes past SIZE_MAX saturate; the caller's budget lies far below.
constexpr std::size_t image_saturated(std::size_t bytes) {
  return bytes > SIZE_MAX / 2 ? SIZE_MAX : image(bytes);
}

// One glyph's path element without its data: "\n<path d=\"", "\"", the
// fill and "/>".
inline constexpr std::size_t GLYPH_PATH = element("path") + attribute("d", 0) + FILL;
// The group a rotated text's paths are wrapped in: "\n<g" with its
// transform "rotate(a x y)", ">", and "\n</g>".
inline constexpr std::size_t ROTATION = 3 + attribute("transform", 7 + 3 * NUMBER + 2 + 1) + 1 + 5;
// The root: its start tag with height, viewBox, width and namespace, and
// its closing tag.
inline constexpr std::size_t ROOT = 4 + attribute("height", NUMBER) + attribute("viewBox", 4 * NUMBER + 3) +
                                    attribute("width", NUMBER) + attribute("xmlns", 26) + 1 + 7;

}  // namespace weight
}  // namespace tavrendol::export_::svg
