#include "router/window_router.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "router/built_lines.hpp"
#include "router/job_lines.hpp"
#include "router/line_source.hpp"
#include "router/router.hpp"
#include "router/tests/path_cost.hpp"

namespace tavrendol::router {
namespace window_router_cases {

using std::nullopt;
using Points = std::vector<Point>;

// A source that answers as another; the cases below change one answer.
class Forwarding : public LineSource {
 public:
  explicit Forwarding(LineSource& base) : base_(base) {}
  std::span<const ChannelSpan> pieces(LineAxis axis, std::int32_t line) override { return base_.pieces(axis, line); }
  std::optional<ChannelSpan> channel_through(LineAxis axis, std::int32_t line, std::int32_t at) override {
    return base_.channel_through(axis, line, at);
  }
  std::optional<std::int32_t> next_lit(LineAxis axis, std::int64_t from, bool ascending) override {
    return base_.next_lit(axis, from, ascending);
  }
  bool blocked(Point from, Point to) override { return base_.blocked(from, to); }
  bool hugs(Point from, Point to) override { return base_.hugs(from, to); }
  std::size_t inputs() override { return base_.inputs(); }
  bool oversized() override { return base_.oversized(); }
  std::size_t free_crossings() override { return base_.free_crossings(); }
  std::size_t lit_bound(LineAxis axis) override { return base_.lit_bound(axis); }

 private:
  LineSource& base_;
};

// Oversized whatever its lines.
class Oversized final : public Forwarding {
 public:
  using Forwarding::Forwarding;
  bool oversized() override { return true; }
};

// Knows none of its inputs before they are counted, and settles the
// oversized rule as the unbuilt lines do.
class Understated final : public Forwarding {
 public:
  using Forwarding::Forwarding;
  std::size_t inputs() override {
    ++counted;
    return Forwarding::inputs();
  }
  std::size_t inputs_at_least() override { return 0; }
  bool oversized() override { return oversized_by_count(*this); }
  int counted = 0;
};

// Courses that stay put: every straight run meeting the box (no more, so
// that a window that does not ask for what lies beside it is caught), and
// every other run always.
class Courses final : public WireSource {
 public:
  std::vector<WireRun> runs;
  void runs_meeting(const Region& box, std::vector<WireRun>& out) override {
    for (const WireRun& r : runs) {
      const bool straight = r.first.x == r.second.x || r.first.y == r.second.y;
      const bool meets = std::min(r.first.x, r.second.x) <= box.x1 && std::max(r.first.x, r.second.x) >= box.x0 &&
                         std::min(r.first.y, r.second.y) <= box.y1 && std::max(r.first.y, r.second.y) >= box.y0;
      if (!straight || meets) out.push_back(r);
    }
  }
  Cost amount() const noexcept override { return costs::WIRE; }
};

// The whole lattice built again from the builder, its courses laid on it.
class Rebuilt final : public WholeLattice {
 public:
  Rebuilt(ChannelLatticeBuilder builder, const Courses& courses) : builder_(std::move(builder)), courses_(courses) {}
  ClosedRouter build() override {
    ++built;
    ClosedRouter r = ChannelLatticeBuilder(builder_).build_closed();
    for (const WireRun& run : courses_.runs) r.add_wire_cost(run.first, run.second, courses_.amount());
    return r;
  }
  int built = 0;

