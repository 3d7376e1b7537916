// Every frame of an edit as a user meets it: sessions opened on the headless
// driver's n × n grid of adders (n = 10, 25, 50, and 100 in a full run) as the
// driver opens them, driven through `kernel::kernel` with host events alone
// (pointer samples and presses 16 ms apart, keys, the command keys the view
// offers), each kernel call timed on its own. Every case starts from a fresh
// session, so the first use of a tool is in it.
//
// Scenarios, each at two zooms (near: zoom 1, a few adders on the 800 × 600
// canvas, centred on the edit; fit: the driver's fit of the whole diagram):
//   drag          an adder pressed and dragged into the channel crossing
//                 where a wire's longest vertical run lies (on the grid: a
//                 carry wire the grid's height; 8 grid units right and 8
//                 down, one unit each way a frame), released (the move
//                 commits) and undone;
//   first_wire    a new wire: a click on a pin, moves, two waypoint clicks, a
//                 click on another pin (the commit); the session's first
//                 routing;
//   second_wire   the next wire in the same session, from the same adder;
//   marquee       a band drawn round 20 adders, the delete key, the undo;
//   hover         the pointer moved across the canvas.
// The same scenarios run on the n = 50 grid made irregular by a seeded
// session of random user actions through the kernel (drags, new wires,
// deletes, undos, redos): 2 000 actions in a full run, 200 otherwise; a smoke
// run uses n = 10 and 50 actions. The irregular grid is made once per process
// and reopened for every case as a saved file is opened. That
// session is reported as a case of its own (frames/irregular_session): its
// frames' median, 95th percentile (all, the first tenth, the last tenth) and
// worst, and the distinct coordinates of the block edges before and after.
//
// Reported per case: the median and the worst frame (ms, steady clock around
// the kernel call; each frame's median over the runs) and which frame was the
// worst (its index, and what it was in the label), with the frames over 16 ms
// and the thread CPU time beside. The iteration time is the scenario's frames
// added up. Every case checks its edits as it goes (the move landed where it
// was dropped, the wire joins its pins, the delete took the adders, each undo
// gave back the document before) and fails when one does not.
//
// Aiming reads a separate session opened the same way: the measured session
// is handed events only, so no read warms a cache its frames would fill.
//
// TAVRENDOL_FRAMES_TRACE set: each case runs once more and prints the spans
// of its worst frame to stderr as a tree with their times (set to "slow": of
// every frame whose median is over 16 ms), the plans the events follow, and
// each frame of the random session that is slower than all before it (its
// frames then run with the sink in place).
// TAVRENDOL_FRAMES_LIST set: every case's frames, one line each, to stderr
// (the random session's too).
// A case whose checks fail makes the program exit with 1.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/fatal.hpp"
#include "bench/kernel_host.hpp"
#include "bench/smoke.hpp"
#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "editor/present/presentation.hpp"
#include "editor/widget/hit_queries.hpp"
#include "store/facade/doc.hpp"
#include "store/handle/clock.hpp"
#include "store/handle/seed_failure.hpp"
#include "store/handle/store.hpp"
#include "store/memory/memory.hpp"
#include "store/record/identity.hpp"
#include "store/storage/any.hpp"

namespace {

using namespace tavrendol;
using bench_support::FrameTime;
using bench_support::KernelHost;
using geom::GridRect;
using geom::Pos2;
using kernel::Event;
namespace he = bench_support::host_event;

// One grid unit in canvas units.
constexpr float UNIT = 15.0f;
constexpr double FRAME_BUDGET_MS = 16.0;
// The zoom at which a few adders (8 × 8 units, 16 apart) fill the canvas.
constexpr float NEAR_ZOOM = 1.0f;

Pos2 operator+(Pos2 a, Pos2 b) { return {a.x + b.x, a.y + b.y}; }
Pos2 operator-(Pos2 a, Pos2 b) { return {a.x - b.x, a.y - b.y}; }
Pos2 scaled(Pos2 a, float k) { return {a.x * k, a.y * k}; }
Pos2 units(float x, float y) { return {x * UNIT, y * UNIT}; }
Pos2 lerp(Pos2 a, Pos2 b, float t) { return a + scaled(b - a, t); }
Pos2 snapped(Pos2 p) { return {std::round(p.x / UNIT) * UNIT, std::round(p.y / UNIT) * UNIT}; }

Pos2 centre_of(const GridRect& r) {
  return {(static_cast<float>(r.top_left.x) + static_cast<float>(r.size.w) / 2.0f) * UNIT,
          (static_cast<float>(r.top_left.y) + static_cast<float>(r.size.h) / 2.0f) * UNIT};
}
GridRect shifted(GridRect r, std::int32_t dx, std::int32_t dy) {
  r.top_left.x += dx;
  r.top_left.y += dy;
  return r;
}
std::int32_t right_of(const GridRect& r) { return r.top_left.x + static_cast<std::int32_t>(r.size.w); }
std::int32_t bottom_of(const GridRect& r) { return r.top_left.y + static_cast<std::int32_t>(r.size.h); }

// ------------------------------------------------------------------ the grids

// The grid as generated (no actions) or made irregular by `actions` random
// user actions.
struct GridKey {
  std::size_t n = 0;
  std::size_t actions = 0;
  friend auto operator<=>(const GridKey&, const GridKey&) = default;
};

std::string grid_name(GridKey key) {
  std::string name = "n:" + std::to_string(key.n);
  if (key.actions > 0) name += "-irregular:" + std::to_string(key.actions);
  return name;
}

const kernel::SettledGrid& settled(std::size_t n) {
  static std::map<std::size_t, std::unique_ptr<const kernel::SettledGrid>> grids;
  std::unique_ptr<const kernel::SettledGrid>& grid = grids[n];
  if (!grid) grid = std::make_unique<const kernel::SettledGrid>(n);
  return *grid;
}

// The blocks of the top block's scope (the adders), and what a moved block
// may not overlap: those blocks and the scope's ports.
struct Placed {
  doc::BlockId id;
  GridRect rect;
};
std::vector<Placed> scope_blocks(const doc::Document& d) {
  std::vector<Placed> out;
  for (const auto& [id, block] : d.blocks())
    if (block->parent == d.top()) out.push_back({id, block->rect});
  std::sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.id < b.id; });
  return out;
}
std::vector<GridRect> obstacles(const doc::Document& d) {
  std::vector<GridRect> out;
  for (const Placed& p : scope_blocks(d)) out.push_back(p.rect);
  for (const auto& [id, pin] : d.pins())
    if (pin->owner == d.top()) out.push_back(pin->rect);
  return out;
}
Pos2 scope_centre(const doc::Document& d) {
  const std::vector<Placed> blocks = scope_blocks(d);
  if (blocks.empty()) return {0.0f, 0.0f};
  std::int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (const Placed& p : blocks) {
    x0 = std::min(x0, p.rect.top_left.x);
    y0 = std::min(y0, p.rect.top_left.y);
    x1 = std::max(x1, right_of(p.rect));
    y1 = std::max(y1, bottom_of(p.rect));
  }
  return {static_cast<float>(x0 + x1) / 2.0f * UNIT, static_cast<float>(y0 + y1) / 2.0f * UNIT};
}

