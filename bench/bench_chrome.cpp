// The panels' view models of the headless driver's session (the 50 × 50 grid
// settled and seeded into a container on in-memory storage, opened at the
// container block): everything a frame builds after dispatch, from the
// history rows to the window title, with the navigation tree of 2 500 nodes;
// the navigation tree built afresh, as the first frame on a new document
// value builds it; and the floor: copying the 2 500
// block names and labels, made beforehand, into one flat vector. Besides, at
// each grid size, the tree that follows the previous frame's once one adder
// was created in the container, or deleted from it.

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "doc/fixtures/scale.hpp"
#include "editor/drawing/drawing.hpp"
#include "kernel/chrome/nav_tree.hpp"
#include "kernel/session.hpp"
#include "store/facade/doc.hpp"
#include "store/handle/store.hpp"
#include "store/memory/memory.hpp"

#include "bench/allocation_count.hpp"
#include "bench/scale_grid.hpp"

using bench_support::allocations;

namespace {

using namespace tavrendol;
using tavrendol::kernel::Session;

Session driver_session() {
  auto settled = tavrendol::editor::drawing::settle_corners(tavrendol::doc::fixtures::build_scale(50));
  if (!settled) std::abort();
  auto commit = settled->creating_commit("Generated");
  if (!commit) std::abort();
  const tavrendol::store::record::Identity author{"bench", std::nullopt};
  auto store = tavrendol::store::handle::Store::seeded(tavrendol::store::storage::Any(tavrendol::store::memory::Memory::make("scale.tvd")),
                                            tavrendol::store::handle::Clock::system(), {std::move(*commit)}, author);
  if (!store) std::abort();
  Session s = Session::opening(tavrendol::store::facade::Doc::attached(std::move(*store)), author);
  s.camera.canvas = tavrendol::geom::Rect{{0.0f, 0.0f}, {800.0f, 600.0f}};
  return s;
}

Session& session() {
  static Session s = driver_session();
  return s;
}

// Step 16 of the kernel frame, in its order, on a frame that left the
// document as it was (the navigation tree shares the previous frame's nodes).
void BM_ViewModels(benchmark::State& state) {
  Session& s = session();
  const tavrendol::tools::CommandSet offered;
  const std::uint64_t head_before = s.head().rev().value;
  std::size_t nodes = 0;
  std::size_t before = 0;
  std::size_t allocated = 0;
  for (auto _ : state) {
    before = allocations;
    auto rows = s.history_rows();
    auto tree = s.nav_tree();
    auto ground = s.ground();
    bool read_only = s.read_only();
    auto count = s.selection_count();
    auto tool = s.displayed_tool();
    auto bar = s.top_bar(rows);
    auto reading = s.reading();
    auto overlay = s.overlay(std::nullopt, offered);
    auto notices = s.notice_list();
    auto landed = s.landed_note(head_before);
    auto title = s.window_title();
    allocated = allocations - before;
    nodes = tree.nodes().size();
    benchmark::DoNotOptimize(rows);
    benchmark::DoNotOptimize(tree);
    benchmark::DoNotOptimize(ground);
    benchmark::DoNotOptimize(read_only);
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(tool);
    benchmark::DoNotOptimize(bar);
    benchmark::DoNotOptimize(reading);
    benchmark::DoNotOptimize(overlay);
    benchmark::DoNotOptimize(notices);
    benchmark::DoNotOptimize(landed);
    benchmark::DoNotOptimize(title);
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_ViewModels)->Unit(benchmark::kMicrosecond);

// The tree built afresh, as the first frame on a document value builds it.
void BM_NavTreeBuilt(benchmark::State& state) {
  Session& s = session();
  std::size_t before = 0;
  std::size_t allocated = 0;
  for (auto _ : state) {
    before = allocations;
    auto tree = tavrendol::kernel::chrome::NavTree::of(s.view(), s.path, {});
    allocated = allocations - before;
    benchmark::DoNotOptimize(tree);
  }
  state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_NavTreeBuilt)->Unit(benchmark::kMicrosecond);

// The floor: the names and labels the tree shows, already made, copied into
// one flat vector.
void BM_FlatNamesFloor(benchmark::State& state) {
  Session& s = session();
  std::vector<std::pair<std::string, std::string>> made;
  {
    const tavrendol::kernel::chrome::NavTree tree = tavrendol::kernel::chrome::NavTree::of(s.view(), s.path, {});
    for (const auto& node : tree.nodes())
      made.emplace_back(node.name, node.label);
  }
  std::size_t before = 0;
  std::size_t allocated = 0;
  for (auto _ : state) {
    before = allocations;
    std::vector<std::pair<std::string, std::string>> flat;
    flat.reserve(made.size());
    for (const auto& [name, label] : made) flat.emplace_back(name, label);
    allocated = allocations - before;
    benchmark::DoNotOptimize(flat);
  }
  state.counters["names"] = static_cast<double>(made.size());
  state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_FlatNamesFloor)->Unit(benchmark::kMicrosecond);

// The grid with one adder more in the container, a copy of b2 under a new
// identifier, folded from the grid and indexed from its index.
struct CreatedGrid {
  bench_support::ScaleGrid& grid;
  tavrendol::doc::Document head;
  tavrendol::doc::DocIndex index;

  explicit CreatedGrid(std::size_t n) : grid(bench_support::grid_of(n)), head(created(grid.head)),
                                        index(tavrendol::doc::DocIndex::following(grid.index, head)) {}
  tavrendol::doc::DocIndex::View view() const { return {head, index}; }

  static tavrendol::doc::Document created(const tavrendol::doc::Document& grid) {
    using tavrendol::doc::BlockId;
    tavrendol::doc::CommitBuilder builder("Paste");
    const BlockId id{static_cast<std::uint32_t>(grid.blocks().rbegin()->first.value + 1)};
    builder.push(tavrendol::doc::BlockOp{id, tavrendol::doc::Create<tavrendol::doc::Block>{*grid.block(BlockId{2})}});
    auto commit = std::move(builder).seal();
    if (!commit) std::abort();
    auto head = grid.try_apply(*commit);
    if (!head) std::abort();
    return *std::move(head);
  }
};

// The tree of the frame after a paste of one adder, from the tree of the
// frame before: what a small edit that adds a block costs the panel.
void BM_NavTreeAfterCreate(benchmark::State& state) {
  const CreatedGrid& after = bench_support::grid_of<CreatedGrid>(static_cast<std::size_t>(state.range(0)));
  const tavrendol::kernel::chrome::NavTree before = tavrendol::kernel::chrome::NavTree::of(after.grid.view(), {}, {});
  for (auto _ : state) {
    auto tree = tavrendol::kernel::chrome::NavTree::following(before, after.view(), {}, {});
    benchmark::DoNotOptimize(tree);
  }
}
BENCHMARK(BM_NavTreeAfterCreate)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

// The same the other way: the tree of the grid following the tree with the
// adder, as after deleting it.
void BM_NavTreeAfterDelete(benchmark::State& state) {
  const CreatedGrid& after = bench_support::grid_of<CreatedGrid>(static_cast<std::size_t>(state.range(0)));
  const tavrendol::kernel::chrome::NavTree before = tavrendol::kernel::chrome::NavTree::of(after.view(), {}, {});
  for (auto _ : state) {
    auto tree = tavrendol::kernel::chrome::NavTree::following(before, after.grid.view(), {}, {});
    benchmark::DoNotOptimize(tree);
  }
}
BENCHMARK(BM_NavTreeAfterDelete)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

