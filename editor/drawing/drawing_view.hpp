#pragma once
// The drawing view: the read-only face of the presented diagram through which
// the scene painter, the hit tests, the router, export, the kernel's queries
// and the tools read it. It borrows, for one frame or one dispatch, the head
// document and its index, the scope path on view, the session's presentation
// and, optionally, the open gesture and the scope's spatial index.
//
// Every read goes through the document view: the gesture's prediction when
// the index built for it carries the prediction's stamp, else the head (the
// head alone without a gesture). The choice is made again at every read,
// never cached, so a read after an edit of the same gesture sees that edit.
// Making a view first brings the presentation's accents and route courses up
// to the document it will read.
//
// A record "belongs to the current scope" by its owner (pins, texts, areas,
// images) or, for blocks and icons, by the child-block set of the scope's
// index entry; a block's own parent field is never consulted.
//
// Sections: construction; the borrowed state; scope and accents; record
// lookups; layers; candidates; locks; previews and labels; route queries
// (route_queries.cpp); what a move would meet (movement.cpp).
//
// Contract: everything handed out (records, shapes, layers' references) reads
// the document view at the time of the call and is invalid after the next
// edit authored through the gesture or the next refresh of the presentation.

#include <cstdint>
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
#include "doc/geometry.hpp"
#include "doc/id.hpp"
#include "doc/index.hpp"
#include "editor/drawing/services.hpp"
#include "editor/model/route_geometry.hpp"
#include "editor/model/route_reach.hpp"
#include "editor/model/shape_ref.hpp"
#include "editor/model/spatial_entry.hpp"
#include "editor/model/wire.hpp"
#include "editor/present/edit_names.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"
#include "geom/grid_rect.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::drawing {

using doc::block_model::Area;
using doc::block_model::Asset;
using doc::block_model::Block;
using doc::block_model::Icon;
using doc::block_model::Image;
using doc::block_model::Pin;
using doc::block_model::Text;
using doc::document::BlockIndex;
using doc::document::DocIndex;
using doc::document::Document;
using doc::id::BlockId;
using doc::id::PinId;
using doc::id::RouteId;
using doc::id::TextId;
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

// What route drawing takes for one route: its course and its crossings.
struct Course {
  std::shared_ptr<const RouteGeometry> geometry;
  std::vector<Crossing> crossings;
};


class DrawingView {
 public:
  // A view without spatial index, of the gesture's prediction when a
  // gesture is given, else of the head. The index must be the head's; the
  // presentation is brought up to the view first.
  static DrawingView make(const Document& doc, const DocIndex& index, std::span<const BlockId> scope_path,
                          Presentation& presentation, const Gesture* gesture = nullptr);
  // With the scope's spatial index, built for this scope and document.
  static DrawingView make_indexed(const Document& doc, const DocIndex& index, std::span<const BlockId> scope_path,
                                  const widget::SpatialIndex& spatial, Presentation& presentation,
                                  const Gesture* gesture = nullptr);