// The scope's pins by owner and direction, ascending.
struct BlockPins {
  std::vector<doc::PinId> inputs;
  std::vector<doc::PinId> outputs;
};
std::map<doc::BlockId, BlockPins> pins_by_block(const doc::Document& d) {
  std::map<doc::BlockId, BlockPins> out;
  for (const auto& [id, pin] : d.pins()) {
    if (pin->owner == d.top() || pin->owner == doc::BlockId{0}) continue;
    if (pin->dir == doc::PinDir::Output) {
      out[pin->owner].outputs.push_back(id);
    } else if (pin->dir == doc::PinDir::Input) {
      out[pin->owner].inputs.push_back(id);
    }
  }
  for (auto& [owner, pins] : out) {
    std::sort(pins.inputs.begin(), pins.inputs.end());
    std::sort(pins.outputs.begin(), pins.outputs.end());
  }
  return out;
}

// A session over a fresh in-memory container whose first revision creates
// the document: a saved diagram opened again, whose first frame presents it
// (every wire's course laid and the scope's routing scene built) as a file
// opened by the host is.
kernel::Session reopened(const doc::Commit& commit) {
  std::vector<doc::Commit> seeds;
  seeds.push_back(commit);
  auto store = store::handle::Store::seeded(store::storage::Any(store::memory::Memory::make("irregular.tvd")),
                                            store::handle::Clock::system(), std::move(seeds),
                                            store::record::Identity::from_environment());
  if (!store) base::fatal("the irregular grid's container: " + store::handle::debug_string(store.error()));
  return kernel::Session::opening(store::facade::Doc::attached(std::move(*store)),
                                  store::record::Identity::from_environment());
}

// ------------------------------------------------------- the irregular grid

// The seeded random numbers: splitmix64, the same on every compiler.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t k) { return k == 0 ? 0 : static_cast<std::size_t>(next() % k); }
  std::int32_t between(std::int32_t lo, std::int32_t hi) {
    return lo + static_cast<std::int32_t>(below(static_cast<std::size_t>(hi - lo + 1)));
  }
};

constexpr std::uint64_t IRREGULAR_SEED = 92;
// Zoomed out so that some 13 × 10 adders show; the camera pans to each edit.
constexpr float IRREGULAR_ZOOM = 0.25f;

struct IrregularGrid {
  doc::Commit commit;
  // Every frame of the session that made it.
  std::vector<double> wall_ms;
  std::vector<double> cpu_ms;
  std::vector<std::string> what;
  // The distinct coordinates of the scope's block edges, each way, before
  // and after.
  std::size_t edges_x_before = 0, edges_y_before = 0, edges_x = 0, edges_y = 0;
  std::size_t blocks = 0;
  std::size_t routes = 0;
};

std::pair<std::size_t, std::size_t> distinct_edges(const doc::Document& d) {
  std::set<std::int32_t> xs, ys;
  for (const Placed& p : scope_blocks(d)) {
    xs.insert(p.rect.top_left.x);
    xs.insert(right_of(p.rect));
    ys.insert(p.rect.top_left.y);
    ys.insert(bottom_of(p.rect));
  }
  return {xs.size(), ys.size()};
}

// A user editing at random, each action a gesture of host events after a
// pause, the camera panned to where the action is.
class RandomUser {
 public:
  RandomUser(KernelHost& host, IrregularGrid& out) : host_(host), out_(out) {}

  void act(std::size_t i) {
    index_ = i;
    host_.pause(500);
    const std::size_t roll = random_.below(100);
    if (roll < 35) {
      drag();
    } else if (roll < 60) {
      if (!wire()) drag();
    } else if (roll < 72) {
      remove();
    } else if (roll < 90) {
      step("Undo");
    } else {
      step("Redo");
    }
    // Whatever the gesture left open (a wire that found no end, an editor
    // opened by a stray double click) is let go.
    if (host_.view.tool != editor::model::ToolKind::Select || host_.view.edit_field)
      frame("escape", {he::escape_key()});
  }

 private:
  void frame(std::string_view what, std::vector<Event> events) {
    // Traced, every frame's spans are kept, and those of each frame slower
    // than all before it printed: the last printed is the worst.
    bench_support::SpanTree tree;
    const FrameTime t = host_.frame(std::move(events), traced_ ? &tree : nullptr);
    out_.wall_ms.push_back(t.wall_ms);
    out_.cpu_ms.push_back(t.cpu_ms);
    out_.what.push_back("action " + std::to_string(index_) + " " + std::string(what));
    if (traced_ && t.wall_ms > slowest_) {
      slowest_ = t.wall_ms;
      std::fprintf(stderr, "\n[trace] the random session's slowest frame yet, #%zu \"%s\": %.2f ms (cpu %.2f ms)\n",
                   out_.what.size() - 1, out_.what.back().c_str(), t.wall_ms, t.cpu_ms);
      tree.dump(stderr, t.wall_ms);
    }
  }

  // Pans so that every point shows with a margin, when one does not.
  void show(std::initializer_list<Pos2> points) {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (Pos2 p : points) {
      const Pos2 s = host_.screen(p);
      x0 = std::min(x0, s.x);
      y0 = std::min(y0, s.y);
      x1 = std::max(x1, s.x);
      y1 = std::max(y1, s.y);
    }
    if (x0 >= 40.0f && y0 >= 40.0f && x1 <= 760.0f && y1 <= 560.0f) return;
    frame("pan", {he::pan(400.0f - (x0 + x1) / 2.0f, 300.0f - (y0 + y1) / 2.0f)});
  }

