// STAND-IN: see spatial_stand_in.hpp. Delete with it.

#include "editor/widget/spatial_stand_in.hpp"

namespace tavrendol::editor::widget::spatial {

std::vector<Entry> in_rect(const SpatialIndex& index, const geom::Rect& rect) {
  std::vector<Entry> out;
  for (const Entry& e : index.entries) {
    // Touching edges count as overlap: an entry ending at x=5 meets a rect starting at x=5.
    if (e.max.x >= rect.min.x && rect.max.x >= e.min.x && e.max.y >= rect.min.y && rect.max.y >= e.min.y)
      out.push_back(e);
  }
  return out;
}

}  // namespace tavrendol::editor::widget::spatial
