#include "editor/widget/hatching.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#include "base/resident.hpp"
#include "editor/edit/conflicts.hpp"
#include "editor/model/units.hpp"
#include "editor/render/ink.hpp"

namespace tavrendol::editor::widget {

namespace {

// Calls f(a, b) for each diagonal hatch() draws for one rectangle, in
// order; the caller has checked that w and h are positive and finite.
template <class F>
void each_diagonal(geom::Pos2 origin, float w, float h, const std::optional<geom::Rect>& clip, std::size_t most,
                   F&& f) {
  const float x = origin.x, y = origin.y;
  const float step = hatch_step(w, h, most);
  // d = −h + step·k; k = 0 (d = −h) never yields a segment.
  std::int64_t first = 1;
  std::int64_t last = static_cast<std::int64_t>(most);
  if (clip) {
    // The diagonals are clipped to the rectangle, so one reaches the clip
    // only where it crosses the overlap of the two. The diagonal of d runs
    // along x − y = x0 − y0 + d: it crosses that box when the value lies
    // between the box's extreme corners. One unit of slack keeps rounding
    // from dropping a diagonal that grazes the box.
    const double bx0 = std::fmax(clip->min.x, x), bx1 = std::fmin(clip->max.x, static_cast<double>(x) + w);
    const double by0 = std::fmax(clip->min.y, y), by1 = std::fmin(clip->max.y, static_cast<double>(y) + h);
    if (!(bx0 <= bx1 && by0 <= by1)) return;
    const double lo = bx0 - by1 - x + y - 1.0;
    const double hi = bx1 - by0 - x + y + 1.0;
    const double k_lo = std::ceil((lo + h) / step);
    const double k_hi = std::floor((hi + h) / step);
    if (k_lo > 1.0) first = k_lo < static_cast<double>(last) ? static_cast<std::int64_t>(k_lo) : last + 1;
    if (k_hi < static_cast<double>(last)) last = k_hi < 0.0 ? 0 : static_cast<std::int64_t>(k_hi);
  }
  for (std::int64_t k = first; k <= last; ++k) {
    const float d = -h + step * static_cast<float>(k);
    if (!(d < w)) break;
    const float t0 = std::fmax(0.0f, -d);
    const float t1 = std::fmin(h, w - d);
    if (!(t1 > t0)) continue;
    f(geom::Pos2{x + d + t0, y + t0}, geom::Pos2{x + d + t1, y + t1});
  }
}

// Also refuses NaN; an unbounded rectangle has no end of diagonals.
bool hatchable(float w, float h) { return w > 0.0f && h > 0.0f && std::isfinite(w) && std::isfinite(h); }

// --- the region, hatched once --------------------------------------------------

// Coordinates in half grid units (7.5 canvas units, the step of the
// diagonals), in which every standing and wire conflict has whole edges and
// every diagonal of hatch() runs along x − y = a whole number.
constexpr double HALF = 7.5;
// Far past any extent a document holds, and far from overflowing.
constexpr double HALF_LIMIT = 1e12;

std::int64_t to_half(double canvas, double (*round)(double)) {
  return static_cast<std::int64_t>(std::clamp(round(canvas / HALF), -HALF_LIMIT, HALF_LIMIT));
}

// A rectangle of the region: standing rectangles weigh 1 (two must overlap
// to make a conflict), wire conflicts 2 (one is a conflict).
struct Weighed {
  std::int64_t x0, y0, x1, y1;
  int weight;
};

// Where one diagonal x − y = c enters or leaves a rectangle, at x.
struct LineEdge {
  std::int64_t c;
  std::int64_t x;
  int delta;
};

// One drawn stretch of the diagonal x − y = c.
struct Stretch {
  std::int64_t c;
  std::int64_t x0, x1;
};

bool corner_order(const Weighed& a, const Weighed& b) {
  return std::tie(a.x0, a.y0, a.x1, a.y1) < std::tie(b.x0, b.y0, b.x1, b.y1);
}

// Equal rectangles, as piled blocks and wires through one block on one line
// are, count once with their weights added: two of them already make the
// whole of it a conflict. Each is kept where it first came; the region
// drawn does not depend on their order. Found through a table of their
// positions keyed by a hash of the corners: hundreds of thousands of them
// cost one pass instead of a sort.
void merge_equal(std::vector<Weighed>& rects) {
  if (rects.size() < 2) return;
  std::size_t slots = 1;
  while (slots < 2 * rects.size()) slots *= 2;
  constexpr std::uint32_t EMPTY = ~std::uint32_t{0};
  std::vector<std::uint32_t> table(slots, EMPTY);
  auto hash = [](const Weighed& r) {
    std::uint64_t h = 0x9E3779B97F4A7C15u;
    for (const std::int64_t v : {r.x0, r.y0, r.x1, r.y1}) {
      h ^= static_cast<std::uint64_t>(v);
      h *= 0xBF58476D1CE4E5B9u;
      h ^= h >> 31;
    }
    return h;
  };
  std::size_t kept = 0;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const Weighed r = rects[i];
    for (std::size_t slot = hash(r) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
      if (table[slot] == EMPTY) {
        table[slot] = static_cast<std::uint32_t>(kept);
        rects[kept++] = r;
        break;
      }
      Weighed& held = rects[table[slot]];
      if (std::tie(held.x0, held.y0, held.x1, held.y1) == std::tie(r.x0, r.y0, r.x1, r.y1)) {
        held.weight = std::min(2, held.weight + r.weight);
        break;
      }
    }
  }
  rects.resize(kept);
}

// How many crossings of rectangles and diagonals the region may cost: a
// few milliseconds of sorting at most.
constexpr double CROSSINGS_MOST = 65536.0;

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Hatches the region where two standing rectangles overlap or a wire
// conflict lies, on the diagonals x − y = c for c a multiple of a power of
// two: the least that keeps the diagonals across the region, and the
// crossings the search costs, within bounds; then sparser while the
// stretches drawn are more than the scope's bound. Whatever is left past
// the bound (a region in more pieces along one diagonal than the bound) is
// not drawn.
void hatch_region(const model::Style& style, std::span<const geom::GridRect> solid, std::span<const geom::Rect> wires,
                  const std::optional<geom::Rect>& clip) {
  std::vector<Weighed> rects;
  // Where every wire runs through the blocks it passes there are hundreds
  // of thousands of these, and of the edges below: their pages come
  // resident at once rather than a fault each.
  base::reserve_resident(rects, solid.size() + wires.size());
  for (const geom::GridRect& r : solid) {
    const std::int64_t x = r.top_left.x, y = r.top_left.y;
    rects.push_back({2 * x, 2 * y, 2 * (x + r.size.w), 2 * (y + r.size.h), 1});
  }
  for (const geom::Rect& r : wires) {
    if (!hatchable(r.max.x - r.min.x, r.max.y - r.min.y)) continue;
    rects.push_back({to_half(r.min.x, std::round), to_half(r.min.y, std::round), to_half(r.max.x, std::round),
                     to_half(r.max.y, std::round), 2});
  }
  if (clip) {
    // A half unit of margin: nothing drawn ends inside the view.
    const std::int64_t cx0 = to_half(clip->min.x, std::floor) - 1, cx1 = to_half(clip->max.x, std::ceil) + 1;
    const std::int64_t cy0 = to_half(clip->min.y, std::floor) - 1, cy1 = to_half(clip->max.y, std::ceil) + 1;
    for (Weighed& r : rects) {
      r = {std::max(r.x0, cx0), std::max(r.y0, cy0), std::min(r.x1, cx1), std::min(r.y1, cy1), r.weight};
    }
  }
  std::erase_if(rects, [](const Weighed& r) { return !(r.x0 < r.x1 && r.y0 < r.y1); });
  merge_equal(rects);
  if (rects.empty()) return;

  std::int64_t min_c = rects.front().x0 - rects.front().y1, max_c = rects.front().x1 - rects.front().y0;
  // Summed exactly, and as doubles in the order of the rectangles sorted:
  // the order the merging leaves them in gives the same doubles while every
  // partial sum is a whole number a double holds exactly, which the exact
  // sum bounds; past that (a region of absurd extent) they are sorted.
  constexpr std::uint64_t EXACT_LIMIT = std::uint64_t{1} << 53;
  std::uint64_t exact = 0;
  for (const Weighed& r : rects) {
    min_c = std::min(min_c, r.x0 - r.y1);
    max_c = std::max(max_c, r.x1 - r.y0);
    // Each term is far below the limit: the sum saturates there.
    exact = std::min(EXACT_LIMIT, exact + static_cast<std::uint64_t>(r.x1 - r.x0) + static_cast<std::uint64_t>(r.y1 - r.y0));
  }
  if (exact >= EXACT_LIMIT) std::sort(rects.begin(), rects.end(), corner_order);
  double spans = 0.0;
  for (const Weighed& r : rects) spans += static_cast<double>(r.x1 - r.x0) + static_cast<double>(r.y1 - r.y0);
  std::int64_t step = 1;
  while (static_cast<double>(max_c - min_c) / static_cast<double>(step) > static_cast<double>(HATCH_SCOPE_MOST) ||
         spans / static_cast<double>(step) > CROSSINGS_MOST) {
    step *= 2;
  }

  // Each rectangle on each diagonal through its inside: from x = max(x0,
  // y0 + c) to min(x1, y1 + c). The diagonals are those of c = first_c + i ×
  // step for i below `lines` (at most HATCH_SCOPE_MOST + 1 of them), so the
  // edges are put in order of c by counting them per diagonal, and only
  // each diagonal's few are sorted by x.
  const std::int64_t first_c = floor_div(min_c, step) * step + step;
  const std::size_t lines = max_c > first_c ? static_cast<std::size_t>((max_c - first_c - 1) / step) + 1 : 0;
  auto each_edge = [&](auto&& f) {
    for (const Weighed& r : rects) {
      for (std::int64_t c = floor_div(r.x0 - r.y1, step) * step + step; c < r.x1 - r.y0; c += step) {
        const auto line = static_cast<std::size_t>((c - first_c) / step);
        f(line, LineEdge{c, std::max(r.x0, r.y0 + c), r.weight});
        f(line, LineEdge{c, std::min(r.x1, r.y1 + c), -r.weight});
      }
    }
  };
  std::vector<std::uint32_t> line_first(lines + 1, 0);
  each_edge([&](std::size_t line, const LineEdge&) { ++line_first[line + 1]; });
  for (std::size_t i = 0; i < lines; ++i) line_first[i + 1] += line_first[i];
  std::vector<LineEdge> edges;
  base::reserve_resident(edges, line_first[lines]);
  edges.resize(line_first[lines]);
  {
    std::vector<std::uint32_t> at(line_first.begin(), line_first.end() - 1);
    each_edge([&](std::size_t line, const LineEdge& e) { edges[at[line]++] = e; });
  }
  // Edges at one x are summed before the depth is looked at, so their order
  // among themselves does not count.
  for (std::size_t i = 0; i < lines; ++i) {
    std::sort(edges.begin() + line_first[i], edges.begin() + line_first[i + 1],
              [](const LineEdge& a, const LineEdge& b) { return a.x < b.x; });
  }
  std::vector<Stretch> stretches;
  for (std::size_t i = 0; i < edges.size();) {
    const std::int64_t c = edges[i].c;
    int depth = 0;
    std::int64_t open = 0;
    for (; i < edges.size() && edges[i].c == c;) {
      const std::int64_t x = edges[i].x;
      const int before = depth;
      for (; i < edges.size() && edges[i].c == c && edges[i].x == x; ++i) depth += edges[i].delta;
      if (before < 2 && depth >= 2) open = x;
      if (before >= 2 && depth < 2) stretches.push_back({c, open, x});
    }
  }
  std::vector<Stretch> sparser;
  while (stretches.size() > HATCH_SCOPE_MOST && stretches.front().c != stretches.back().c) {
    step *= 2;
    sparser.clear();
    std::copy_if(stretches.begin(), stretches.end(), std::back_inserter(sparser),
                 [&](const Stretch& s) { return (s.c & (step - 1)) == 0; });
    // Not to the point of drawing nothing.
    if (sparser.empty()) break;
    stretches.swap(sparser);
  }
  if (stretches.size() > HATCH_SCOPE_MOST) stretches.resize(HATCH_SCOPE_MOST);

  const paint::Stroke stroke = render::stroke(style, paint::Role::StandingConflict, HATCH_WIDTH);
  auto canvas = [](std::int64_t half) { return static_cast<float>(static_cast<double>(half) * HALF); };
  for (const Stretch& s : stretches) {
    style.renderer.line_segment({canvas(s.x0), canvas(s.x0 - s.c)}, {canvas(s.x1), canvas(s.x1 - s.c)}, stroke);
  }
}

}  // namespace

