#pragma once
// Which routes a rebuild of route geometry covers. The presentation builds
// one and hands it to the scope rebuild; the router applies it route by
// route: All always; Only when the route is in the set; Near when the route
// is in the set, has no geometry yet, or has its start, its end or an end of
// any edge inside the rectangle (bounds included).

#include <variant>

#include "doc/id.hpp"
#include "doc/id_set.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::model {

namespace route_reach {
struct All {
  friend bool operator==(const All&, const All&) = default;
};
// A changed area in canvas units, and routes rebuilt wherever they are.
struct Near {
  geom::Rect rect;
  doc::IdSet<doc::RouteId> routes;
  friend bool operator==(const Near&, const Near&) = default;
};
struct Only {
  doc::IdSet<doc::RouteId> routes;
  friend bool operator==(const Only&, const Only&) = default;
};
}  // namespace route_reach

// The three cases in their fixed order.
using RouteReach = std::variant<route_reach::All, route_reach::Near, route_reach::Only>;

}  // namespace tavrendol::editor::model
