#pragma once
// One entry of the scene's spatial index as the drawing reads it: what it
// stands for (a shape kind 0 … 5 as `ShapeKind` numbers them, or 6 for a
// route) and the canvas box it covers. The drawing keys entries by one
// 64-bit target, kind in the low half and identifier in the high half, so
// that a set of visible things is a set of plain numbers.

#include <cstdint>

#include "doc/id.hpp"
#include "editor/model/deletable.hpp"
#include "geom/pos2.hpp"

namespace tavrendol::editor::model {

// The kind that marks a route; 0 … 5 are the shape kinds.
inline constexpr std::uint32_t ROUTE_KIND = 6;

struct Entry {
  std::uint32_t kind = 0;
  std::uint32_t id = 0;
  geom::Pos2 min;
  geom::Pos2 max;
  friend constexpr bool operator==(const Entry&, const Entry&) = default;
};

// A target packed: kind in the low 32 bits, identifier in the high 32.
constexpr std::uint64_t target(std::uint32_t kind, std::uint32_t id) noexcept {
  return (static_cast<std::uint64_t>(id) << 32) | kind;
}
constexpr std::uint64_t target(const Entry& entry) noexcept { return target(entry.kind, entry.id); }
constexpr std::uint64_t target(ShapeId shape) noexcept {
  return target(static_cast<std::uint32_t>(shape.kind), shape.id);
}
constexpr std::uint64_t target(doc::RouteId route) noexcept { return target(ROUTE_KIND, route.value); }

constexpr std::uint32_t target_kind(std::uint64_t target) noexcept { return static_cast<std::uint32_t>(target); }
constexpr std::uint32_t target_id(std::uint64_t target) noexcept { return static_cast<std::uint32_t>(target >> 32); }

}  // namespace tavrendol::editor::model
