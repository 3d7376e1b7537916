// STAND-IN for the routing widgets' `ride`: delete this file when riding
// wires land with the real definition. It settles nothing: it appends no
// operation and answers the area the written shapes occupied before the
// gesture (none when nothing written is given, or nothing written had an
// area).

#include <algorithm>

#include "editor/drawing/services.hpp"

namespace tavrendol::editor::widget::routing {

std::optional<geom::Rect> ride(View, ScopePath, const presentation::Presentation&,
                               std::optional<WrittenGesture> written, doc::commit::CommitBuilder&) {
  if (!written || written->before.empty()) return std::nullopt;
  geom::Rect area = written->before.front();
  for (const geom::Rect& r : written->before.subspan(1)) {
    area.min.x = std::min(area.min.x, r.min.x);
    area.min.y = std::min(area.min.y, r.min.y);
    area.max.x = std::max(area.max.x, r.max.x);
    area.max.y = std::max(area.max.y, r.max.y);
  }
  return area;
}

}  // namespace tavrendol::editor::widget::routing
