#include "editor/edit/conflicts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "editor/edit/move.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::edit {

namespace {

using geom::GridRect;

// The placements a move makes: where the shape stood, its scope, where it
// would stand.
struct Moved {
  GridRect old_rect;
  doc::BlockId owner;
  GridRect new_rect;
};

// Calls f(ShapeId, rect) for each existing child block, then each existing
// pin (as a port), of a scope; with `near`, only for those it names, in its
// order.
template <class F>
void for_each_standing(View view, doc::BlockId owner, const std::optional<std::span<const ShapeId>>& near, F&& f) {
  const doc::BlockIndex* scope = view.index.scope(owner);
  if (scope == nullptr) return;
  if (near) {
    for (const ShapeId& s : *near) {
      if (s.kind == ShapeKind::Block) {
        const doc::BlockId id{s.id};
        if (!scope->blocks.contains(id)) continue;
        if (const doc::Block* block = view.document.block(id)) f(s, block->rect);
      } else if (s.kind == ShapeKind::Port) {
        const doc::PinId id{s.id};
        if (!scope->pins.contains(id)) continue;
        if (const doc::Pin* pin = view.document.pin(id)) f(s, pin->rect);
      }
    }
    return;
  }
  for (doc::BlockId id : scope->blocks) {
    if (const doc::Block* block = view.document.block(id)) f(ShapeId{ShapeKind::Block, id.value}, block->rect);
  }
  for (doc::PinId id : scope->pins) {
    if (const doc::Pin* pin = view.document.pin(id)) f(ShapeId{ShapeKind::Port, id.value}, pin->rect);
  }
}

std::optional<Moved> moved_placement(View view, ShapeId shape, std::int32_t gx, std::int32_t gy) {
  const std::optional<Standing> at = standing(view.document, shape);
  if (!at) return std::nullopt;
  return Moved{at->rect, doc::BlockId{at->owner}, shifted(at->rect, gx, gy)};
}

std::vector<GridRect> single_conflicts(View view, ShapeId shape, std::int32_t gx, std::int32_t gy,
                                       const std::optional<std::span<const ShapeId>>& near) {
  std::vector<GridRect> out;
  const std::optional<Moved> moved = moved_placement(view, shape, gx, gy);
  if (!moved) return out;
  for_each_standing(view, moved->owner, near, [&](ShapeId other, const GridRect& rect) {
    if (other == shape) return;
    if (auto overlap = moved->new_rect.intersection(rect)) out.push_back(*overlap);
  });
  return out;
}

std::vector<GridRect> group_conflicts(View view, std::span<const ShapeId> shapes, std::int32_t gx, std::int32_t gy,
                                      const std::optional<std::span<const ShapeId>>& near) {
  std::vector<ShapeId> moved_set(shapes.begin(), shapes.end());
  std::sort(moved_set.begin(), moved_set.end());
  std::vector<Moved> moved;
  std::vector<doc::BlockId> owners;
  for (const ShapeId& s : shapes) {
    if (auto m = moved_placement(view, s, gx, gy)) {
      if (std::find(owners.begin(), owners.end(), m->owner) == owners.end()) owners.push_back(m->owner);
      moved.push_back(*m);
    }
  }
  std::vector<GridRect> out;
  for (doc::BlockId owner : owners) {
    for_each_standing(view, owner, near, [&](ShapeId other, const GridRect& rect) {
      if (std::binary_search(moved_set.begin(), moved_set.end(), other)) return;
      for (const Moved& m : moved) {
        if (m.owner != owner || m.old_rect.intersection(rect)) continue;
        if (auto overlap = m.new_rect.intersection(rect)) out.push_back(*overlap);
      }
    });
  }
  return out;
}

// A rectangle as the cells it covers, inclusive on both ends; an empty
// extent still covers the cell of its position, since a zero-width
// rectangle strictly inside another one counts as overlapping it.
struct Span {
  std::int64_t x0, y0, x1, y1;  // half-open edges, for the overlap test
  std::int64_t last_x, last_y;  // the last covered coordinate on each axis
};

bool overlaps(const Span& a, const Span& b) noexcept {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Below this many rectangles the plain double loop is as fast.
constexpr std::size_t DIRECT_LIMIT = 32;
// A rectangle covering more cells than this is compared with every other
// one instead of being entered in each cell.
constexpr std::int64_t MAX_CELLS_PER_RECT = 64;

std::vector<GridRect> conflicts_among(View view, std::span<const ShapeId> shapes, bool group, float dx, float dy,
                                      const std::optional<std::span<const ShapeId>>& near) {
  if (shapes.empty()) return {};
  const std::int32_t gx = model::to_grid(dx);
  const std::int32_t gy = model::to_grid(dy);
  if (shapes.size() == 1 && !group) return single_conflicts(view, shapes.front(), gx, gy, near);
  return group_conflicts(view, shapes, gx, gy, near);
}

}  // namespace

std::vector<GridRect> move_conflicts(View view, std::span<const ShapeId> shapes, bool group, float dx, float dy) {
  return conflicts_among(view, shapes, group, dx, dy, std::nullopt);
}

std::vector<GridRect> move_conflicts_near(View view, std::span<const ShapeId> shapes, bool group, float dx, float dy,
                                          std::span<const ShapeId> near) {
  return conflicts_among(view, shapes, group, dx, dy, near);
}

std::optional<std::vector<GridRect>> moved_rects(View view, std::span<const ShapeId> shapes, float dx, float dy,
                                                 doc::BlockId owner) {
  const std::int32_t gx = model::to_grid(dx);
  const std::int32_t gy = model::to_grid(dy);
  std::vector<GridRect> out;
  out.reserve(shapes.size());
  for (const ShapeId& s : shapes) {
    const std::optional<Moved> m = moved_placement(view, s, gx, gy);
    if (!m) continue;
    if (m->owner != owner) return std::nullopt;
    out.push_back(m->new_rect);
  }
  return out;
}

// Bucketed on a uniform grid of cells about as large as a typical rectangle:
// each rectangle is compared only with those that share a cell, and a pair
// is counted only in the cell that holds the top-left corner of its overlap,
// which both rectangles cover. The pairs are then put in (i, j) order.
std::vector<GridRect> standing_conflicts(std::span<const GridRect> rects) {
  std::vector<GridRect> out;
  const std::size_t n = rects.size();
  if (n < 2) return out;
  if (n <= DIRECT_LIMIT) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        if (auto overlap = rects[i].intersection(rects[j])) out.push_back(*overlap);
      }
    }
    return out;
  }

  std::vector<Span> spans(n);
  std::vector<std::int64_t> extents(n);
  std::int64_t min_x = std::numeric_limits<std::int64_t>::max();
  std::int64_t min_y = min_x;
  std::int64_t max_x = std::numeric_limits<std::int64_t>::min();
  std::int64_t max_y = max_x;
  for (std::size_t i = 0; i < n; ++i) {
    const GridRect& r = rects[i];
    Span& s = spans[i];
    s.x0 = r.top_left.x;
    s.y0 = r.top_left.y;
    s.x1 = s.x0 + r.size.w;
    s.y1 = s.y0 + r.size.h;
    s.last_x = s.x0 + std::max<std::int64_t>(r.size.w, 1) - 1;
    s.last_y = s.y0 + std::max<std::int64_t>(r.size.h, 1) - 1;
    min_x = std::min(min_x, s.x0);
    min_y = std::min(min_y, s.y0);
    max_x = std::max(max_x, s.last_x);
    max_y = std::max(max_y, s.last_y);
    extents[i] = std::max<std::int64_t>({r.size.w, r.size.h, 1});
  }

  // The median extent, so that a few huge rectangles do not coarsen the
  // cells for all the others; then coarser while the cells would outnumber
  // the rectangles by far.
  std::nth_element(extents.begin(), extents.begin() + static_cast<std::ptrdiff_t>(n / 2), extents.end());
  std::int64_t cell = extents[n / 2];
  const double cell_budget = 4.0 * static_cast<double>(n) + 64.0;
  std::int64_t cols = 0;
  std::int64_t rows = 0;
  for (;;) {
    cols = (max_x - min_x) / cell + 1;
    rows = (max_y - min_y) / cell + 1;
    if (static_cast<double>(cols) * static_cast<double>(rows) <= cell_budget) break;
    cell *= 2;
  }
  const auto cell_count = static_cast<std::size_t>(cols * rows);

  struct Cells {
    std::int64_t c0, r0, c1, r1;
  };
  auto cells_of = [&](const Span& s) {
    return Cells{(s.x0 - min_x) / cell, (s.y0 - min_y) / cell, (s.last_x - min_x) / cell, (s.last_y - min_y) / cell};
  };

  // Entries per cell, laid out flat: start[k] … start[k + 1].
  std::vector<std::uint32_t> start(cell_count + 1, 0);
  std::vector<std::uint32_t> big;
  std::vector<bool> is_big(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const Cells c = cells_of(spans[i]);
    if ((c.c1 - c.c0 + 1) * (c.r1 - c.r0 + 1) > MAX_CELLS_PER_RECT) {
      is_big[i] = true;
      big.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    for (std::int64_t r = c.r0; r <= c.r1; ++r) {
      for (std::int64_t col = c.c0; col <= c.c1; ++col) ++start[static_cast<std::size_t>(r * cols + col) + 1];
    }
  }
  for (std::size_t k = 0; k < cell_count; ++k) start[k + 1] += start[k];
  std::vector<std::uint32_t> entries(start[cell_count]);
  {
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
      if (is_big[i]) continue;
      const Cells c = cells_of(spans[i]);
      for (std::int64_t r = c.r0; r <= c.r1; ++r) {
        for (std::int64_t col = c.c0; col <= c.c1; ++col) {
          entries[fill[static_cast<std::size_t>(r * cols + col)]++] = static_cast<std::uint32_t>(i);
        }
      }
    }
  }

  // Pairs as i · 2^32 + j, so that sorting the numbers orders them by (i, j).
  std::vector<std::uint64_t> pairs;
  auto pair_of = [](std::size_t i, std::size_t j) {
    return (static_cast<std::uint64_t>(std::min(i, j)) << 32) | static_cast<std::uint64_t>(std::max(i, j));
  };
  for (std::int64_t r = 0; r < rows; ++r) {
    for (std::int64_t col = 0; col < cols; ++col) {
      const std::size_t k = static_cast<std::size_t>(r * cols + col);
      const std::uint32_t* first = entries.data() + start[k];
      const std::uint32_t* last = entries.data() + start[k + 1];
      for (const std::uint32_t* a = first; a != last; ++a) {
        const Span& sa = spans[*a];
        for (const std::uint32_t* b = a + 1; b != last; ++b) {
          const Span& sb = spans[*b];
          if (!overlaps(sa, sb)) continue;
          if ((std::max(sa.x0, sb.x0) - min_x) / cell != col || (std::max(sa.y0, sb.y0) - min_y) / cell != r) continue;
          pairs.push_back(pair_of(*a, *b));
        }
      }
    }
  }
  for (std::uint32_t i : big) {
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i || (is_big[j] && j < i)) continue;
      if (overlaps(spans[i], spans[j])) pairs.push_back(pair_of(i, j));
    }
  }

  std::sort(pairs.begin(), pairs.end());
  out.reserve(pairs.size());
  for (std::uint64_t p : pairs) {
    if (auto overlap = rects[p >> 32].intersection(rects[p & 0xffffffffu])) out.push_back(*overlap);
  }
  return out;
}

std::optional<Standing> standing(const doc::Document& document, ShapeId shape) {
  switch (shape.kind) {
    case ShapeKind::Block:
      if (const doc::Block* block = document.block(doc::BlockId{shape.id})) {
        return Standing{block->parent.value, block->rect};
      }
      return std::nullopt;
    case ShapeKind::Port:
      if (const doc::Pin* pin = document.pin(doc::PinId{shape.id})) return Standing{pin->owner.value, pin->rect};
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<doc::Icon> artwork(const doc::Icon& icon) {
  if (icon.is_none()) return std::nullopt;
  return icon;
}

}  // namespace tavrendol::editor::edit
