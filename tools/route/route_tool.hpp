#pragma once
// Drawing a new wire. The user starts on a pin anchor, may click free points
// that become locked waypoints, and ends on another pin's anchor or on a free
// pin slot of a block, where the new pin is made together with the wire in
// one edit ("add_route"). While the wire is drawn a live preview goes round
// the scope's blocks: the legs through the waypoints placed so far are routed
// once, on the whole-scope lattice kept in a cache for as long as the start
// pin and the number of waypoints hold, and each frame only the leg to the
// pointer is routed anew. The lattice is never built for that: its lines are
// read once per document value and scope and each leg is searched on a
// window of it, at the whole lattice's least cost.

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "doc/geometry.hpp"
#include "doc/id.hpp"
#include "editor/edit/create.hpp"
#include "editor/widget/tool_lattice.hpp"
#include "editor/widget/waypoint_router.hpp"
#include "geom/pos2.hpp"
#include "router/router.hpp"
#include "tools/frame.hpp"
#include "tools/route/new_pin.hpp"

namespace tavrendol::tools::route {

namespace finish_target {
// An existing pin other than the start.
struct Pin {
  doc::PinId pin;
  friend constexpr bool operator==(const Pin&, const Pin&) = default;
};
// A free slot of a block, where a new pin would be made.
struct Slot {
  route::SlotMarker marker;
  friend constexpr bool operator==(const Slot&, const Slot&) = default;
};
}  // namespace finish_target

// Where the wire being drawn can end.
using FinishTarget = std::variant<finish_target::Pin, finish_target::Slot>;

namespace route_phase {
// Nothing started.
struct Ready {
  friend bool operator==(const Ready&, const Ready&) = default;
};
// The pointer rests on the anchor of a pin from which a wire can start.
struct Hovering {
  doc::PinId pin;
  friend bool operator==(const Hovering&, const Hovering&) = default;
};
// A wire is being drawn; `cursor` (canvas units) is the preview's head.
struct Routing {
  // In the order placed, grid points.
  std::vector<doc::Waypoint> waypoints;
  geom::Pos2 cursor;
  doc::PinId start;
  friend bool operator==(const Routing&, const Routing&) = default;
};
// As Routing, with the pointer over a place where the wire can end.
struct Targeting {
  std::vector<doc::Waypoint> waypoints;
  FinishTarget target;
  doc::PinId start;
  friend bool operator==(const Targeting&, const Targeting&) = default;
};
}  // namespace route_phase

using RoutePhase = std::variant<route_phase::Ready, route_phase::Hovering, route_phase::Routing,
                                route_phase::Targeting>;

// The second end of a new wire: an existing pin, or a pin made with it
// (its owner block, slot index, side and the identifier minted for it).
using RouteEnd = editor::edit::FarEnd;

// What the preview keeps between frames while the start pin and the number
// of waypoints hold, on the same document value and scope.
struct PreviewCache {
  // The legs from the start through every placed waypoint.
  editor::widget::FixedLegs fixed;
  // The scope's lattice with the start and the waypoints laid over its
  // lines, searched in windows (editor/widget/tool_lattice.hpp). A
  // rebuild for one more waypoint reads the same lines.
  std::shared_ptr<editor::widget::ToolLattice> lattice;
  std::uint64_t waypoint_count = 0;
  doc::PinId start;
};

struct RouteTool {
  // The course of the current preview; empty when nothing is being routed.
  std::vector<editor::widget::LegPoint> preview;
  RoutePhase phase;
  // Shared by copies of the tool; a rebuild replaces it, never changes it.
  std::shared_ptr<PreviewCache> cache;
  // The cache of the last wire drawn, kept while none is: a wire started
  // again on the same document and scope (after Escape, or from another
  // pin) reads the scope's lines it read, as a placed waypoint does. Never
  // held together with `cache`.
  std::shared_ptr<PreviewCache> idle;
  // Set when route start made the tool from a selection tool: an added or
  // abandoned wire hands control back to the select tool.
  bool return_to_select = false;

  // Routing from the pin, the head at its anchor, back to the select tool
  // afterwards.
  static RouteTool starting_at(doc::PinId start, geom::Pos2 anchor);

  // Where a wire from `start` would end at `pos`: a pin anchor there (not the
  // start's), else a free slot marker there.
  static std::optional<FinishTarget> finish_at(const editor::drawing::DrawingView& drawing, doc::PinId start,
                                               geom::Pos2 pos);

  // Adds the wire and answers Ready; when nothing can be added, Targeting
  // with the same waypoints and target.
  RoutePhase commit(editor::drawing::Drawing& drawing, doc::PinId start, const FinishTarget& target,
                    std::vector<doc::Waypoint> waypoints);

  // Routes the preview to the head of the current phase.
  void update_preview(const editor::drawing::DrawingView& drawing);
  // The lattice of the current or idle cache, where it serves the drawing
  // (the same document value and scope): its lines as read and its list of
  // courses are taken over. None otherwise.
  const editor::widget::ToolLattice* lattice_to_reuse(const editor::drawing::DrawingView& drawing) const;
};

std::optional<Transition> widget(RouteTool& tool, const Frame& frame);

}  // namespace tavrendol::tools::route
