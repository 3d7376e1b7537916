#pragma once
// The drawing: the authoring handle through which the tools, the kernel and
// the router write the diagram. It is a drawing view (everything read goes
// through the view it extends) that also holds, for one frame or one
// dispatch, the session's presentation and open gesture, both exclusively,
// and owns the previews of the tool at work.
//
// Sections: construction; previews; presenting (present.cpp); the named
// edits: the frame every one of them is authored through; creating records
// (create_edits.cpp); words, accents and captions (word_edits.cpp); pins
// (pin_edits.cpp); blocks, shapes and deleting (shape_edits.cpp); moving and
// trimming wire approaches (movement.cpp).
//
// Contract: as the view's; an edit authored through the gesture invalidates
// everything read before it.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/extent.hpp"
#include "doc/fold_error.hpp"
#include "editor/drawing/drawing_view.hpp"
#include "editor/edit/assets.hpp"
#include "editor/edit/create.hpp"
#include "editor/model/deletable.hpp"
#include "editor/model/style.hpp"
#include "editor/present/edit_names.hpp"

namespace tavrendol::editor::drawing {

// The records whose accent `set_role` sets, in the order the tools number
// them. They meet the naming edits' accent targets by kind.
enum class RoleTarget : std::uint8_t { Block, Pin, Route, Area, Text };

class Drawing : public DrawingView {
 public:
  // A drawing without spatial index. The index must be the head's; the
  // presentation is brought up to the view first.
  static Drawing make(const doc::Document& document, const doc::DocIndex& index, ScopePath scope_path,
                      present::Presentation& presentation, present::Gesture& gesture);
  // With the scope's spatial index, built for this scope and document.
  static Drawing make_indexed(const doc::Document& document, const doc::DocIndex& index, ScopePath scope_path,
                              const widget::SpatialIndex& spatial, present::Presentation& presentation,
                              present::Gesture& gesture);

  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;
  Drawing(Drawing&& other) noexcept;
  Drawing& operator=(Drawing&&) = delete;
  ~Drawing();

  // --- the held state --------------------------------------------------------
  using DrawingView::presentation;
  present::Presentation& presentation() noexcept { return *held_presentation_; }
  present::Gesture& gesture() noexcept { return *held_gesture_; }
  const present::Gesture& gesture() const noexcept { return *held_gesture_; }

  // --- previews --------------------------------------------------------------
  // Replaces the previews; a block's icon follows its block's preview.
  void preview_shapes(std::span<const PreviewShape> previews);
  // Replaces the routes that a route preview re-solved.
  void preview_routes(std::vector<doc::RouteId> routes) { preview_routes_ = std::move(routes); }

  // --- presenting ------------------------------------------------------------
  // Measures the text boxes of the scope whose cached size is stale.
  void refresh_text_extents(const model::Style& style);

  // --- the frame of every named edit -----------------------------------------
  // A named edit builds its arguments, mints the identifiers of new records
  // with `mint` first, then authors one step with `author`. A minted
  // identifier stays used even when the step is withheld or declined, so a
  // method that mints answers its identifier either way.