 private:
  ChannelLatticeBuilder builder_;
  const Courses& courses_;
};

using testing::path_cost;

template <class Pick>
void add_blocks(ChannelLatticeBuilder& b, Pick& pick, int count, int spread) {
  for (int i = 0; i < count; ++i) {
    const int x = pick(-spread, spread);
    const int y = pick(-spread, spread);
    // Zero-height and zero-width blocks as well: a column across a block of
    // height 0 holds two pieces that touch.
    const int w = pick(0, 9) == 0 ? 0 : pick(1, 8);
    const int h = pick(0, 9) == 0 ? 0 : pick(1, 8);
    b.add_block(15.0f * x, 15.0f * y, 15.0f * (x + w), 15.0f * (y + h));
  }
}

// Random points: pin anchors one step beside a block at one of its rows
// (which are nodes only where a piece ends there), points on a block, and
// open points.
template <class Pick>
Points random_points(const std::vector<Block>& blocks, Pick& pick, int count, int spread) {
  Points out;
  for (int i = 0; i < count; ++i) {
    if (!blocks.empty() && pick(0, 2) == 0) {
      const Block& b = blocks[static_cast<std::size_t>(pick(0, static_cast<int>(blocks.size()) - 1))];
      const std::int32_t y = pick(b.y0, b.y1);
      out.push_back({pick(0, 1) == 0 ? b.x0 - 1 : b.x1 + 1, y});
    } else {
      out.push_back({pick(-spread - 8, spread + 8), pick(-spread - 8, spread + 8)});
    }
  }
  return out;
}

struct Fixture {
  ClosedRouter fresh;        // the whole lattice, built with every endpoint
  ClosedRouter base;         // built without the extra endpoints
  Points extra;
  Points nodes;              // some of fresh's nodes
};

// One trial: legs between random nodes and other points, the window router
// against the fresh one, both bumped with the fresh leg's path before the
// next so that each leg starts from the same weights.
struct Tally {
  int searched = 0;
  int fell_back = 0;
  std::uint64_t grown = 0;
  int smaller = 0;  // searches answered from a window smaller than the lattice
  int handed_over = 0;
};

template <class Pick>
void compare_legs(ClosedRouter& fresh, LineSource& lines, Courses& courses, const Points& ends, Pick& pick, int legs,
                  const std::string& trial, Tally& tally, WholeLattice* whole = nullptr, std::size_t most = 0) {
  WindowRouter window(lines, &courses, whole, most);
  window.allow_states(std::numeric_limits<std::uint64_t>::max() / 2);
  fresh.allow_states(std::numeric_limits<std::uint64_t>::max() / 2);
  const std::optional<Heading> headings[] = {nullopt, Heading::North, Heading::South, Heading::East, Heading::West};
  for (int leg = 0; leg < legs; ++leg) {
    const Point from = ends[static_cast<std::size_t>(pick(0, static_cast<int>(ends.size()) - 1))];
    const Point to = ends[static_cast<std::size_t>(pick(0, static_cast<int>(ends.size()) - 1))];
    const std::optional<Heading> h = headings[pick(0, 4)];
    const std::uint64_t grown = window.stats().grown;
    const RoutedLeg want = fresh.route_leg(from, to, h);
    const RoutedLeg got = window.route_leg(from, to, h);
    const std::string where = trial + " leg " + std::to_string(leg) + " from " + std::to_string(from.x) + "," +
                              std::to_string(from.y) + " to " + std::to_string(to.x) + "," + std::to_string(to.y);
    ASSERT_EQ(got.fallback, want.fallback) << where;
    if (want.fallback) {
      EXPECT_EQ(got, want) << where;
      ++tally.fell_back;
    } else {
      ++tally.searched;
      EXPECT_EQ(got.points.front(), from) << where;
      EXPECT_EQ(got.points.back(), to) << where;
      const std::optional<Cost> cost = path_cost(fresh, got.points, h);
      ASSERT_TRUE(cost.has_value()) << where << ": not a path of the lattice";
      EXPECT_EQ(*cost, path_cost(fresh, want.points, h)) << where;
      if (got.points.size() > 1) EXPECT_EQ(got.heading, heading_of_move(got.points[got.points.size() - 2], to)) << where;
      tally.grown += window.stats().grown - grown;
      if (window.stats().last_nodes < fresh.channels().lattice().nodes.size()) ++tally.smaller;
    }
    if (leg + 1 == legs && window.stats().handed_over) ++tally.handed_over;
    fresh.bump_leg(want.points, costs::WIRE);
    window.bump_leg(want.points, costs::WIRE);
  }
}

TEST(WindowRouter, WindowLegsCostWhatTheWholeLatticeCostsOnRandomLattices) {
  std::mt19937 rng(92);
  auto pick = [&](std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); };
  // Small regions that clip the channels, and a whole scope's, whose outer
  // channels run out to ±2^27.
  const Region regions[] = {WHOLE_SCOPE_REGION, {-40, 40, -40, 40}, {-25, 60, -60, 10}};
  Tally tally;
  for (int trial = 0; trial < 60; ++trial) {
    const int spread = pick(20, 60);
    ChannelLatticeBuilder b(regions[trial % 3]);
    add_blocks(b, pick, pick(2, 14), spread);
    const Points ends = random_points(b.blocks, pick, pick(4, 16), spread);
    b.endpoints = ends;
    ClosedRouter fresh = ChannelLatticeBuilder(b).build_closed();
    const Lattice& g = fresh.channels().lattice();
    if (g.nodes.empty()) continue;
    BuiltLines lines(fresh);
    // Courses: straight runs between nodes on one line, some across gaps
    // in it, some from points that are no node, and a few bent ones.
    Courses courses;
    for (int i = pick(0, 12); i > 0; --i) {
      const Point a = g.nodes[static_cast<std::size_t>(pick(0, static_cast<int>(g.nodes.size()) - 1))];
      const Point c = g.nodes[static_cast<std::size_t>(pick(0, static_cast<int>(g.nodes.size()) - 1))];
      const int kind = pick(0, 5);
      const Point to = kind == 0 ? c : kind % 2 == 1 ? Point{c.x, a.y} : Point{a.x, c.y};
      courses.runs.push_back({a, to});
    }
    for (const WireRun& r : courses.runs) fresh.add_wire_cost(r.first, r.second, costs::WIRE);
    // Legs between nodes, and between the ends (pins beside blocks among them).
    Points targets = ends;
    for (int i = 0; i < 12; ++i) targets.push_back(g.nodes[static_cast<std::size_t>(pick(0, static_cast<int>(g.nodes.size()) - 1))]);
    // Every other trial hands the legs whose windows pass a few dozen to a
    // few hundred nodes to the whole lattice, with the wires placed before
    // laid on it.
    Rebuilt whole(b, courses);
    const bool small = trial % 2 == 1;
    compare_legs(fresh, lines, courses, targets, pick, 24, "trial " + std::to_string(trial), tally,
                 small ? &whole : nullptr, small ? static_cast<std::size_t>(pick(40, 600)) : 0);
    if (HasFatalFailure()) return;
  }
  // The windows were put to the test: most legs searched, some windows grew
  // when an exit came first, and most answers came from less than the whole.
  EXPECT_GT(tally.searched, 600);
  EXPECT_GT(tally.fell_back, 20);
  EXPECT_GT(tally.grown, 50u);
  EXPECT_GT(tally.smaller, tally.searched / 2);
  EXPECT_GT(tally.handed_over, 10);
}

TEST(WindowRouter, EndpointsLaidOverTheLinesRouteAsALatticeBuiltWithThem) {
  std::mt19937 rng(9140);
  auto pick = [&](std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); };
  Tally tally;
  for (int trial = 0; trial < 60; ++trial) {
    const int spread = pick(15, 40);
    ChannelLatticeBuilder b(trial % 2 == 0 ? WHOLE_SCOPE_REGION : Region{-30, 30, -30, 30});
    add_blocks(b, pick, pick(2, 10), spread);
    const Points ends = random_points(b.blocks, pick, pick(2, 10), spread);
    b.endpoints = ends;
    // The tool's own points: clicked waypoints in the open, on a block, on
    // channels already lit, one twice.
    Points extra = random_points(b.blocks, pick, pick(1, 5), spread);
    extra.push_back(extra.front());
    ClosedRouter base = ChannelLatticeBuilder(b).build_closed();
    b.endpoints.insert(b.endpoints.end(), extra.begin(), extra.end());
    ClosedRouter fresh = ChannelLatticeBuilder(b).build_closed();
    BuiltLines derived(base);
    SeededLines lines(derived, extra);
    EXPECT_EQ(lines.inputs(), fresh.channels().inputs()) << "trial " << trial;
    // The node test of the seeded lines is the fresh lattice's.
    for (int i = 0; i < 300; ++i) {
      const Point p{pick(-spread - 10, spread + 10), pick(-spread - 10, spread + 10)};
      ASSERT_EQ(is_node(lines, p), fresh.channels().lattice().node_at(p).has_value())
          << "trial " << trial << " at " << p.x << "," << p.y;
    }
    for (const Point& p : extra) {
      ASSERT_EQ(is_node(lines, p), fresh.channels().lattice().node_at(p).has_value()) << "trial " << trial;
    }
    Courses none;
    Points targets = ends;
    targets.insert(targets.end(), extra.begin(), extra.end());
    compare_legs(fresh, lines, none, targets, pick, 16, "trial " + std::to_string(trial), tally);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(tally.searched, 200);
}

// The cases that answer without a search, as the whole lattice answers them.
TEST(WindowRouter, AnswersWithoutASearchAsTheWholeLattice) {
  ChannelLatticeBuilder b(WHOLE_SCOPE_REGION);
  b.add_block(0.0f, 0.0f, 60.0f, 60.0f);
  b.endpoints = {{-8, 2}, {12, 2}, {2, -9}};
  ClosedRouter fresh = std::move(b).build_closed();
  BuiltLines lines(fresh);
  struct Case {
    const char* name;
    Point from;
    Point to;
    std::optional<Heading> heading;
    bool oversized = false;
    std::uint64_t allowance = 1u << 20;
  };
  const Case cases[] = {
      {"the same node: one point and the given heading", {-8, 2}, {-8, 2}, Heading::West},
      {"from a pin anchor that no piece ends at", {-1, 2}, {12, 2}, nullopt},
      {"to a point on the block", {-8, 2}, {2, 2}, Heading::East},
      {"an oversized lattice falls back whatever its lines", {-8, 2}, {12, 2}, nullopt, true},
      {"a job that has searched its allowance falls back", {-8, 2}, {12, 2}, nullopt, false, 0},
  };
  Oversized oversized(lines);
  for (const Case& c : cases) {
    WindowRouter window(c.oversized ? static_cast<LineSource&>(oversized) : lines);
    window.allow_states(c.allowance);
    const RoutedLeg got = window.route_leg(c.from, c.to, c.heading);
    const bool forced = c.oversized || c.allowance == 0;
    const RoutedLeg want = forced ? fallback_leg(c.from, c.to, c.heading) : fresh.route_leg(c.from, c.to, c.heading);
    EXPECT_EQ(got, want) << c.name;
  }
}

// A leg round a long block whose way round lies far outside the first
// window: the window grows until the goal comes before every exit, and the
// answer is the whole lattice's.
TEST(WindowRouter, AWindowGrowsUntilNoExitIsCheaperThanTheGoal) {
  ChannelLatticeBuilder b(WHOLE_SCOPE_REGION);
  b.add_block(0.0f, -15.0f * 200, 15.0f * 4, 15.0f * 200);
  b.endpoints = {{-10, 0}, {14, 0}};
  ClosedRouter fresh = std::move(b).build_closed();
  BuiltLines lines(fresh);
  WindowRouter window(lines);
  const RoutedLeg got = window.route_leg({-10, 0}, {14, 0}, nullopt);
  const RoutedLeg want = fresh.route_leg({-10, 0}, {14, 0}, nullopt);
  ASSERT_FALSE(got.fallback);
  EXPECT_EQ(path_cost(fresh, got.points, nullopt), path_cost(fresh, want.points, nullopt));
  EXPECT_GE(window.stats().grown, 1u);
}

// A goal walled in on every side: the first window proves no way reaches it
// (its side of the window has no exit) and falls back as the whole lattice
// does, without growing or handing over; with one wall left open, the leg
// searches on and costs what the whole lattice's leg costs.
TEST(WindowRouter, AGoalWalledInFallsBackInTheFirstWindow) {
  for (const bool open : {false, true}) {
    ChannelLatticeBuilder b(WHOLE_SCOPE_REGION);
    auto block = [&](int x0, int y0, int x1, int y1) { b.add_block(15.0f * x0, 15.0f * y0, 15.0f * x1, 15.0f * y1); };
    block(0, 0, 30, 3);    // top
    block(0, 27, 30, 30);  // bottom
    block(0, 0, 3, 30);    // left
    if (open) {
      block(27, 0, 30, 12);  // right, with a gap
      block(27, 18, 30, 30);
    } else {
      block(27, 0, 30, 30);  // right
    }
    b.add_block(15.0f * -400, 15.0f * 200, 15.0f * 400, 15.0f * 203);  // far off: lines well past the first window
    const Point from{-40, 15};
    const Point to{15, 15};
    b.endpoints = {from, to};
    Courses none;
    Rebuilt whole(b, none);
    ClosedRouter fresh = ChannelLatticeBuilder(b).build_closed();
    BuiltLines lines(fresh);
    WindowRouter window(lines, &none, &whole, 1u << 20);
    const RoutedLeg got = window.route_leg(from, to, Heading::East);
    const RoutedLeg want = fresh.route_leg(from, to, Heading::East);
    ASSERT_EQ(got.fallback, want.fallback) << (open ? "open" : "walled in");
    if (open) {
      EXPECT_EQ(path_cost(fresh, got.points, Heading::East), path_cost(fresh, want.points, Heading::East));
      continue;
    }
    EXPECT_TRUE(got.fallback);
    EXPECT_EQ(got, want);
    EXPECT_EQ(window.stats().grown, 0u);
    EXPECT_FALSE(window.stats().handed_over);
    EXPECT_EQ(whole.built, 0);
  }
}

// The lines read unbuilt from a job's inputs, with the tool's endpoints laid
// over them and courses weighing on them, route as the lattice built from
// the same inputs: the source the route tool searches, with nothing built.
TEST(WindowRouter, UnbuiltLinesOfAJobRouteAsItsBuiltLattice) {
  std::mt19937 rng(8102);
  auto pick = [&](std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); };
  const Region regions[] = {WHOLE_SCOPE_REGION, {-35, 45, -45, 30}};
  Tally tally;
  int nodes_checked = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const int spread = pick(20, 50);
    ChannelLatticeBuilder b(regions[trial % 2]);
    add_blocks(b, pick, pick(2, 14), spread);
    const Points ends = random_points(b.blocks, pick, pick(4, 14), spread);
    b.endpoints = ends;
    // The tool's start, waypoints and end, laid over the job's lines.
    const Points extra = random_points(b.blocks, pick, pick(1, 4), spread);
    JobLines job(b);
    SeededLines lines(job, extra);
    b.endpoints.insert(b.endpoints.end(), extra.begin(), extra.end());
    ClosedRouter fresh = ChannelLatticeBuilder(b).build_closed();
    const Lattice& g = fresh.channels().lattice();
    ASSERT_EQ(lines.inputs(), fresh.channels().inputs()) << "trial " << trial;
    ASSERT_FALSE(lines.oversized()) << "trial " << trial;
    if (g.nodes.empty()) continue;
    for (int i = 0; i < 200; ++i) {
      const Point p{pick(-spread - 10, spread + 10), pick(-spread - 10, spread + 10)};
      ASSERT_EQ(is_node(lines, p), g.node_at(p).has_value()) << "trial " << trial << " at " << p.x << "," << p.y;
      ++nodes_checked;
    }
    for (int i = 0; i < 40; ++i) {
      const Point a = g.nodes[static_cast<std::size_t>(pick(0, static_cast<int>(g.nodes.size()) - 1))];
      const Point c{pick(-spread - 10, spread + 10), pick(-spread - 10, spread + 10)};
      for (const Point to : {Point{c.x, a.y}, Point{a.x, c.y}}) {
        ASSERT_EQ(lines.blocked(a, to), fresh.is_wire_blocked(a, to)) << "trial " << trial;
        ASSERT_EQ(lines.hugs(a, to), fresh.wire_hugs_block(a, to)) << "trial " << trial;
      }
    }
    Courses courses;
    for (int i = pick(0, 12); i > 0; --i) {
      const Point a = g.nodes[static_cast<std::size_t>(pick(0, static_cast<int>(g.nodes.size()) - 1))];
      const Point c = g.nodes[static_cast<std::size_t>(pick(0, static_cast<int>(g.nodes.size()) - 1))];
      courses.runs.push_back({a, pick(0, 1) == 0 ? Point{c.x, a.y} : Point{a.x, c.y}});
    }
    for (const WireRun& r : courses.runs) fresh.add_wire_cost(r.first, r.second, costs::WIRE);
    Points targets = ends;
    targets.insert(targets.end(), extra.begin(), extra.end());
    for (int i = 0; i < 8; ++i) targets.push_back(g.nodes[static_cast<std::size_t>(pick(0, static_cast<int>(g.nodes.size()) - 1))]);
    compare_legs(fresh, lines, courses, targets, pick, 20, "trial " + std::to_string(trial), tally);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(tally.searched, 500);
  EXPECT_GT(tally.fell_back, 20);
  EXPECT_GT(tally.smaller, tally.searched / 2);
  EXPECT_GT(nodes_checked, 5000);
}

