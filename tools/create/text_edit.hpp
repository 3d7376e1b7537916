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
#include "paint/canvas.hpp"
#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::create {

// A pin's name (tag false) or its tag (tag true).
struct RenamePin {
  std::optional<std::string> text;  // none: closed, waiting for a double click
  doc::PinId pin;
  bool tag = false;

  static std::optional<RenamePin> new_with_anchor(const editor::drawing::DrawingView& drawing, doc::PinId pin, bool tag);
  // The identity of the field this state shows.
  std::uint64_t field_key() const noexcept;
  friend bool operator==(const RenamePin&, const RenamePin&) = default;
};
std::optional<Transition> widget(RenamePin& tool, const Frame& frame);

// A pin's type name.
struct RetypePin {
  std::string text;
  doc::PinId pin;

  static std::optional<RetypePin> new_with_anchor(const editor::drawing::DrawingView& drawing, doc::PinId pin);
  std::uint64_t field_key() const noexcept;
  friend bool operator==(const RetypePin&, const RetypePin&) = default;
};
std::optional<Transition> widget(RetypePin& tool, const Frame& frame);

// The title of a block or an area.
struct RenameTitle {
  std::optional<std::string> text;  // none: closed, waiting for a double click
  editor::model::ShapeKind kind = editor::model::ShapeKind::Block;
  std::uint32_t id = 0;

  static std::optional<RenameTitle> new_with_shape(const editor::drawing::DrawingView& drawing,
                                                   editor::model::ShapeKind kind, std::uint32_t id);
  // To the rename-title tool when it can be made, else to the one-shape
  // selection of the shape.
  static Transition action(const editor::drawing::DrawingView& drawing, editor::model::ShapeKind kind, std::uint32_t id);
  std::uint64_t field_key() const noexcept;
  friend bool operator==(const RenameTitle&, const RenameTitle&) = default;
};
std::optional<Transition> widget(RenameTitle& tool, const Frame& frame);

// A block's type label.
struct RenameBlockType {
  std::string text;
  doc::BlockId block;

  static std::optional<RenameBlockType> new_with_rect(const editor::drawing::DrawingView& drawing, doc::BlockId block);
  std::uint64_t field_key() const noexcept;
  friend bool operator==(const RenameBlockType&, const RenameBlockType&) = default;
};
std::optional<Transition> widget(RenameBlockType& tool, const Frame& frame);

// A route's name, edited over one of the route's labels.
struct RenameRoute {
  std::optional<std::string> text;  // none: closed, waiting for a double click
  geom::Rect field;                 // canvas units, fixed when the field opens
  doc::RouteId route;
  doc::RouteLabelId label;

  static std::optional<RenameRoute> new_with_route_and_label(const editor::drawing::DrawingView& drawing,
                                                             doc::RouteId route, doc::RouteLabelId label,
                                                             const editor::model::Style& style);
  std::uint64_t field_key() const noexcept;
  friend bool operator==(const RenameRoute&, const RenameRoute&) = default;
};
std::optional<Transition> widget(RenameRoute& tool, const Frame& frame);

// A text box's content.
struct EditTextBox {
  std::string text;
  geom::Pos2 position;    // the text's grid position × 15 (canvas units)
  doc::TextId id;
  std::uint32_t width = 0;  // the box width in grid units; 0 for none

  static std::optional<EditTextBox> new_for(const editor::drawing::DrawingView& drawing, doc::TextId id);
  std::uint64_t field_key() const noexcept;
  friend bool operator==(const EditTextBox&, const EditTextBox&) = default;
};
std::optional<Transition> widget(EditTextBox& tool, const Frame& frame);

// The field an open tool asks the canvas for this frame: its identity,
// text, placeholder, limit, font, colours, and the rectangle (canvas units)
// and anchor it is placed against. None for a closed tool, or when the thing
// it edits is gone from the scope.
std::optional<paint::EditText> edit_field(const RenamePin& tool, const editor::drawing::DrawingView& drawing,
                                          const editor::model::Style& style);
std::optional<paint::EditText> edit_field(const RetypePin& tool, const editor::drawing::DrawingView& drawing,
                                          const editor::model::Style& style);
std::optional<paint::EditText> edit_field(const RenameTitle& tool, const editor::drawing::DrawingView& drawing,
                                          const editor::model::Style& style);
std::optional<paint::EditText> edit_field(const RenameBlockType& tool, const editor::drawing::DrawingView& drawing,
                                          const editor::model::Style& style);
std::optional<paint::EditText> edit_field(const RenameRoute& tool, const editor::drawing::DrawingView& drawing,
                                          const editor::model::Style& style);
std::optional<paint::EditText> edit_field(const EditTextBox& tool, const editor::drawing::DrawingView& drawing,
                                          const editor::model::Style& style);

// The named edits the field tools author when an answer keeps a text.
namespace rename_pin {
// A tag goes to the pin's tag; a name to the pin's name, with the label
// width fitted to the new name.
void commit_pin(editor::drawing::Drawing& drawing, doc::PinId pin, bool tag, std::string_view text);
}  // namespace rename_pin
namespace retype_pin {
void commit_type(editor::drawing::Drawing& drawing, doc::PinId pin, std::string_view text);
}  // namespace retype_pin
namespace rename_title {
void commit_title(editor::drawing::Drawing& drawing, editor::model::ShapeKind kind, std::uint32_t id,
                  std::string_view text);
}  // namespace rename_title
namespace rename_block_type {
void commit_type(editor::drawing::Drawing& drawing, doc::BlockId block, std::string_view text);
}  // namespace rename_block_type

// What each field shows besides its text (canvas units for sizes).
namespace field {
inline constexpr std::size_t NAME_LIMIT = 32;
inline constexpr std::size_t TAG_LIMIT = 8;
inline constexpr std::size_t TEXT_BOX_LIMIT = 2000;
inline constexpr float PIN_FIELD_HEIGHT = 20.25f;
inline constexpr float TYPE_FIELD_HEIGHT = 18.9f;
inline constexpr float CAPTION_FIELD_HEIGHT = 22.5f;
// A field is as wide as its text and a padding, and never narrower than a
// least width; a pin's name and tag fields are twice that wide. A route
// label's field is as wide as a caption's.
inline constexpr float PIN_FIELD_PADDING = 10.0f;
inline constexpr float PIN_FIELD_LEAST_WIDTH = 20.0f;
inline constexpr float TYPE_FIELD_PADDING = 30.0f;
inline constexpr float TYPE_FIELD_LEAST_WIDTH = 60.0f;
inline constexpr float CAPTION_FIELD_PADDING = 10.0f;
inline constexpr float CAPTION_FIELD_LEAST_WIDTH = 60.0f;
// A route's field stands over its label: from 20.625 to 2.625 above the
// label's point on the course.
inline constexpr float ROUTE_FIELD_TOP = 20.625f;
inline constexpr float ROUTE_FIELD_BOTTOM = 2.625f;
}  // namespace field

// The wrap width of a text box's field: min(15·w − 8 (at least 0), 132·w0)
// for a box w grid units wide (0: no width set, 132·w0), where w0 is the
// width of "0" in the text box font.
float text_box_wrap_width(std::uint32_t box_width, float zero_width) noexcept;

}  // namespace tavrendol::tools::create
