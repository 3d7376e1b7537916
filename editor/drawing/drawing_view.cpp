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
int draw_rank(ShapeKind kind) noexcept {
  switch (kind) {
    case ShapeKind::Block: return 0;
    case ShapeKind::Port: return 1;
    case ShapeKind::Text: return 2;
    case ShapeKind::Image: return 3;
    case ShapeKind::Area: return 4;
    case ShapeKind::Icon: return 5;
  }
  return 6;
}

bool meet(const geom::Rect& a, const geom::Rect& b) noexcept {
  return a.max.x >= b.min.x && b.max.x >= a.min.x && a.max.y >= b.min.y && b.max.y >= a.min.y;
}

}  // namespace

// --- construction ---------------------------------------------------------------

DrawingView::DrawingView(const Document& doc, const DocIndex& index, std::span<const BlockId> scope_path,
                         const widget::SpatialIndex* spatial, const Presentation& presentation,
                         const Gesture* gesture)
    : doc_(&doc),
      index_(&index),
      scope_path_(scope_path),
      presentation_(&presentation),
      gesture_(gesture),
      spatial_(spatial) {}

DrawingView DrawingView::make(const Document& doc, const DocIndex& index, std::span<const BlockId> scope_path,
                              Presentation& presentation, const Gesture* gesture) {
  DrawingView out(doc, index, scope_path, nullptr, presentation, gesture);
  out.refresh(presentation);
  return out;
}

DrawingView DrawingView::make_indexed(const Document& doc, const DocIndex& index,
                                      std::span<const BlockId> scope_path, const widget::SpatialIndex& spatial,
                                      Presentation& presentation, const Gesture* gesture) {
  DrawingView out(doc, index, scope_path, &spatial, presentation, gesture);
  out.refresh(presentation);
  return out;
}

void DrawingView::refresh(Presentation& presentation) const {
  const View v = view();
  presentation.refresh_accents(v);
  presentation.refresh_routes(v);
}

// --- scope and accents ------------------------------------------------------------

std::optional<BlockId> DrawingView::current_scope() const noexcept {
  if (scope_path_.empty()) return std::nullopt;
  return scope_path_.back();
}

bool DrawingView::current_locked() const {
  const auto scope = current_scope();
  if (!scope) return false;
  const Block* b = view().document.block(*scope);
  return b != nullptr && b->locked;
}

present::ShapeAccents DrawingView::shape_accents() const noexcept {
  return present::ShapeAccents{current_scope(), presentation_};
}

const BlockIndex* DrawingView::scope_entry(const View& v) const {
  return v.index.scope(current_scope().value_or(BlockId{}));
}

bool DrawingView::owned_here(BlockId owner) const noexcept {
  if (owner.is_none()) return scope_path_.empty();
  return !scope_path_.empty() && scope_path_.back() == owner;
}

// --- record lookups -----------------------------------------------------------------

const Block* DrawingView::block(BlockId id) const {
  const View v = view();
  const BlockIndex* entry = scope_entry(v);
  if (entry == nullptr || !entry->blocks.contains(id)) return nullptr;
  return v.document.block(id);
}

const Text* DrawingView::text_box(TextId id) const {
  const View v = view();
  const Text* t = v.document.text(id);
  if (t == nullptr || scope_entry(v) == nullptr || !owned_here(t->owner)) return nullptr;
  return t;
}

const Icon* DrawingView::icon(BlockId id) const {
  const Block* b = block(id);
  if (b == nullptr || b->icon.is_none()) return nullptr;
  return &b->icon;
}

const Asset* DrawingView::asset(const doc::hash::AssetHash& digest) const { return view().document.asset(digest); }

void DrawingView::pins_into(const View& v, std::optional<BlockId> block, std::vector<BlockPin>& out) const {
  out.clear();
  const BlockIndex* entry = v.index.scope(block.value_or(BlockId{}));
  if (entry == nullptr) return;
  out.reserve(entry->pins.size());
  // The index's sets are ascending already.
  for (PinId id : entry->pins) {
    if (const Pin* p = v.document.pin(id)) out.push_back(BlockPin{id, p});
  }
}

std::vector<BlockPin> DrawingView::block_pins(std::optional<BlockId> block) const {
  std::vector<BlockPin> out;
  pins_into(view(), block, out);
  return out;
}

BlockShape DrawingView::block_shape_in(const View& v, BlockId id, const Block& block, std::vector<BlockPin> pins) const {
  pins_into(v, id, pins);
  bool has_children = false;
  if (const BlockIndex* inner = v.index.scope(id)) {
    has_children = std::any_of(inner->blocks.begin(), inner->blocks.end(),
                               [&](BlockId child) { return v.document.block(child) != nullptr; });
  }
  return BlockShape{&block, std::move(pins), has_children};
}

