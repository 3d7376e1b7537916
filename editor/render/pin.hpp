#pragma once
// A block's pin as drawn: its stub reaching 15 outward from the block's edge
// with an arrowhead by its direction, its name and type labels 7.5 inside the
// edge, and its tag outside the edge above the stub; and the placeholders of
// a pin that lacks a name, a type or a tag. A West pin stands on the left
// edge; an East pin mirrors it on the right.
//
// Drawing order is part of the output: stub, arrowhead, labels, tag.

#include <cstdint>
#include <optional>

#include "doc/block_model.hpp"
#include "doc/values.hpp"
#include "editor/model/style.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/theme.hpp"

namespace tavrendol::editor::render {

// The stub: from just outside the edge to 15 outside it, 1.7 wide.
inline constexpr float STUB_GAP = 0.5f;
inline constexpr float STUB_LENGTH = 15.0f;
inline constexpr float STUB_WIDTH = 1.7f;
// The arrowhead: its length along the stub and the half width of its base.
inline constexpr float ARROW_LENGTH = 6.0f;
inline constexpr float ARROW_HALF_WIDTH = 3.3f;
// The labels stand this far inside the edge.
inline constexpr float LABEL_INSET = 7.5f;
// The tag: this far outside the edge, its centre this far above the pin line.
inline constexpr float TAG_OUTSET = 3.75f;
inline constexpr float TAG_RISE = 9.45f;

inline constexpr std::string_view ADD_TAG = "+tag";

// One pin of the block whose rectangle is `shape`, its line moved by `dy`
// (a dragged pin), on `side` when given (else its own), its stub and
// arrowhead in the accent of highlight index `accent` (PinStem without one).
void draw_pin(const geom::Rect& shape, const doc::Pin& pin, float dy,
              std::optional<doc::PinSide> side, std::optional<std::uint8_t> accent, const model::Style& style);

// What draw_pin records for the pin, counted without drawing it: the stub,
// the arrowhead of a directed pin (three points), a label for each of the
// name's and the type's first lines that is not empty, and the tag unless it
// is hidden or empty.
paint::Room pin_room(const doc::Pin& pin) noexcept;

// A stub segment and the arrowhead of its direction: an Input's points into
// the shape at `from`, an Output's points away with its base at `from`.
void draw_pin_stub(doc::PinDir dir, paint::Role role, const model::Style& style, geom::Pos2 from,
                   geom::Pos2 to, float width);

// A filled triangle with its tip at `tip` pointing along `direction`.
void draw_arrowhead(paint::Role role, const model::Style& style, geom::Pos2 tip, geom::Vec2 direction);

// "Add name", "Add type" and "+tag" where the pin lacks them (a hidden tag
// wants none), on the pin's own side.
void draw_pin_placeholders(const geom::Rect& shape, const doc::Pin& pin, const model::Style& style);

}  // namespace tavrendol::editor::render
