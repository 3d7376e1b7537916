#pragma once
// Stamping: what a click of a creation tool (or the AddPort and AddText
// frames) makes at a world point, by the stamped tool kind.
// Blocks, areas and ports stamp at the grid point nearest the click; a pin
// stamps on the free slot under it; a text box where it was clicked. Each
// is followed by the tool that names the new thing, else its selection.

#include <cstdint>

#include "geom/pos2.hpp"
#include "tools/frame.hpp"
#include "tools/scripted_apply.hpp"

namespace tavrendol::tools::create {

// The grid point nearest to `at` (canvas units): each coordinate ÷ 15,
// halves away from zero, saturated to 32 bits (NaN gives 0), × 15.
geom::Pos2 snapped(geom::Pos2 at) noexcept;

// `kind` is a ToolKind byte as the action carried it, unchecked; the point
// may be anything a shell sends, NaN and infinities included.
ScriptedApply stamp(editor::drawing::Drawing& drawing, std::uint8_t kind, geom::Pos2 at);

}  // namespace tavrendol::tools::create
