#pragma once
// The headless driver's grid (build_scale(50) unless asked otherwise; scope
// [b1]) presented as an editor frame finds it: its courses laid, its spatial
// index cached, with the theme, a shaper and the easing a recording needs.
// Benchmarks of tools and painting start from it.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"
#include "editor/widget/spatial.hpp"
#include "paint/record.hpp"
#include "paint/theme.hpp"
#include "text/shaper.hpp"

namespace bench_support {

struct PresentedGrid {
  tavrendol::doc::Document head;
  tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(head);
  tavrendol::editor::present::Presentation presentation;
  tavrendol::editor::present::Gesture gesture;
  tavrendol::editor::widget::CachedIndex cache;
  std::vector<tavrendol::doc::BlockId> scope{tavrendol::doc::BlockId{1}};
  tavrendol::paint::Theme theme = tavrendol::paint::Theme::from_embedded();
  tavrendol::text::Shaper shaper{tavrendol::paint::FaceIndex::Roboto};
  tavrendol::paint::SharedEasing easing =
      std::make_shared<tavrendol::paint::Cell<tavrendol::paint::Easing>>();

  explicit PresentedGrid(std::size_t n = 50, tavrendol::editor::present::Gesture opened = {})
      : head(tavrendol::doc::fixtures::build_scale(n)), gesture(std::move(opened)) {
    cache.get(index, head, scope, presentation);
  }

  tavrendol::editor::drawing::Drawing drawing() {
    return tavrendol::editor::drawing::Drawing::make_indexed(head, index, scope, *cache.index, presentation,
                                                                     gesture);
  }
  // The whole scope at zoom 1: no canvas rectangle, no viewport.
  tavrendol::paint::Recording whole() {
    return tavrendol::paint::Recording(shaper, tavrendol::paint::Vantage{{0.0f, 0.0f}, 1.0f},
                                               tavrendol::geom::Pos2{0.0f, 0.0f}, theme.palette,
                                               tavrendol::paint::Tick{}, easing, std::nullopt);
  }
  // An 800 × 600 canvas at zoom 1 whose top left shows `top_left`, the
  // pointer where given.
  tavrendol::paint::Recording canvas(tavrendol::geom::Pos2 top_left,
                                             std::optional<tavrendol::geom::Pos2> pointer = std::nullopt) {
    return tavrendol::paint::Recording(
        shaper, tavrendol::paint::Vantage{{-top_left.x, -top_left.y}, 1.0f},
        tavrendol::geom::Rect{{0.0f, 0.0f}, {800.0f, 600.0f}}, theme.palette, tavrendol::paint::Tick{},
        easing, pointer);
  }
};

}  // namespace bench_support
