#pragma once
// STAND-IN, to be deleted with stand_in.cpp (and the tests that read it)
// when the drawing's document presentation defines `present_document` and
// `reconstruct_scope`. Until then those two only drop the courses of routes
// the document no longer holds and write down what they were asked to
// rebuild, so that the presentation's callers can be followed.

#include <optional>
#include <vector>

#include "doc/id.hpp"
#include "editor/model/route_reach.hpp"

namespace tavrendol::editor::widget::drawing::stand_in {

struct Rebuild {
  // None for the whole document (`present_document`).
  std::optional<std::vector<doc::id::BlockId>> scope;
  presentation::RouteReach reach;
  friend bool operator==(const Rebuild&, const Rebuild&) = default;
};

// Every rebuild asked for since the last clear, in order.
std::vector<Rebuild>& rebuilds();

}  // namespace tavrendol::editor::widget::drawing::stand_in
