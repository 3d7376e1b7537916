/*
 * Table-driven checks of Block's segment tests against a 10 × 10 box and against blocks at the
 * 32-bit bounds. Each case carries a name, streamed into the failure message so that a failing row
 * can be told apart. The first test expects edge_crossing to clip a segment to the block, treating
 * a diagonal as the column at from.x, and blocks() to agree with it. The second expects hugs_wire
 * to find segments lying parallel to a side within a distance.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "router/block.hpp"

namespace tavrendol::router {
namespace block_cases {

// Its sides lie on x = 0, x = 10, y = 0 and y = 10.
constexpr Block BOX{0, 0, 10, 10};
// MAX − MIN is 2^32 − 1, more than a 32-bit coordinate can hold.
constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();

struct CrossingCase {
  const char* name;
  Point from;
  Point to;
  // Nullopt where the segment misses the block or only touches a side from outside, as the cases
  // ending on the left side or starting on the right side show.
  std::optional<std::pair<Point, Point>> part;
};

TEST(BlockEdgeCrossing, ClipsTheSegmentToTheBlockOrFindsNothing) {
  const CrossingCase cases[] = {
      {"row above the block", {-5, -1}, {15, -1}, std::nullopt},
      {"along the top row", {-5, 0}, {15, 0}, std::pair{Point{0, 0}, Point{10, 0}}},
      {"into the block from the right", {20, 5}, {5, 5}, std::pair{Point{5, 5}, Point{10, 5}}},
      {"ends on the left side", {-5, 5}, {0, 5}, std::nullopt},
      {"starts on the right side, going out", {10, 5}, {20, 5}, std::nullopt},
      {"one step in", {-5, 5}, {1, 5}, std::pair{Point{0, 5}, Point{1, 5}}},
      {"down the left side", {0, -5}, {0, 5}, std::pair{Point{0, 0}, Point{0, 5}}},
      {"column beside the block", {11, -5}, {11, 15}, std::nullopt},
      {"reaches the bottom corner row from below", {10, 20}, {10, 10}, std::nullopt},
      {"diagonal taken as a column at from.x", {5, -5}, {7, 20}, std::pair{Point{5, 0}, Point{5, 10}}},
      {"zero length inside", {5, 5}, {5, 5}, std::pair{Point{5, 5}, Point{5, 5}}},
  };
  for (const CrossingCase& c : cases) {
    EXPECT_EQ(BOX.edge_crossing(c.from, c.to), c.part) << c.name;
    // blocks() must hold exactly where edge_crossing finds a part.
    EXPECT_EQ(BOX.blocks(c.from, c.to), c.part.has_value()) << c.name;
  }
}

struct HugCase {
  const char* name;
  Block block;
  Point from;
  Point to;
  std::int32_t dist;
  bool hugs;
};

TEST(BlockHugsWire, FindsSegmentsAlongsideASideWithinTheDistance) {
  const HugCase cases[] = {
      {"column one step left", BOX, {-1, -5}, {-1, 5}, 1, true},
      {"column two steps left", BOX, {-2, -5}, {-2, 5}, 1, false},
      {"column two steps left, distance two", BOX, {-2, -5}, {-2, 5}, 2, true},
      {"column one step right", BOX, {11, 3}, {11, 4}, 1, true},
      {"column right, ending at the top row", BOX, {11, -5}, {11, 0}, 1, false},
      {"row one step above", BOX, {-5, -1}, {5, -1}, 1, true},
      {"row one step below", BOX, {0, 11}, {10, 11}, 1, true},
      {"row two steps below", BOX, {0, 12}, {10, 12}, 1, false},
      {"row inside the block", BOX, {2, 5}, {8, 5}, 1, false},
      {"zero length beside the side is a column", BOX, {-1, 5}, {-1, 5}, 1, true},
      {"diagonal never hugs", BOX, {-1, 0}, {11, 10}, 1, false},
      {"far apart at the 32-bit bounds", Block{MIN, 0, MIN, 10}, {MAX, -5}, {MAX, 5}, 1, false},
      {"beside a side on the lower bound", Block{MIN, 0, MIN + 4, 10}, {MIN + 5, -5}, {MIN + 5, 5}, 1, true},
  };
  // The column x = −2 lies two steps from the side x = 0, so it hugs at distance 2 but not at 1. A
  // column that only reaches the top row at its end does not hug.
  for (const HugCase& c : cases) EXPECT_EQ(c.block.hugs_wire(c.from, c.to, c.dist), c.hugs) << c.name;
}

}  // namespace
}  // namespace tavrendol::router
