#include "editor/present/presentation.hpp"

#include <algorithm>
#include <utility>

#include "base/log.hpp"
#include "editor/drawing/services.hpp"

namespace tavrendol::editor::present {

std::optional<std::uint8_t> accent_index(doc::values::Role role) noexcept {
  const auto n = static_cast<std::uint8_t>(role);
  if (n == 0 || n > 8) return std::nullopt;
  return static_cast<std::uint8_t>(n - 1);
}

// --- pin accents ------------------------------------------------------------

std::uint64_t PinAccents::key(std::optional<BlockId> scope, PinId pin) noexcept {
  // Block 0 never names a scope: a route owned by 0 is stored under none.
  const std::uint32_t s = scope ? scope->value : 0;
  return (static_cast<std::uint64_t>(s) << 32) | pin.value;
}

const std::optional<std::uint8_t>* PinAccents::find(std::optional<BlockId> scope, PinId pin) const {
  auto it = map_.find(key(scope, pin));
  return it == map_.end() ? nullptr : &it->second;
}

void PinAccents::insert(std::optional<BlockId> scope, PinId pin, std::optional<std::uint8_t> accent) {
  map_.insert_or_assign(key(scope, pin), accent);
}

void PinAccents::recompute(const Document& document) {
  base::Span span(base::Level::Info, PRESENTATION_TARGET, "pin_accents");
  map_.clear();
  // Record maps iterate in ascending identifier order: later routes replace
  // earlier ones at a shared pin.
  std::vector<RouteId> ids;
  ids.reserve(document.routes().size());
  for (const auto& entry : document.routes()) ids.push_back(entry.first);
  std::sort(ids.begin(), ids.end());
  map_.reserve(ids.size() * 2);
  for (RouteId id : ids) {
    const auto* route = document.route(id);
    if (route == nullptr) continue;
    const std::optional<BlockId> scope =
        route->owner.is_none() ? std::nullopt : std::optional<BlockId>(route->owner);
    const auto accent = accent_index(route->role);
    insert(scope, route->from, accent);
    insert(scope, route->to, accent);
  }
}

// --- text extents -----------------------------------------------------------

void TextExtents::set(TextId id, const doc::block_model::Text& record, geom::GridSize size) {
  map_.insert_or_assign(id, Entry{record.text, record.width.value_or(0), size});
}

std::optional<geom::GridSize> TextExtents::valid_for(TextId id, const doc::block_model::Text& record) const {
  auto it = map_.find(id);
  if (it == map_.end()) return std::nullopt;
  const Entry& e = it->second;
  if (e.text != record.text || e.width != record.width.value_or(0)) return std::nullopt;
  return e.size;
}

// --- route geometries ---------------------------------------------------------

const RouteGeometry* RouteGeometries::find(RouteId id) const {
  if (!table_) return nullptr;
  auto it = table_->find(id);
  return it == table_->end() ? nullptr : it->second.get();
}

RouteGeometries::Shared RouteGeometries::shared(RouteId id) const {
  if (!table_) return nullptr;
  auto it = table_->find(id);
  return it == table_->end() ? nullptr : it->second;
}

RouteGeometries::Table& RouteGeometries::writable() {
  if (!table_) {
    table_ = std::make_shared<Table>();
  } else if (table_.use_count() > 1) {
    // Shared with a copy: this side takes its own table of the same courses.
    table_ = std::make_shared<Table>(*table_);
  }
  return *table_;
}

void RouteGeometries::set(RouteId id, RouteGeometry geometry) {
  set(id, std::make_shared<const RouteGeometry>(std::move(geometry)));
}

void RouteGeometries::set(RouteId id, Shared geometry) { writable().insert_or_assign(id, std::move(geometry)); }

bool RouteGeometries::erase(RouteId id) {
  if (!contains(id)) return false;
  writable().erase(id);
  return true;
}

// --- presentation -------------------------------------------------------------

void Presentation::refresh_accents(const DocIndex::View& view) {
  const DocStamp stamp = view.document.stamp();
  if (accents_stamp == stamp) return;
  pin_accents.recompute(view.document);
  accents_stamp = stamp;
}

void Presentation::refresh_routes(const DocIndex::View& view) {
  const DocStamp stamp = view.document.stamp();
  if (routes_stamp == stamp) {
    if (previewed.empty()) return;
    base::Span span(base::Level::Info, PRESENTATION_TARGET, "take_previews_back", "routes={}", previewed.size());
    doc::IdSet<RouteId> taken = std::exchange(previewed, {});
    std::optional<std::vector<BlockId>> scope = std::exchange(kept_scope, std::nullopt);
    if (scope) drawing::reconstruct_scope(view, *this, *scope, model::route_reach::Only{std::move(taken)});
    return;
  }
  // Stored first: the refreshes that presenting makes on this same
  // presentation find it current and do nothing.
  routes_stamp = stamp;
  previewed = {};
  kept_scope.reset();
  base::Span span(base::Level::Info, PRESENTATION_TARGET, "present_document");
  drawing::present_document(view, *this);
}

void Presentation::routes_previewed(RouteId id, std::span<const BlockId> scope) {
  routes_previewed(std::span<const RouteId>(&id, 1), scope);
}

void Presentation::routes_previewed(std::span<const RouteId> ids, std::span<const BlockId> scope) {
  for (RouteId id : ids) previewed.insert(id);
  kept_scope.emplace(scope.begin(), scope.end());
}

void Presentation::reconstruct_within(const DocIndex::View& view, std::span<const BlockId> scope, geom::Rect rect) {
  base::Span span(base::Level::Info, PRESENTATION_TARGET, "reconstruct_within");
  routes_stamp = view.document.stamp();
  doc::IdSet<RouteId> taken;
  if (kept_scope && std::ranges::equal(*kept_scope, scope)) {
    kept_scope.reset();
    taken = std::exchange(previewed, {});
  }
  drawing::reconstruct_scope(view, *this, scope, model::route_reach::Near{rect, std::move(taken)});
}

Presentation Presentation::scratch(const DocIndex::View& view) const {
  Presentation copy;
  copy.route_geometry = route_geometry;
  copy.routes_stamp = view.document.stamp();
  return copy;
}

// --- shape accents ------------------------------------------------------------

std::optional<std::uint8_t> ShapeAccents::pin(PinId pin) const {
  if (presentation == nullptr) return std::nullopt;
  const auto* accent = presentation->pin_accents.find(scope, pin);
  return accent == nullptr ? std::nullopt : *accent;
}

}  // namespace tavrendol::editor::present
