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
  // `count` blocks (identifiers from 100) with their top left corners at
  // random in [x0, x1] × [y0, y1], 2 to 8 units a side, some overlapping,
  // each with one to three pins on alternate sides; answers the pins'
  // identifiers in the order placed. `pick(lo, hi)` draws from [lo, hi].
  template <class Pick>
  std::vector<std::uint32_t> random_blocks(Pick& pick, int count, int x0, int x1, int y0, int y1) {
    std::vector<std::uint32_t> pins;
    for (int b = 0; b < count; ++b) {
      const auto id = static_cast<std::uint32_t>(100 + b);
      block(id, pick(x0, x1), pick(y0, y1), static_cast<std::uint32_t>(pick(2, 8)),
            static_cast<std::uint32_t>(pick(2, 8)));
      for (int p = 0; p < pick(1, 3); ++p) {
        const auto pin_id = static_cast<std::uint32_t>(1000 + 10 * b + p);
        pin(pin_id, id, p % 2 == 0 ? PinSide::East : PinSide::West, static_cast<std::uint32_t>(p / 2));
        pins.push_back(pin_id);
      }
    }
    return pins;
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