  // The next identifier of kind K, taken from the gesture's counters after
  // raising them to the prediction's (or the head's) allocator.
  template <class K>
  doc::Id<K> mint() {
    return held_gesture_->mint<K>(head());
  }
  // Authors `step(view, builder)` (or `step(document, builder)`) through the
  // gesture under the edit's name, against this drawing's head. Whether the
  // gesture kept the step's operations.
  template <class Step>
  bool author(present::EditName edit, Step&& step) {
    return held_gesture_->author(head(), head_index(), present::edit_name(edit), std::forward<Step>(step));
  }
  // The same for an edit that places records where the user points, judged
  // before anything is kept: when a record it makes, or a value it sets,
  // lies outside the document's extent, the step appends nothing and the
  // user is told `refused` and why (a revision holding it would never read
  // back).
  template <class Step>
  bool author_within_extent(present::EditName edit, std::string_view refused, Step&& step) {
    std::optional<doc::fold_error::RecordOutOfExtent> outside;
    const bool kept = author(edit, [&](const View& view, doc::CommitBuilder& builder) {
      const std::size_t before = builder.ops.size();
      if constexpr (std::is_invocable_v<Step, const doc::Document&, doc::CommitBuilder&>) {
        step(view.document, builder);
      } else {
        step(view, builder);
      }
      outside = doc::first_out_of_extent(std::span<const doc::OpCodes>(builder.ops).subspan(before));
      if (outside) builder.ops.erase(builder.ops.begin() + static_cast<std::ptrdiff_t>(before), builder.ops.end());
    });
    if (outside) refuse(refused, outside->why);
    return kept;
  }
  // Tells the user why an edit was not made.
  void refuse(std::string_view what, const doc::OutOfExtent& why);

  // --- creating records (create_edits.cpp) -----------------------------------
  // New records are owned by the current scope, read before authoring.
  doc::BlockId add_block(geom::Pos2 corner0, geom::Pos2 corner1);
  doc::BlockId add_rect_box(geom::Pos2 corner0, geom::Pos2 corner1);
  doc::TextId add_text_box(geom::Pos2 point);
  model::ShapeId add_area(geom::Pos2 corner0, geom::Pos2 corner1);
  model::ShapeId add_image(const edit::Placement& placement, const doc::Asset& asset);
  // The far end's new pin, when there is one, was minted by the caller.
  doc::RouteId add_route(doc::PinId from, edit::FarEnd to, std::vector<doc::Waypoint> waypoints);
  // None, without minting, for a block the view lacks or that is locked.
  std::optional<doc::PinId> add_named_pin(doc::BlockId block, float offset, doc::PinSide side);
  doc::PinId add_port_auto_named(geom::Pos2 corner0, geom::Pos2 corner1);
  // None, without minting, for a route with no presented course.
  std::optional<doc::RouteLabelId> add_route_label(doc::RouteId route, geom::Pos2 point);

  // --- words, accents and captions (word_edits.cpp) --------------------------
  void place_route_label(doc::RouteLabelId label, doc::FracVal pos);
  // The minimum widths are the caller's, from `label_fit` of the new text.
  void rename_pin(doc::PinId pin, std::string_view name, std::uint32_t min_width);
  void retype_pin(doc::PinId pin, std::string_view type_name, std::uint32_t min_width);
  void set_pin_tag(doc::PinId pin, std::string_view tag);
  void set_type_label_text(doc::BlockId block, std::string_view text);
  // Blocks and areas only.
  void set_title_text(model::ShapeKind kind, std::uint32_t id, std::string_view text);
  void set_text_box_content(doc::TextId text, std::string_view content);
  // A blank name deletes the label and clears the name of the label's route.
  void set_route_name(doc::RouteId route, doc::RouteLabelId label, std::string_view name);
  void set_role(RoleTarget target, std::uint32_t id, std::optional<std::uint8_t> requested);
  // Blocks and areas only.
  void place_title(model::ShapeKind kind, std::uint32_t id, std::optional<doc::LabelSide> side, float offset);
  void place_type_label(doc::BlockId block, float offset, std::optional<doc::LabelSide> side);

  // --- pins (pin_edits.cpp) --------------------------------------------------
  void nudge_pins(std::span<const doc::PinId> pins, std::int32_t delta);
  // Answers whether the relocation fits, also when nothing is authored.
  bool relocate_pins(std::span<const std::pair<doc::PinId, doc::PinSlot>> moves);
  void move_pin_snapped(doc::PinId pin, std::uint32_t offset, doc::PinSide side);
  void set_pins_kind(std::span<const doc::PinId> pins, doc::PinDir dir);
  // Input, then Output, then InOut, then Input again.
  void cycle_pin_kind(doc::PinId pin);
  // No lock is consulted by either.
  void set_pins_tag_hidden(std::span<const doc::PinId> pins, bool hidden);
  void set_shape_tag_hidden(model::ShapeKind kind, std::uint32_t id, bool hidden);
  // Blocks and ports only.
  void flip_shape_pins(model::ShapeKind kind, std::uint32_t id);
  void flip_block_vertical(doc::BlockId block);

