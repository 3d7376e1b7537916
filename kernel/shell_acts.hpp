#pragma once
// The session's side of the requests the tools hand back that are not about
// history or export: pasting clipboard text, nudging the selection, zooming
// by a step, handing copied clipboard text to the shell, and placing a
// picked icon or image.
//
// Each one that edits the document does so in a fresh gesture of its own
// ("Paste", "Nudge", or the name the request came under), sealed and
// submitted at once, so it is one history entry; a read-only session authors
// nothing but still switches tools as it would otherwise. Unparsable
// clipboard text, refused assets and invalid images end quietly (an invalid
// image with an ERROR event).

#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/asset.hpp"
#include "doc/id.hpp"
#include "editor/edit/clipboard.hpp"
#include "geom/pos2.hpp"
#include "kernel/session.hpp"

namespace tavrendol::kernel {

inline constexpr std::string_view DISPATCH_TARGET = "tavrendol_kernel::dispatch";

// Where pasted and placed things go (world point): the last hover, else the
// last click, else the middle of a valid canvas, else the canvas origin.
geom::Pos2 paste_point(const Session& session);

// Pastes a shape snapshot at the paste point and selects what landed, or a
// pins snapshot onto the one selected block (else as ports of the scope).
void paste(Session& session, std::string_view text);

// Moves the selection by whole grid steps: shapes both ways, pins by slots
// and only vertically, a route not at all. The tool stays.
void nudge_selection(Session& session, std::int32_t dx, std::int32_t dy);

// Zooms in by 1.25 (out by 0.8) about the pointer when it is over the
// canvas, else about the canvas centre.
void zoom(Session& session, bool out);

// Hands the copied clipboard's text to the shell.
void copied(Session& session, const std::optional<editor::edit::Clipboard>& clipboard);

// Sets the block's icon and selects the icon; a refused asset selects the
// block.
void set_icon(Session& session, doc::BlockId block, const doc::Asset& asset,
              std::string_view name);

// Places the image centred on the paste point and selects it.
void place_picked_image(Session& session, const doc::Asset& asset, std::string_view name);

}  // namespace tavrendol::kernel