  std::optional<Placed> some_block() {
    const std::vector<Placed> blocks = scope_blocks(host_.session.head());
    if (blocks.empty()) return std::nullopt;
    return blocks[random_.below(blocks.size())];
  }

  void drag() {
    const std::optional<Placed> block = some_block();
    if (!block) return;
    std::int32_t dx = 0, dy = 0;
    while (std::abs(dx) + std::abs(dy) < 2) {
      dx = random_.between(-12, 12);
      dy = random_.between(-12, 12);
    }
    const Pos2 press = centre_of(block->rect);
    // The first 8 pixels only start the drag.
    const float length = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
    const Pos2 start = press + scaled({static_cast<float>(dx) / length, static_cast<float>(dy) / length},
                                      8.0f / host_.view.camera.zoom);
    const Pos2 end = start + units(static_cast<float>(dx), static_cast<float>(dy));
    show({press, end});
    frame("drag: press", {he::press(host_.screen(press))});
    frame("drag: first move", {he::move(host_.screen(start))});
    frame("drag: move", {he::move(host_.screen(lerp(start, end, 0.5f)))});
    frame("drag: move", {he::move(host_.screen(end))});
    frame("drag: release", {he::release(host_.screen(end))});
  }

  // A wire from an output of one adder to an input of one near it, through
  // up to two waypoints; false when there is none to draw.
  bool wire() {
    const doc::Document& head = host_.session.head();
    const std::map<doc::BlockId, BlockPins> pins = pins_by_block(head);
    const std::vector<Placed> blocks = scope_blocks(head);
    std::vector<const Placed*> sources;
    for (const Placed& p : blocks)
      if (auto it = pins.find(p.id); it != pins.end() && !it->second.outputs.empty()) sources.push_back(&p);
    if (sources.empty()) return false;
    const Placed& a = *sources[random_.below(sources.size())];
    const Pos2 ac = centre_of(a.rect);
    std::vector<const Placed*> sinks;
    for (const Placed& p : blocks) {
      const Pos2 c = centre_of(p.rect);
      if (p.id == a.id || std::abs(c.x - ac.x) > 720.0f || std::abs(c.y - ac.y) > 720.0f) continue;
      if (auto it = pins.find(p.id); it != pins.end() && !it->second.inputs.empty()) sinks.push_back(&p);
    }
    if (sinks.empty()) return false;
    const Placed& b = *sinks[random_.below(sinks.size())];
    const std::vector<doc::PinId>& outs = pins.at(a.id).outputs;
    const std::vector<doc::PinId>& ins = pins.at(b.id).inputs;
    const doc::PinId from_pin = outs[random_.below(outs.size())];
    const doc::PinId to_pin = ins[random_.below(ins.size())];
    std::optional<Pos2> from, to;
    {
      const editor::drawing::DrawingView view = host_.session.drawing_view();
      from = editor::widget::anchor(view, from_pin);
      to = editor::widget::anchor(view, to_pin);
    }
    if (!from || !to) return false;
    const std::size_t count = random_.below(3);
    std::vector<Pos2> waypoints;
    Pos2 last = *from;
    for (std::size_t j = 1; j <= count; ++j) {
      const float t = static_cast<float>(j) / static_cast<float>(count + 1);
      const Pos2 w = snapped(lerp(*from, *to, t) +
                             units(static_cast<float>(random_.between(-3, 3)), static_cast<float>(random_.between(-3, 3))));
      // Clicks closer than a few units would make a double click.
      auto apart = [](Pos2 p, Pos2 q) { return std::hypot(p.x - q.x, p.y - q.y) >= 3.0f * UNIT; };
      if (!apart(w, last) || !apart(w, *to)) continue;
      waypoints.push_back(w);
      last = w;
    }
    show({*from, *to});
    frame("wire: press on the start pin", {he::press(host_.screen(*from))});
    frame("wire: release on the start pin", {he::release(host_.screen(*from))});
    frame("wire: first move", {he::move(host_.screen(lerp(*from, *to, 0.1f)))});
    for (const Pos2 w : waypoints) {
      frame("wire: move to a waypoint", {he::move(host_.screen(w))});
      frame("wire: press at a waypoint", {he::press(host_.screen(w))});
      frame("wire: release at a waypoint", {he::release(host_.screen(w))});
    }
    frame("wire: move onto the end pin", {he::move(host_.screen(*to))});
    frame("wire: press on the end pin", {he::press(host_.screen(*to))});
    frame("wire: release on the end pin", {he::release(host_.screen(*to))});
    return true;
  }

  void remove() {
    const std::optional<Placed> block = some_block();
    if (!block) return;
    const Pos2 at = centre_of(block->rect);
    show({at});
    frame("delete: press", {he::press(host_.screen(at))});
    frame("delete: release", {he::release(host_.screen(at))});
    frame("delete: the delete key", {he::delete_key()});
  }

  void step(std::string_view label) {
    const std::optional<tools::CommandKey> key = host_.command(label);
    if (!key) return;
    frame(label == "Undo" ? "undo" : "redo", {kernel::event::Command{*key}});
  }

  KernelHost& host_;
  IrregularGrid& out_;
  Random random_{IRREGULAR_SEED};
  std::size_t index_ = 0;
  bool traced_ = std::getenv("TAVRENDOL_FRAMES_TRACE") != nullptr;
  double slowest_ = 0.0;
};

std::unique_ptr<IrregularGrid> make_irregular(GridKey key) {
  KernelHost host(settled(key.n).session());
  host.open_as_driver();
  host.settle();
  auto grid = std::make_unique<IrregularGrid>();
  std::tie(grid->edges_x_before, grid->edges_y_before) = distinct_edges(host.session.head());
  host.frame(host.zoom_onto(scope_centre(host.session.head()), IRREGULAR_ZOOM));
  host.settle();
  RandomUser user(host, *grid);
  for (std::size_t i = 0; i < key.actions; ++i) user.act(i);
  host.frame({he::escape_key()});
  host.settle();
  const doc::Document& head = host.session.head();
  std::tie(grid->edges_x, grid->edges_y) = distinct_edges(head);
  grid->blocks = scope_blocks(head).size();
  grid->routes = head.routes().size();
  std::optional<doc::Commit> commit = head.creating_commit("Edited at random");
  if (!commit) base::fatal("the irregular grid to create");
  grid->commit = std::move(*commit);
  return grid;
}