  // --- blocks, shapes and deleting (shape_edits.cpp) -------------------------
  // Toggles only while the block's lock equals the state the command was
  // offered for, so a repeated command does not toggle twice.
  void set_block_locked(doc::BlockId block, bool offered);
  void apply_resize(model::ShapeKind kind, std::uint32_t id, const geom::Rect& requested);
  void set_icon(doc::BlockId block, const doc::Asset& asset);
  // Icons are cleared from their blocks one step each, then the rest goes.
  void delete_(const model::Deletable& selection);

  // --- moving (movement.cpp) -------------------------------------------------
  // Whether the move was kept: false when it was refused, withheld, or
  // would leave the shape where it stands.
  bool move_shape(model::ShapeId shape, float dx, float dy);
  // The whole group moves, or nothing does.
  void move_shapes(std::span<const model::ShapeId> shapes, float dx, float dy);
  // Routes of the scope on view with exactly one end among the pins lose
  // their approach at that end.
  void trim_approaches(const std::unordered_set<doc::PinId>& pins);
  void trim_anchor_approach(doc::PinId pin);
  // `trim_approaches` of the pins riding on the shapes' blocks and ports.
  void trim_partial_route_approaches(std::span<const model::ShapeId> shapes);

 private:
  Drawing(const doc::Document& document, const doc::DocIndex& index, std::span<const doc::BlockId> scope_path,
          const widget::SpatialIndex* spatial, present::Presentation& presentation, present::Gesture& gesture);

  // The same objects the view reads, held for writing.
  present::Presentation* held_presentation_;
  present::Gesture* held_gesture_;
};

// The guard of the edits of a pin's words and direction: the document holds
// the pin, and its block, when the document holds that block, is not
// locked. A pin whose block is missing passes: the fold decides about it.
bool pin_guard(const doc::Document& document, doc::PinId pin);

// Measures the text boxes of the view's scope whose cached size in the
// presentation is stale: what the drawing's own refresh does, for a reader
// that holds the presentation without a gesture.
void refresh_text_extents(const DrawingView& view, present::Presentation& presentation, const model::Style& style);

// `present_document` and `reconstruct_scope` are declared with the other
// upward calls in services.hpp and defined in present.cpp.

// Settles the corners of every wire of a document that was never committed:
// up to eight rounds of "Settled every wire's corners", each presenting the
// document and letting the router settle each scope; the first refused
// round's fold error.
std::expected<doc::Document, doc::FoldError> settle_corners(doc::Document document);

// The settled document with the courses its last round presented for it,
// the index that round read and the routing scene of the scope it routed
// (for that document itself): the round that changed nothing laid every
// course from the settled corners, as presenting any value of this document
// would. All none when the rounds ran out before one changed nothing.
struct SettledCorners {
  doc::Document document;
  std::optional<present::RouteGeometries> courses;
  std::optional<doc::DocIndex> index;
  std::shared_ptr<const widget::RoutingScene> scene;
};
std::expected<SettledCorners, doc::FoldError> settle_corners_presented(doc::Document document);

}  // namespace tavrendol::editor::drawing

namespace tavrendol::editor::drawing {

// The drawing a session reads and edits through while the gesture is open:
// the session's index is brought to the head first.
Drawing drawing(const doc::Document& head, doc::DocIndex& index, std::span<const doc::BlockId> scope_path,
                present::Presentation& presentation, present::Gesture& gesture);

}  // namespace tavrendol::editor::drawing