float hatch_step(float w, float h, std::size_t most) {
  // The diagonals start at d = −h + step and end before d = w: about
  // (w + h) / step − 1 of them.
  const float spread = (w + h) / static_cast<float>(most);
  return spread > HATCH_STEP ? spread : HATCH_STEP;
}

void hatch(const model::Style& style, geom::Pos2 origin, float w, float h, const std::optional<geom::Rect>& clip,
           std::size_t most) {
  if (!hatchable(w, h) || most == 0) return;
  const paint::Stroke stroke = render::stroke(style, paint::Role::StandingConflict, HATCH_WIDTH);
  // A measuring renderer grows its box by the first and the last diagonal
  // alone: the ends of the others lie between theirs.
  const bool measuring = style.renderer.measures_only();
  std::optional<std::pair<geom::Pos2, geom::Pos2>> first_drawn, last_drawn;
  each_diagonal(origin, w, h, clip, most, [&](geom::Pos2 a, geom::Pos2 b) {
    if (!measuring) {
      style.renderer.line_segment(a, b, stroke);
    } else if (!first_drawn) {
      first_drawn.emplace(a, b);
    } else {
      last_drawn.emplace(a, b);
    }
  });
  if (first_drawn) style.renderer.line_segment(first_drawn->first, first_drawn->second, stroke);
  if (last_drawn) style.renderer.line_segment(last_drawn->first, last_drawn->second, stroke);
}

