#include "router/builder.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/resident.hpp"

namespace tavrendol::router {

namespace {

constexpr int RINGS = 5;
constexpr int SEEDS_PER_RING = 8;

bool fits_i32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

namespace {

Block lattice_block(float x0, float y0, float x1, float y1) noexcept {
  const std::int32_t ax = to_lattice(x0);
  const std::int32_t ay = to_lattice(y0);
  const std::int32_t bx = to_lattice(x1);
  const std::int32_t by = to_lattice(y1);
  return Block{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

bool meets(const Block& b, const Region& region) noexcept {
  return b.x0 <= region.x1 && b.x1 >= region.x0 && b.y0 <= region.y1 && b.y1 >= region.y0;
}

}  // namespace

bool ChannelLatticeBuilder::takes_block(float x0, float y0, float x1, float y1) const noexcept {
  return meets(lattice_block(x0, y0, x1, y1), region);
}

void ChannelLatticeBuilder::reserve(std::size_t more_blocks, std::size_t more) {
  blocks.reserve(blocks.size() + more_blocks);
  base::reserve_resident(seeds, seeds.size() + RINGS * SEEDS_PER_RING * more_blocks + more);
}

void ChannelLatticeBuilder::add_block(float x0, float y0, float x1, float y1) {
  const Block b = lattice_block(x0, y0, x1, y1);
  if (!meets(b, region)) return;
  blocks.push_back(b);
  // A job adds thousands of blocks, and their seeds fill megabytes; trimmed
  // once built, the list may take its room in whole steps.
  base::grow_resident(seeds, RINGS * SEEDS_PER_RING);
  for (std::int32_t ring = 0; ring < RINGS; ++ring) {
    add_routing_moat(b.x0, b.y0, b.x1, b.y1, ring, ring == 0 ? costs::MOAT_RING_0 : costs::MOAT_OUTER_RING);
  }
}

void ChannelLatticeBuilder::add_routing_moat(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                       std::int32_t ring, Cost cost) {
  // In 64 bits: a side near the 32-bit bound puts its ring beyond it.
  const std::int64_t x0 = std::min(a, c);
  const std::int64_t x1 = std::max(a, c);
  const std::int64_t y0 = std::min(b, d);
  const std::int64_t y1 = std::max(b, d);
  const std::int64_t dist = 2 + std::int64_t{ring};
  auto seed = [&](std::int64_t x, std::int64_t y, bool vertical) {
    if (!fits_i32(x) || !fits_i32(y)) return;
    seeds.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), cost, vertical});
  };
  seed(x0 - dist, y0, true);
  seed(x0 - dist, y1, true);
  seed(x1 + dist, y0, true);
  seed(x1 + dist, y1, true);
  seed(x0, y0 - dist, false);
  seed(x1, y0 - dist, false);
  seed(x0, y1 + dist, false);
  seed(x1, y1 + dist, false);
}

ClosedRouter ChannelLatticeBuilder::build_closed() && {
  // Kept seeds stay with the built router for as long as it lives, so they
  // keep no room to grow beyond a sliver (a caller's reserve may have
  // counted a few that never came); the others go before the graph is
  // built, room and all.
  if (keep_seeds && seeds.capacity() - seeds.size() > seeds.size() / 32) {
    std::vector<ChannelSeed> exact;
    base::reserve_resident(exact, seeds.size());
    exact.assign(seeds.begin(), seeds.end());
    seeds = std::move(exact);
  }
  ChannelLattice ng(std::move(blocks), region, Requests{std::move(seeds), std::move(endpoints)});
  ng.crossings_free_ = free.crossings;
  const Requests& requests = ng.requests();
  for (const ChannelSeed& s : requests.seeds) {
    if (s.vertical) {
      ng.seed_vert_channel(s.x, s.y, s.cost);
    } else {
      ng.seed_horiz_channel(s.x, s.y, s.cost);
    }
  }
  for (Point p : requests.endpoints) {
    ng.seed_horiz_channel(p.x, p.y, costs::SEED);
    ng.seed_vert_channel(p.x, p.y, costs::SEED);
  }
  if (!keep_seeds) ng.requests_.seeds = std::vector<ChannelSeed>();
  ng.update();
  return ClosedRouter(std::move(ng), free.states);
}

}  // namespace tavrendol::router