// The unbuilt lines count a lattice's crossings as its build does: a
// diagonal of blocks whose channels all cross is oversized exactly when
// the built one is, on both sides of the allowance.
TEST(WindowRouter, UnbuiltLinesAreOversizedExactlyWhenTheBuiltLatticeIs) {
  int over = 0;
  int cases = 0;
  for (const int blocks : {8, 20, 24, 32, 48}) {
    ChannelLatticeBuilder b(WHOLE_SCOPE_REGION);
    for (int i = 0; i < blocks; ++i) b.add_block(15.0f * 6 * i, 15.0f * 6 * i, 15.0f * (6 * i + 2), 15.0f * (6 * i + 2));
    b.endpoints = {{-3, 1}};
    // Endpoints laid over the lines light lines of their own, across every
    // channel of the diagonal, and add to the allowance.
    const Points extra{{6 * blocks, 6 * blocks - 5}, {3 * blocks + 1, -4}};
    ChannelLatticeBuilder all(b);
    all.endpoints.insert(all.endpoints.end(), extra.begin(), extra.end());
    // The free parts on both sides of where the lattice with the extra
    // endpoints just fits, and some far from it.
    JobLines counted(all);
    std::size_t crossings = 0;
    while (crossings_over(counted, crossings)) crossings = crossings * 2 + 1;
    for (std::size_t step = crossings / 2 + 1; step > 0; step /= 2) {
      while (crossings >= step && !crossings_over(counted, crossings - step)) crossings -= step;
    }
    const std::size_t allowed = LATTICE_CROSSINGS_PER_INPUT * counted.inputs();
    std::vector<std::size_t> frees{0, 64, 2000, LATTICE_CROSSINGS_FREE};
    if (crossings > allowed) frees.insert(frees.end(), {crossings - allowed - 1, crossings - allowed});
    for (const std::size_t free : frees) {
      b.free.crossings = free;
      all.free.crossings = free;
      JobLines job(b);
      SeededLines seeded(job, extra);
      JobLines lines(all);
      const ClosedRouter fresh = ChannelLatticeBuilder(all).build_closed();
      EXPECT_EQ(lines.oversized(), fresh.channels().oversized()) << blocks << " blocks, free part " << free;
      EXPECT_EQ(seeded.oversized(), fresh.channels().oversized()) << blocks << " blocks, free part " << free << ", seeded";
      Understated understated(lines);
      EXPECT_EQ(understated.oversized(), fresh.channels().oversized())
          << blocks << " blocks, free part " << free << ", inputs unknown";
      over += fresh.channels().oversized() ? 1 : 0;
      ++cases;
    }
  }
  // Both sides of the allowance were met.
  EXPECT_GT(over, 3);
  EXPECT_LT(over, cases - 3);
}