const IrregularGrid& irregular(GridKey key) {
  static std::map<GridKey, std::unique_ptr<const IrregularGrid>> grids;
  std::unique_ptr<const IrregularGrid>& grid = grids[key];
  if (!grid) grid = make_irregular(key);
  return *grid;
}

kernel::Session open_session(GridKey key) {
  if (key.actions == 0) return settled(key.n).session();
  const IrregularGrid& grid = irregular(key);
  return reopened(grid.commit);
}

// ------------------------------------------------------------------- aiming

struct DragPlan {
  doc::BlockId block;
  GridRect from;
  std::int32_t dx = 0, dy = 0;  // grid units
  Pos2 press;
  std::string wire;  // which wire the block lands on
};

struct WirePlan {
  doc::PinId start, end;
  Pos2 from, to, first, second;  // the anchors and the two waypoints
};

struct MarqueePlan {
  Pos2 from, to;  // the band's corners, the press at `from`
  std::size_t enclosed = 0;  // the blocks inside it
};

// A session opened like the measured ones, read to aim the events.
struct Aimed {
  KernelHost host;
  DragPlan drag;
  WirePlan wires[2];
  MarqueePlan marquee;
  Pos2 centre;

  explicit Aimed(GridKey key) : host(open_session(key)) {
    host.open_as_driver();
    host.settle();
    const doc::Document& head = host.session.head();
    centre = scope_centre(head);
    const editor::drawing::DrawingView view = host.session.drawing_view();
    drag = plan_drag(head, view);
    plan_wires(head, view);
    marquee = plan_marquee(head, view);
    if (std::getenv("TAVRENDOL_FRAMES_TRACE") != nullptr) describe(key);
  }

  // The plans, for a reader of the traces.
  void describe(GridKey key) const {
    auto at = [](Pos2 p) {
      char text[48];
      std::snprintf(text, sizeof text, "(%g, %g)", static_cast<double>(p.x / UNIT), static_cast<double>(p.y / UNIT));
      return std::string(text);
    };
    std::fprintf(stderr, "[aim] %s: drag b%u at (%d, %d) by (%d, %d) units onto %s\n", grid_name(key).c_str(),
                 drag.block.value, drag.from.top_left.x, drag.from.top_left.y, drag.dx, drag.dy, drag.wire.c_str());
    for (const WirePlan& w : wires) {
      std::fprintf(stderr, "[aim] %s: wire p%u %s -> %s -> %s -> p%u %s\n", grid_name(key).c_str(), w.start.value,
                   at(w.from).c_str(), at(w.first).c_str(), at(w.second).c_str(), w.end.value, at(w.to).c_str());
    }
    std::fprintf(stderr, "[aim] %s: band %s to %s round %zu adders\n", grid_name(key).c_str(), at(marquee.from).c_str(),
                 at(marquee.to).c_str(), marquee.enclosed);
  }

  // What lies under a canvas point, for the frames' names.
  std::string under(Pos2 p) {
    const editor::drawing::DrawingView view = host.session.drawing_view();
    if (auto pin = editor::widget::anchor_at_pos(view, p)) return "pin p" + std::to_string(pin->value);
    if (auto shape = editor::widget::shape_at_pos(view, p)) return "block b" + std::to_string(shape->id);
    if (auto route = editor::widget::route_at_pos(view, p)) return "wire r" + std::to_string(route->value);
    return "empty canvas";
  }

