// Builds a lattice from arbitrary bytes (blocks with moats, bare blocks,
// seeds and endpoints, coordinates up to the 32-bit bounds, NaN and infinite
// canvas values), then routes legs on it and adds them back as wires, with
// any amount. Nothing may fail: every leg runs from `from` to `to` in
// axis-parallel steps, a searched leg along lattice edges and ending with
// the heading of its last move.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "router/router.hpp"

namespace {

using namespace tavrendol::router;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  template <class T>
  T raw() {
    T v{};
    std::uint8_t buf[sizeof(T)] = {};
    for (std::uint8_t& b : buf) b = byte();
    std::memcpy(&v, buf, sizeof(T));
    return v;
  }

  // Mostly small coordinates near the origin, sometimes the bounds.
  std::int32_t coord() {
    const std::uint8_t kind = byte();
    switch (kind % 8) {
      case 0: return std::numeric_limits<std::int32_t>::min() + (kind >> 3);
      case 1: return std::numeric_limits<std::int32_t>::max() - (kind >> 3);
      case 2: return raw<std::int32_t>();
      case 3: return (kind & 8) ? 134217727 : -134217728;
      default: return static_cast<std::int8_t>(byte()) / 2;
    }
  }

  float canvas() {
    const std::uint8_t kind = byte();
    switch (kind % 10) {
      case 0: return std::numeric_limits<float>::quiet_NaN();
      case 1: return (kind & 16) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
      case 2: return (kind & 16) ? 1e30f : -1e30f;
      case 3: return raw<float>();
      case 4: return 15.0f * static_cast<float>(coord()) + 7.5f;
      default: return 15.0f * static_cast<float>(static_cast<std::int8_t>(byte()) / 2);
    }
  }

  Cost cost() {
    const std::uint8_t kind = byte();
    switch (kind % 6) {
      case 0: return Cost{raw<std::int64_t>()};
      case 1: return Cost{std::numeric_limits<std::int64_t>::max()};
      case 2: return Cost{-static_cast<std::int64_t>(byte()) * costs::STEP.raw};
      default: return Cost{static_cast<std::int64_t>(byte()) * costs::MOAT_OUTER_RING.raw};
    }
  }

  std::optional<Heading> heading() {
    const std::uint8_t h = byte() % 5;
    if (h == 4) return std::nullopt;
    return static_cast<Heading>(h);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

[[noreturn]] void broken(const char* what, Point from, Point to) {
  std::fprintf(stderr, "%s: (%d, %d) → (%d, %d)\n", what, from.x, from.y, to.x, to.y);
  std::abort();
}

Region region_of(Bytes& in) {
  switch (in.byte() % 4) {
    case 0: return Region{-64, 64, -64, 64};
    case 1: return WHOLE_SCOPE_REGION;
    case 2: {
      constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
      constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
      return Region{lo, hi, lo, hi};
    }
    default: {
      const std::int32_t x0 = in.coord(), x1 = in.coord(), y0 = in.coord(), y1 = in.coord();
      return Region{x0, x1, y0, y1};  // possibly empty
    }
  }
}

void check_leg(const ClosedRouter& r, const RoutedLeg& leg, Point from, Point to) {
  if (leg.points.empty()) broken("no points", from, to);
  if (leg.points.front() != from || leg.points.back() != to) broken("wrong ends", from, to);
  for (std::size_t i = 1; i < leg.points.size(); ++i) {
    const Point a = leg.points[i - 1];
    const Point b = leg.points[i];
    if (a.x != b.x && a.y != b.y) broken("diagonal step", from, to);
  }
  if (leg.fallback) {
    if (leg.points.size() != 3) broken("fallback is not an L", from, to);
    return;
  }
  if (leg.points.size() == 2 && !r.ng().lattice().node_at(from)) return;  // a straight leg off the lattice
  const Lattice& g = r.ng().lattice();
  for (std::size_t i = 1; i < leg.points.size(); ++i) {
    const auto a = g.node_at(leg.points[i - 1]);
    const auto b = g.node_at(leg.points[i]);
    if (leg.points.size() > 2 || from == to) {
      if (!a || !b) broken("searched leg leaves the lattice", from, to);
      const std::uint32_t e = g.edge_towards(*a, heading_of_move(leg.points[i - 1], leg.points[i]));
      if (e == NO_EDGE || g.other_end(e, *a) != *b) broken("searched step is not an edge", from, to);
    }
  }
  if (leg.points.size() >= 2 && leg.heading != heading_of_move(leg.points[leg.points.size() - 2], leg.points.back())) {
    broken("heading is not the last move's", from, to);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  RouterNGBuilder b(region_of(in));
  for (int n = in.byte() % 8; n > 0; --n) {
    if (in.byte() % 4 == 0) {
      const std::int32_t x0 = in.coord(), y0 = in.coord(), x1 = in.coord(), y1 = in.coord();
      b.blocks.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
    } else {
      const float x0 = in.canvas(), y0 = in.canvas(), x1 = in.canvas(), y1 = in.canvas();
      b.add_block(x0, y0, x1, y1);
    }
  }
  for (int n = in.byte() % 8; n > 0; --n) {
    const std::int32_t x = in.coord(), y = in.coord();
    const Cost c = in.cost();
    b.seeds.push_back({x, y, c, (in.byte() & 1) != 0});
  }
  for (int n = in.byte() % 8; n > 0; --n) {
    const std::int32_t x = in.coord(), y = in.coord();
    b.endpoints.push_back({x, y});
  }
  const std::vector<Point> ends = b.endpoints;
  ClosedRouter r = std::move(b).build_closed();

  while (!in.empty()) {
    auto point = [&]() -> Point {
      const std::uint8_t k = in.byte();
      if (!ends.empty() && k % 4 != 0) return ends[k % ends.size()];
      const std::int32_t x = in.coord(), y = in.coord();
      return Point{x, y};
    };
    const Point from = point();
    const Point to = point();
    const std::optional<Heading> heading = in.heading();
    const std::uint8_t how = in.byte();
    const RoutedLeg leg = (how & 1) ? route_leg_preferring_straight(r, from, to, heading)
                                    : r.route_leg(from, to, heading);
    check_leg(r, leg, from, to);
    if (how & 2) r.bump_leg(leg.points, in.cost());
  }
  const std::vector<RouterDebugMark> marks = r.debug_marks();
  if (marks.size() < r.ng().lattice().nodes.size()) std::abort();
  return 0;
}