  // --- the borrowed state ----------------------------------------------------
  // The document view: the gesture's current prediction, else the head;
  // chosen afresh.
  View view() const { return gesture_ != nullptr ? gesture_->view(*doc_, *index_) : View{*doc_, *index_}; }
  const Document& head() const noexcept { return *doc_; }
  const DocIndex& head_index() const noexcept { return *index_; }
  std::span<const BlockId> scope_path() const noexcept { return scope_path_; }
  const Presentation& presentation() const noexcept { return *presentation_; }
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
  const Asset* asset(const doc::hash::AssetHash& digest) const;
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
    std::vector<BlockPin> pins;  // one buffer for every block's pins
    each_listed(&BlockIndex::blocks, [&](const View& v, BlockId id, const Block& b) {
      ShapeRef ref{block_shape_in(v, id, b, std::move(pins))};
      f(ShapeId{ShapeKind::Block, id.value}, std::as_const(ref));
      pins = std::move(std::get<BlockShape>(ref.value).pins);
    });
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
    each_listed(&BlockIndex::texts, [&](const View&, TextId id, const Text& t) {
      const ShapeRef ref{model::TextShape{&t, presentation_->text_extents.valid_for(id, t)}};
      f(ShapeId{ShapeKind::Text, id.value}, ref);
    });
  }
  template <class F>
  void images_layer(F&& f) const {
    each_listed(&BlockIndex::images, [&](const View& v, doc::id::ImageId id, const Image& image) {
      const ShapeRef ref{model::Artwork::of_image(v.document, image)};
      f(ShapeId{ShapeKind::Image, id.value}, ref);
    });
  }
  template <class F>
  void areas(F&& f) const {
    each_listed(&BlockIndex::areas, [&](const View&, doc::id::AreaId id, const Area& area) {
      const ShapeRef ref{&area};
      f(ShapeId{ShapeKind::Area, id.value}, ref);
    });
  }
  template <class F>
  void icons(F&& f) const {
    each_listed(&BlockIndex::blocks, [&](const View& v, BlockId id, const Block& b) {
      if (b.icon.is_none()) return;
      const ShapeRef ref{model::Artwork::of_icon(v.document, b)};
      f(ShapeId{ShapeKind::Icon, id.value}, ref);
    });
  }
  // f(BlockId, const Block&) for the blocks that blocks_layer maps.
  template <class F>
  void current_blocks(F&& f) const {
    each_listed(&BlockIndex::blocks, [&](const View&, BlockId id, const Block& b) { f(id, b); });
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
  // Whether the gesture withholds every edit (a read-only session); false
  // without a gesture.
  bool read_only() const noexcept { return gesture_ != nullptr && gesture_->read_only; }
  bool pin_owner_locked(PinId pin) const;
  bool shape_owner_locked(ShapeId shape) const;
  // Whether an edit of the shape would be withheld.
  bool edit_withheld(ShapeId shape) const;
  // The block when it exists and is not locked.
  std::optional<BlockId> unlocked_scope(BlockId block) const;
  // A port's pin's tag_hidden flag; none for other kinds or a port not found.
  std::optional<bool> shape_tag_hidden(ShapeId shape) const;
  // Whether every pin may take its target slot at once.
  bool can_relocate_pins(std::span<const std::pair<PinId, doc::geometry::PinSlot>> moves) const;

  // --- labels ----------------------------------------------------------------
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
  // Whether the closed router's rebuild of the scope takes the route.
  bool route_reaches(RouteId route, const RouteReach& reach) const;

  // --- what a move would meet (movement.cpp) ---------------------------------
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

 protected:
  // Reads the gesture's prediction while there is one, the head without.
  DrawingView(const Document& doc, const DocIndex& index, std::span<const BlockId> scope_path,
              const widget::SpatialIndex* spatial, const Presentation& presentation, const Gesture* gesture);

  // Set by the authoring handle's previews; a view of its own has none.
  std::vector<PreviewShape> previews_;
  std::vector<RouteId> preview_routes_;

 private:
  // Brings the presentation's accents and route courses up to what this
  // view reads; the presentation is the one it reads.
  void refresh(Presentation& presentation) const;

  // The index entry of the current scope in the view; null without one.
  const BlockIndex* scope_entry(const View& v) const;
  // Calls visit(view, id, record) for every identifier in the current scope
  // entry's list whose record the view holds, ascending: the one walk behind
  // every layer.
  template <class Id, class Visit>
  void each_listed(doc::IdSet<Id> BlockIndex::*list, Visit&& visit) const {
    const View v = view();
    const BlockIndex* entry = scope_entry(v);
    if (entry == nullptr) return;
    for (Id id : entry->*list) {
      if (const auto* record = v.document.record(id)) visit(v, id, *record);
    }
  }
  // Whether a record owned by `owner` belongs to the current scope (the
  // scope entry's existence is tested separately).
  bool owned_here(BlockId owner) const noexcept;
  void pins_into(const View& v, std::optional<BlockId> block, std::vector<BlockPin>& out) const;
  BlockShape block_shape_in(const View& v, BlockId id, const Block& block, std::vector<BlockPin> pins) const;
  std::optional<ShapeRef> shape_in(const View& v, ShapeId id) const;

  const Document* doc_;
  const DocIndex* index_;
  std::span<const BlockId> scope_path_;
  const Presentation* presentation_;
  const Gesture* gesture_;
  const widget::SpatialIndex* spatial_;
};

}  // namespace tavrendol::editor::drawing