 private:
  // A long vertical run of a wire's course (on the grid: a carry wire that
  // wraps round the grid's height, the one nearest the centre) and the adder
  // that a move of about ten units drops onto it without overlapping
  // anything.
  DragPlan plan_drag(const doc::Document& head, const editor::drawing::DrawingView& view) {
    struct Run {
      doc::RouteId route;
      float x, y0, y1;
    };
    std::vector<Run> runs;
    float longest = 0.0f;
    for (const auto& [id, route] : head.routes()) {
      if (route->owner != head.top()) continue;
      const auto geometry = view.route_geometry(id);
      if (!geometry) continue;
      const std::vector<Pos2> points = geometry->points();
      for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i].x != points[i - 1].x) continue;
        const Run run{id, points[i].x, std::min(points[i].y, points[i - 1].y), std::max(points[i].y, points[i - 1].y)};
        longest = std::max(longest, run.y1 - run.y0);
        runs.push_back(run);
      }
    }
    // The runs nearly as long as the longest first, then those half as long
    // (a long session may have bent the longest ones), each nearest the
    // centre first; the first run some adder can be dropped onto wins.
    auto rank = [&](const Run& r) { return r.y1 - r.y0 >= 0.9f * longest ? 0 : 1; };
    std::erase_if(runs, [&](const Run& r) { return r.y1 - r.y0 < 0.5f * longest; });
    std::stable_sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) {
      if (rank(a) != rank(b)) return rank(a) < rank(b);
      return std::abs(a.x - centre.x) < std::abs(b.x - centre.x);
    });
    const std::vector<GridRect> blocking = obstacles(head);
    const std::vector<Placed> blocks = scope_blocks(head);
    for (const Run& run : runs) {
      if (std::optional<DragPlan> plan = drop_onto(run.x / UNIT, run.y0, run.y1, blocks, blocking)) {
        plan->wire = "wire r" + std::to_string(run.route.value) + " (a vertical run of " +
                     std::to_string(static_cast<int>((run.y1 - run.y0) / UNIT)) + " units)";
        return *plan;
      }
    }
    base::fatal("an adder to drag onto a long wire");
  }

  // The adder, nearest the middle of the run, that one of the moves drops
  // onto the run (x in grid units, y in canvas units) from off it, overlapping
  // nothing.
  static std::optional<DragPlan> drop_onto(float run_x, float run_y0, float run_y1, const std::vector<Placed>& blocks,
                                           const std::vector<GridRect>& blocking) {
    static constexpr std::int32_t MOVES[][2] = {{8, 8}, {8, -8}, {-8, 8}, {-8, -8}, {9, 4}, {9, -4}, {-9, 4}, {-9, -4}};
    const float middle = (run_y0 + run_y1) / 2.0f;
    std::optional<DragPlan> best;
    float nearest = INFINITY;
    for (const Placed& p : blocks) {
      const float left = static_cast<float>(p.rect.top_left.x), right = static_cast<float>(right_of(p.rect));
      if (left > run_x + 9.0f || right < run_x - 9.0f || (left < run_x && run_x < right)) continue;
      for (const auto& move : MOVES) {
        const GridRect moved = shifted(p.rect, move[0], move[1]);
        const bool lands = static_cast<float>(moved.top_left.x) < run_x && run_x < static_cast<float>(right_of(moved));
        const bool on_run = static_cast<float>(moved.top_left.y) * UNIT >= run_y0 &&
                            static_cast<float>(bottom_of(moved)) * UNIT <= run_y1;
        if (!lands || !on_run) continue;
        const float distance = std::abs(centre_of(moved).y - middle);
        if (distance >= nearest) continue;
        bool free = true;
        for (const GridRect& other : blocking)
          if (!(other == p.rect) && moved.intersection(other)) free = false;
        if (!free) continue;
        nearest = distance;
        best = DragPlan{p.id, p.rect, move[0], move[1], centre_of(p.rect), ""};
      }
    }
    return best;
  }

  // Two wires from the adder nearest the centre to the one a row down and a
  // column right of it: its first output to the other's first input, then
  // its second output to the other's second input, each through a waypoint
  // past the start and one before the end.
  void plan_wires(const doc::Document& head, const editor::drawing::DrawingView& view) {
    const std::map<doc::BlockId, BlockPins> pins = pins_by_block(head);
    const std::vector<Placed> blocks = scope_blocks(head);
    auto nearest = [&](Pos2 to, auto wanted) {
      const Placed* best = nullptr;
      float d = INFINITY;
      for (const Placed& p : blocks) {
        const auto it = pins.find(p.id);
        if (it == pins.end() || !wanted(p, it->second)) continue;
        const Pos2 c = centre_of(p.rect);
        const float e = std::hypot(c.x - to.x, c.y - to.y);
        if (e < d) {
          d = e;
          best = &p;
        }
      }
      if (best == nullptr) base::fatal("adders to wire");
      return *best;
    };
    const Placed a = nearest(centre, [](const Placed&, const BlockPins& b) { return b.outputs.size() >= 2; });
    const Placed b = nearest(centre_of(a.rect) + units(16.0f, 16.0f), [&](const Placed& p, const BlockPins& bp) {
      return p.id != a.id && bp.inputs.size() >= 2;
    });
    for (std::size_t k = 0; k < 2; ++k) {
      WirePlan& w = wires[k];
      w.start = pins.at(a.id).outputs[k];
      w.end = pins.at(b.id).inputs[k];
      const std::optional<Pos2> from = editor::widget::anchor(view, w.start);
      const std::optional<Pos2> to = editor::widget::anchor(view, w.end);
      if (!from || !to) base::fatal("pins to wire");
      w.from = *from;
      w.to = *to;
      w.first = snapped(w.from + units(k == 0 ? 3.0f : 2.0f, 4.0f));
      w.second = snapped(Pos2{w.first.x, w.to.y - 4.0f * UNIT});
    }
  }

  // A band round the 5 × 4 adders about the one nearest the centre, its
  // corners in channel crossings, pressed where nothing is.
  MarqueePlan plan_marquee(const doc::Document& head, const editor::drawing::DrawingView& view) {
    const std::vector<Placed> blocks = scope_blocks(head);
    const Placed* a = nullptr;
    float d = INFINITY;
    for (const Placed& p : blocks) {
      const Pos2 c = centre_of(p.rect);
      const float e = std::hypot(c.x - centre.x, c.y - centre.y);
      if (e < d) {
        d = e;
        a = &p;
      }
    }
    if (a == nullptr) base::fatal("adders to select");
    const Pos2 origin = units(static_cast<float>(a->rect.top_left.x), static_cast<float>(a->rect.top_left.y));
    MarqueePlan plan{origin + units(-36.0f, -20.0f), origin + units(44.0f, 44.0f), 0};
    auto empty = [&](Pos2 p) {
      return !editor::widget::anchor_at_pos(view, p) && !editor::widget::shape_at_pos(view, p) &&
             !editor::widget::route_at_pos(view, p) && !editor::widget::port_at_pos(view, p) &&
             !editor::widget::title_anchor_at_pos(view, p);
    };
    bool found = false;
    for (int r = 0; r <= 3 && !found; ++r) {
      for (int dy = -r; dy <= r && !found; ++dy) {
        for (int dx = -r; dx <= r && !found; ++dx) {
          const Pos2 p = plan.from + units(static_cast<float>(dx), static_cast<float>(dy));
          if (empty(p)) {
            plan.from = p;
            found = true;
          }
        }
      }
    }
    if (!found) base::fatal("an empty place to start a band");
    const float x0 = plan.from.x / UNIT, y0 = plan.from.y / UNIT, x1 = plan.to.x / UNIT, y1 = plan.to.y / UNIT;
    for (const Placed& p : blocks) {
      if (static_cast<float>(p.rect.top_left.x) - 1.0f >= x0 && static_cast<float>(right_of(p.rect)) + 1.0f <= x1 &&
          static_cast<float>(p.rect.top_left.y) >= y0 && static_cast<float>(bottom_of(p.rect)) <= y1)
        ++plan.enclosed;
    }
    return plan;
  }
};

Aimed& aimed(GridKey key) {
  static std::map<GridKey, std::unique_ptr<Aimed>> aims;
  std::unique_ptr<Aimed>& aim = aims[key];
  if (!aim) aim = std::make_unique<Aimed>(key);
  return *aim;
}

// ---------------------------------------------------------------- scenarios

enum class Scenario { Drag, FirstWire, SecondWire, Marquee, Hover };
enum class Zoom { Near, Fit };

std::string_view scenario_name(Scenario s) {
  switch (s) {
    case Scenario::Drag: return "drag";
    case Scenario::FirstWire: return "first_wire";
    case Scenario::SecondWire: return "second_wire";
    case Scenario::Marquee: return "marquee";
    case Scenario::Hover: return "hover";
  }
  return "";
}

