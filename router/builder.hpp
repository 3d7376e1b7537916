#pragma once
// The inputs of one routing job's lattice: the obstacles with their moats,
// the caller's channel seeds and the endpoints, and the region outside which
// nothing is seeded. A builder is filled once and consumed by build_closed.
//
// Every obstacle is ringed by five concentric rectangles of channels, two to
// six steps off its sides; the innermost ring is dearer, so wires keep a
// little distance from blocks. Seeds are never merged: the two seeds on one
// side of a ring give two identical channels whose costs add, and the rings
// of neighbouring blocks add up the same way.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "router/block.hpp"
#include "router/closed_router.hpp"
#include "router/cost.hpp"
#include "router/point.hpp"
#include "router/channel_lattice.hpp"

namespace tavrendol::router {

struct ChannelLatticeBuilder {
  std::vector<Block> blocks;
  std::vector<ChannelSeed> seeds;
  std::vector<Point> endpoints;
  Region region;
  // Whether the built router keeps the seeds, for requests() to read back.
  // A routing job that only searches clears it: the seeds then go once
  // they are laid as channels, before the graph is built beside them.
  bool keep_seeds = true;
  // The free parts of the built lattice's and its jobs' allowances: all of
  // them unless the caller routes one of several jobs that share them.
  FreeParts free;

  explicit ChannelLatticeBuilder(Region region) : region(region) {}

  // An obstacle from two opposite corners in canvas units, converted to the
  // lattice and sorted. Added with its five moat rings only when it meets
  // the region; otherwise it leaves no trace.
  void add_block(float x0, float y0, float x1, float y1);
  // Whether add_block would add the obstacle.
  bool takes_block(float x0, float y0, float x1, float y1) const noexcept;

  // Room for `blocks` more obstacles that add_block takes and `more` seeds
  // beside their moats, resident at once: a caller that knows them spares
  // the seeds moving as they grow and the copy that trims them when built.
  void reserve(std::size_t blocks, std::size_t more);

  // The eight seeds of moat ring `ring` (0 … 4) around the lattice rectangle
  // with corners (a, b) and (c, d), at 2 + ring steps off its sides. A seed
  // whose coordinate would leave the 32-bit range lies outside every region
  // and is left out.
  void add_routing_moat(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t ring,
                        Cost cost);

  // What the built lattice counts as its inputs (ChannelLattice::inputs):
  // the blocks, and every seed it offers, two for each endpoint.
  std::size_t inputs() const noexcept { return blocks.size() + seeds.size() + 2 * endpoints.size(); }

  // Seeds every channel in order, then a horizontal and a vertical cost-0
  // channel through every endpoint, and rebuilds the graph. The router's
  // requests hold the seeds when keep_seeds is set, else none, and the
  // endpoints.
  ClosedRouter build_closed() &&;
};

}  // namespace tavrendol::router
