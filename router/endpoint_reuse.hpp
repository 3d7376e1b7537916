#pragma once
// Reusing a built lattice for more endpoints. An endpoint seeds a cost-0
// channel along its row and one along its column; where the graph already
// runs unbroken over both spans, from a node at each end, seeding them
// would cut no piece, make no node and change no weight, so the lattice
// built without the endpoint is the lattice built with it, node for node
// and weight for weight. A tool that adds endpoints one by one to the same
// obstacles and wires keeps its router, with every table its searches have
// measured, for as long as each new endpoint passes this test.

#include "router/channel_lattice.hpp"
#include "router/point.hpp"

namespace tavrendol::router {

// Whether seeding `p` as an endpoint leaves the built graph unchanged.
// False while the lattice is dirty.
bool holds_endpoint(const ChannelLattice& channels, Point p);

}  // namespace tavrendol::router