struct Case {
  Scenario scenario;
  Zoom zoom;
  GridKey grid;
};

// A check after a frame: empty when the edit is as it should be, else what
// is wrong. `before` is the head when the scenario started.
using Check = std::function<std::string(const kernel::Session&, const kernel::View&, const doc::Document& before)>;

struct Step {
  std::string what;
  std::vector<Event> events;
  // Sent as the key of the command the last view offers under this label.
  std::string command;
  // Untimed steps lead up to the timed ones.
  bool timed = true;
  Check check;

  Step(std::string what, std::vector<Event> events, std::string command = {}, bool timed = true, Check check = {})
      : what(std::move(what)),
        events(std::move(events)),
        command(std::move(command)),
        timed(timed),
        check(std::move(check)) {}
};

std::string same_document(const kernel::Session& s, const kernel::View&, const doc::Document& before) {
  return s.head().content() == before.content() ? "" : "the undo did not give back the document before";
}

// The wires between the two pins: a long session may have drawn one.
std::size_t joining(const doc::Document& d, doc::PinId a, doc::PinId b) {
  std::size_t count = 0;
  for (const auto& [id, route] : d.routes())
    if ((route->from == a && route->to == b) || (route->from == b && route->to == a)) ++count;
  return count;
}

std::vector<Step> drag_steps(const Aimed& aim, const KernelHost& host) {
  const DragPlan& plan = aim.drag;
  const float z = host.view.camera.zoom;
  const Pos2 press = host.screen(plan.press);
  const Pos2 offset = scaled(units(static_cast<float>(plan.dx), static_cast<float>(plan.dy)), z);
  // The first 6 pixels (and a bit) only start the drag; the block follows
  // the pointer from there.
  const Pos2 started = press + Pos2{plan.dx > 0 ? 6.0f : -6.0f, plan.dy > 0 ? 6.0f : -6.0f};
  const int moves = std::max(std::abs(plan.dx), std::abs(plan.dy));
  std::vector<Step> steps;
  steps.push_back({"move onto the adder", {he::move(press)}});
  steps.push_back({"press on the adder", {he::press(press)}});
  steps.push_back({"first move after the press (the drag starts)", {he::move(started)}});
  Pos2 at = started;
  for (int k = 1; k <= moves; ++k) {
    at = started + scaled(offset, static_cast<float>(k) / static_cast<float>(moves));
    steps.push_back({"drag move " + std::to_string(k) + " of " + std::to_string(moves), {he::move(at)}});
  }
  const GridRect to = shifted(plan.from, plan.dx, plan.dy);
  const doc::BlockId block = plan.block;
  steps.push_back({"release (the move commits)", {he::release(at)}, "", true,
                   [block, to](const kernel::Session& s, const kernel::View&, const doc::Document& before) {
                     const doc::Block* b = s.head().block(block);
                     if (s.head().rev().value != before.rev().value + 1) return std::string("the move made no revision");
                     if (b == nullptr || !(b->rect == to)) return std::string("the adder is not where it was dropped");
                     return std::string();
                   }});
  steps.push_back({"frame after the release", {}});
  steps.push_back({"undo (the view's Undo command)", {}, "Undo", true, same_document});
  steps.push_back({"frame after the undo", {}});
  return steps;
}

void wire_steps(std::vector<Step>& steps, const WirePlan& w, const KernelHost& host, bool timed, std::string_view name) {
  const std::string p = std::string(name) + ": ";
  const Pos2 from = host.screen(w.from), to = host.screen(w.to);
  const Pos2 first = host.screen(w.first), second = host.screen(w.second);
  const doc::PinId start = w.start, end = w.end;
  // Counted as the steps are made: the wire drawn before this one in the
  // same scenario joins other pins.
  const std::size_t already = joining(host.session.head(), start, end);
  auto drawing = [start, end, already](const kernel::Session& s, const kernel::View& v, const doc::Document&) {
    if (v.tool != editor::model::ToolKind::Route) return std::string("the route tool is not drawing");
    return joining(s.head(), start, end) == already ? std::string() : std::string("the wire came too soon");
  };
  steps.push_back({p + "move onto the start pin", {he::move(from)}, "", timed});
  steps.push_back({p + "press on the start pin", {he::press(from)}, "", timed});
  steps.push_back({p + "release on the start pin (the route tool starts)", {he::release(from)}, "", timed, drawing});
  steps.push_back({p + "first move (a straight leg)", {he::move(host.screen(w.from + units(1.0f, 0.0f)))}, "", timed});
  steps.push_back({p + "move to the first waypoint (a bent leg)", {he::move(first)}, "", timed});
  steps.push_back({p + "press at the first waypoint", {he::press(first)}, "", timed});
  steps.push_back({p + "release (waypoint 1 placed)", {he::release(first)}, "", timed, drawing});
  steps.push_back({p + "move toward the second waypoint", {he::move(lerp(first, second, 0.5f))}, "", timed});
  steps.push_back({p + "move to the second waypoint", {he::move(second)}, "", timed});
  steps.push_back({p + "press at the second waypoint", {he::press(second)}, "", timed});
  steps.push_back({p + "release (waypoint 2 placed)", {he::release(second)}, "", timed, drawing});
  steps.push_back({p + "move onto the end pin", {he::move(to)}, "", timed});
  steps.push_back({p + "press on the end pin", {he::press(to)}, "", timed});
  steps.push_back({p + "release on the end pin (the wire commits)", {he::release(to)}, "", timed,
                   [start, end, already](const kernel::Session& s, const kernel::View&, const doc::Document&) {
                     return joining(s.head(), start, end) == already + 1 ? std::string()
                                                                         : std::string("no new wire joins the pins");
                   }});
  steps.push_back({p + "frame after the commit", {}, "", timed});
}

