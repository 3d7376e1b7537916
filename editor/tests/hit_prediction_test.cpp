// The layer scans of the hit queries (ports, icons) read the document the
// drawing shows: while a gesture's prediction has moved shapes, a drawing
// built with the head's spatial index must answer as one without it.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "editor/drawing/drawing.hpp"
#include "editor/tests/drawing_session.hpp"
#include "editor/tests/records.hpp"
#include "editor/tests/scope_fixture.hpp"
#include "editor/widget/hit_queries.hpp"
#include "editor/widget/spatial.hpp"

namespace tavrendol::editor::widget {
namespace hit_prediction_cases {

using doc::BlockId;
using doc::PinId;
using drawing::Drawing;
using geom::Pos2;
using namespace testing::shape_ids;

// A port p6 at grid (2, 40), 2 × 2, and a block b4 with an icon at canvas
// (30, 330), 20 × 20.
doc::Content port_and_icon() {
  doc::Content c;
  doc::Pin p;
  p.rect = {{2, 40}, {2, 2}};
  c.pins.emplace(PinId{6}, testing::shared(p));
  doc::Block b;
  b.rect = {{0, 0}, {6, 6}};
  b.icon.asset.bytes[0] = 1;
  b.icon.rect = testing::screen_rect(30, 330, 20, 20);
  c.blocks.emplace(BlockId{4}, testing::shared(b));
  return c;
}

struct Answers {
  std::optional<PinId> port;
  std::optional<BlockId> icon;
  friend bool operator==(const Answers&, const Answers&) = default;
};

TEST(HitPrediction, PortAndIconScansFollowTheShapesAPredictionMoved) {
  struct Case {
    const char* what;
    model::ShapeId moved;
    Pos2 port_at;  // where the port is asked for after the move
    Pos2 icon_at;  // where the icon is asked for after the move
    Answers expected;
  };
  const std::vector<Case> cases{
      {"a port moved 600 right", port_id(6), {645, 615}, {40, 340}, {PinId{6}, BlockId{4}}},
      {"a block moved 600 right carries its icon", block_id(4), {45, 615}, {640, 340}, {PinId{6}, BlockId{4}}},
  };
  for (const Case& k : cases) {
    edit_testing::Session s{doc::Document(port_and_icon())};
    SpatialIndex head_index;
    {
      Drawing d = s.drawing();
      head_index = SpatialIndex::from_drawing(d);
    }
    Answers scanned, indexed;
    {
      Drawing d = s.drawing();
      d.move_shape(k.moved, 600, 0);
      scanned = {port_at_pos(d, k.port_at), icon_at_pos(d, k.icon_at)};
    }
    {
      // The gesture's prediction stands; the index still describes the head.
      Drawing d = s.indexed(head_index);
      indexed = {port_at_pos(d, k.port_at), icon_at_pos(d, k.icon_at)};
    }
    EXPECT_EQ(scanned, k.expected) << k.what;
    EXPECT_EQ(indexed, k.expected) << k.what << ": the head's index hid what the prediction moved";
  }
}

}  // namespace hit_prediction_cases
}  // namespace tavrendol::editor::widget
