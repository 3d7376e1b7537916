#pragma once
// Editing one text of the diagram in place: a pin's name or tag, a pin's
// type, the title of a block or an area, a block's type label, a route's name
// shown by one of its labels, the content of a text box.
//
// Each frame an open tool asks the canvas for an edit field over its text,
// keyed by a field identity that the shell echoes back with its answer; the
// answer (commit, cancel, advance) arrives as the text outcome of a later
// frame and is the only moment the tool edits the document. A closed tool
// (no text yet) waits for a double click on the thing it edits. The text a
// state holds is the text the field opened with, shown again every frame
// until an answer arrives.
//
// Every maker gives none when the thing cannot be edited (missing, not shown
// in the scope, or its owner locked); every state is default-constructible
// (its closed or empty form), which is what a tool switch by kind builds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/id.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::create {

using doc::id::RouteLabelId;
using doc::id::TextId;

// A pin's name (tag false) or its tag (tag true).
struct RenamePin {
  std::optional<std::string> text;  // none: closed, waiting for a double click
  PinId pin;
  bool tag = false;

  static std::optional<RenamePin> new_with_anchor(const Drawing& drawing, PinId pin, bool tag);
  // The identity of the field this state shows.
  std::uint64_t field_key() const noexcept;
  friend bool operator==(const RenamePin&, const RenamePin&) = default;
};
std::optional<Transition> widget(RenamePin& tool, const Frame& frame);

// A pin's type name.
struct RetypePin {
  std::string text;
  PinId pin;

  static std::optional<RetypePin> new_with_anchor(const Drawing& drawing, PinId pin);
  std::uint64_t field_key() const noexcept;
  friend bool operator==(const RetypePin&, const RetypePin&) = default;
};
std::optional<Transition> widget(RetypePin& tool, const Frame& frame);

// The title of a block or an area.
struct RenameTitle {
  std::optional<std::string> text;  // none: closed, waiting for a double click
  ShapeKind kind = ShapeKind::Block;
  std::uint32_t id = 0;

  static std::optional<RenameTitle> new_with_shape(const Drawing& drawing, ShapeKind kind, std::uint32_t id);
  // To the rename-title tool when it can be made, else to the one-shape
  // selection of the shape.
  static Transition action(const Drawing& drawing, ShapeKind kind, std::uint32_t id);
  std::uint64_t field_key() const noexcept;
  friend bool operator==(const RenameTitle&, const RenameTitle&) = default;
};
std::optional<Transition> widget(RenameTitle& tool, const Frame& frame);

// A block's type label.
struct RenameBlockType {
  std::string text;
  BlockId block;

  static std::optional<RenameBlockType> new_with_rect(const Drawing& drawing, BlockId block);
  std::uint64_t field_key() const noexcept;
  friend bool operator==(const RenameBlockType&, const RenameBlockType&) = default;
};
std::optional<Transition> widget(RenameBlockType& tool, const Frame& frame);

// A route's name, edited over one of the route's labels.
struct RenameRoute {
  std::optional<std::string> text;  // none: closed, waiting for a double click
  geom::Rect field;                 // canvas units, fixed when the field opens
  RouteId route;
  RouteLabelId label;

  static std::optional<RenameRoute> new_with_route_and_label(const Drawing& drawing, RouteId route,
                                                             RouteLabelId label, const Style& style);
  std::uint64_t field_key() const noexcept;
  friend bool operator==(const RenameRoute&, const RenameRoute&) = default;
};
std::optional<Transition> widget(RenameRoute& tool, const Frame& frame);

// A text box's content.
struct EditTextBox {
  std::string text;
  geom::Pos2 position;    // the text's grid position × 15 (canvas units)
  TextId id;
  std::uint32_t width = 0;  // the box width in grid units; 0 for none

  static std::optional<EditTextBox> new_for(const Drawing& drawing, TextId id);
  std::uint64_t field_key() const noexcept;
  friend bool operator==(const EditTextBox&, const EditTextBox&) = default;
};
std::optional<Transition> widget(EditTextBox& tool, const Frame& frame);

}  // namespace tavrendol::tools::create