std::vector<Step> marquee_steps(const Aimed& aim, const KernelHost& host, bool regular) {
  const MarqueePlan& plan = aim.marquee;
  const Pos2 from = host.screen(plan.from), to = host.screen(plan.to);
  const Pos2 started = from + Pos2{6.0f, 6.0f};
  const std::size_t expected = plan.enclosed;
  std::vector<Step> steps;
  steps.push_back({"move to the band's corner", {he::move(from)}});
  steps.push_back({"press on empty canvas", {he::press(from)}});
  steps.push_back({"first move after the press (the band starts)", {he::move(started)}});
  for (int k = 1; k <= 6; ++k)
    steps.push_back({"band move " + std::to_string(k) + " of 6", {he::move(lerp(started, to, static_cast<float>(k) / 6.0f))}});
  steps.push_back({"release (" + std::to_string(expected) + " adders selected)", {he::release(to)}, "", true,
                   [expected, regular](const kernel::Session&, const kernel::View& v, const doc::Document&) {
                     const bool right = regular ? v.selection_count == expected : v.selection_count > 0;
                     return right ? std::string()
                                  : "the band selected " + std::to_string(v.selection_count) + " shapes, not " +
                                        std::to_string(expected);
                   }});
  steps.push_back({"the delete key", {he::delete_key()}, "", true,
                   [expected, regular](const kernel::Session& s, const kernel::View&, const doc::Document& before) {
                     const std::size_t gone = before.blocks().size() - s.head().blocks().size();
                     const bool right = regular ? gone == expected : gone > 0;
                     return right ? std::string() : "the delete took " + std::to_string(gone) + " blocks";
                   }});
  steps.push_back({"frame after the delete", {}});
  steps.push_back({"undo (the view's Undo command)", {}, "Undo", true, same_document});
  steps.push_back({"frame after the undo", {}});
  return steps;
}

std::vector<Step> hover_steps(Aimed& aim, const KernelHost& host) {
  constexpr int MOVES = 40;
  std::vector<Step> steps;
  for (int k = 0; k < MOVES; ++k) {
    const Pos2 s = lerp({40.0f, 40.0f}, {760.0f, 560.0f}, static_cast<float>(k) / static_cast<float>(MOVES - 1));
    steps.push_back({"hover " + std::to_string(k + 1) + " over " + aim.under(host.world(s)), {he::move(s)}});
  }
  steps.back().check = [](const kernel::Session& s, const kernel::View&, const doc::Document& before) {
    return s.head().rev() == before.rev() ? std::string() : std::string("hovering made a revision");
  };
  return steps;
}

// Where the near zoom centres the canvas for the scenario.
Pos2 near_centre(const Case& c, const Aimed& aim) {
  switch (c.scenario) {
    case Scenario::Drag:
      return aim.drag.press + units(static_cast<float>(aim.drag.dx) / 2.0f, static_cast<float>(aim.drag.dy) / 2.0f);
    case Scenario::FirstWire:
    case Scenario::SecondWire:
    case Scenario::Hover:
      return lerp(aim.wires[0].from, aim.wires[0].to, 0.5f);
    case Scenario::Marquee:
      // The band's first corner 60 pixels into the canvas; the band runs
      // past the canvas edge, as a drag held beyond it does.
      return aim.marquee.from + Pos2{340.0f / NEAR_ZOOM, 240.0f / NEAR_ZOOM};
  }
  return aim.centre;
}

// A fresh session opened as the driver opens it, at the case's zoom, with
// the steps of its scenario aimed at it.
std::pair<std::unique_ptr<KernelHost>, std::vector<Step>> prepared(const Case& c) {
  Aimed& aim = aimed(c.grid);
  auto host = std::make_unique<KernelHost>(open_session(c.grid));
  host->open_as_driver();
  host->settle();
  if (c.zoom == Zoom::Near) {
    host->frame(host->zoom_onto(near_centre(c, aim), NEAR_ZOOM));
    host->settle();
  }
  std::vector<Step> steps;
  switch (c.scenario) {
    case Scenario::Drag: steps = drag_steps(aim, *host); break;
    case Scenario::FirstWire: wire_steps(steps, aim.wires[0], *host, true, "wire 1"); break;
    case Scenario::SecondWire:
      wire_steps(steps, aim.wires[0], *host, false, "wire 1");
      wire_steps(steps, aim.wires[1], *host, true, "wire 2");
      break;
    case Scenario::Marquee: steps = marquee_steps(aim, *host, c.grid.actions == 0); break;
    case Scenario::Hover: steps = hover_steps(aim, *host); break;
  }
  return {std::move(host), std::move(steps)};
}

struct Played {
  std::vector<FrameTime> frames;  // the timed steps'
  std::vector<std::string> what;
  std::string error;
};

// Plays the steps; the spans of the timed frames named in `traced` go to a
// tree each, printed after the frame.
Played play(KernelHost& host, const std::vector<Step>& steps, const std::set<std::size_t>& traced = {},
            std::string_view title = {}) {
  Played out;
  const doc::Document before = host.session.head();
  for (const Step& step : steps) {
    std::vector<Event> events = step.events;
    if (!step.command.empty()) {
      const std::optional<tools::CommandKey> key = host.command(step.command);
      if (!key) {
        out.error = "the view offers no " + step.command + " before \"" + step.what + "\"";
        return out;
      }
      events.emplace_back(kernel::event::Command{*key});
    }
    const std::size_t index = out.frames.size();
    const bool trace = step.timed && traced.count(index) > 0;
    bench_support::SpanTree tree;
    const FrameTime t = host.frame(std::move(events), trace ? &tree : nullptr);
    if (trace) {
      std::fprintf(stderr, "\n[trace] %.*s: frame #%zu \"%s\": %.2f ms (cpu %.2f ms)\n", static_cast<int>(title.size()),
                   title.data(), index, step.what.c_str(), t.wall_ms, t.cpu_ms);
      tree.dump(stderr, t.wall_ms);
    }
    if (step.timed) {
      out.frames.push_back(t);
      out.what.push_back(step.what);
    }
    if (step.check) {
      std::string wrong = step.check(host.session, host.view, before);
      if (!wrong.empty()) {
        out.error = "after \"" + step.what + "\": " + wrong;
        return out;
      }
    }
  }
  return out;
}

double median_of(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2.0;
}

// The cases whose checks failed.
int failed_cases = 0;

std::string case_name(const Case& c) {
  return "frames/" + std::string(scenario_name(c.scenario)) + "/" + grid_name(c.grid) + "/" +
         (c.zoom == Zoom::Near ? "near" : "fit");
}

