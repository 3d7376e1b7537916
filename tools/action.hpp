#pragma once
// Everything the editor can be asked to do, by a tool, an offered command or
// the shell: one case per operation, numbered 0 to 38 by its place in
// `Action::Case`. The tools apply the editing and tool-switching ones
// against the drawing; the kernel applies the session-level ones.
//
// Argument bytes and codes are kept as they came: the shell's actions arrive
// unchecked, and whoever applies one decides what a byte naming nothing
// means (for the tools: nothing happens).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "doc/asset.hpp"
#include "doc/id.hpp"
#include "doc/rev.hpp"
#include "editor/model/deletable.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/palette.hpp"

namespace tavrendol::tools {

using doc::BlockId;
using doc::PinId;
using doc::RouteId;
using editor::model::Deletable;
using editor::model::ShapeId;
using editor::model::ShapeKind;

// What an edit target code names (the payload of EditTarget): codes 0-5 the
// title of the shape of that kind, then the words of blocks, pins and text
// boxes. Codes from 11 name nothing.
enum class EditTargetCode : std::uint32_t {
  BlockTitle = 0,
  PortTitle = 1,
  TextTitle = 2,
  AreaTitle = 3,
  ImageTitle = 4,
  IconTitle = 5,
  BlockType = 6,
  PinName = 7,
  PinType = 8,
  PinTag = 9,
  TextContent = 10,
};

// The records an accent is set on (SetAccent and the Accent request): 0
// block, 1 port, 2 route, 3 area, 4 text box.
enum class AccentTargetCode : std::uint32_t { Block = 0, Port = 1, Route = 2, Area = 3, Text = 4 };

namespace action {

// 0: the byte is a ToolKind, unchecked.
struct SwitchTool {
  std::uint8_t kind = 0;
  friend bool operator==(const SwitchTool&, const SwitchTool&) = default;
};
// 1: toggles the regional router's debug marks.
struct RouterDiagnostics {
  friend bool operator==(const RouterDiagnostics&, const RouterDiagnostics&) = default;
};
// 2: toggles the view's frame-rate flag.
struct FrameRateDiagnostics {
  friend bool operator==(const FrameRateDiagnostics&, const FrameRateDiagnostics&) = default;
};
// 3
struct LabelRoute {
  RouteId route;
  friend bool operator==(const LabelRoute&, const LabelRoute&) = default;
};
// 4: the code is an EditTargetCode, unchecked; the id names a record of the
// kind the code implies.
struct EditTarget {
  std::uint32_t code = 0;
  std::uint32_t id = 0;
  friend bool operator==(const EditTarget&, const EditTarget&) = default;
};
// 5: a ToolKind byte, unchecked, and a world point.
struct Stamp {
  std::uint8_t kind = 0;
  geom::Pos2 at;
  friend bool operator==(const Stamp&, const Stamp&) = default;
};
// 6
struct Delete {
  Deletable selection;
  friend bool operator==(const Delete&, const Delete&) = default;
};
// 7
struct CopyShapes {
  std::vector<ShapeId> shapes;
  friend bool operator==(const CopyShapes&, const CopyShapes&) = default;
};
// 8
struct CopyPins {
  std::vector<PinId> pins;
  friend bool operator==(const CopyPins&, const CopyPins&) = default;
};
// 9
struct CutShapes {
  std::vector<ShapeId> shapes;
  friend bool operator==(const CutShapes&, const CutShapes&) = default;
};
// 10
struct CutPins {
  std::vector<PinId> pins;
  friend bool operator==(const CutPins&, const CutPins&) = default;
};
// 11: `hide` 1 hides, 0 shows; any odd byte hides.
struct SetPinsTagHidden {
  std::uint8_t hide = 0;
  std::vector<PinId> pins;
  friend bool operator==(const SetPinsTagHidden&, const SetPinsTagHidden&) = default;
};
// 12: as 11, for one shape (only a port has a tag).
struct SetShapeTagHidden {
  std::uint8_t hide = 0;
  ShapeId shape;
  friend bool operator==(const SetShapeTagHidden&, const SetShapeTagHidden&) = default;
};
// 13: a block or a port.
struct FlipLeftRight {
  ShapeId shape;
  friend bool operator==(const FlipLeftRight&, const FlipLeftRight&) = default;
};
// 14
struct FlipUpDown {
  BlockId block;
  friend bool operator==(const FlipUpDown&, const FlipUpDown&) = default;
};
// 15: the locked state the command was offered for (0 unlocked, so "lock";
// 1 locked, so "unlock"). Acts only while the block still has that state.
struct LockPins {
  std::uint8_t offered = 0;
  BlockId block;
  friend bool operator==(const LockPins&, const LockPins&) = default;
};
// 16: clipboard text.
struct Paste {
  std::string text;
  friend bool operator==(const Paste&, const Paste&) = default;
};
// 17
struct ExpandBlock {
  BlockId block;
  friend bool operator==(const ExpandBlock&, const ExpandBlock&) = default;
};
// 18: 0 in, 1 out.
struct Zoom {
  std::uint8_t out = 0;
  friend bool operator==(const Zoom&, const Zoom&) = default;
};
// 19: a whole block path, outermost first.
struct SetPath {
  std::vector<BlockId> path;
  friend bool operator==(const SetPath&, const SetPath&) = default;
};
// 20: `has_role` 1 sets accent `role` (0-7), 0 clears the accent; the target
// is an AccentTargetCode, unchecked.
struct SetAccent {
  std::uint8_t has_role = 0;
  std::uint8_t role = 0;
  std::uint32_t target = 0;
  std::uint32_t id = 0;
  friend bool operator==(const SetAccent&, const SetAccent&) = default;
};
// 21: a PinDir byte: 0 input, 1 in-out, 2 output.
struct SetPinsKind {
  std::uint8_t dir = 0;
  std::vector<PinId> pins;
  friend bool operator==(const SetPinsKind&, const SetPinsKind&) = default;
};
// 22
struct GoUp {
  friend bool operator==(const GoUp&, const GoUp&) = default;
};
// 23
struct Acknowledge {
  std::uint64_t notice = 0;
  friend bool operator==(const Acknowledge&, const Acknowledge&) = default;
};
// 24: a world rectangle.
struct FitToRect {
  geom::Rect rect;
  friend bool operator==(const FitToRect&, const FitToRect&) = default;
};
// 25: `extend` 1 toggles the block in the current selection.
struct NavSelect {
  std::uint8_t extend = 0;
  BlockId block;
  friend bool operator==(const NavSelect&, const NavSelect&) = default;
};
// 26
struct Undo {
  friend bool operator==(const Undo&, const Undo&) = default;
};
// 27
struct Redo {
  friend bool operator==(const Redo&, const Redo&) = default;
};
// 28: grid steps.
struct Nudge {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  friend bool operator==(const Nudge&, const Nudge&) = default;
};
// 29
struct FitContent {
  friend bool operator==(const FitContent&, const FitContent&) = default;
};
// 30: format 0 SVG, 1 PNG, 2 PDF. SVG and PNG export only the listed shapes
// when there is a list, the scope on view otherwise; PDF always exports the
// whole diagram.
struct Export {
  std::uint8_t format = 0;
  std::optional<std::vector<ShapeId>> shapes;
  friend bool operator==(const Export&, const Export&) = default;
};
// 31: the shell's answer to AddIcon.
struct SetIcon {
  BlockId block;
  doc::Asset asset;
  friend bool operator==(const SetIcon& a, const SetIcon& b) {
    return a.block == b.block && a.asset.hash() == b.asset.hash();
  }
};
// 32: the shell's answer to AddImage.
struct PlaceImage {
  doc::Asset asset;
  friend bool operator==(const PlaceImage& a, const PlaceImage& b) { return a.asset.hash() == b.asset.hash(); }
};
// 33
struct Reroute {
  RouteId route;
  friend bool operator==(const Reroute&, const Reroute&) = default;
};
// 34
struct RerouteBlock {
  BlockId block;
  friend bool operator==(const RerouteBlock&, const RerouteBlock&) = default;
};
// 35
struct ViewRev {
  doc::Rev rev;
  friend bool operator==(const ViewRev&, const ViewRev&) = default;
};
// 36
struct ViewHead {
  friend bool operator==(const ViewHead&, const ViewHead&) = default;
};
// 37
struct PaintIn {
  paint::Palette palette;
  friend bool operator==(const PaintIn& a, const PaintIn& b) {
    return a.palette.dark == b.palette.dark && a.palette.colors == b.palette.colors;
  }
};
// 38: `remove` 1 removes the tag, 0 adds it.
struct TagRev {
  std::uint8_t remove = 0;
  doc::Rev rev;
  std::string tag;
  friend bool operator==(const TagRev&, const TagRev&) = default;
};

}  // namespace action

struct Action {
  // The operation number is the index in this list.
  using Case = std::variant<action::SwitchTool, action::RouterDiagnostics, action::FrameRateDiagnostics,
                            action::LabelRoute, action::EditTarget, action::Stamp, action::Delete, action::CopyShapes,
                            action::CopyPins, action::CutShapes, action::CutPins, action::SetPinsTagHidden,
                            action::SetShapeTagHidden, action::FlipLeftRight, action::FlipUpDown, action::LockPins,
                            action::Paste, action::ExpandBlock, action::Zoom, action::SetPath, action::SetAccent,
                            action::SetPinsKind, action::GoUp, action::Acknowledge, action::FitToRect,
                            action::NavSelect, action::Undo, action::Redo, action::Nudge, action::FitContent,
                            action::Export, action::SetIcon, action::PlaceImage, action::Reroute,
                            action::RerouteBlock, action::ViewRev, action::ViewHead, action::PaintIn, action::TagRev>;
  Case value;

  Action() = default;
  template <class C>
    requires std::is_constructible_v<Case, C&&> && (!std::is_same_v<std::remove_cvref_t<C>, Action>)
  Action(C&& c) : value(std::forward<C>(c)) {}  // NOLINT: every case is an action

  // 0 to 38.
  std::uint8_t op() const noexcept { return static_cast<std::uint8_t>(value.index()); }
  // The one-byte argument; 0 for operations that take none.
  std::uint8_t argument() const noexcept;

  friend bool operator==(const Action&, const Action&) = default;
};

inline constexpr std::uint8_t ACTION_OP_COUNT = 39;
static_assert(std::variant_size_v<Action::Case> == ACTION_OP_COUNT);

// The operation's name ("SwitchTool", "Paste", …), for log and error texts.
std::string_view name(const Action& action) noexcept;
std::string_view action_op_name(std::uint8_t op) noexcept;

}  // namespace tavrendol::tools
