#include "editor/edit/conflicts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "editor/edit/move.hpp"
#include "editor/edit/overlap_pairs.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::edit {

using model::ShapeKind;
using model::ShapeId;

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

// Below this many pairs to try, the plain double loop is as fast as
// finding the overlapping ones.
constexpr std::size_t DIRECT_PAIRS = 1024;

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
  std::vector<GridRect> standing;
  std::vector<const Moved*> mine;
  std::vector<GridRect> landed;
  std::vector<std::uint64_t> pairs;
  for (doc::BlockId owner : owners) {
    standing.clear();
    for_each_standing(view, owner, near, [&](ShapeId other, const GridRect& rect) {
      if (!std::binary_search(moved_set.begin(), moved_set.end(), other)) standing.push_back(rect);
    });
    mine.clear();
    landed.clear();
    for (const Moved& m : moved) {
      if (m.owner != owner) continue;
      mine.push_back(&m);
      landed.push_back(m.new_rect);
    }
    // Each standing shape in order, each moved one of the scope in order;
    // the overlapping pairs, sorted, come in that order too. Many moved
    // shapes among many standing ones are not tried pair by pair: a drag of
    // thousands over thousands pays for the overlaps it finds.
    auto consider = [&](std::size_t i, std::size_t j) {
      if (mine[j]->old_rect.intersection(standing[i])) return;
      if (auto overlap = mine[j]->new_rect.intersection(standing[i])) out.push_back(*overlap);
    };
    if (standing.size() * mine.size() <= DIRECT_PAIRS) {
      for (std::size_t i = 0; i < standing.size(); ++i) {
        for (std::size_t j = 0; j < mine.size(); ++j) consider(i, j);
      }
      continue;
    }
    pairs.clear();
    overlapping_pairs_across(standing, landed, std::numeric_limits<std::size_t>::max(), pairs);
    std::sort(pairs.begin(), pairs.end());
    for (std::uint64_t p : pairs) consider(p >> 32, p & 0xffffffffu);
  }
  return out;
}

// Below this many rectangles the plain double loop is as fast as finding
// the overlapping pairs.
constexpr std::size_t DIRECT_LIMIT = 32;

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

std::vector<GridRect> standing_conflicts(std::span<const GridRect> rects) {
  return *standing_conflicts_at_most(rects, std::numeric_limits<std::size_t>::max());
}

// The overlapping pairs come in no order, found without trying the pairs
// that do not overlap; sorted, they come in (i, j) order.
std::optional<std::vector<GridRect>> standing_conflicts_at_most(std::span<const GridRect> rects, std::size_t most) {
  std::vector<GridRect> out;
  const std::size_t n = rects.size();
  if (n <= DIRECT_LIMIT) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        if (auto overlap = rects[i].intersection(rects[j])) {
          if (out.size() == most) return std::nullopt;
          out.push_back(*overlap);
        }
      }
    }
    return out;
  }
  std::vector<std::uint64_t> pairs;
  if (!overlapping_pairs(rects, most, pairs)) return std::nullopt;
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
