#pragma once
// The drawing: the short-lived facade through which the tools, the kernel,
// the scene painter, the hit tests, the router and export read the diagram,
// and through which every named edit is authored. It borrows, for one frame
// or one dispatch, the head document and its index, the scope path on view,
// the session's presentation and open gesture (both exclusively), and
// optionally the scope's spatial index; it owns only its preview shapes.
//
// Every read goes through the view: the gesture's prediction when the index
// built for it carries the prediction's stamp, else the head. The choice is
// made again at every read, never cached, so a read after an edit of the
// same gesture sees that edit. Building a drawing first brings the
// presentation's accents and route courses up to the document it will read.
//
// A record "belongs to the current scope" by its owner (pins, texts, areas,
// images) or, for blocks and icons, by the child-block set of the scope's
// index entry; a block's own parent field is never consulted.
//
// Sections: construction; scope and accents; record lookups; layers;
// candidates; locks; previews and labels; route queries (route_queries.cpp);
// presenting (present.cpp); the router's rebuild of a scope's routes.
// Named edits: the frame every one of them is authored through; creating
// records (create_edits.cpp); words, accents and captions (word_edits.cpp);
// pins (pin_edits.cpp); blocks, shapes and deleting (shape_edits.cpp);
// moving and trimming wire approaches (widget/movement.cpp).
//
// Contract: everything handed out (records, shapes, layers' references) reads
// the view at the time of the call and is invalid after the next edit
// authored through the gesture or the next refresh of the presentation.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/block_model.hpp"
#include "doc/document.hpp"
#include "doc/fold_error.hpp"
#include "doc/geometry.hpp"
#include "doc/id.hpp"
#include "doc/index.hpp"
#include "editor/drawing/services.hpp"
#include "editor/edit/assets.hpp"
#include "editor/edit/create.hpp"
#include "editor/model/deletable.hpp"
#include "editor/model/route_geometry.hpp"
#include "editor/model/route_reach.hpp"
#include "editor/model/shape_ref.hpp"
#include "editor/model/spatial_entry.hpp"
#include "editor/model/style.hpp"
#include "editor/model/wire.hpp"
#include "editor/present/edit_names.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"
#include "geom/grid_rect.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::drawing {

using doc::Area;
using doc::Asset;
using doc::Block;
using doc::Icon;
using doc::Image;
using doc::Pin;
using doc::Text;
using doc::BlockIndex;
using doc::DocIndex;
using doc::Document;
using doc::BlockId;
using doc::PinId;
using doc::RouteId;
using doc::TextId;
using present::EditName;
using present::Gesture;
using present::Presentation;
using model::RouteReach;
using model::Crossing;
using model::RouteGeometry;
using model::ShapeId;
using model::ShapeKind;
using model::ShapeRef;
using model::BlockPin;
using model::BlockShape;
using model::Wire;

inline constexpr std::string_view TARGET = "tavrendol_editor::widget::drawing";

using View = DocIndex::View;

// A shape that a tool preview shows at another rectangle than its stored
// one (canvas units).
struct PreviewShape {
  ShapeId shape;
  geom::Rect rect;
  friend constexpr bool operator==(const PreviewShape&, const PreviewShape&) = default;
};

// The crossings of each route that crosses anything; a route that crosses
// nothing has no entry. Its iteration order is never observed.
struct Hops {
  std::unordered_map<RouteId, std::vector<Crossing>> map;

  // The route's crossings; empty without an entry.
  std::span<const Crossing> of(RouteId route) const;
};

// The records whose accent `set_role` sets, in the order the tools number
// them. They meet the naming edits' accent targets by kind.
enum class RoleTarget : std::uint8_t { Block, Pin, Route, Area, Text };

// What route drawing takes for one route: its course and its crossings.
struct Course {
  std::shared_ptr<const RouteGeometry> geometry;
  std::vector<Crossing> crossings;
};

class Drawing {
 public:
  // A drawing without spatial index. The index must be the head's; the
  // presentation is brought up to the view first.
  static Drawing make(const Document& doc, const DocIndex& index, std::span<const BlockId> scope_path,
                      Presentation& presentation, Gesture& gesture);
  // With the scope's spatial index, built for this scope and document.
  static Drawing make_indexed(const Document& doc, const DocIndex& index, std::span<const BlockId> scope_path,
                              const widget::SpatialIndex& spatial, Presentation& presentation, Gesture& gesture);

  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;
  Drawing(Drawing&& other) noexcept;
  Drawing& operator=(Drawing&&) = delete;
  ~Drawing();