void BM_Frames(benchmark::State& state, Case c) {
  std::vector<Played> runs;
  for (auto _ : state) {
    auto [host, steps] = prepared(c);
    Played played = play(*host, steps);
    if (!played.error.empty()) {
      ++failed_cases;
      state.SkipWithError(played.error.c_str());
      break;
    }
    double total = 0.0;
    for (const FrameTime& f : played.frames) total += f.wall_ms;
    state.SetIterationTime(total / 1e3);
    runs.push_back(std::move(played));
  }
  if (runs.empty()) return;
  // Each frame's median over the runs: the same events make the same frame.
  const std::size_t frames = runs.front().frames.size();
  std::vector<double> wall(frames), cpu(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    std::vector<double> w, t;
    for (const Played& r : runs) {
      w.push_back(r.frames[i].wall_ms);
      t.push_back(r.frames[i].cpu_ms);
    }
    wall[i] = median_of(std::move(w));
    cpu[i] = median_of(std::move(t));
  }
  const std::size_t worst = static_cast<std::size_t>(std::max_element(wall.begin(), wall.end()) - wall.begin());
  std::size_t slow = 0;
  for (double w : wall) slow += w > FRAME_BUDGET_MS ? 1 : 0;
  state.counters["median_ms"] = median_of(wall);
  state.counters["worst_ms"] = wall[worst];
  state.counters["worst_frame"] = static_cast<double>(worst);
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["over_16ms"] = static_cast<double>(slow);
  state.counters["median_cpu_ms"] = median_of(cpu);
  state.counters["worst_cpu_ms"] = cpu[worst];
  state.SetLabel("worst #" + std::to_string(worst) + ": " + runs.front().what[worst]);
  if (std::getenv("TAVRENDOL_FRAMES_LIST") != nullptr) {
    std::fprintf(stderr, "\n[frames] %s (median of %zu runs)\n", case_name(c).c_str(), runs.size());
    for (std::size_t i = 0; i < frames; ++i)
      std::fprintf(stderr, "  #%-3zu %9.2f ms  cpu %9.2f ms  %s\n", i, wall[i], cpu[i], runs.front().what[i].c_str());
  }

  if (const char* trace = std::getenv("TAVRENDOL_FRAMES_TRACE")) {
    std::set<std::size_t> traced{worst};
    if (std::string_view(trace) == "slow")
      for (std::size_t i = 0; i < frames; ++i)
        if (wall[i] > FRAME_BUDGET_MS) traced.insert(i);
    auto [host, steps] = prepared(c);
    play(*host, steps, traced, case_name(c));
  }
}

// The session that makes the irregular grid, frame by frame.
void BM_IrregularSession(benchmark::State& state, GridKey key) {
  for (auto _ : state) benchmark::DoNotOptimize(&irregular(key));
  const IrregularGrid& g = irregular(key);
  std::vector<double> sorted = g.wall_ms;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t worst =
      static_cast<std::size_t>(std::max_element(g.wall_ms.begin(), g.wall_ms.end()) - g.wall_ms.begin());
  auto p95 = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, v.size() * 95 / 100)];
  };
  const std::size_t tenth = std::max<std::size_t>(1, g.wall_ms.size() / 10);
  state.counters["frames"] = static_cast<double>(g.wall_ms.size());
  state.counters["median_ms"] = median_of(g.wall_ms);
  state.counters["p95_ms"] = p95(g.wall_ms);
  state.counters["p95_first_tenth_ms"] =
      p95(std::vector<double>(g.wall_ms.begin(), g.wall_ms.begin() + static_cast<std::ptrdiff_t>(tenth)));
  state.counters["p95_last_tenth_ms"] =
      p95(std::vector<double>(g.wall_ms.end() - static_cast<std::ptrdiff_t>(tenth), g.wall_ms.end()));
  state.counters["worst_ms"] = g.wall_ms.empty() ? 0.0 : g.wall_ms[worst];
  state.counters["worst_cpu_ms"] = g.cpu_ms.empty() ? 0.0 : g.cpu_ms[worst];
  state.counters["p95_cpu_ms"] = p95(g.cpu_ms);
  state.counters["edges_x"] = static_cast<double>(g.edges_x);
  state.counters["edges_y"] = static_cast<double>(g.edges_y);
  state.counters["edges_x_before"] = static_cast<double>(g.edges_x_before);
  state.counters["blocks"] = static_cast<double>(g.blocks);
  state.counters["routes"] = static_cast<double>(g.routes);
  if (!g.what.empty()) state.SetLabel("worst: " + g.what[worst]);
  if (std::getenv("TAVRENDOL_FRAMES_LIST") != nullptr) {
    std::fprintf(stderr, "\n[frames] frames/irregular_session (one run)\n");
    for (std::size_t i = 0; i < g.wall_ms.size(); ++i)
      std::fprintf(stderr, "  #%-5zu %9.2f ms  cpu %9.2f ms  %s\n", i, g.wall_ms[i], g.cpu_ms[i], g.what[i].c_str());
  }
}

void register_all() {
  std::vector<GridKey> grids;
  GridKey irregular_grid;
  if (bench_support::smoke_run()) {
    grids = {{10, 0}};
    irregular_grid = {10, 50};
  } else {
    grids = {{10, 0}, {25, 0}, {50, 0}};
    if (bench_support::full_run()) grids.push_back({100, 0});
    irregular_grid = {50, bench_support::full_run() ? std::size_t{2000} : std::size_t{200}};
  }
  const int runs = bench_support::counted(3);
  benchmark::RegisterBenchmark(
      ("frames/irregular_session/n:" + std::to_string(irregular_grid.n) + "/actions:" + std::to_string(irregular_grid.actions)).c_str(),
      BM_IrregularSession, irregular_grid)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  grids.push_back(irregular_grid);
  for (const Scenario s : {Scenario::Drag, Scenario::FirstWire, Scenario::SecondWire, Scenario::Marquee, Scenario::Hover}) {
    for (const Zoom z : {Zoom::Near, Zoom::Fit}) {
      for (const GridKey& g : grids) {
        const Case c{s, z, g};
        benchmark::RegisterBenchmark(case_name(c).c_str(), BM_Frames, c)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(runs);
      }
    }
  }
}

}  // namespace

// A case whose edits went wrong fails the program, so that a smoke run
// catches an optimisation that broke an edit.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_all();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return failed_cases == 0 ? 0 : 1;
}
