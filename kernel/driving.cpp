#include "kernel/driving.hpp"

#include <string>
#include <utility>

#include "base/fatal.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/fold_error.hpp"
#include "editor/drawing/drawing.hpp"
#include "store/facade/doc.hpp"
#include "store/handle/clock.hpp"
#include "store/handle/seed_failure.hpp"
#include "store/handle/store.hpp"
#include "store/memory/memory.hpp"
#include "store/record/identity.hpp"
#include "store/storage/any.hpp"

namespace tavrendol::kernel {

namespace {

doc::Commit grid_commit(std::size_t n) {
  auto settled = editor::drawing::settle_corners(doc::fixtures::build_scale(n));
  if (!settled) base::fatal("the grid settles: " + doc::debug_string(settled.error()));
  auto commit = settled->creating_commit("Generated");
  if (!commit) base::fatal("a grid to create");
  return std::move(*commit);
}

}  // namespace

SettledGrid::SettledGrid(std::size_t n) : commit_(grid_commit(n)) {}

Session SettledGrid::session() const {
  std::vector<doc::Commit> seeds;
  seeds.push_back(commit_);
  auto store = store::handle::Store::seeded(store::storage::Any(store::memory::Memory::make("scale.tvd")),
                                            store::handle::Clock::system(), std::move(seeds),
                                            store::record::Identity::from_environment());
  if (!store) base::fatal("the container: " + store::handle::debug_string(store.error()));
  return Session::opening(store::facade::Doc::attached(std::move(*store)),
                                   store::record::Identity::from_environment());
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
