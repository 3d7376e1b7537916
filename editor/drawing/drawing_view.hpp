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
// lookups; layers; candidates; locks and permissions; labels; route queries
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
#include "editor/drawing/routes_memo.hpp"
#include "editor/drawing/scene_lists.hpp"
#include "editor/drawing/services.hpp"
#include "editor/model/route_geometry.hpp"
#include "editor/model/route_reach.hpp"
#include "editor/model/shape_ref.hpp"
#include "editor/model/spatial_entry.hpp"
#include "editor/model/wire.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"
#include "editor/render/crossings.hpp"
#include "geom/grid_rect.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::drawing {

// A fixed text that hosts filter logs on, kept though the code moved.
inline constexpr std::string_view TARGET = "tavrendol_editor::widget::drawing";

// A shape that a tool preview shows at another rectangle than its stored
// one (canvas units).
struct PreviewShape {
  model::ShapeId shape;
  geom::Rect rect;
  friend constexpr bool operator==(const PreviewShape&, const PreviewShape&) = default;
};

// What route drawing takes for one route: its course and its crossings.
struct Course {
  std::shared_ptr<const model::RouteGeometry> geometry;
  std::vector<model::Crossing> crossings;
};

class DrawingView {
 public:
  // A view without spatial index, of the gesture's prediction when a
  // gesture is given, else of the head. The index must be the head's; the
  // presentation is brought up to the view first.
  static DrawingView make(const doc::Document& document, const doc::DocIndex& index, ScopePath scope_path,
                          present::Presentation& presentation, const present::Gesture* gesture = nullptr);
  // With the scope's spatial index, built for this scope and document.
  static DrawingView make_indexed(const doc::Document& document, const doc::DocIndex& index, ScopePath scope_path,
                                  const widget::SpatialIndex& spatial, present::Presentation& presentation,
                                  const present::Gesture* gesture = nullptr);

  // Crossings (hops) and the routes pass's polylines are found through the
  // memo from now on; it must outlive the view.
  void keep_routes_in(RoutesMemo& memo) noexcept { routes_memo_ = &memo; }
  RoutesMemo* routes_memo() const noexcept { return routes_memo_; }
  // Crossings and polylines that the memo holds for the same courses are
  // taken from it from now on, and nothing is kept in it: for a view that
  // draws what a session's frames drew (an export). It must outlive the view.
  void read_routes_from(const RoutesMemo& memo) noexcept { known_routes_ = &memo; }
  const RoutesMemo* known_routes() const noexcept { return known_routes_; }
  // The scene's lists of visible blocks, pins and wires are kept in the
  // memo from frame to frame from now on; it must outlive the view.
  void keep_lists_in(SceneLists& lists) noexcept { scene_lists_ = &lists; }
  SceneLists* scene_lists() const noexcept { return scene_lists_; }

  // --- the borrowed state ----------------------------------------------------
  // The document view: the gesture's current prediction, else the head;
  // chosen afresh.
  View view() const {
    return open_gesture_ != nullptr ? open_gesture_->view(*document_, *index_) : View{*document_, *index_};
  }
  const doc::Document& head() const noexcept { return *document_; }
  const doc::DocIndex& head_index() const noexcept { return *index_; }
  std::span<const doc::BlockId> scope_path() const noexcept { return scope_path_; }
  const present::Presentation& presentation() const noexcept { return *borrowed_presentation_; }
  const widget::SpatialIndex* spatial() const noexcept { return spatial_; }
  // The spatial index where it describes what the view shows: it describes
  // the head, so none once the gesture's prediction differs from it (and
  // none without one).
  const widget::SpatialIndex* spatial_of_view() const {
    return spatial_ != nullptr && view().document.stamp() == head().stamp() ? spatial_ : nullptr;
  }
  std::span<const PreviewShape> previews() const noexcept { return previews_; }
  // The routes whose courses the last route preview re-solved.
  std::span<const doc::RouteId> preview_route_ids() const noexcept { return preview_routes_; }

  // --- scope and accents -----------------------------------------------------
  std::optional<doc::BlockId> current_scope() const noexcept;
  // The current scope's block is locked; false at the top level or when the
  // block is missing.
  bool current_locked() const;
  present::ShapeAccents shape_accents() const noexcept;

