#pragma once
// The whole-scope lattice on which a new wire is drawn, searched in windows
// instead of built. A fresh build for the tool (scratch_closed_router:
// every block with its moat, every wire's anchors and waypoints and the
// tool's own endpoints seeded, every course weighing on it) lays out a
// graph of the whole scope, some hundreds of thousands of nodes on a large
// diagram, for legs that mostly round a block or two. Here the scope's
// lines are read unbuilt, one at a time as the searches ask for them, and
// kept for the document value and scope (editor/widget/scope_lines.hpp);
// the tool's endpoints are laid over them, and each leg is searched on a window of
// that lattice around it, with the courses near the window weighing on it
// as the fresh build lays them (router/window_router.hpp): the same least
// costs, the same fallbacks and the same oversized rule. A leg whose window
// grows past its cap is handed to the fresh build, which the tool then
// keeps for its later legs.
//
// A ToolLattice serves the drawing it was made for: the same document
// value and scope (the courses of a value stay as they are while a wire is
// drawn on it). Its sources read the drawing of the frame that routes on
// it, which each frame hands in anew.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "doc/id.hpp"
#include "doc/rev.hpp"
#include "editor/drawing/drawing_view.hpp"
#include "editor/widget/scope_lines.hpp"
#include "router/router.hpp"

namespace tavrendol::editor::widget {

class ToolLattice {
 public:
  // For the tool's endpoints (its start, then its waypoints; its end too
  // when it commits) over the scope's lines; `earlier`, when given, must
  // serve the drawing: its lines, as far as they were read, and its list
  // of the scope's courses are taken over instead of being read anew (a
  // wire's every placed waypoint makes a lattice, and listing the courses
  // walks every course of the scope).
  ToolLattice(const drawing::DrawingView& drawing, std::vector<router::Point> endpoints,
              const ToolLattice* earlier = nullptr, std::size_t most_nodes = router::WINDOW_NODES_MOST);
  ToolLattice(const ToolLattice&) = delete;
  ToolLattice& operator=(const ToolLattice&) = delete;

  // Whether the drawing is the one the lattice was made for.
  bool serves(const drawing::DrawingView& drawing) const noexcept;

  // The router, reading this frame's drawing, its job started anew.
  router::WindowRouter& router(const drawing::DrawingView& drawing);

  const std::shared_ptr<ScopeLines>& scope_lines() const noexcept { return lines_; }
  // The lines searched: the scope's, with the tool's endpoints laid over.
  router::LineSource& lines() noexcept { return seeded_; }
  const router::WindowStats& stats() const noexcept { return router_.stats(); }
  const std::vector<router::Point>& endpoints() const noexcept { return endpoints_; }

 private:
  // The scope's routes, sorted, and the course edges that are not
  // straight, which may weigh far from their box. Fixed by the drawing, so
  // shared by every lattice that serves it.
  struct CourseList {
    std::vector<doc::RouteId> routes;
    std::vector<router::WireRun> bent;
  };
  static std::shared_ptr<const CourseList> list_courses(const drawing::DrawingView& drawing);

  // The scope's courses near a window, each edge weighing as the fresh
  // build lays it.
  class Courses final : public router::WireSource {
   public:
    const drawing::DrawingView* drawing = nullptr;
    std::shared_ptr<const CourseList> list;
    void runs_meeting(const router::Region& box, std::vector<router::WireRun>& out) override;
    router::Cost amount() const noexcept override { return router::costs::WIRE; }

   private:
    std::vector<doc::RouteId> near_;
  };
  // The fresh build, for a leg whose window grows too large.
  class Whole final : public router::WholeLattice {
   public:
    const drawing::DrawingView* drawing = nullptr;
    std::vector<router::Point> endpoints;
    router::ClosedRouter build() override;
  };

  doc::DocStamp stamp_;
  std::optional<doc::BlockId> scope_;
  std::uint64_t states_free_ = 0;
  std::vector<router::Point> endpoints_;
  std::shared_ptr<ScopeLines> lines_;
  router::SeededLines seeded_;
  Courses wires_;
  Whole whole_;
  router::WindowRouter router_;
};

}  // namespace tavrendol::editor::widget