  // --- the borrowed state ----------------------------------------------------
  // The view: the gesture's current prediction, else the head; chosen afresh.
  View view() const { return gesture_->view(*doc_, *index_); }
  const Document& head() const noexcept { return *doc_; }
  const DocIndex& head_index() const noexcept { return *index_; }
  std::span<const BlockId> scope_path() const noexcept { return scope_path_; }
  Presentation& presentation() noexcept { return *presentation_; }
  const Presentation& presentation() const noexcept { return *presentation_; }
  Gesture& gesture() noexcept { return *gesture_; }
  const Gesture& gesture() const noexcept { return *gesture_; }
  const widget::SpatialIndex* spatial() const noexcept { return spatial_; }
  std::span<const PreviewShape> previews() const noexcept { return previews_; }
  // The routes whose courses the last route preview re-solved.
  std::span<const RouteId> preview_route_ids() const noexcept { return preview_routes_; }

  // --- scope and accents -----------------------------------------------------
  std::optional<BlockId> current_scope() const noexcept;
  // The current scope's block is locked; false at the top level or when the
  // block is missing.
  bool current_locked() const;
  present::ShapeAccents shape_accents() const noexcept;

  // --- record lookups (none when missing or outside the current scope) -------
  const Block* block(BlockId id) const;
  const Text* text_box(TextId id) const;
  // The block's icon, when the block belongs here and has one.
  const Icon* icon(BlockId id) const;
  // No scope test.
  const Asset* asset(const doc::AssetHash& digest) const;
  // The pins the index lists for the block (none = top level), ascending;
  // empty when the index has no entry for it.
  std::vector<BlockPin> block_pins(std::optional<BlockId> block) const;
  std::optional<ShapeRef> shape(ShapeId id) const;
  std::optional<BlockShape> block_shape(BlockId id) const;
  // The block's shape without any scope test.
  BlockShape shape_of_block(BlockId id, const Block& block) const;
  // The shape that shows the pin here: the port of a pin of the current
  // scope, else the block that owns it (block 0 for a top-level pin seen
  // from inside a block, which no lookup resolves).
  std::optional<ShapeId> pin_shape(PinId pin) const;
  std::optional<std::pair<ShapeRef, const Pin*>> pin_on_shape(PinId pin) const;

  // --- layers ----------------------------------------------------------------
  // Each calls f(ShapeId, const ShapeRef&) in ascending identifier; the
  // reference lives for the call only.
  template <class F>
  void blocks_layer(F&& f) const {
    const View v = view();
    const BlockIndex* entry = scope_entry(v);
    if (entry == nullptr) return;
    std::vector<BlockPin> pins;  // one buffer for every block's pins
    for (BlockId id : entry->blocks) {
      const Block* b = v.document.block(id);
      if (b == nullptr) continue;
      ShapeRef ref{block_shape_in(v, id, *b, std::move(pins))};
      f(ShapeId{ShapeKind::Block, id.value}, std::as_const(ref));
      pins = std::move(std::get<BlockShape>(ref.value).pins);
    }
  }
  template <class F>
  void ports_layer(F&& f) const {
    const View v = view();
    std::vector<BlockPin> pins;
    pins_into(v, current_scope(), pins);
    for (const BlockPin& entry : pins) {
      const ShapeRef ref{model::PortShape{entry.pin, entry.id}};
      f(ShapeId{ShapeKind::Port, entry.id.value}, ref);
    }
  }
  template <class F>
  void texts_layer(F&& f) const {
    const View v = view();
    const BlockIndex* entry = scope_entry(v);
    if (entry == nullptr) return;
    for (TextId id : entry->texts) {
      const Text* t = v.document.text(id);
      if (t == nullptr) continue;
      const ShapeRef ref{model::TextShape{t, presentation_->text_extents.valid_for(id, *t)}};
      f(ShapeId{ShapeKind::Text, id.value}, ref);
    }
  }
  template <class F>
  void images_layer(F&& f) const {
    const View v = view();
    const BlockIndex* entry = scope_entry(v);
    if (entry == nullptr) return;
    for (doc::ImageId id : entry->images) {
      const Image* image = v.document.image(id);
      if (image == nullptr) continue;
      const ShapeRef ref{model::Artwork::of_image(v.document, *image)};
      f(ShapeId{ShapeKind::Image, id.value}, ref);
    }
  }
  template <class F>
  void areas(F&& f) const {
    const View v = view();
    const BlockIndex* entry = scope_entry(v);
    if (entry == nullptr) return;
    for (doc::AreaId id : entry->areas) {
      const Area* area = v.document.area(id);
      if (area == nullptr) continue;
      const ShapeRef ref{area};
      f(ShapeId{ShapeKind::Area, id.value}, ref);
    }
  }
  template <class F>
  void icons(F&& f) const {
    const View v = view();
    const BlockIndex* entry = scope_entry(v);
    if (entry == nullptr) return;
    for (BlockId id : entry->blocks) {
      const Block* b = v.document.block(id);
      if (b == nullptr || b->icon.is_none()) continue;
      const ShapeRef ref{model::Artwork::of_icon(v.document, *b)};
      f(ShapeId{ShapeKind::Icon, id.value}, ref);
    }
  }
  // f(BlockId, const Block&) for the blocks that blocks_layer maps.
  template <class F>
  void current_blocks(F&& f) const {
    const View v = view();
    const BlockIndex* entry = scope_entry(v);
    if (entry == nullptr) return;
    for (BlockId id : entry->blocks) {
      if (const Block* b = v.document.block(id)) f(id, *b);
    }
  }
  // Blocks, ports, texts, images, in that order; no areas, no icons.
  template <class F>
  void shapes(F&& f) const {
    blocks_layer(f);
    ports_layer(f);
    texts_layer(f);
    images_layer(f);
  }
  // The same, as a list.
  std::vector<std::pair<ShapeId, ShapeRef>> shapes() const;
  // The text boxes of the current scope, ascending.
  std::vector<std::pair<TextId, const Text*>> scope_texts() const;

