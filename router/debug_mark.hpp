#pragma once
// Diagnostic marks of a built lattice, in canvas units: a dot on every node,
// a shortened line along every edge and the edge's weight beside it. The
// canvas frame draws them when the regional-router diagnostics are shown.

#include <variant>

#include "geom/pos2.hpp"

namespace tavrendol::router {

namespace debug_mark {

struct Line {
  geom::Pos2 from;
  geom::Pos2 to;
  friend constexpr bool operator==(const Line&, const Line&) = default;
};

struct Dot {
  geom::Pos2 centre;
  float radius = 0.0f;
  friend constexpr bool operator==(const Dot&, const Dot&) = default;
};

struct Number {
  float value = 0.0f;
  geom::Pos2 at;
  friend constexpr bool operator==(const Number&, const Number&) = default;
};

}  // namespace debug_mark

using RouterDebugMark = std::variant<debug_mark::Line, debug_mark::Dot, debug_mark::Number>;

}  // namespace tavrendol::router
