// The drawing view's construction and its read queries on shapes, layers,
// candidates, locks and labels.

#include "editor/drawing/drawing_view.hpp"

#include <algorithm>
#include <utility>

#include "base/utf8.hpp"
#include "editor/drawing/services.hpp"
#include "editor/edit/pin_slots.hpp"
#include "editor/render/bounds.hpp"

namespace tavrendol::editor::drawing {

namespace {

// The draw rank of a shape kind: blocks, ports, texts, images, then areas
// and icons (which the candidate queries never return).
int draw_rank(model::ShapeKind kind) noexcept {
  switch (kind) {
    case model::ShapeKind::Block: return 0;
    case model::ShapeKind::Port: return 1;
    case model::ShapeKind::Text: return 2;
    case model::ShapeKind::Image: return 3;
    case model::ShapeKind::Area: return 4;
    case model::ShapeKind::Icon: return 5;
  }
  // Reached only for a value outside the six enumerators; it ranks after every named kind.
  return 6;
}

// Closed intervals on both axes, so rectangles that only touch count as meeting: a.max.x ==
// b.min.x == 10, with the y ranges overlapping, returns true.
bool meet(const geom::Rect& a, const geom::Rect& b) noexcept {
  return a.max.x >= b.min.x && b.max.x >= a.min.x && a.max.y >= b.min.y && b.max.y >= a.min.y;
}

}  // namespace

// --- construction ---------------------------------------------------------------

DrawingView::DrawingView(const doc::Document& document, const doc::DocIndex& index, ScopePath scope_path,
                         const widget::SpatialIndex* spatial, const present::Presentation& presentation,
                         const present::Gesture* gesture)
    : document_(&document),
      index_(&index),
      scope_path_(scope_path),
      borrowed_presentation_(&presentation),
      open_gesture_(gesture),
      spatial_(spatial) {}

// Built without a spatial index, so `shape_candidates` falls back to `shapes()` and `visible_into`
// answers false. The presentation's accents and routes are refreshed before the view is handed
// out.
DrawingView DrawingView::make(const doc::Document& document, const doc::DocIndex& index, ScopePath scope_path,
                              present::Presentation& presentation, const present::Gesture* gesture) {
  DrawingView out(document, index, scope_path, nullptr, presentation, gesture);
  out.refresh(presentation);
  return out;
}

// The same as `make`, but the candidate and visibility queries go through `spatial`, which must
// describe this scope and document.
DrawingView DrawingView::make_indexed(const doc::Document& document, const doc::DocIndex& index,
                                      std::span<const doc::BlockId> scope_path, const widget::SpatialIndex& spatial,
                                      present::Presentation& presentation, const present::Gesture* gesture) {
  DrawingView out(document, index, scope_path, &spatial, presentation, gesture);
  out.refresh(presentation);
  return out;
}

// The method is const, but it writes the presentation it is given, not the one it borrowed.
// Accents are refreshed before routes, and both read one view taken once.
void DrawingView::refresh(present::Presentation& presentation) const {
  const View v = view();
  presentation.refresh_accents(v);
  presentation.refresh_routes(v);
}

// --- scope and accents ------------------------------------------------------------

std::optional<doc::BlockId> DrawingView::current_scope() const noexcept {
  // The innermost block of the path is the scope. An empty path is the document's root, which has
  // no owning block.
  if (scope_path_.empty()) return std::nullopt;
  return scope_path_.back();
}

// At the root, or when the scope's block is no longer in the document, nothing counts as locked.
bool DrawingView::current_locked() const {
  const auto scope = current_scope();
  if (!scope) return false;
  const doc::Block* b = view().document.block(*scope);
  return b != nullptr && b->locked;
}

present::ShapeAccents DrawingView::shape_accents() const noexcept {
  return present::ShapeAccents{current_scope(), borrowed_presentation_};
}

// The root's entry in the index is keyed by a default `BlockId`, so the root and nested scopes
// share one lookup.
const doc::BlockIndex* DrawingView::scope_entry(const View& v) const {
  return v.index.scope(current_scope().value_or(doc::BlockId{}));
}

// A record with no owner belongs only at the root. Otherwise its owner must be exactly the
// innermost block of the path; blocks further out do not count.
bool DrawingView::owned_here(doc::BlockId owner) const noexcept {
  if (owner.is_none()) return scope_path_.empty();
  return !scope_path_.empty() && scope_path_.back() == owner;
}

// --- record lookups -----------------------------------------------------------------

const doc::Block* DrawingView::block(doc::BlockId id) const {
  // Membership comes from the scope's index entry, not from the block's own record, so a block the
  // document holds but the entry does not list is not found.
  const View v = view();
  const doc::BlockIndex* entry = scope_entry(v);
  if (entry == nullptr || !entry->blocks.contains(id)) return nullptr;
  return v.document.block(id);
}

// Texts are judged by their owner field rather than by the index. They still need the scope to
// have an index entry at all.
const doc::Text* DrawingView::text_box(doc::TextId id) const {
  const View v = view();
  const doc::Text* t = v.document.text(id);
  if (t == nullptr || scope_entry(v) == nullptr || !owned_here(t->owner)) return nullptr;
  return t;
}

// Points into the block record inside the document, so it lives only as long as that document.
const doc::Icon* DrawingView::icon(doc::BlockId id) const {
  const doc::Block* b = block(id);
  if (b == nullptr || b->icon.is_none()) return nullptr;
  return &b->icon;
}

const doc::Asset* DrawingView::asset(const doc::AssetHash& digest) const { return view().document.asset(digest); }

void DrawingView::pins_into(const View& v, std::optional<doc::BlockId> block, std::vector<model::BlockPin>& out) const {
  pins_listed(v, v.index.scope(block.value_or(doc::BlockId{})), out);
}

// `out` is cleared first, so a caller's buffer can be reused. Ids the index lists but the document
// no longer holds are skipped rather than returned as null.
void DrawingView::pins_listed(const View& v, const doc::BlockIndex* entry, std::vector<model::BlockPin>& out) {
  out.clear();
  if (entry == nullptr) return;
  out.reserve(entry->pins.size());
  // The index's sets are ascending already.
  for (doc::PinId id : entry->pins) {
    if (const doc::Pin* p = v.document.pin(id)) out.push_back(model::BlockPin{id, p});
  }
}

std::vector<model::BlockPin> DrawingView::block_pins(std::optional<doc::BlockId> block) const {
  std::vector<model::BlockPin> out;
  pins_into(view(), block, out);
  return out;
}

// `pins` is taken by value so that a caller can hand in a vector whose capacity is reused;
// `pins_listed` clears it either way. `has_children` is true only when at least one listed child
// block still exists in the document.
model::BlockShape DrawingView::block_shape_in(const View& v, doc::BlockId id, const doc::Block& block,
                                              std::vector<model::BlockPin> pins) const {
  // The block's entry lists both its pins and the blocks inside it.
  const doc::BlockIndex* inner = v.index.scope(id);
  pins_listed(v, inner, pins);
  bool has_children = false;
  if (inner != nullptr) {
    has_children = std::any_of(inner->blocks.begin(), inner->blocks.end(),
                               [&](doc::BlockId child) { return v.document.block(child) != nullptr; });
  }
  return model::BlockShape{&block, std::move(pins), has_children};
}

model::BlockShape DrawingView::shape_of_block(doc::BlockId id, const doc::Block& block) const {
  return block_shape_in(view(), id, block, {});
}

std::optional<model::ShapeRef> DrawingView::shape_in(const View& v, model::ShapeId id) const {
  const doc::BlockIndex* entry = scope_entry(v);
  if (entry == nullptr) return std::nullopt;
  return shape_in(v, *entry, id);
}

// Ports, texts, areas and images are checked by their owner field against the current scope. Icons
// and blocks are checked against `entry.blocks` instead. `pins` is used only in the Block case.
std::optional<model::ShapeRef> DrawingView::shape_in(const View& v, const doc::BlockIndex& entry, model::ShapeId id,
                                                     std::vector<model::BlockPin> pins) const {
  switch (id.kind) {
    case model::ShapeKind::Port: {
      const doc::Pin* p = v.document.pin(doc::PinId{id.id});
      if (p == nullptr || !owned_here(p->owner)) return std::nullopt;
      return model::ShapeRef{model::PortShape{p, doc::PinId{id.id}}};
    }
    case model::ShapeKind::Text: {
      const doc::Text* t = v.document.text(doc::TextId{id.id});
      if (t == nullptr || !owned_here(t->owner)) return std::nullopt;
      // The cached extent is passed through `valid_for`, which judges it against this text record.
      return model::ShapeRef{model::TextShape{t, borrowed_presentation_->text_extents.valid_for(doc::TextId{id.id}, *t)}};
    }
    case model::ShapeKind::Area: {
      const doc::Area* a = v.document.area(doc::AreaId{id.id});
      if (a == nullptr || !owned_here(a->owner)) return std::nullopt;
      return model::ShapeRef{a};
    }
    case model::ShapeKind::Image: {
      const doc::Image* image = v.document.image(doc::ImageId{id.id});
      if (image == nullptr || !owned_here(image->owner)) return std::nullopt;
      return model::ShapeRef{model::Artwork::of_image(v.document, *image)};
    }
    case model::ShapeKind::Icon: {
      if (!entry.blocks.contains(doc::BlockId{id.id})) return std::nullopt;
      const doc::Block* b = v.document.block(doc::BlockId{id.id});
      if (b == nullptr || b->icon.is_none()) return std::nullopt;
      return model::ShapeRef{model::Artwork::of_icon(v.document, *b)};
    }
    case model::ShapeKind::Block: {
      if (!entry.blocks.contains(doc::BlockId{id.id})) return std::nullopt;
      const doc::Block* b = v.document.block(doc::BlockId{id.id});
      if (b == nullptr) return std::nullopt;
      return model::ShapeRef{block_shape_in(v, doc::BlockId{id.id}, *b, std::move(pins))};
    }
  }
  // Reached only for a kind outside the enumerators.
  return std::nullopt;
}

std::optional<model::ShapeRef> DrawingView::shape(model::ShapeId id) const { return shape_in(view(), id); }

std::optional<model::BlockShape> DrawingView::block_shape(doc::BlockId id) const {
  auto found = shape(model::ShapeId{model::ShapeKind::Block, id.value});
  if (!found) return std::nullopt;
  // `std::get` cannot throw here: `shape_in` yields a `BlockShape` from the Block case and from no
  // other.
  return std::get<model::BlockShape>(std::move(found->value));
}

// A pin owned by the scope is drawn as a port. Any other pin is drawn on the shape of its owner
// block, whose id is the owner's id. Whether that block is in scope is left to the callers' shape
// lookup.
std::optional<model::ShapeId> DrawingView::pin_shape(doc::PinId pin) const {
  const doc::Pin* p = view().document.pin(pin);
  if (p == nullptr) return std::nullopt;
  if (owned_here(p->owner)) return model::ShapeId{model::ShapeKind::Port, pin.value};
  return model::ShapeId{model::ShapeKind::Block, p->owner.value};
}

// None when the owning shape is not in scope: a block outside the scope's entry, or a port owned
// elsewhere.
std::optional<std::pair<model::ShapeRef, const doc::Pin*>> DrawingView::pin_on_shape(doc::PinId pin) const {
  const auto id = pin_shape(pin);
  if (!id) return std::nullopt;
  const View v = view();
  auto found = shape_in(v, *id);
  if (!found) return std::nullopt;
  const doc::Pin* p = v.document.pin(pin);
  if (p == nullptr) return std::nullopt;
  return std::pair<model::ShapeRef, const doc::Pin*>{std::move(*found), p};
}

// --- layers -------------------------------------------------------------------------

std::vector<std::pair<model::ShapeId, model::ShapeRef>> DrawingView::shapes() const {
  std::vector<std::pair<model::ShapeId, model::ShapeRef>> out;
  shapes([&](model::ShapeId id, const model::ShapeRef& ref) { out.emplace_back(id, ref); });
  return out;
}

// Follows the index's order, and skips texts the document no longer holds.
std::vector<std::pair<doc::TextId, const doc::Text*>> DrawingView::scope_texts() const {
  std::vector<std::pair<doc::TextId, const doc::Text*>> out;
  const View v = view();
  const doc::BlockIndex* entry = scope_entry(v);
  if (entry == nullptr) return out;
  out.reserve(entry->texts.size());
  for (doc::TextId id : entry->texts) {
    if (const doc::Text* t = v.document.text(id)) out.emplace_back(id, t);
  }
  return out;
}

// --- candidates ---------------------------------------------------------------------

std::vector<std::pair<model::ShapeId, model::ShapeRef>> DrawingView::shape_candidates(const geom::Rect& rect) const {
  // Without an index this is `shapes()` as it is: neither filtered by `rect` nor sorted by rank.
  // It may also include areas and icons, which the indexed path drops.
  if (spatial_ == nullptr) return shapes();
  std::vector<std::pair<model::ShapeId, model::ShapeRef>> out;
  const View v = view();
  for (const model::Entry& e : widget::in_rect(*spatial_, rect)) {
    if (e.kind > static_cast<std::uint32_t>(model::ShapeKind::Icon)) continue;  // routes
    const auto kind = static_cast<model::ShapeKind>(e.kind);
    // Areas and icons are left out, so neither the candidates nor the hit test built on them ever
    // returns one.
    if (kind == model::ShapeKind::Area || kind == model::ShapeKind::Icon) continue;
    const model::ShapeId id{kind, e.id};
    if (auto found = shape_in(v, id)) out.emplace_back(id, std::move(*found));
  }
  // Sorted through an order of positions: g++ 12 misreads the pin vectors
  // of ShapeRefs moved about by std::sort as uninitialised.
  std::vector<std::uint32_t> order(out.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorted by draw rank, then by id: Text 7, Block 9 and Port 3 come out as Block 9, Port 3, Text
  // 7.
  std::sort(order.begin(), order.end(), [&out](std::uint32_t i, std::uint32_t j) {
    const auto& a = out[i];
    const auto& b = out[j];
    const int ra = draw_rank(a.first.kind), rb = draw_rank(b.first.kind);
    return ra != rb ? ra < rb : a.first.id < b.first.id;
  });
  std::vector<std::pair<model::ShapeId, model::ShapeRef>> sorted;
  sorted.reserve(out.size());
  for (std::uint32_t i : order) sorted.push_back(std::move(out[i]));
  out = std::move(sorted);
  return out;
}

// The draw order reversed, so the shape drawn last is tried first: the list above becomes Text 7,
// Port 3, Block 9.
std::vector<std::pair<model::ShapeId, model::ShapeRef>> DrawingView::hit_candidates(const geom::Rect& rect) const {
  auto out = shape_candidates(rect);
  std::reverse(out.begin(), out.end());
  return out;
}

// None without a spatial index. A shape found both in the index and among the previews collapses
// to one id.
std::optional<std::unordered_set<std::uint64_t>> DrawingView::visible_ids(const geom::Rect& rect) const {
  std::vector<std::uint64_t> targets;
  if (!visible_into(rect, targets)) return std::nullopt;
  return std::unordered_set<std::uint64_t>(targets.begin(), targets.end());
}

// Appends to `out` without clearing it, and answers false without touching it when there is no
// index. Previews are tested at their preview rectangle rather than at their stored place, so a
// dragged shape stays visible where it is shown. Preview routes are tested with the presentation's
// geometry for them.
bool DrawingView::visible_into(const geom::Rect& rect, std::vector<std::uint64_t>& out) const {
  if (spatial_ == nullptr) return false;
  std::vector<model::Entry> entries;
  widget::in_rect_into(*spatial_, rect, entries);
  out.reserve(out.size() + entries.size() + previews_.size() + preview_routes_.size());
  for (const model::Entry& e : entries) out.push_back(model::target(e));
  const View v = view();
  for (const PreviewShape& preview : previews_) {
    const auto found = shape_in(v, preview.shape);
    if (!found) continue;
    if (meet(render::shape_bounds_at(*found, preview.rect), rect)) out.push_back(model::target(preview.shape));
  }
  for (doc::RouteId id : preview_routes_) {
    // A preview route with no presented geometry, or no wire found for it, is skipped rather than
    // reported.
    const model::RouteGeometry* geometry = borrowed_presentation_->route_geometry.find(id);
    if (geometry == nullptr) continue;
    const auto wire = find_wire(id);
    if (wire && meet(render::route_bounds(*wire, *geometry), rect)) out.push_back(model::target(id));
  }
  return true;
}

// --- locks and permissions ------------------------------------------------------------

bool DrawingView::pin_owner_locked(doc::PinId pin) const {
  const View v = view();
  const doc::Pin* p = v.document.pin(pin);
  // False when the pin is gone, or when its owner is not a block the document holds.
  if (p == nullptr) return false;
  const doc::Block* owner = v.document.block(p->owner);
  return owner != nullptr && owner->locked;
}

bool DrawingView::shape_owner_locked(model::ShapeId shape) const {
  switch (shape.kind) {
    case model::ShapeKind::Block: {
      const doc::Block* b = view().document.block(doc::BlockId{shape.id});
      return b != nullptr && b->locked;
    }
    // A port takes the lock of the scope it sits in. Areas, texts, images and icons are never
    // lock-bound here.
    case model::ShapeKind::Port: return current_locked();
    default: return false;
  }
}

// Withheld when the session is read-only, or when the shape's owner is locked as
// `shape_owner_locked` judges it.
bool DrawingView::edit_withheld(model::ShapeId shape) const { return read_only() || shape_owner_locked(shape); }

// Hands the block back only when it exists and is unlocked, so the result can be used directly as
// a scope.
std::optional<doc::BlockId> DrawingView::unlocked_scope(doc::BlockId block) const {
  const doc::Block* b = view().document.block(block);
  if (b == nullptr || b->locked) return std::nullopt;
  return block;
}

std::optional<bool> DrawingView::shape_tag_hidden(model::ShapeId shape) const {
  // Only ports answer here; other kinds, and ports missing from the scope, give none.
  if (shape.kind != model::ShapeKind::Port) return std::nullopt;
  const auto found = this->shape(shape);
  if (!found) return std::nullopt;
  return std::get<model::PortShape>(found->value).pin->tag_hidden;
}

bool DrawingView::can_relocate_pins(std::span<const std::pair<doc::PinId, doc::PinSlot>> moves) const {
  return edit::relocation_fits(view(), moves);
}

// --- labels ------------------------------------------------------------------------------

std::uint32_t DrawingView::label_fit(doc::PinId pin, std::optional<std::string_view> name,
                                     std::optional<std::string_view> type_name) const {
  const doc::Pin* p = view().document.pin(pin);
  // Each of the two texts is the given override when there is one, otherwise the pin's stored
  // value. With no pin and no override it is empty.
  const std::string_view n = name ? *name : p != nullptr ? std::string_view(p->name) : std::string_view();
  const std::string_view t =
      type_name ? *type_name : p != nullptr ? std::string_view(p->type_name) : std::string_view();
  // Counts characters rather than bytes.
  const auto longer = static_cast<std::uint32_t>(std::max(base::char_count(n), base::char_count(t)));
  // Half the longer count, but never below 5: "clock_enable" (12) and "bit" (3) give 6, while "en"
  // (2) gives 1, raised to 5.
  return std::max<std::uint32_t>(longer >> 1, 5);
}

}  // namespace tavrendol::editor::drawing
