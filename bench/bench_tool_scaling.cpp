// The tools' per-frame and per-gesture paths on the headless driver's grid
// (build_scale(n): n² adders wired in chains, scope [b1]) at n = 10, 25, 50
// and 100 side by side, so that a path whose cost grows with the diagram
// shows as a column that grows: each works on adder (n/5, n/5) through an
// 800 × 600 canvas around it. The frames: a click and a hover of the select
// tool on the adder, a marquee band dragged from the gap beside it, a pin, a
// corner (resizing) and the title of the adder dragged, a wire of the adder
// dragged by the route editor, and the adder's title field open. The edits
// behind a gesture: undoing the move of the adder (folding the commit that
// puts it back and deriving the index) and pasting one adder. Each drag goes
// back and forth by one grid step so that every frame does its work.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/edit/clipboard.hpp"
#include "editor/edit/delete.hpp"
#include "editor/edit/paste.hpp"
#include "editor/widget/hit_resolution.hpp"
#include "tools/tool.hpp"
#include "tools/tool_frame.hpp"
#include "tools/transition.hpp"

#include "bench/allocation_count.hpp"
#include "bench/presented_grid.hpp"
#include "bench/scale_grid.hpp"

using bench_support::allocations;

namespace {

using namespace tavrendol;
using namespace tavrendol::editor;
using tavrendol::geom::Pos2;
using tavrendol::paint::Interaction;
using tavrendol::paint::PointerKind;
namespace hit = editor::widget::hit_target;

struct Grid : bench_support::PresentedGrid {
  std::uint32_t adder;
  // The adder's top left corner: adder (r, c) stands at [240c, 240c + 120] × [240r, 240r + 120].
  Pos2 corner;

  explicit Grid(std::size_t n)
      : PresentedGrid(n),
        adder(static_cast<std::uint32_t>((n / 5) * n + n / 5 + 2)),
        corner{240.0f * static_cast<float>(n / 5), 240.0f * static_cast<float>(n / 5)} {}

  tavrendol::editor::model::ShapeId shape() const { return {tavrendol::editor::model::ShapeKind::Block, adder}; }
  Pos2 centre() const { return {corner.x + 60.0f, corner.y + 60.0f}; }
  tavrendol::paint::Recording canvas(std::optional<Pos2> pointer = std::nullopt) {
    return PresentedGrid::canvas({corner.x - 340.0f, corner.y - 240.0f}, pointer);
  }