  // --- record lookups (none when missing or outside the current scope) -------
  const doc::Block* block(doc::BlockId id) const;
  const doc::Text* text_box(doc::TextId id) const;
  // The block's icon, when the block belongs here and has one.
  const doc::Icon* icon(doc::BlockId id) const;
  // No scope test.
  const doc::Asset* asset(const doc::AssetHash& digest) const;
  // The pins the index lists for the block (none = top level), ascending;
  // empty when the index has no entry for it.
  std::vector<model::BlockPin> block_pins(std::optional<doc::BlockId> block) const;
  std::optional<model::ShapeRef> shape(model::ShapeId id) const;
  std::optional<model::BlockShape> block_shape(doc::BlockId id) const;
  // The block's shape without any scope test.
  model::BlockShape shape_of_block(doc::BlockId id, const doc::Block& block) const;
  // The shape that shows the pin here: the port of a pin of the current
  // scope, else the block that owns it (block 0 for a top-level pin seen
  // from inside a block, which no lookup resolves).
  std::optional<model::ShapeId> pin_shape(doc::PinId pin) const;
  std::optional<std::pair<model::ShapeRef, const doc::Pin*>> pin_on_shape(doc::PinId pin) const;

  // --- layers ----------------------------------------------------------------
  // Each calls f(ShapeId, const ShapeRef&) in ascending identifier; the
  // reference lives for the call only.
  template <class F>
  void blocks_layer(F&& f) const {
    std::vector<model::BlockPin> pins;  // one buffer for every block's pins
    each_listed(&doc::BlockIndex::blocks, [&](const View& v, doc::BlockId id, const doc::Block& b) {
      model::ShapeRef ref{block_shape_in(v, id, b, std::move(pins))};
      f(model::ShapeId{model::ShapeKind::Block, id.value}, std::as_const(ref));
      pins = std::move(std::get<model::BlockShape>(ref.value).pins);
    });
  }
  template <class F>
  void ports_layer(F&& f) const {
    const View v = view();
    std::vector<model::BlockPin> pins;
    pins_into(v, current_scope(), pins);
    for (const model::BlockPin& entry : pins) {
      const model::ShapeRef ref{model::PortShape{entry.pin, entry.id}};
      f(model::ShapeId{model::ShapeKind::Port, entry.id.value}, ref);
    }
  }
  template <class F>
  void texts_layer(F&& f) const {
    each_listed(&doc::BlockIndex::texts, [&](const View&, doc::TextId id, const doc::Text& t) {
      const model::ShapeRef ref{model::TextShape{&t, borrowed_presentation_->text_extents.valid_for(id, t)}};
      f(model::ShapeId{model::ShapeKind::Text, id.value}, ref);
    });
  }
  template <class F>
  void images_layer(F&& f) const {
    each_listed(&doc::BlockIndex::images, [&](const View& v, doc::ImageId id, const doc::Image& image) {
      const model::ShapeRef ref{model::Artwork::of_image(v.document, image)};
      f(model::ShapeId{model::ShapeKind::Image, id.value}, ref);
    });
  }
  template <class F>
  void areas(F&& f) const {
    each_listed(&doc::BlockIndex::areas, [&](const View&, doc::AreaId id, const doc::Area& area) {
      const model::ShapeRef ref{&area};
      f(model::ShapeId{model::ShapeKind::Area, id.value}, ref);
    });
  }
  template <class F>
  void icons(F&& f) const {
    each_listed(&doc::BlockIndex::blocks, [&](const View& v, doc::BlockId id, const doc::Block& b) {
      if (b.icon.is_none()) return;
      const model::ShapeRef ref{model::Artwork::of_icon(v.document, b)};
      f(model::ShapeId{model::ShapeKind::Icon, id.value}, ref);
    });
  }
  // f(BlockId, const Block&) for the blocks that blocks_layer maps.
  template <class F>
  void current_blocks(F&& f) const {
    each_listed(&doc::BlockIndex::blocks, [&](const View&, doc::BlockId id, const doc::Block& b) { f(id, b); });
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
  std::vector<std::pair<model::ShapeId, model::ShapeRef>> shapes() const;
  // The text boxes of the current scope, ascending.
  std::vector<std::pair<doc::TextId, const doc::Text*>> scope_texts() const;
  // Calls f(ShapeId, const ShapeRef&) for each of the identifiers of one
  // kind that names a shape here (as shape() finds it), in the given order:
  // the scope is looked up once for the list, not once per shape.
  template <class F>
  void shapes_of(model::ShapeKind kind, std::span<const std::uint32_t> ids, F&& f) const {
    const View v = view();
    const doc::BlockIndex* entry = scope_entry(v);
    if (entry == nullptr) return;
    std::vector<model::BlockPin> pins;  // one buffer for every block's pins
    for (std::uint32_t id : ids) {
      const model::ShapeId shape{kind, id};
      std::optional<model::ShapeRef> found = shape_in(v, *entry, shape, std::move(pins));
      if (!found) continue;
      f(shape, std::as_const(*found));
      if (auto* block = std::get_if<model::BlockShape>(&found->value)) pins = std::move(block->pins);
    }
  }

  // --- candidates (canvas rectangles) ----------------------------------------
  // The shapes in the rectangle in draw order (blocks, ports, texts, images,
  // each ascending); every shape of the scope without a spatial index.
  std::vector<std::pair<model::ShapeId, model::ShapeRef>> shape_candidates(const geom::Rect& rect) const;
  // Topmost first.
  std::vector<std::pair<model::ShapeId, model::ShapeRef>> hit_candidates(const geom::Rect& rect) const;
  // The packed targets (spatial::target) in the rectangle, previews at their
  // preview places included; none without a spatial index.
  std::optional<std::unordered_set<std::uint64_t>> visible_ids(const geom::Rect& rect) const;
  // The same targets appended to `out`, in no order and a target that shows
  // both stored and previewed twice; false, with nothing appended, without
  // a spatial index. For a caller that sorts them anyway.
  bool visible_into(const geom::Rect& rect, std::vector<std::uint64_t>& out) const;

  // --- locks and permissions -------------------------------------------------
  // Whether the gesture withholds every edit (a read-only session); false
  // without a gesture.
  bool read_only() const noexcept { return open_gesture_ != nullptr && open_gesture_->read_only; }
  bool pin_owner_locked(doc::PinId pin) const;
  bool shape_owner_locked(model::ShapeId shape) const;
  // Whether an edit of the shape would be withheld.
  bool edit_withheld(model::ShapeId shape) const;
  // The block when it exists and is not locked.
  std::optional<doc::BlockId> unlocked_scope(doc::BlockId block) const;
  // A port's pin's tag_hidden flag; none for other kinds or a port not found.
  std::optional<bool> shape_tag_hidden(model::ShapeId shape) const;
  // Whether every pin may take its target slot at once.
  bool can_relocate_pins(std::span<const std::pair<doc::PinId, doc::PinSlot>> moves) const;

  // --- labels ----------------------------------------------------------------
  // The width for a pin label: half the longer of the two texts in
  // characters (the given ones, else the pin's own), at least 5.
  std::uint32_t label_fit(doc::PinId pin, std::optional<std::string_view> name,
                          std::optional<std::string_view> type_name) const;

  // --- route queries ---------------------------------------------------------
  // The index entry of the current scope in the view; null without one.
  const doc::BlockIndex* scope_entry() const { return scope_entry(view()); }
  // The routes of the current scope, ascending.
  std::vector<doc::RouteId> scope_route_ids() const;
  // The routes of the current scope with an end on a pin that the shape
  // shows (pin_shape), ascending: found from the shape's pins, so that it
  // costs what the shape holds, not the size of the scope.
  std::vector<doc::RouteId> scope_routes_anchored_to(model::ShapeId shape) const;
  // The wire of a route of the current scope, as the drawing hands routes
  // out; none for a route of another scope. scope_wires: every one, ascending.
  std::optional<model::Wire> find_wire(doc::RouteId route) const;
  std::vector<std::pair<doc::RouteId, model::Wire>> scope_wires() const;
  // The routes scope_wires lists, without making their wires.
  std::vector<doc::RouteId> scope_wire_ids() const;
  // The wires of those of the routes that find_wire finds, in the given
  // order, with the scope looked up once for the list.
  std::vector<std::pair<doc::RouteId, model::Wire>> wires_of(std::span<const std::uint32_t> routes) const;
  // The routes near the rectangle, ascending; every route of the scope
  // without a spatial index.
  std::vector<std::pair<doc::RouteId, model::Wire>> route_candidates(const geom::Rect& rect) const;
  std::shared_ptr<const model::RouteGeometry> route_geometry(doc::RouteId route) const;
  std::optional<Course> course(doc::RouteId route, std::vector<model::Crossing> crossings) const;
  Hops hops(std::span<const doc::RouteId> routes) const;
  // What hops() answers from the memo read from (read_routes_from) for
  // these routes; none where it holds other courses or there is no memo.
  // Never searches: a caller that only estimates can ask without paying
  // for a sweep that the routes pass makes anyway.
  std::optional<Hops> known_hops(std::span<const doc::RouteId> routes) const;
  // The route's crossings with the routes near it.
  std::vector<model::Crossing> hops_of(doc::RouteId route) const;
  // Where the routes' edges run through the shapes (a preview's rectangle
  // before the stored one), in the order routes, edges, shapes.
  std::vector<geom::Rect> wire_conflicts(std::span<const doc::RouteId> routes,
                                         std::span<const model::ShapeId> shapes) const;
  // The same for shapes whose rectangles the caller read from their records
  // (rects[i] is shapes[i]'s); a preview's rectangle still comes first.
  // With a routes memo the last answer stands while the courses and the
  // rectangles do.
  std::vector<geom::Rect> wire_conflicts_at(std::span<const doc::RouteId> routes,
                                            std::span<const model::ShapeId> shapes,
                                            std::span<const geom::Rect> rects) const;
  // Whether the closed router's rebuild of the scope takes the route.
  bool route_reaches(doc::RouteId route, const model::RouteReach& reach) const;

  // --- what a move would meet (movement.cpp) ---------------------------------
  // The overlaps that a move by (dx, dy) would be refused for: single mode
  // (group false) for one shape, group mode for a multi-selection, as the
  // edit that follows uses.
  std::vector<geom::GridRect> conflicts(std::span<const model::ShapeId> shapes, bool group, float dx, float dy) const;
  // The delta, for an icon of a child block of the scope on view, corrected
  // so that the icon stays inside its block; any other shape's unchanged.
  geom::Vec2 constrain_move(model::ShapeId shape, float dx, float dy) const;
  // The given pins and every pin of the given blocks.
  std::unordered_set<doc::PinId> riding_pins(const std::unordered_set<doc::BlockId>& blocks,
                                             const std::unordered_set<doc::PinId>& pins) const;

 protected:
  // Reads the gesture's prediction while there is one, the head without.
  DrawingView(const doc::Document& document, const doc::DocIndex& index, ScopePath scope_path,
              const widget::SpatialIndex* spatial, const present::Presentation& presentation,
              const present::Gesture* gesture);

  // Set by the authoring handle's previews; a view of its own has none.
  std::vector<PreviewShape> previews_;
  std::vector<doc::RouteId> preview_routes_;

 private:
  // Brings the presentation's accents and route courses up to what this
  // view reads; the presentation is the one it reads.
  void refresh(present::Presentation& presentation) const;

  // The index entry of the current scope in the view; null without one.
  const doc::BlockIndex* scope_entry(const View& v) const;
  // Calls visit(view, id, record) for every identifier in the current scope
  // entry's list whose record the view holds, ascending: the one walk behind
  // every layer.
  template <class Id, class Visit>
  void each_listed(doc::IdSet<Id> doc::BlockIndex::*list, Visit&& visit) const {
    const View v = view();
    const doc::BlockIndex* entry = scope_entry(v);
    if (entry == nullptr) return;
    for (Id id : entry->*list) {
      if (const auto* record = v.document.record(id)) visit(v, id, *record);
    }
  }
  // Whether a record owned by `owner` belongs to the current scope (the
  // scope entry's existence is tested separately).
  bool owned_here(doc::BlockId owner) const noexcept;
  void pins_into(const View& v, std::optional<doc::BlockId> block, std::vector<model::BlockPin>& out) const;
  // The pins the entry lists (none without an entry), as pins_into gives them.
  static void pins_listed(const View& v, const doc::BlockIndex* entry, std::vector<model::BlockPin>& out);
  model::BlockShape block_shape_in(const View& v, doc::BlockId id, const doc::Block& block,
                                   std::vector<model::BlockPin> pins) const;
  std::optional<model::ShapeRef> shape_in(const View& v, model::ShapeId id) const;
  // The same with the current scope's entry already found; a block's pins
  // are gathered into `pins`.
  std::optional<model::ShapeRef> shape_in(const View& v, const doc::BlockIndex& entry, model::ShapeId id,
                                          std::vector<model::BlockPin> pins = {}) const;
  // The wire of a route whose scope entry was found: the one lookup of its
  // record, and its labels.
  std::optional<model::Wire> wire_in(const View& v, doc::RouteId route) const;
  // The rectangle a shape is previewed at, if it is.
  const geom::Rect* preview_rect(model::ShapeId id) const;
  // Where the courses' edges run through the rectangles, in the order
  // courses, edges, rectangles.
  static std::vector<geom::Rect> conflicts_through(std::span<const render::RouteCourse> courses,
                                                   std::span<const geom::Rect> rects);
  // The courses of those of the routes that have one, in their order.
  std::vector<render::RouteCourse> courses_of(std::span<const doc::RouteId> routes) const;

  const doc::Document* document_;
  const doc::DocIndex* index_;
  std::span<const doc::BlockId> scope_path_;
  // The session's display state, only read here; the gesture whose
  // prediction the reads see, none for a view of the head alone.
  const present::Presentation* borrowed_presentation_;
  const present::Gesture* open_gesture_;
  const widget::SpatialIndex* spatial_;
  RoutesMemo* routes_memo_ = nullptr;
  const RoutesMemo* known_routes_ = nullptr;
  SceneLists* scene_lists_ = nullptr;
};

}  // namespace tavrendol::editor::drawing