void hatch_conflicts(const model::Style& style, std::span<const geom::GridRect> placed,
                     std::span<const geom::Rect> wires, const std::optional<geom::Rect>& clip) {
  // Only rectangles with an inside overlap with one; the others' overlaps
  // have no width or height and are never hatched.
  std::vector<geom::GridRect> solid;
  solid.reserve(placed.size());
  for (const geom::GridRect& r : placed) {
    if (r.size.w > 0 && r.size.h > 0) solid.push_back(r);
  }
  // One by one, as long as that stays within the bound, counted as drawn
  // whether the renderer draws them all or measures.
  if (const auto overlaps = edit::standing_conflicts_at_most(solid, HATCH_SCOPE_MOST)) {
    std::size_t planned = 0;
    auto plan = [&](geom::Pos2 origin, float w, float h) {
      if (planned > HATCH_SCOPE_MOST || !hatchable(w, h)) return;
      each_diagonal(origin, w, h, clip, HATCH_MOST, [&](geom::Pos2, geom::Pos2) { ++planned; });
    };
    for (const geom::GridRect& r : *overlaps) {
      plan(model::to_canvas(r.top_left), model::to_canvas(r.size.w), model::to_canvas(r.size.h));
    }
    for (const geom::Rect& r : wires) plan(r.min, r.max.x - r.min.x, r.max.y - r.min.y);
    if (planned <= HATCH_SCOPE_MOST) {
      for (const geom::GridRect& r : *overlaps) {
        hatch(style, model::to_canvas(r.top_left), model::to_canvas(r.size.w), model::to_canvas(r.size.h), clip);
      }
      for (const geom::Rect& r : wires) hatch(style, r.min, r.max.x - r.min.x, r.max.y - r.min.y, clip);
      return;
    }
  }
  hatch_region(style, solid, wires, clip);
}

}  // namespace tavrendol::editor::widget
