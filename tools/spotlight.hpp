#pragma once
// The spotlight: after an undo, a redo or a revision view, a rounded ring
// around the region of the diagram that the walked change touched, at full
// strength for one second and then fading out over half a second. This file
// holds the ring's state (`Spotlighter`), how the region is worked out from
// what a revision touched (`worked`, `route_region`), the strength curve
// (`strength`) and the per-frame drawing (`Spotlighter::ring`).
//
// The ring runs on the recording's clock only: it ages whether it is drawn
// or not, so navigating away and back shows the rest of the animation.

#include <optional>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "editor/present/presentation.hpp"
#include "geom/grid_rect.hpp"
#include "paint/easing.hpp"
#include "paint/record.hpp"
#include "paint/theme/style.hpp"
#include "store/worked/worked.hpp"

namespace tavrendol::tools {

using Duration = paint::Duration;
using FrameStyle = paint::theme::Style<paint::Recording>;

// The ring of one walked change.
struct Lit {
  std::optional<doc::BlockId> scope;  // none: the top level
  geom::GridRect region;
  Duration start{0};  // frame time it was set at
  friend bool operator==(const Lit&, const Lit&) = default;
};

struct Spotlighter {
  std::optional<Lit> lit;  // none: off

  bool is_on() const noexcept { return lit.has_value(); }

  // Draws this frame's ring when its scope is the shown one, asks for the
  // frame at which the fade starts (or for every frame while it fades), and
  // switches off once the fade is over.
  void ring(const std::optional<doc::BlockId>& shown, const FrameStyle& style);

  friend bool operator==(const Spotlighter&, const Spotlighter&) = default;
};

// Whether the spotlight is still on after `elapsed`, and its strength: 1.0
// for the first second, then down by 2 per second until 1.5 s.
struct Strength {
  bool active = false;
  float strength = 0.0f;
  friend bool operator==(const Strength&, const Strength&) = default;
};
Strength strength(Duration elapsed) noexcept;

// The spotlight of a walked step, off when nothing it touched in its scope
// has a region. Records are looked up in the document before the step
// first, so that what the step moved rings where it was. The start time is
// left at zero for the caller to set.
Spotlighter worked(const doc::Document& before, const doc::Document& after,
                   const editor::present::Presentation& presentation, const store::worked::Worked& worked);

// The grid region a route covers: its presented course when there is one,
// else its pins' anchor points and its waypoints.
std::optional<geom::GridRect> route_region(const doc::Document& before,
                                           const doc::Document& after,
                                           const editor::present::Presentation& presentation,
                                           doc::RouteId route);

}  // namespace tavrendol::tools
