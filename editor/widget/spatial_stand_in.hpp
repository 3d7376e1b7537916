#pragma once
// STAND-IN for the scene's spatial index: delete this file and
// spatial_stand_in.cpp when the scene lands its own `SpatialIndex` and
// `in_rect`. Until then an index is a plain list of entries searched one by
// one, which is what tests and benchmarks build by hand.

#include <vector>

#include "editor/drawing/services.hpp"

namespace tavrendol::editor::widget::spatial {

struct SpatialIndex {
  std::vector<Entry> entries;
};

}  // namespace tavrendol::editor::widget::spatial