  // --- candidates (canvas rectangles) ----------------------------------------
  // The shapes in the rectangle in draw order (blocks, ports, texts, images,
  // each ascending); every shape of the scope without a spatial index.
  std::vector<std::pair<ShapeId, ShapeRef>> shape_candidates(const geom::Rect& rect) const;
  // Topmost first.
  std::vector<std::pair<ShapeId, ShapeRef>> hit_candidates(const geom::Rect& rect) const;
  // The packed targets (spatial::target) in the rectangle, previews at their
  // preview places included; none without a spatial index.
  std::optional<std::unordered_set<std::uint64_t>> visible_ids(const geom::Rect& rect) const;

  // --- locks and permissions -------------------------------------------------
  bool pin_owner_locked(PinId pin) const;
  bool shape_owner_locked(ShapeId shape) const;
  // Whether an edit of the shape would be withheld.
  bool edit_withheld(ShapeId shape) const;
  // The block when it exists and is not locked.
  std::optional<BlockId> unlocked_scope(BlockId block) const;
  // A port's pin's tag_hidden flag; none for other kinds or a port not found.
  std::optional<bool> shape_tag_hidden(ShapeId shape) const;
  // Whether every pin may take its target slot at once.
  bool can_relocate_pins(std::span<const std::pair<PinId, doc::PinSlot>> moves) const;

  // --- previews and labels ---------------------------------------------------
  // Replaces the previews; a block's icon follows its block's preview.
  void preview_shapes(std::span<const PreviewShape> previews);
  // Replaces the routes that a route preview re-solved.
  void preview_routes(std::vector<RouteId> routes) { preview_routes_ = std::move(routes); }
  // The width for a pin label: half the longer of the two texts in
  // characters (the given ones, else the pin's own), at least 5.
  std::uint32_t label_fit(PinId pin, std::optional<std::string_view> name,
                          std::optional<std::string_view> type_name) const;

  // --- route queries ---------------------------------------------------------
  // The routes of the current scope, ascending.
  std::vector<RouteId> scope_route_ids() const;
  // The routes of the current scope with an end on a pin that the shape
  // shows (pin_shape), ascending: found from the shape's pins, so that it
  // costs what the shape holds, not the size of the scope.
  std::vector<RouteId> scope_routes_anchored_to(ShapeId shape) const;
  // The wire of a route of the current scope, as the drawing hands routes
  // out; none for a route of another scope. scope_wires: every one, ascending.
  std::optional<Wire> find_wire(RouteId route) const;
  std::vector<std::pair<RouteId, Wire>> scope_wires() const;
  // The routes near the rectangle, ascending; every route of the scope
  // without a spatial index.
  std::vector<std::pair<RouteId, Wire>> route_candidates(const geom::Rect& rect) const;
  std::shared_ptr<const RouteGeometry> route_geometry(RouteId route) const;
  std::optional<Course> course(RouteId route, std::vector<Crossing> crossings) const;
  Hops hops(std::span<const RouteId> routes) const;
  // The route's crossings with the routes near it.
  std::vector<Crossing> hops_of(RouteId route) const;
  // Where the routes' edges run through the shapes (a preview's rectangle
  // before the stored one), in the order routes, edges, shapes.
  std::vector<geom::Rect> wire_conflicts(std::span<const RouteId> routes, std::span<const ShapeId> shapes) const;

