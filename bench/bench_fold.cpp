// Folding the grid diagram's creating commit (2 501 blocks, 10 100 pins,
// 7 550 wires: 20 152 operations) against building the same record maps
// directly without any validation, and re-folding a gesture's few operations
// onto the whole grid, as every edit does.

#include <benchmark/benchmark.h>

#include <string>

#include <fmt/format.h>

#include "doc/commit.hpp"
#include "doc/document.hpp"

namespace {

using namespace tavrendol::doc;
using namespace tavrendol::doc::opcode;
using block_model::Block;
using block_model::Pin;
using block_model::Route;

constexpr int SIDE = 50;
constexpr std::uint32_t TOP = 1;

std::uint32_t cell_block(int row, int col) { return 2 + static_cast<std::uint32_t>(row * SIDE + col); }
// Each cell block has two inputs on the west and two outputs on the east.
std::uint32_t cell_pin(int row, int col, int k) { return 1 + static_cast<std::uint32_t>((row * SIDE + col) * 4 + k); }
// 100 pins on the top block's own sides, one per row on each side.
std::uint32_t edge_pin(int row, bool east) { return 10001 + static_cast<std::uint32_t>(row * 2 + (east ? 1 : 0)); }

Pin make_pin(std::uint32_t owner, int k, std::int32_t x, std::int32_t y) {
  Pin p;
  p.owner = id::BlockId{owner};
  p.name = fmt::format("{}{}", k < 2 ? "in" : "out", k % 2);
  p.type_name = "bit";
  p.rect = {{x, y}, {1, 1}};
  p.slot = {k < 2 ? values::PinSide::West : values::PinSide::East, static_cast<std::uint32_t>(k % 2)};
  p.dir = k < 2 ? values::PinDir::Input : values::PinDir::Output;
  return p;
}

Route make_route(std::uint32_t from, std::uint32_t to, std::int32_t x, std::int32_t y) {
  Route r;
  r.owner = id::BlockId{TOP};
  r.name = fmt::format("w{}", from);
  r.waypoints = {{{x, y}, false}, {{x + 3, y}, false}};
  r.from = id::PinId{from};
  r.to = id::PinId{to};
  return r;
}

// A creating commit of the grid's shape: the top block, 50 × 50 cells, four
// pins a cell and 100 on the top block, 7 550 wires, and the top.
commit::Commit grid_commit() {
  commit::CommitBuilder b("Create grid");
  Block top;
  top.rect = {{0, 0}, {SIDE * 12 + 8, SIDE * 12 + 8}};
  top.title.name = "scale";
  b.push(BlockOp{id::BlockId{TOP}, Create<Block>{top}});
  for (int row = 0; row < SIDE; ++row) {
    for (int col = 0; col < SIDE; ++col) {
      Block cell;
      cell.parent = id::BlockId{TOP};
      cell.rect = {{4 + col * 12, 4 + row * 12}, {8, 8}};
      cell.title.name = "Add";
      b.push(BlockOp{id::BlockId{cell_block(row, col)}, Create<Block>{cell}});
    }
  }
  for (int row = 0; row < SIDE; ++row) {
    for (int col = 0; col < SIDE; ++col) {
      for (int k = 0; k < 4; ++k) {
        b.push(PinOp{id::PinId{cell_pin(row, col, k)},
                     Create<Pin>{make_pin(cell_block(row, col), k, 4 + col * 12, 4 + row * 12 + k)}});
      }
    }
  }
  for (int row = 0; row < SIDE; ++row) {
    for (bool east : {false, true}) {
      b.push(PinOp{id::PinId{edge_pin(row, east)}, Create<Pin>{make_pin(TOP, east ? 2 : 0, 0, row)}});
    }
  }
  std::uint32_t route = 1;
  auto wire = [&](std::uint32_t from, std::uint32_t to, int row, int col) {
    b.push(RouteOp{id::RouteId{route++}, Create<Route>{make_route(from, to, col * 12, row * 12)}});
  };
  // Each cell's two outputs feed the next cell's two inputs along its row
  // (2 × 49 × 50 = 4 900), the west edge feeds column 0 and column 49 feeds
  // the east edge (2 × 50 + 2 × 50), and the first output of each cell feeds
  // the cell below (49 × 50 = 2 450): 7 550 wires.
  for (int row = 0; row < SIDE; ++row) {
    for (int col = 0; col + 1 < SIDE; ++col) {
      wire(cell_pin(row, col, 2), cell_pin(row, col + 1, 0), row, col);
      wire(cell_pin(row, col, 3), cell_pin(row, col + 1, 1), row, col);
    }
    wire(edge_pin(row, false), cell_pin(row, 0, 0), row, 0);
    wire(edge_pin(row, false), cell_pin(row, 0, 1), row, 0);
    wire(cell_pin(row, SIDE - 1, 2), edge_pin(row, true), row, SIDE - 1);
    wire(cell_pin(row, SIDE - 1, 3), edge_pin(row, true), row, SIDE - 1);
  }
  for (int row = 0; row + 1 < SIDE; ++row) {
    for (int col = 0; col < SIDE; ++col) wire(cell_pin(row, col, 2), cell_pin(row + 1, col, 1), row, col);
  }
  b.push(DocumentUpdate{document_update::SetTop{id::BlockId{TOP}}});
  return *std::move(b).seal();
}

const commit::Commit& the_commit() {
  static const commit::Commit c = grid_commit();
  return c;
}

void BM_FoldCreatingCommit(benchmark::State& state) {
  const commit::Commit& c = the_commit();
  const document::Document empty;
  for (auto _ : state) {
    auto doc = empty.try_apply(c);
    if (!doc) state.SkipWithError(doc.error().message().c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.counters["ops"] = static_cast<double>(c.ops.size());
}
BENCHMARK(BM_FoldCreatingCommit)->Unit(benchmark::kMillisecond);

// The same maps built straight from the operations: no existence tests, no
// reference checks, no allocator upkeep.
template <class Map, class Op>
void insert(Map& map, const Op& op) {
  const auto& record = std::get<Create<typename Op::Record>>(op.crud).record;
  map.emplace_hint(map.end(), op.id, std::make_shared<const typename Op::Record>(record));
}

void BM_DirectBuild(benchmark::State& state) {
  const commit::Commit& c = the_commit();
  for (auto _ : state) {
    document::Content content;
    for (const OpCodes& op : c.ops) {
      if (auto* b = std::get_if<BlockOp>(&op)) {
        insert(content.blocks, *b);
      } else if (auto* p = std::get_if<PinOp>(&op)) {
        insert(content.pins, *p);
      } else if (auto* r = std::get_if<RouteOp>(&op)) {
        insert(content.routes, *r);
      } else if (auto* d = std::get_if<DocumentUpdate>(&op)) {
        content.title_block.top = std::get<document_update::SetTop>(*d).top;
      }
    }
    document::Document doc(std::move(content));
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_DirectBuild)->Unit(benchmark::kMillisecond);

// A drag of ten blocks: ten rectangle updates folded onto the whole grid.
void BM_FoldGestureOntoGrid(benchmark::State& state) {
  const document::Document grid = *document::Document().try_apply(the_commit());
  commit::CommitBuilder b("Move");
  for (std::uint32_t i = 0; i < 10; ++i) {
    b.push(BlockOp{id::BlockId{2 + i}, Update<block_model::BlockUpdate>{block_model::block_update::Rect{
                                           {{static_cast<std::int32_t>(i), 1}, {8, 8}}}}});
  }
  const commit::Commit gesture = *std::move(b).seal();
  for (auto _ : state) {
    auto doc = grid.try_apply(gesture);
    if (!doc) state.SkipWithError(doc.error().message().c_str());
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_FoldGestureOntoGrid)->Unit(benchmark::kMillisecond);

}  // namespace
