#pragma once
// Stamping: what a click of a creation tool (or the AddPort and AddText
// frames) makes at a world point, by the stamped tool kind.
// Until stamping is built, every stamp keeps the current tool.

#include <cstdint>

#include "geom/pos2.hpp"
#include "tools/frame.hpp"
#include "tools/scripted_apply.hpp"

namespace tavrendol::tools::stamp {

// `kind` is a ToolKind byte as the action carried it, unchecked; the point
// may be anything a shell sends, NaN and infinities included.
ScriptedApply stamp(Drawing& drawing, std::uint8_t kind, geom::Pos2 at);

}  // namespace tavrendol::tools::stamp
