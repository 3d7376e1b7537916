#pragma once
// The small languages inside SVG attribute values: numbers and lengths,
// colours, transform lists, path data and preserveAspectRatio.
//
// Every reader is lenient in the way SVG asks: path data is drawn up to its
// first error, and a value that does not parse is ignored by the caller as if
// it were absent.

#include <optional>
#include <string_view>
#include <vector>

#include "export/pdf/render_tree.hpp"
#include "export/pdf/surface.hpp"
#include "export/pdf/transform.hpp"

namespace tavrendol::export_::pdf {

// Reads a number at the cursor, after any white space and at most one comma.
// Advances the cursor past it on success.
std::optional<float> number(std::string_view& s);

// The points of a polyline or polygon ("x0,y0 x1 y1 …"): a move to the first
// and a line to each other, up to the first number that does not read (an
// odd count drops the last number), then a close when asked. False, adding
// nothing, when not one point reads.
bool point_list(std::string_view s, bool close, std::vector<Verb>& verbs, std::vector<Point>& points);

// A whole attribute as a list of numbers ("1 2,3 -4e1"); nothing when any
// part is not a number.
std::optional<std::vector<float>> number_list(std::string_view s);

// A length in user units: a number and an optional unit (px, pt, pc, mm, cm,
// in, em, ex) or %, which is taken of `percent_of`.
std::optional<float> length(std::string_view s, float percent_of);

// #rgb, #rrggbb, rgb(r, g, b) with numbers or percentages, and the CSS named
// colours, case-insensitively for names.
std::optional<Rgb> colour(std::string_view s);

// A transform list; nothing when it does not parse (SVG then drops it).
std::optional<Transform> transform_list(std::string_view s);

std::optional<AspectRatio> aspect_ratio(std::string_view s);

// Appends the path's verbs and points; stops quietly at the first error.
// Quadratic curves and arcs come out as cubic curves.
void path_data(std::string_view d, std::vector<Verb>& verbs, std::vector<Point>& points);

// Appends an elliptical arc from `from` as cubic curves (SVG's endpoint form).
void arc_to(Point from, float rx, float ry, float rotation_degrees, bool large, bool sweep, Point to,
            std::vector<Verb>& verbs, std::vector<Point>& points);

}  // namespace tavrendol::export_::pdf
