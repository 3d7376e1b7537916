#pragma once
// The kernel frame: one call per shell frame. It folds the batch into the
// session, draws the canvas into a fresh recording while the active tool
// reacts to the pointer, dispatches what the tool and the shell asked for,
// records the undo history and builds the panels' view models.
//
// Sections: the frame (`kernel`); the canvas frame, which opens and ends the
// frame's one gesture around the tool; fit-to-content measuring; the router
// diagnostics marks.
//
// Order matters and is fixed: a pending fit runs before the canvas recording
// reads the camera; the highlight ring is drawn before the tool; acts run
// before the tool's transition; act effects come before an owed rename.

#include <optional>
#include <span>
#include <vector>

#include "editor/model/style.hpp"
#include "geom/rect.hpp"
#include "kernel/event.hpp"
#include "kernel/session.hpp"
#include "kernel/view.hpp"
#include "paint/interaction.hpp"
#include "paint/record.hpp"
#include "paint/text.hpp"
#include "router/debug_mark.hpp"
#include "tools/transition.hpp"

namespace tavrendol::kernel {

inline constexpr std::string_view TARGET = "tavrendol_kernel";
inline constexpr std::string_view FRAME_TARGET = "tavrendol_kernel::frame";

// What the canvas frame hands back.
struct Framed {
  std::optional<tools::Transition> transition;
  std::optional<geom::Rect> selection_rect;  // screen pixels
};

// One frame over the session. Nothing fails: storage refusals are logged
// where they occur.
View kernel(Session& session, std::vector<Event> events, paint::TextLayout& text);

// A recording of the session as it stands: palette, camera, shared
// animations, pointer, clock and canvas rectangle, with empty output.
paint::Recording frame_recording(const Session& session, paint::TextLayout& text);

// The active tool's frame inside one gesture, drawn into `recording`.
Framed canvas_frame(Session& session, const paint::Interaction& interaction,
                    paint::Recording& recording);

// The plain scene's bounds in canvas units, texts laid out through the
// recording; none when nothing is drawn. Opens no gesture.
std::optional<geom::Rect> content_bounds(Session& session, paint::Recording& recording);

// The router's diagnostics marks in the DebugMark role.
void draw_debug_marks(const editor::model::Style& style, std::span<const router::RouterDebugMark> marks);

}  // namespace tavrendol::kernel
