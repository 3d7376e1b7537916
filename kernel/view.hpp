#pragma once
// What one frame hands back to the shell: the commands on offer, the panels'
// view models, the display list in screen pixels, the edit field to show over
// it, what to hand out or carry out, when to run the next frame, and the
// camera and selection the shell may want for its own chrome. The view owns
// everything it carries; the session keeps nothing the view took.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "kernel/chrome/ground.hpp"
#include "kernel/chrome/nav_tree.hpp"
#include "kernel/chrome/notices.hpp"
#include "kernel/chrome/overlay.hpp"
#include "kernel/chrome/reading.hpp"
#include "kernel/chrome/top_bar.hpp"
#include "kernel/event.hpp"
#include "kernel/handoff.hpp"
#include "paint/draw_op.hpp"
#include "paint/edit.hpp"
#include "paint/vantage.hpp"
#include "store/history/rows.hpp"
#include "tools/command.hpp"
#include "tools/effect.hpp"
#include "tools/tool.hpp"

namespace tavrendol::kernel {

struct View {
  tools::CommandSet commands;
  chrome::TopBar top_bar;
  // In screen pixels, with the identity later text events must name.
  std::optional<paint::EditField> edit_field;
  // Screen pixels, resolved colours, drawing order; without the text the
  // edit field covers.
  std::vector<paint::DrawOp> ops;
  // The points that the polylines and polygons of `ops` name by their runs.
  std::vector<geom::Pos2> points;
  chrome::Reading reading;
  // Shared with the views before it where the history did not change.
  store::history::Rows history_rows;
  chrome::NavTree nav_tree;
  std::vector<chrome::Notice> notices;
  std::string title;
  // Queued since the previous view.
  std::vector<Handoff> handoffs;
  // Requests only the shell can carry out, in the order they arose.
  std::vector<tools::Effect> effects;
  std::optional<std::string> landed;
  // Run the next frame after this delay (zero: at once); none: no further
  // frame is needed.
  std::optional<Duration> repaint;
  std::optional<chrome::Overlay> overlay;
  geom::Rect canvas;
  chrome::Ground ground;
  std::uint64_t selection_count = 0;
  std::optional<geom::Rect> selection_rect;  // screen pixels
  paint::Vantage camera;
  // The session authors nothing this frame.
  bool read_only = false;
  // The frame-rate diagnostics toggle, for the shell to act on.
  bool frame_rate = false;
  // The pointer shape the active tool asked for; 7 when it asked for none.
  std::uint8_t pointer_hint = 7;
  editor::model::ToolKind tool = editor::model::ToolKind::Select;
};

}  // namespace tavrendol::kernel