// A job whose allowance is first that of a bound below its inputs searches
// as one given its inputs: the bound's allowance spent, the inputs are
// counted and the search goes on, and a job that spends the inputs' own
// falls back where that job falls back.
TEST(WindowRouter, AnAllowanceFromABoundSearchesAsTheInputsAllow) {
  std::mt19937 rng(4095);
  auto pick = [&](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
  };
  int spent = 0;
  int searched = 0;
  for (int trial = 0; trial < 12; ++trial) {
    const int spread = pick(15, 40);
    ChannelLatticeBuilder b(WHOLE_SCOPE_REGION);
    add_blocks(b, pick, pick(1, 4), spread);
    b.endpoints = random_points(b.blocks, pick, pick(2, 4), spread);
    const ClosedRouter fresh = ChannelLatticeBuilder(b).build_closed();
    const Lattice& g = fresh.channels().lattice();
    if (g.nodes.empty()) continue;
    JobLines job(b);
    Understated unknown(job);
    // No free part: the bound allows no state at all, the inputs a few
    // hundred each.
    WindowRouter exact(job);
    WindowRouter bounded(unknown);
    exact.start_job(0);
    bounded.start_job(0);
    const std::optional<Heading> headings[] = {nullopt, Heading::North, Heading::East};
    for (int leg = 0; leg < 60; ++leg) {
      const Point from = g.nodes[static_cast<std::size_t>(pick(0, static_cast<int>(g.nodes.size()) - 1))];
      const Point to = g.nodes[static_cast<std::size_t>(pick(0, static_cast<int>(g.nodes.size()) - 1))];
      const std::optional<Heading> h = headings[pick(0, 2)];
      const RoutedLeg want = exact.route_leg(from, to, h);
      ASSERT_EQ(bounded.route_leg(from, to, h), want) << "trial " << trial << " leg " << leg;
      ASSERT_EQ(bounded.stats().taken, exact.stats().taken) << "trial " << trial << " leg " << leg;
      exact.bump_leg(want.points, costs::WIRE);
      bounded.bump_leg(want.points, costs::WIRE);
    }
    searched += exact.stats().taken > 0 ? 1 : 0;
    spent += exact.stats().taken >= job_states(job.inputs(), 0) ? 1 : 0;
    EXPECT_LE(unknown.counted, 1) << "trial " << trial;
  }
  EXPECT_GE(searched, 10);
  EXPECT_GE(spent, 5);
}

}  // namespace window_router_cases
}  // namespace tavrendol::router
