#include "kernel/driving.hpp"

#include <string>
#include <utility>

#include "base/fatal.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/fold_error.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/path.hpp"
#include "editor/widget/alignment.hpp"
#include "editor/widget/routing_scene.hpp"
#include "store/facade/doc.hpp"
#include "store/handle/clock.hpp"
#include "store/handle/seed_failure.hpp"
#include "store/handle/store.hpp"
#include "store/memory/memory.hpp"
#include "store/record/identity.hpp"
#include "store/storage/any.hpp"

namespace tavrendol::kernel {

struct SettledGrid::Settled {
  doc::Commit commit;
  std::optional<editor::present::RouteGeometries> courses;
  std::optional<doc::DocIndex> index;
  std::shared_ptr<const editor::widget::RoutingScene> scene;
  std::shared_ptr<const editor::widget::ScopeFeatures> features;
};

SettledGrid::Settled SettledGrid::settle(std::size_t n) {
  auto settled = editor::drawing::settle_corners_presented(doc::fixtures::build_scale(n));
  if (!settled) base::fatal("the grid settles: " + doc::debug_string(settled.error()));
  auto commit = settled->document.creating_commit("Generated");
  if (!commit) base::fatal("a grid to create");
  // The features of the scope a session opens on, read once for every
  // session: they depend on the records alone.
  std::shared_ptr<const editor::widget::ScopeFeatures> features;
  if (settled->index) {
    // Current for the document, and without accents: nothing is presented.
    editor::present::Presentation presentation;
    presentation.keeps_accents = false;
    presentation.routes_stamp = settled->document.stamp();
    const editor::model::BlockPath path = editor::model::BlockPath::opening(settled->document);
    const auto view =
        editor::drawing::DrawingView::make(settled->document, *settled->index, path.ids, presentation);
    features = std::make_shared<const editor::widget::ScopeFeatures>(editor::widget::ScopeFeatures::of(view));
  }
  return {std::move(*commit), std::move(settled->courses), std::move(settled->index), std::move(settled->scene),
          std::move(features)};
}

SettledGrid::SettledGrid(std::size_t n) : SettledGrid(settle(n)) {}

SettledGrid::SettledGrid(Settled settled)
    : commit_(std::move(settled.commit)),
      courses_(std::move(settled.courses)),
      index_(std::move(settled.index)),
      scene_(std::move(settled.scene)),
      features_(std::move(settled.features)) {}

Session SettledGrid::session() const& { return opening(commit_, courses_, index_, scene_, features_); }

Session SettledGrid::session() && {
  return opening(std::move(commit_), std::move(courses_), std::move(index_), std::move(scene_), std::move(features_));
}

Session SettledGrid::opening(doc::Commit commit, std::optional<editor::present::RouteGeometries> courses,
                             std::optional<doc::DocIndex> index,
                             std::shared_ptr<const editor::widget::RoutingScene> scene,
                             std::shared_ptr<const editor::widget::ScopeFeatures> features) {
  std::vector<doc::Commit> seeds;
  seeds.push_back(std::move(commit));
  auto store = store::handle::Store::seeded(store::storage::Any(store::memory::Memory::make("scale.tvd")),
                                            store::handle::Clock::system(), std::move(seeds),
                                            store::record::Identity::from_environment());
  if (!store) base::fatal("the container: " + store::handle::debug_string(store.error()));
  Session session = Session::opening(store::facade::Doc::attached(std::move(*store)),
                                     store::record::Identity::from_environment());
  // The head is the fold of the fixture's creating commit: the settled
  // grid's records under a new stamp, which the courses were laid for and
  // the index was made from. An index answers by identifiers alone, so it
  // is the head's as it stands.
  if (index) {
    session.index = std::move(*index);
    session.index.stamp = session.head().stamp();
  }
  if (courses) session.presentation.adopt_routes(session.view(), std::move(*courses));
  // The scene and the features index the same records, which the head
  // holds under its own stamp: retargeted to it, as the index is.
  if (scene) session.presentation.routing_scene = editor::widget::retargeted(std::move(scene), session.head());
  if (features) {
    session.presentation.alignment_features =
        std::make_shared<const editor::widget::ScopeFeatures>(features->retargeted(session.head()));
  }
  return session;
}

std::vector<Event> batch(std::uint64_t now_ms, std::vector<Event> extra) {
  std::vector<Event> events;
  events.reserve(2 + extra.size());
  const auto millis = static_cast<std::uint32_t>(now_ms % 1000);
  events.emplace_back(event::Tick{FRAME_STEP, kernel::duration_of(now_ms / 1000, millis * 1'000'000u)});
  events.emplace_back(event::Canvas{geom::Rect{{0.0f, 0.0f}, {800.0f, 600.0f}}});
  for (auto& e : extra) events.push_back(std::move(e));
  return events;
}

}  // namespace tavrendol::kernel
