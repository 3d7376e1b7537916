/*
 * Builds the bracketed diagnostic text of points, displacements and rectangles through one shared
 * number writer, so every form spells NaN the same way.
 */
#include "geom/pos2.hpp"

#include <cmath>

#include "geom/rect.hpp"

namespace tavrendol::geom {

namespace {

void append_number(std::string& out, float v, int precision) {
  // fmt writes "nan"; the diagnostic form has always said NaN.
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  // The nested braces pass the precision as the digit count, so 2.5 at precision 3 writes 2.500.
  fmt::format_to(std::back_inserter(out), "{:.{}f}", v, precision);
}

std::string pair_form(float x, float y, std::optional<int> precision) {
  int digits = precision.value_or(1);
  std::string out = "[";
  append_number(out, x, digits);
  out += ' ';
  append_number(out, y, digits);
  out += ']';
  return out;
}

}  // namespace

std::string to_string(Pos2 p, std::optional<int> precision) { return pair_form(p.x, p.y, precision); }
std::string to_string(Vec2 v, std::optional<int> precision) { return pair_form(v.x, v.y, precision); }

// Each corner brings its own brackets, so a rectangle nests two pairs inside its own.
std::string to_string(const Rect& r, std::optional<int> precision) {
  std::string out = "[";
  out += to_string(r.min, precision);
  out += " - ";
  out += to_string(r.max, precision);
  out += ']';
  return out;
}

}  // namespace tavrendol::geom
