// Filling the presentation from a document: every scope's route courses
// (present_document), some routes of one scope (reconstruct_scope), the
// corners of a generated diagram settled before its first commit
// (settle_corners) and the measured sizes of the scope's text boxes. The
// courses themselves are laid by the routing widgets, over a drawing view
// and the presentation it reads.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "doc/commit.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/drawing/services.hpp"
#include "editor/render/text_box.hpp"

namespace tavrendol::editor::drawing {

namespace {

// The label of every settling commit.
constexpr std::string_view SETTLED = "Settled every wire's corners";

// Courses of routes the document no longer holds go; the others stay, also
// when their route moved to another scope.
void drop_vanished(View view, present::Presentation& presentation) {
  presentation.route_geometry.retain_routes_of(view.document);
}

// Calls f(scope path) for every index entry that owns routes, in the
// index's order: the one-block path of the entry, empty for the top level.
template <class F>
void for_each_routed_scope(const doc::DocIndex& index, F&& f) {
  for (const auto& [id, entry] : index.blocks) {
    if (entry.routes.empty()) continue;
    const std::array<doc::BlockId, 1> path{id};
    f(id.is_none() ? std::span<const doc::BlockId>() : std::span<const doc::BlockId>(path));
  }
}

}  // namespace

void present_document(View view, present::Presentation& presentation) {
  drop_vanished(view, presentation);
  // No gesture: these views read exactly the view given.
  std::optional<std::vector<doc::BlockId>> last;
  for_each_routed_scope(view.index, [&](std::span<const doc::BlockId> scope) {
    const DrawingView drawing = DrawingView::make(view.document, view.index, scope, presentation);
    widget::reconstruct_routes_reaching(drawing, presentation, model::route_reach::All{});
    last.emplace(scope.begin(), scope.end());
  });
  // The scope presented last keeps its routing scene; its alignment
  // features come with it, while presenting walks the scope anyway, so that
  // the first drag there does not.
  if (last) widget::keep_scope_features(DrawingView::make(view.document, view.index, *last, presentation));
}

void reconstruct_scope(View view, present::Presentation& presentation, std::span<const doc::BlockId> scope,
                       const model::RouteReach& reach) {
  drop_vanished(view, presentation);
  presentation.refresh_accents(view);
  presentation.refresh_routes(view);
  const DrawingView drawing = DrawingView::make(view.document, view.index, scope, presentation);
  if (const auto* near = std::get_if<model::route_reach::Near>(&reach)) {
    // The routes near a changed area come from the filing of courses, and
    // within an area rebuilt before only those whose course may change are
    // visited: the same courses as a walk of the scope lays.
    widget::reconstruct_near(drawing, presentation, *near);
    return;
  }
  widget::reconstruct_routes_reaching(drawing, presentation, reach);
}

bool courses_cover(const DrawingView& drawing, std::span<const doc::RouteId> fresh) {
  const View view = drawing.view();
  const present::RouteGeometries& courses = drawing.presentation().route_geometry;
  // Every course is of a route of the document: as many courses as routes
  // with one is a course for every other route.
  std::size_t without = 0;
  for (doc::RouteId id : fresh) {
    if (view.document.route(id) != nullptr && courses.find(id) == nullptr) ++without;
  }
  return courses.size() + without == view.document.routes().size();
}

std::optional<doc::IdSet<doc::RouteId>> routes_near(const DrawingView& drawing, const model::route_reach::Near& near,
                                                    std::span<const doc::RouteId> fresh) {
  const View view = drawing.view();
  const present::RouteGeometries& courses = drawing.presentation().route_geometry;
  if (!courses_cover(drawing, fresh)) return std::nullopt;
  const geom::Rect& r = near.rect;
  if (!std::isfinite(r.min.x) || !std::isfinite(r.min.y) || !std::isfinite(r.max.x) || !std::isfinite(r.max.y)) {
    return std::nullopt;
  }
  doc::IdSet<doc::RouteId> out;
  const doc::BlockIndex* entry = drawing.scope_entry();
  if (entry == nullptr) return out;
  for (doc::RouteId id : near.routes) {
    if (entry->routes.contains(id)) out.insert(id);
  }
  for (doc::RouteId id : fresh) {
    if (courses.find(id) == nullptr && entry->routes.contains(id)) out.insert(id);
  }
  // A corner inside the area lies within a step of its lattice box, however
  // the canvas rounds.
  auto lattice = [](float canvas, float out_by) {
    const double at = std::floor(static_cast<double>(canvas) / model::GRID) + out_by;
    return static_cast<std::int32_t>(std::clamp(at, -2147483648.0, 2147483647.0));
  };
  const router::Region region{lattice(r.min.x, -1.0f), lattice(r.max.x, 2.0f), lattice(r.min.y, -1.0f),
                              lattice(r.max.y, 2.0f)};
  std::vector<doc::RouteId> filed;
  courses.courses_near(region, filed);
  const model::RouteReach reach = near;
  // Every course is of a route of the document: when the scope holds every
  // route, it holds each one filed.
  const bool holds_all = entry->routes.size() == view.document.routes().size();
  for (doc::RouteId id : filed) {
    if (drawing.route_reaches(id, reach) && (holds_all || entry->routes.contains(id))) out.insert(id);
  }
  return out;
}

std::expected<SettledCorners, doc::FoldError> settle_corners_presented(doc::Document document) {
  // Each round's document folds from the last one's, so its index is derived
  // from the last index instead of built anew.
  std::optional<doc::DocIndex> index;
  // Each round's document folds from the last one's by waypoints alone: the
  // routing scene that riding left serves it through the routes the fold
  // touched, instead of every block and pin being indexed again.
  std::shared_ptr<const widget::RoutingScene> scene;
  for (int round = 0; round < 8; ++round) {
    index = index ? doc::DocIndex::following(*index, document) : doc::DocIndex::of(document);
    std::optional<doc::Commit> commit;
    present::RouteGeometries courses;
    {
      const View view{document, *index};
      present::Presentation presentation;
      // Nothing here is drawn: no pin accents.
      presentation.keeps_accents = false;
      presentation.routing_scene = std::move(scene);
      // Through the stamp, not present_document itself: the drawings that
      // presenting and riding make refresh this presentation, and would lay
      // every course a second time if it were not marked current first.
      presentation.refresh_routes(view);
      doc::CommitBuilder builder{std::string(SETTLED)};
      // Riding works on scratch copies: the courses stay the presented ones,
      // and the scene comes back.
      for_each_routed_scope(*index, [&](std::span<const doc::BlockId> scope) {
        widget::ride(view, scope, presentation, std::nullopt, builder);
      });
      commit = std::move(builder).seal();
      // Only a round that changed nothing keeps its courses, and its scene
      // brought to this document itself: the others go before the next
      // document is folded.
      if (commit) {
        scene = std::move(presentation.routing_scene);
      } else {
        scene = widget::kept_scene_for(view, presentation);
        courses = std::move(presentation.route_geometry);
      }
    }
    if (!commit) return SettledCorners{std::move(document), std::move(courses), std::move(index), std::move(scene)};
    auto next = document.try_apply(*commit);
    if (!next) return std::unexpected(std::move(next.error()));
    document = std::move(*next);
  }
  return SettledCorners{std::move(document), std::nullopt, std::nullopt, nullptr};
}

std::expected<doc::Document, doc::FoldError> settle_corners(doc::Document document) {
  auto settled = settle_corners_presented(std::move(document));
  if (!settled) return std::unexpected(std::move(settled.error()));
  return std::move(settled->document);
}

void refresh_text_extents(const DrawingView& view, present::Presentation& presentation, const model::Style& style) {
  // Copied first: measuring must not read records through a view that the
  // cache it writes into could outlive.
  std::vector<std::pair<doc::TextId, doc::Text>> stale;
  for (const auto& [id, text] : view.scope_texts()) {
    if (!presentation.text_extents.valid_for(id, *text)) stale.emplace_back(id, *text);
  }
  for (const auto& [id, text] : stale) {
    const geom::GridSize size =
        render::measure_box_size(style, text.text, model::BoxWidth::of(text));
    presentation.text_extents.set(id, text, size);
  }
}

void Drawing::refresh_text_extents(const model::Style& style) {
  drawing::refresh_text_extents(*this, *held_presentation_, style);
}

}  // namespace tavrendol::editor::drawing