  // --- presenting ------------------------------------------------------------
  // Measures the text boxes of the scope whose cached size is stale.
  void refresh_text_extents(const model::Style& style);

  // --- the router's rebuild of this scope's routes (closed routing) ----------
  // Rebuilds the courses of the scope's routes that `reach` takes: straight
  // where that is clear, healed on a lattice otherwise.
  void reconstruct_routes_reaching(const RouteReach& reach);
  bool route_reaches(RouteId route, const RouteReach& reach) const;

  // --- the frame of every named edit -----------------------------------------
  // A named edit builds its arguments, mints the identifiers of new records
  // with `mint` first, then authors one step with `author`. A minted
  // identifier stays used even when the step is withheld or declined, so a
  // method that mints answers its identifier either way.

  // The next identifier of kind K, taken from the gesture's counters after
  // raising them to the prediction's (or the head's) allocator.
  template <class K>
  doc::Id<K> mint() {
    return gesture_->mint<K>(*doc_);
  }
  // Authors `step(view, builder)` (or `step(document, builder)`) through the
  // gesture under the edit's name, against this drawing's head. Whether the
  // gesture kept the step's operations.
  template <class Step>
  bool author(EditName edit, Step&& step) {
    return gesture_->author(*doc_, *index_, present::edit_name(edit), std::forward<Step>(step));
  }

  // --- creating records (create_edits.cpp) -----------------------------------
  // New records are owned by the current scope, read before authoring.
  BlockId add_block(geom::Pos2 corner0, geom::Pos2 corner1);
  BlockId add_rect_box(geom::Pos2 corner0, geom::Pos2 corner1);
  TextId add_text_box(geom::Pos2 point);
  ShapeId add_area(geom::Pos2 corner0, geom::Pos2 corner1);
  ShapeId add_image(const edit::Placement& placement, const Asset& asset);
  // The far end's new pin, when there is one, was minted by the caller.
  RouteId add_route(PinId from, edit::FarEnd to, std::vector<doc::Waypoint> waypoints);
  // None, without minting, for a block the view lacks or that is locked.
  std::optional<PinId> add_named_pin(BlockId block, float offset, doc::PinSide side);
  PinId add_port_auto_named(geom::Pos2 corner0, geom::Pos2 corner1);
  // None, without minting, for a route with no presented course.
  std::optional<doc::RouteLabelId> add_route_label(RouteId route, geom::Pos2 point);

  // --- words, accents and captions (word_edits.cpp) --------------------------
  void place_route_label(doc::RouteLabelId label, doc::FracVal pos);
  // The minimum widths are the caller's, from `label_fit` of the new text.
  void rename_pin(PinId pin, std::string_view name, std::uint32_t min_width);
  void retype_pin(PinId pin, std::string_view type_name, std::uint32_t min_width);
  void set_pin_tag(PinId pin, std::string_view tag);
  void set_type_label_text(BlockId block, std::string_view text);
  // Blocks and areas only.
  void set_title_text(ShapeKind kind, std::uint32_t id, std::string_view text);
  void set_text_box_content(TextId text, std::string_view content);
  // A blank name deletes the label and clears the name of the label's route.
  void set_route_name(RouteId route, doc::RouteLabelId label, std::string_view name);
  void set_role(RoleTarget target, std::uint32_t id, std::optional<std::uint8_t> requested);
  // Blocks and areas only.
  void place_title(ShapeKind kind, std::uint32_t id, std::optional<doc::LabelSide> side, float offset);
  void place_type_label(BlockId block, float offset, std::optional<doc::LabelSide> side);

