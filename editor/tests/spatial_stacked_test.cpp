// Taking an entry out of the index walks every node whose box meets the
// entry's: entries stacked on one spot cost the whole stack each, so a
// commit that moves many of them would cost the square of the stack. The
// index then declines to follow and is built anew.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "editor/model/spatial_entry.hpp"
#include "editor/widget/spatial.hpp"

namespace tavrendol::editor::widget {
namespace spatial_stacked_cases {

using model::Entry;

TEST(SpatialStacked, AnIndexFollowsMovesUnlessTheyLeaveAStackOfOverlaps) {
  constexpr std::uint32_t COUNT = 4000;
  struct Case {
    const char* what;
    bool stacked;
    std::uint32_t moved;
    bool follows;
  };
  const Case cases[] = {
      {"a sixteenth of a spread-out scope", false, COUNT / 16, true},
      {"one block of a stack", true, 1, true},
      {"a sixteenth of a stack", true, COUNT / 16, false},
  };
  for (const Case& c : cases) {
    std::vector<Entry> entries;
    for (std::uint32_t id = 1; id <= COUNT; ++id) {
      const float x = c.stacked ? 0.0f : 150.0f * static_cast<float>(id % 64);
      const float y = c.stacked ? 0.0f : 150.0f * static_cast<float>(id / 64);
      entries.push_back(Entry{0, id, {x, y}, {x + 90.0f, y + 90.0f}});
    }
    SpatialIndex index(entries);
    std::vector<std::uint64_t> gone;
    std::vector<Entry> fresh;
    for (std::uint32_t id = 1; id <= c.moved; ++id) {
      gone.push_back(model::target(entries[id - 1]));
      Entry moved = entries[id - 1];
      moved.min.x += 15.0f;
      moved.max.x += 15.0f;
      fresh.push_back(moved);
    }
    EXPECT_EQ(index.replace(gone, fresh), c.follows) << c.what;
    // Followed or declined, the index holds one entry per target, and the
    // moved ones where they now stand only when it followed.
    EXPECT_EQ(index.size(), COUNT) << c.what;
    EXPECT_EQ(index.find(model::target(fresh.front())), c.follows ? fresh.front() : entries.front()) << c.what;
  }
}

}  // namespace spatial_stacked_cases
}  // namespace tavrendol::editor::widget
