// STAND-IN: see stand_in.hpp. Delete this file when the drawing's document
// presentation lands with the real definitions.

#include "editor/drawing/stand_in.hpp"

#include "editor/drawing/services.hpp"
#include "editor/present/presentation.hpp"

namespace tavrendol::editor::widget::drawing {

namespace {
// Removes every route geometry whose route the view's document no longer holds.
void drop_vanished(View view, presentation::Presentation& presentation) {
  presentation.route_geometry.retain([&](doc::id::RouteId id) { return view.document.route(id) != nullptr; });
}
}  // namespace

// A function-local static, so every caller shares one list, which only grows here.
std::vector<stand_in::Rebuild>& stand_in::rebuilds() {
  static std::vector<Rebuild> calls;
  return calls;
}

void present_document(View view, presentation::Presentation& presentation) {
  drop_vanished(view, presentation);
  // Records a whole-document rebuild: no scope, and every route.
  stand_in::rebuilds().push_back({std::nullopt, presentation::route_reach::All{}});
}

void reconstruct_scope(View view, presentation::Presentation& presentation, ScopePath scope,
                       const presentation::RouteReach& reach) {
  drop_vanished(view, presentation);
  // Copies the scope path, so the entry outlives the span passed in.
  stand_in::rebuilds().push_back({std::vector<doc::id::BlockId>(scope.begin(), scope.end()), reach});
}

}  // namespace tavrendol::editor::widget::drawing