  // The first point around the adder, row by row, where the pointer finds
  // a target of this kind.
  template <class Target>
  std::optional<Pos2> probe() {
    auto d = drawing();
    tavrendol::paint::Recording r = canvas();
    const editor::model::Style style{theme, r, 1.0f};
    for (float y = corner.y - 60.0f; y <= corner.y + 180.0f; y += 3.0f) {
      for (float x = corner.x - 60.0f; x <= corner.x + 180.0f; x += 3.0f) {
        const auto target = tavrendol::editor::widget::resolve_at_pos(d, style, {x, y});
        if (std::holds_alternative<Target>(target.value)) return Pos2{x, y};
      }
    }
    return std::nullopt;
  }
};

Grid& grid(const benchmark::State& state) { return bench_support::grid_of<Grid>(static_cast<std::size_t>(state.range(0))); }

Interaction pointer(PointerKind kind, Pos2 at, std::optional<Pos2> press = std::nullopt, float dy = 0.0f) {
  Interaction in;
  in.kind = kind;
  in.x = at.x;
  in.y = at.y;
  in.dy = dy;
  in.press = press;
  return in;
}

// One frame of `tool` seeing `in`; the tool it hands over, if any.
std::optional<tavrendol::tools::Tool> frame(Grid& g, tavrendol::tools::Tool& tool, const Interaction& in) {
  tavrendol::paint::Recording r = g.canvas(in.pos());
  auto d = g.drawing();
  const editor::model::Style style{g.theme, r, 1.0f};
  std::optional<tavrendol::tools::Transition> t = tavrendol::tools::run_frame(tool, tavrendol::tools::Frame{d, in, r, style});
  if (t && t->tool()) return *t->tool();
  return std::nullopt;
}

// Frames of `tool` under `interaction(k)` for frame k, none adopted.
template <class Make>
void frames(benchmark::State& state, Grid& g, tavrendol::tools::Tool tool, Make interaction) {
  std::int64_t k = 0;
  const std::size_t before = allocations;
  for (auto _ : state) {
    tavrendol::paint::Recording r = g.canvas();
    const Interaction in = interaction(k++);
    auto d = g.drawing();
    const editor::model::Style style{g.theme, r, 1.0f};
    auto t = tavrendol::tools::run_frame(tool, tavrendol::tools::Frame{d, in, r, style});
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(r.ops().data());
  }
  state.SetLabel(std::string(tool.verb()));
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
}

// A drag from `press` in the tool the press hands over, back and forth by
// one grid step; an error unless that tool is `Dragging`.
template <class Dragging>
void drag(benchmark::State& state, Grid& g, tavrendol::tools::Tool tool, std::optional<Pos2> press) {
  if (!press) return state.SkipWithError("nothing to press on around the adder");
  if (std::optional<tavrendol::tools::Tool> next = frame(g, tool, pointer(PointerKind::DragStart, *press, *press))) tool = *next;
  if (!tool.is<Dragging>()) return state.SkipWithError("the press did not start the drag");
  frames(state, g, tool, [&](std::int64_t k) {
    const float dy = k % 2 == 0 ? 15.0f : -15.0f;
    return pointer(PointerKind::Drag, {press->x, press->y + (k % 2 == 0 ? 15.0f : 0.0f)}, *press, dy);
  });
}

void BM_SelectClick(benchmark::State& state) {
  Grid& g = grid(state);
  frames(state, g, tavrendol::tools::select::SelectTool{}, [&](std::int64_t) { return pointer(PointerKind::Click, g.centre()); });
}
BENCHMARK(BM_SelectClick)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

void BM_SelectHover(benchmark::State& state) {
  Grid& g = grid(state);
  frames(state, g, tavrendol::tools::select::SelectTool{}, [&](std::int64_t k) {
    return pointer(PointerKind::Hover, {g.centre().x + static_cast<float>(k % 2) * 15.0f, g.centre().y});
  });
}
BENCHMARK(BM_SelectHover)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

void BM_MarqueeDrag(benchmark::State& state) {
  Grid& g = grid(state);
  drag<tavrendol::tools::select::MultiSelect>(state, g, tavrendol::tools::select::SelectTool{}, g.probe<hit::Nothing>());
}
BENCHMARK(BM_MarqueeDrag)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

void BM_PinDrag(benchmark::State& state) {
  Grid& g = grid(state);
  drag<tavrendol::tools::move::MovePin>(state, g, tavrendol::tools::select::SelectTool{}, g.probe<hit::PinPart>());
}
BENCHMARK(BM_PinDrag)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

void BM_TitleDrag(benchmark::State& state) {
  Grid& g = grid(state);
  drag<tavrendol::tools::move::MoveTitle>(state, g, tavrendol::tools::select::SelectTool{}, g.probe<hit::Title>());
}
BENCHMARK(BM_TitleDrag)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

void BM_RouteEditDrag(benchmark::State& state) {
  Grid& g = grid(state);
  drag<tavrendol::tools::route::EditRoute>(state, g, tavrendol::tools::select::SelectTool{}, g.probe<hit::Route>());
}
BENCHMARK(BM_RouteEditDrag)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

void BM_ResizeDrag(benchmark::State& state) {
  Grid& g = grid(state);
  // The first point near a corner of the selected adder where a press
  // takes a handle.
  const tavrendol::tools::Tool selected = tavrendol::tools::select::ResizeBlock::selecting(g.shape());
  for (const Pos2 c : {Pos2{g.corner.x + 120.0f, g.corner.y + 120.0f}, Pos2{g.corner.x, g.corner.y},
                       Pos2{g.corner.x + 120.0f, g.corner.y}, Pos2{g.corner.x, g.corner.y + 120.0f}}) {
    for (float d = 0.0f; d <= 6.0f; d += 2.0f) {
      tavrendol::tools::Tool tool = selected;
      const Pos2 press{c.x + d, c.y + d};
      if (std::optional<tavrendol::tools::Tool> next = frame(g, tool, pointer(PointerKind::DragStart, press, press))) tool = *next;
      const auto* r = std::get_if<tavrendol::tools::select::ResizeBlock>(&tool.value);
      if (r == nullptr || !std::holds_alternative<tavrendol::tools::select::resize_block::Resizing>(r->state)) continue;
      frames(state, g, tool, [&](std::int64_t k) {
        return pointer(PointerKind::Drag, {press.x, press.y + (k % 2 == 0 ? 15.0f : 0.0f)}, press,
                       k % 2 == 0 ? 15.0f : -15.0f);
      });
      return;
    }
  }
  state.SkipWithError("no corner of the adder takes a drag");
}
BENCHMARK(BM_ResizeDrag)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

void BM_TitleFieldFrame(benchmark::State& state) {
  Grid& g = grid(state);
  const std::string title = g.head.block(tavrendol::doc::BlockId{g.adder})->title.name;
  frames(state, g, tavrendol::tools::create::RenameTitle{title, tavrendol::editor::model::ShapeKind::Block, g.adder},
         [](std::int64_t) { return Interaction{}; });
}
BENCHMARK(BM_TitleFieldFrame)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

// Undoing a move of the adder: the commit that puts it back folded onto the
// moved document, and the index derived from the moved one.
void BM_UndoMove(benchmark::State& state) {
  Grid& g = grid(state);
  const auto written = [&](float dy) {
    tavrendol::editor::present::Gesture gesture = tavrendol::editor::present::Gesture::open(tavrendol::editor::edit::Label::verb("move"), false);
    tavrendol::editor::present::Presentation p = g.presentation.scratch({g.head, g.index});
    tavrendol::editor::drawing::Drawing d = tavrendol::editor::drawing::Drawing::make(g.head, g.index, g.scope, p, gesture);
    d.move_shape(g.shape(), 0.0f, dy);
    return tavrendol::doc::Commit{"move", std::move(gesture.builder.ops)};
  };
  const auto moved = g.head.try_apply(written(30.0f));
  if (!moved) return state.SkipWithError("the move does not fold");
  const tavrendol::doc::DocIndex moved_index = tavrendol::doc::DocIndex::following(g.index, *moved);
  // The move back, written on the moved document.
  tavrendol::doc::Commit back{"undo", {}};
  {
    tavrendol::editor::present::Gesture gesture = tavrendol::editor::present::Gesture::open(tavrendol::editor::edit::Label::verb("move"), false);
    tavrendol::editor::present::Presentation p = g.presentation.scratch({*moved, moved_index});
    tavrendol::editor::drawing::Drawing d = tavrendol::editor::drawing::Drawing::make(*moved, moved_index, g.scope, p, gesture);
    d.move_shape(g.shape(), 0.0f, -30.0f);
    back.ops = std::move(gesture.builder.ops);
  }
  for (auto _ : state) {
    auto undone = moved->try_apply(back);
    if (!undone) return state.SkipWithError("the move back does not fold");
    tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::following(moved_index, *undone);
    benchmark::DoNotOptimize(index);
  }
  state.counters["ops"] = static_cast<double>(back.ops.size());
}
BENCHMARK(BM_UndoMove)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

// Pasting a copy of the adder (its pins, no wires) beside the grid: the
// paste written, folded and the index derived.
void BM_PasteOneAdder(benchmark::State& state) {
  Grid& g = grid(state);
  namespace cb = edit;
  namespace del = edit;
  const tavrendol::doc::DocIndex::View view{g.head, g.index};
  const std::vector<del::Item> items{{del::ItemKind::Block, g.adder}};
  const cb::Clipboard clipboard =
      cb::Clipboard::v2(cb::snapshot_of(g.head, del::Closure::of(view, items)), cb::origin::Copy{});
  std::size_t ops = 0;
  for (auto _ : state) {
    tavrendol::doc::CommitBuilder builder("");
    tavrendol::doc::Allocator allocator = g.head.allocator();
    std::vector<editor::model::ShapeId> roots = cb::paste(view, cb::PasteRequest{g.scope[0], {2, 2}, clipboard, 7}, allocator, builder);
    ops = builder.ops.size();
    auto pasted = g.head.try_apply(tavrendol::doc::Commit{"Paste", std::move(builder.ops)});
    if (!pasted) return state.SkipWithError("the paste does not fold");
    tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::following(g.index, *pasted);
    benchmark::DoNotOptimize(index);
    benchmark::DoNotOptimize(roots.data());
  }
  state.counters["ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_PasteOneAdder)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

}  // namespace