  // --- pins (pin_edits.cpp) --------------------------------------------------
  void nudge_pins(std::span<const PinId> pins, std::int32_t delta);
  // Answers whether the relocation fits, also when nothing is authored.
  bool relocate_pins(std::span<const std::pair<PinId, doc::PinSlot>> moves);
  void move_pin_snapped(PinId pin, std::uint32_t offset, doc::PinSide side);
  void set_pins_kind(std::span<const PinId> pins, doc::PinDir dir);
  // Input, then Output, then InOut, then Input again.
  void cycle_pin_kind(PinId pin);
  // No lock is consulted by either.
  void set_pins_tag_hidden(std::span<const PinId> pins, bool hidden);
  void set_shape_tag_hidden(ShapeKind kind, std::uint32_t id, bool hidden);
  // Blocks and ports only.
  void flip_shape_pins(ShapeKind kind, std::uint32_t id);
  void flip_block_vertical(BlockId block);

  // --- blocks, shapes and deleting (shape_edits.cpp) -------------------------
  // Toggles only while the block's lock equals the state the command was
  // offered for, so a repeated command does not toggle twice.
  void set_block_locked(BlockId block, bool offered);
  void apply_resize(ShapeKind kind, std::uint32_t id, const geom::Rect& requested);
  void set_icon(BlockId block, const Asset& asset);
  // Icons are cleared from their blocks one step each, then the rest goes.
  void delete_(const model::Deletable& selection);

  // --- moving (widget/movement.cpp) ------------------------------------------
  void move_shape(ShapeId shape, float dx, float dy);
  // The whole group moves, or nothing does.
  void move_shapes(std::span<const ShapeId> shapes, float dx, float dy);
  // The overlaps that a move by (dx, dy) would be refused for: single mode
  // (group false) for one shape, group mode for a multi-selection, as the
  // edit that follows uses.
  std::vector<geom::GridRect> conflicts(std::span<const ShapeId> shapes, bool group, float dx, float dy) const;
  // The delta, for an icon of a child block of the scope on view, corrected
  // so that the icon stays inside its block; any other shape's unchanged.
  geom::Vec2 constrain_move(ShapeId shape, float dx, float dy) const;
  // The given pins and every pin of the given blocks.
  std::unordered_set<PinId> riding_pins(const std::unordered_set<BlockId>& blocks,
                                        const std::unordered_set<PinId>& pins) const;
  // Routes of the scope on view with exactly one end among the pins lose
  // their approach at that end.
  void trim_approaches(const std::unordered_set<PinId>& pins);
  void trim_anchor_approach(PinId pin);
  // `trim_approaches` of the pins riding on the shapes' blocks and ports.
  void trim_partial_route_approaches(std::span<const ShapeId> shapes);

 private:
  Drawing(const Document& doc, const DocIndex& index, std::span<const BlockId> scope_path,
          const widget::SpatialIndex* spatial, Presentation& presentation, Gesture& gesture);

  // The index entry of the current scope in the view; null without one.
  const BlockIndex* scope_entry(const View& v) const;
  // Whether a record owned by `owner` belongs to the current scope (the
  // scope entry's existence is tested separately).
  bool owned_here(BlockId owner) const noexcept;
  void pins_into(const View& v, std::optional<BlockId> block, std::vector<BlockPin>& out) const;
  BlockShape block_shape_in(const View& v, BlockId id, const Block& block, std::vector<BlockPin> pins) const;
  std::optional<ShapeRef> shape_in(const View& v, ShapeId id) const;

  std::vector<PreviewShape> previews_;
  std::vector<RouteId> preview_routes_;
  const Document* doc_;
  const DocIndex* index_;
  std::span<const BlockId> scope_path_;
  Presentation* presentation_;
  Gesture* gesture_;
  const widget::SpatialIndex* spatial_;
};

// The guard of the edits of a pin's words and direction: the document holds
// the pin, and its block, when the document holds that block, is not
// locked. A pin whose block is missing passes: the fold decides about it.
bool pin_guard(const Document& document, PinId pin);

// `present_document` and `reconstruct_scope` are declared with the other
// upward calls in services.hpp and defined in present.cpp.

// Settles the corners of every wire of a document that was never committed:
// up to eight rounds of "Settled every wire's corners", each presenting the
// document and letting the router settle each scope; the first refused
// round's fold error.
std::expected<Document, doc::FoldError> settle_corners(Document document);

}  // namespace tavrendol::editor::drawing

namespace tavrendol::editor::drawing {

// The drawing a session reads and edits through while the gesture is open:
// the session's index is brought to the head first.
Drawing drawing(const Document& head, DocIndex& index, std::span<const doc::BlockId> scope_path,
                                 present::Presentation& presentation, Gesture& gesture);

}  // namespace tavrendol::editor::drawing
