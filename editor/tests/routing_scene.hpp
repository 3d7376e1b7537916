#pragma once
// Small diagrams for the routing widgets' tests: blocks, pins and routes
// placed by grid coordinates straight into a document's content (so that a
// test can also hold records no edit would make, such as a route whose pin
// is gone), and a session that holds what a drawing borrows; courses come
// from the scope fixture.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "doc/index.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/route_geometry.hpp"
#include "editor/tests/records.hpp"
#include "editor/tests/scope_fixture.hpp"

namespace tavrendol::editor::testing {

using doc::Block;
using doc::Pin;
using doc::Route;
using doc::Content;
using doc::Waypoint;
using doc::BlockId;
using doc::PinId;
using doc::RouteId;
using doc::PinSide;

struct RoutingScene {
  Content content;

  RoutingScene& block(std::uint32_t id, std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h,
                      std::uint32_t parent = 0) {
    Block b;
    b.parent = BlockId{parent};
    b.rect = {{x, y}, {w, h}};
    content.blocks.insert_or_assign(BlockId{id}, shared(b));
    return *this;
  }
  RoutingScene& pin(std::uint32_t id, std::uint32_t owner, PinSide side, std::uint32_t slot,
                    geom::GridRect rect = {{0, 0}, {4, 2}}, bool flipped = false) {
    Pin p;
    p.owner = BlockId{owner};
    p.slot = {side, slot};
    p.rect = rect;
    p.flip_lr = flipped;
    content.pins.insert_or_assign(PinId{id}, shared(p));
    return *this;
  }
  RoutingScene& route(std::uint32_t id, std::uint32_t from, std::uint32_t to, std::vector<Waypoint> waypoints = {},
                      std::uint32_t owner = 0) {
    Route r;
    r.owner = BlockId{owner};
    r.from = PinId{from};
    r.to = PinId{to};
    r.waypoints = std::move(waypoints);
    content.routes.insert_or_assign(RouteId{id}, shared(r));
    return *this;
  }
};

// What a drawing borrows, over a scene or a document, with an idle gesture.
struct RoutingSession : Presented {
  explicit RoutingSession(const RoutingScene& scene, std::vector<BlockId> scope = {})
      : Presented(doc::Document(scene.content), std::move(scope)) {}
  explicit RoutingSession(doc::Document document, std::vector<BlockId> scope = {})
      : Presented(std::move(document), std::move(scope)) {}
};

}  // namespace tavrendol::editor::testing