BlockShape DrawingView::shape_of_block(BlockId id, const Block& block) const {
  return block_shape_in(view(), id, block, {});
}

std::optional<ShapeRef> DrawingView::shape_in(const View& v, ShapeId id) const {
  const BlockIndex* entry = scope_entry(v);
  if (entry == nullptr) return std::nullopt;
  switch (id.kind) {
    case ShapeKind::Port: {
      const Pin* p = v.document.pin(PinId{id.id});
      if (p == nullptr || !owned_here(p->owner)) return std::nullopt;
      return ShapeRef{model::PortShape{p, PinId{id.id}}};
    }
    case ShapeKind::Text: {
      const Text* t = v.document.text(TextId{id.id});
      if (t == nullptr || !owned_here(t->owner)) return std::nullopt;
      return ShapeRef{model::TextShape{t, presentation_->text_extents.valid_for(TextId{id.id}, *t)}};
    }
    case ShapeKind::Area: {
      const Area* a = v.document.area(doc::id::AreaId{id.id});
      if (a == nullptr || !owned_here(a->owner)) return std::nullopt;
      return ShapeRef{a};
    }
    case ShapeKind::Image: {
      const Image* image = v.document.image(doc::id::ImageId{id.id});
      if (image == nullptr || !owned_here(image->owner)) return std::nullopt;
      return ShapeRef{model::Artwork::of_image(v.document, *image)};
    }
    case ShapeKind::Icon: {
      if (!entry->blocks.contains(BlockId{id.id})) return std::nullopt;
      const Block* b = v.document.block(BlockId{id.id});
      if (b == nullptr || b->icon.is_none()) return std::nullopt;
      return ShapeRef{model::Artwork::of_icon(v.document, *b)};
    }
    case ShapeKind::Block: {
      if (!entry->blocks.contains(BlockId{id.id})) return std::nullopt;
      const Block* b = v.document.block(BlockId{id.id});
      if (b == nullptr) return std::nullopt;
      return ShapeRef{block_shape_in(v, BlockId{id.id}, *b, {})};
    }
  }
  return std::nullopt;
}

std::optional<ShapeRef> DrawingView::shape(ShapeId id) const { return shape_in(view(), id); }

std::optional<BlockShape> DrawingView::block_shape(BlockId id) const {
  auto found = shape(ShapeId{ShapeKind::Block, id.value});
  if (!found) return std::nullopt;
  return std::get<BlockShape>(std::move(found->value));
}

std::optional<ShapeId> DrawingView::pin_shape(PinId pin) const {
  const Pin* p = view().document.pin(pin);
  if (p == nullptr) return std::nullopt;
  if (owned_here(p->owner)) return ShapeId{ShapeKind::Port, pin.value};
  return ShapeId{ShapeKind::Block, p->owner.value};
}

std::optional<std::pair<ShapeRef, const Pin*>> DrawingView::pin_on_shape(PinId pin) const {
  const auto id = pin_shape(pin);
  if (!id) return std::nullopt;
  const View v = view();
  auto found = shape_in(v, *id);
  if (!found) return std::nullopt;
  const Pin* p = v.document.pin(pin);
  if (p == nullptr) return std::nullopt;
  return std::pair<ShapeRef, const Pin*>{std::move(*found), p};
}

// --- layers -------------------------------------------------------------------------

std::vector<std::pair<ShapeId, ShapeRef>> DrawingView::shapes() const {
  std::vector<std::pair<ShapeId, ShapeRef>> out;
  shapes([&](ShapeId id, const ShapeRef& ref) { out.emplace_back(id, ref); });
  return out;
}

std::vector<std::pair<TextId, const Text*>> DrawingView::scope_texts() const {
  std::vector<std::pair<TextId, const Text*>> out;
  const View v = view();
  const BlockIndex* entry = scope_entry(v);
  if (entry == nullptr) return out;
  out.reserve(entry->texts.size());
  for (TextId id : entry->texts) {
    if (const Text* t = v.document.text(id)) out.emplace_back(id, t);
  }
  return out;
}

// --- candidates ---------------------------------------------------------------------

