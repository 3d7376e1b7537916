/*
 * Checks where block labels are placed on a 150 × 90 block rectangle. The type label sits at the
 * left edge plus its offset and the title at the horizontal centre plus its offset, while the
 * label's side picks the row and the vertical anchor. clamp_label_offset must keep a label of a
 * given width inside the rectangle for each alignment. The clamped placement helpers use that
 * clamped offset; the plain ones do not. LabelView::of must copy a stored label, narrowing its
 * offset to float.
 */
#include <gtest/gtest.h>

#include <limits>

#include "editor/model/layout.hpp"
#include "editor/tests/records.hpp"

namespace tavrendol::editor::model {
namespace layout_cases {

using doc::LabelSide;
using geom::Rect;
using paint::Anchor;
using paint::HAlign;
using paint::VAlign;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

const Rect BLOCK{{0, 0}, {150, 90}};

TEST(Layout, LabelRowsBySideForTitleAndType) {
  // Top anchors the label's bottom on the top edge at y 0, so the label sits above the block;
  // Bottom anchors its top on y 90; Center uses the middle, 45.
  const struct {
    LabelSide side;
    float y;
    VAlign vertical;
  } rows[] = {
      {LabelSide::Top, 0, VAlign::Bottom},
      {LabelSide::Center, 45, VAlign::Middle},
      {LabelSide::Bottom, 90, VAlign::Top},
  };
  for (const auto& r : rows) {
    const LabelView label{"adder", 10.0f, r.side, false};
    EXPECT_EQ(block_type_position(BLOCK, label), (Placement{{10, r.y}, Anchor{HAlign::Start, r.vertical}}));
    EXPECT_EQ(block_title_position(BLOCK, label), (Placement{{85, r.y}, Anchor{HAlign::Centre, r.vertical}}));
  }
}

// A 50 wide label in the 150 wide block leaves 100 free: start keeps [0, 100], centre [-50, 50]
// and end [-100, 0]. A label wider than the block, a NaN offset or a NaN width gives 0.
TEST(Layout, ClampLabelOffsetKeepsTheLabelInside) {
  const struct {
    const char* name;
    HAlign h;
    float width;
    float offset;
    float kept;
  } cases[] = {
      {"start: [0, free]", HAlign::Start, 50, 120, 100},
      {"start: no negative offset", HAlign::Start, 50, -5, 0},
      {"centre: [−free/2, free/2]", HAlign::Centre, 50, -70, -50},
      {"centre: inside stays", HAlign::Centre, 50, 20, 20},
      {"end: [−free, 0]", HAlign::End, 50, 30, 0},
      {"end: lower bound", HAlign::End, 50, -130, -100},
      {"wider than the rectangle: 0 at start", HAlign::Start, 200, 40, 0},
      {"wider than the rectangle: 0 at centre", HAlign::Centre, 200, 40, 0},
      {"wider than the rectangle: 0 at end", HAlign::End, 200, -40, 0},
      {"NaN offset never escapes", HAlign::Start, 50, NaN, 0},
      {"NaN width counts as no room", HAlign::Start, NaN, 40, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(clamp_label_offset(BLOCK, c.h, c.width, c.offset), c.kept) << c.name;
}

TEST(Layout, ClampedPositionsUseTheClampedOffset) {
  // Here 200 is the offset and 50 the label width, so 100 is free. At start the offset clamps to
  // 100, putting the type at x 100; centred it clamps to 50, putting the title at 75 + 50 = 125.
  const LabelView label{"adder", 200.0f, LabelSide::Bottom, false};
  EXPECT_EQ(clamped_block_type_position(BLOCK, label, 50),
            (Placement{{100, 90}, Anchor{HAlign::Start, VAlign::Top}}));
  EXPECT_EQ(clamped_block_title_position(BLOCK, label, 50),
            (Placement{{125, 90}, Anchor{HAlign::Centre, VAlign::Top}}));
  EXPECT_EQ(block_title_position(BLOCK, label).pos.x, 275) << "the unclamped form keeps the offset";
}

TEST(Layout, LabelViewNarrowsTheStoredOffset) {
  doc::Label stored;
  stored.name = "t";
  stored.offset = testing::px(-7.25);
  stored.side = LabelSide::Center;
  stored.hidden = true;
  // The offset stored through testing::px must come back as the float of the same value.
  const LabelView view = LabelView::of(stored);
  EXPECT_EQ(view.text, "t");
  EXPECT_EQ(view.offset, -7.25f);
  EXPECT_EQ(view.side, LabelSide::Center);
  EXPECT_TRUE(view.hidden);
}

}  // namespace
}  // namespace tavrendol::editor::model
