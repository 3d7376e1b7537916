#pragma once
// The vocabulary of a leg search: the heading of a path's last move, a search
// state (a lattice node entered with a heading) with the cost of reaching it
// by one move, and the routed leg a search answers with.

#include <cstdint>
#include <optional>
#include <vector>

#include "router/cost.hpp"
#include "router/point.hpp"

namespace tavrendol::router {

// North is towards smaller y, South towards larger y, East towards larger x,
// West towards smaller x. "No heading" is an empty optional.
enum class Heading : std::uint8_t { North, South, East, West };

constexpr Heading opposite(Heading h) noexcept {
  switch (h) {
    case Heading::North: return Heading::South;
    case Heading::South: return Heading::North;
    case Heading::East: return Heading::West;
    case Heading::West: return Heading::East;
  }
  return h;
}

// "North", "South", "East", "West".
constexpr const char* heading_name(Heading h) noexcept {
  switch (h) {
    case Heading::North: return "North";
    case Heading::South: return "South";
    case Heading::East: return "East";
    case Heading::West: return "West";
  }
  return "?";
}

// The direction of a move from `from` to `to` along an axis: East or West
// when x differs, else South when y grows, else North (also for no move).
constexpr Heading heading_of_move(Point from, Point to) noexcept {
  if (to.x > from.x) return Heading::East;
  if (to.x < from.x) return Heading::West;
  if (to.y > from.y) return Heading::South;
  return Heading::North;
}

// Two states at the same node with different headings are different states.
struct SearchState {
  std::uint32_t node = 0;
  std::optional<Heading> heading;
  friend constexpr bool operator==(const SearchState&, const SearchState&) = default;
};

// One move out of a state: where it leads and what it costs.
struct Move {
  SearchState to;
  Cost cost;
  friend constexpr bool operator==(const Move&, const Move&) = default;
};

struct RoutedLeg {
  // From the leg's start to its end; a fallback may repeat a point.
  std::vector<Point> points;
  // True when the L-shaped substitute was returned instead of a searched
  // path; callers report it upward.
  bool fallback = false;
  // The heading of the last move, or none.
  std::optional<Heading> heading;
  friend bool operator==(const RoutedLeg&, const RoutedLeg&) = default;
};

}  // namespace tavrendol::router