std::vector<std::pair<ShapeId, ShapeRef>> DrawingView::shape_candidates(const geom::Rect& rect) const {
  if (spatial_ == nullptr) return shapes();
  std::vector<std::pair<ShapeId, ShapeRef>> out;
  const View v = view();
  for (const model::Entry& e : widget::in_rect(*spatial_, rect)) {
    if (e.kind > static_cast<std::uint32_t>(ShapeKind::Icon)) continue;  // routes
    const auto kind = static_cast<ShapeKind>(e.kind);
    if (kind == ShapeKind::Area || kind == ShapeKind::Icon) continue;
    const ShapeId id{kind, e.id};
    if (auto found = shape_in(v, id)) out.emplace_back(id, std::move(*found));
  }
  // Sorted through an order of positions: g++ 12 misreads the pin vectors
  // of ShapeRefs moved about by std::sort as uninitialised.
  std::vector<std::uint32_t> order(out.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&out](std::uint32_t i, std::uint32_t j) {
    const auto& a = out[i];
    const auto& b = out[j];
    const int ra = draw_rank(a.first.kind), rb = draw_rank(b.first.kind);
    return ra != rb ? ra < rb : a.first.id < b.first.id;
  });
  std::vector<std::pair<ShapeId, ShapeRef>> sorted;
  sorted.reserve(out.size());
  for (std::uint32_t i : order) sorted.push_back(std::move(out[i]));
  out = std::move(sorted);
  return out;
}

std::vector<std::pair<ShapeId, ShapeRef>> DrawingView::hit_candidates(const geom::Rect& rect) const {
  auto out = shape_candidates(rect);
  std::reverse(out.begin(), out.end());
  return out;
}

std::optional<std::unordered_set<std::uint64_t>> DrawingView::visible_ids(const geom::Rect& rect) const {
  if (spatial_ == nullptr) return std::nullopt;
  std::unordered_set<std::uint64_t> out;
  for (const model::Entry& e : widget::in_rect(*spatial_, rect)) out.insert(model::target(e));
  const View v = view();
  for (const PreviewShape& preview : previews_) {
    const auto found = shape_in(v, preview.shape);
    if (!found) continue;
    if (meet(render::shape_bounds_at(*found, preview.rect), rect)) out.insert(model::target(preview.shape));
  }
  for (RouteId id : preview_routes_) {
    const RouteGeometry* geometry = presentation_->route_geometry.find(id);
    if (geometry == nullptr) continue;
    const auto wire = find_wire(id);
    if (wire && meet(render::route_bounds(*wire, *geometry), rect)) out.insert(model::target(id));
  }
  return out;
}

// --- locks and permissions ------------------------------------------------------------

bool DrawingView::pin_owner_locked(PinId pin) const {
  const View v = view();
  const Pin* p = v.document.pin(pin);
  if (p == nullptr) return false;
  const Block* owner = v.document.block(p->owner);
  return owner != nullptr && owner->locked;
}

bool DrawingView::shape_owner_locked(ShapeId shape) const {
  switch (shape.kind) {
    case ShapeKind::Block: {
      const Block* b = view().document.block(BlockId{shape.id});
      return b != nullptr && b->locked;
    }
    case ShapeKind::Port: return current_locked();
    default: return false;
  }
}

bool DrawingView::edit_withheld(ShapeId shape) const { return read_only() || shape_owner_locked(shape); }

std::optional<BlockId> DrawingView::unlocked_scope(BlockId block) const {
  const Block* b = view().document.block(block);
  if (b == nullptr || b->locked) return std::nullopt;
  return block;
}

std::optional<bool> DrawingView::shape_tag_hidden(ShapeId shape) const {
  if (shape.kind != ShapeKind::Port) return std::nullopt;
  const auto found = this->shape(shape);
  if (!found) return std::nullopt;
  return std::get<model::PortShape>(found->value).pin->tag_hidden;
}

bool DrawingView::can_relocate_pins(std::span<const std::pair<PinId, doc::geometry::PinSlot>> moves) const {
  return edit::relocation_fits(view(), moves);
}

// --- labels ------------------------------------------------------------------------------

std::uint32_t DrawingView::label_fit(PinId pin, std::optional<std::string_view> name,
                                 std::optional<std::string_view> type_name) const {
  const Pin* p = view().document.pin(pin);
  const std::string_view n = name ? *name : p != nullptr ? std::string_view(p->name) : std::string_view();
  const std::string_view t = type_name ? *type_name : p != nullptr ? std::string_view(p->type_name) : std::string_view();
  const auto longer = static_cast<std::uint32_t>(std::max(base::char_count(n), base::char_count(t)));
  return std::max<std::uint32_t>(longer >> 1, 5);
}

}  // namespace tavrendol::editor::drawing
