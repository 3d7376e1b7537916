#include "editor/present/presentation.hpp"

#include <algorithm>
#include <bit>
#include <atomic>
#include <utility>

#include "base/log.hpp"
#include "editor/drawing/services.hpp"

namespace tavrendol::editor::present {

using doc::BlockId;
using doc::DocIndex;
using doc::PinId;
using doc::RouteId;
using model::RouteGeometry;

namespace {

// Whether two record maps hold equal records under the same identifiers;
// records and subtrees shared between the maps are not looked into.
template <class Map>
bool same_records(const Map& a, const Map& b) {
  if (a.size() != b.size()) return false;
  return a.diff(b, [](auto, const auto* x, const auto* y) {
    return x != nullptr && y != nullptr && *x != nullptr && *y != nullptr && **x == **y;
  });
}

// Whether two document values lay out alike: the same records, top block,
// format and artwork; only the diagram's name may differ. Every course
// derives from what is compared here.
bool same_layout(const doc::Content& a, const doc::Content& b) {
  if (&a == &b) return true;
  return a.title_block.top == b.title_block.top && a.version == b.version &&
         doc::kind::all_kinds([&]<class K>() { return same_records(a.records<K>(), b.records<K>()); }) &&
         a.assets == b.assets;
}

}  // namespace

std::optional<std::uint8_t> accent_index(doc::Role role) noexcept {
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
  return table_.find(key(scope, pin));
}

void PinAccents::insert(std::optional<BlockId> scope, PinId pin, std::optional<std::uint8_t> accent) {
  table_.insert_or_assign(key(scope, pin), accent);
}

void PinAccents::erase(std::optional<BlockId> scope, PinId pin) { table_.erase(key(scope, pin)); }

void PinAccents::clear() { table_.clear(); }

void PinAccents::recompute(const doc::Document& document) {
  base::Span span(base::Level::Info, PRESENTATION_TARGET, "pin_accents");
  recompute_all(document);
}

void PinAccents::recompute_all(const doc::Document& document) {
  clear();
  // Record maps iterate in ascending identifier order: later routes replace
  // earlier ones at a shared pin. Walked in place, each route is read where
  // it lies instead of being looked up again by its identifier.
  // Every end of every route at most, and rarely more than one entry per pin.
  table_.reserve(std::min(document.routes().size() * 2, document.pins().size()));
  for (const auto& [id, record] : document.routes()) {
    if (record == nullptr) continue;
    const doc::Route& route = *record;
    const std::optional<BlockId> scope =
        route.owner.is_none() ? std::nullopt : std::optional<BlockId>(route.owner);
    const auto accent = accent_index(route.role);
    insert(scope, route.from, accent);
    insert(scope, route.to, accent);
  }
}

bool PinAccents::follow(const doc::RouteMap& before, const DocIndex::View& view) {
  const doc::RouteMap& after = view.document.routes();
  if (before.shares_root_with(after)) return true;
  // Routes that share nothing with the last ones (a document read anew) are
  // recomputed: comparing them would walk them all.
  if (!before.shares_nodes_with(after)) return false;
  // Past this many changed routes, a walk of all of them costs less.
  const std::size_t most = after.size() / 8 + 64;
  std::vector<std::uint64_t> ends;
  auto add = [&](const std::shared_ptr<const doc::Route>* route) {
    if (route == nullptr || *route == nullptr) return;
    const doc::Route& r = **route;
    ends.push_back(key(r.owner.is_none() ? std::nullopt : std::optional<BlockId>(r.owner), r.from));
    ends.push_back(key(r.owner.is_none() ? std::nullopt : std::optional<BlockId>(r.owner), r.to));
  };
  std::size_t changed = 0;
  const bool told = before.diff(after, [&](RouteId, const auto* was, const auto* now) {
    add(was);
    add(now);
    return ++changed <= most;
  });
  if (!told) return false;
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  for (std::uint64_t end : ends) {
    const std::uint32_t scope = static_cast<std::uint32_t>(end >> 32);
    const PinId pin{static_cast<std::uint32_t>(end)};
    // The route with the highest identifier among those of the scope that
    // end at the pin decides it, as a recompute walks them.
    const doc::Route* decides = nullptr;
    if (const auto* routes = view.index.pin_routes.find(pin)) {
      for (RouteId id : *routes) {
        const doc::Route* r = view.document.route(id);
        if (r != nullptr && r->owner.value == scope && (r->from == pin || r->to == pin)) decides = r;
      }
    }
    if (decides == nullptr) {
      table_.erase(end);
    } else {
      table_.insert_or_assign(end, accent_index(decides->role));
    }
  }
  return true;
}

// --- text extents -----------------------------------------------------------

std::uint64_t TextExtents::next_version() noexcept {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TextExtents::set(doc::TextId id, const doc::Text& record, geom::GridSize size) {
  map_.insert_or_assign(id, Entry{record.text, record.width.value_or(0), size});
  version_ = next_version();
}

std::optional<geom::GridSize> TextExtents::valid_for(doc::TextId id, const doc::Text& record) const {
  auto it = map_.find(id);
  if (it == map_.end()) return std::nullopt;
  const Entry& e = it->second;
  if (e.text != record.text || e.width != record.width.value_or(0)) return std::nullopt;
  return e.size;
}

// --- presentation -------------------------------------------------------------

void Presentation::refresh_accents(const DocIndex::View& view) {
  const doc::DocStamp stamp = view.document.stamp();
  if (!keeps_accents || accents_stamp == stamp) return;
  base::Span span(base::Level::Info, PRESENTATION_TARGET, "pin_accents");
  bool followed = accents_stamp && pin_accents.follow(accents_routes, view);
  if (!followed && accents_stamp) {
    // A value read anew shares no routes with the last one; when it holds
    // the records of a value presented before, the accents follow to that
    // value's routes instead, which the index lists alike.
    if (const doc::Document* twin = twin_of(view.document)) {
      followed = pin_accents.follow(accents_routes, DocIndex::View{*twin, view.index});
    }
  }
  if (!followed) pin_accents.recompute_all(view.document);
  accents_routes = view.document.routes();
  accents_stamp = stamp;
}

bool Presentation::lays_out_as(const doc::Document& known, const doc::Document& document) const {
  const doc::DocStamp asked = document.stamp();
  const doc::DocStamp stamp = known.stamp();
  if (stamp == asked) return true;
  if (!layouts_.empty() && layouts_.front().asked != asked) layouts_.clear();
  auto it = std::ranges::find_if(layouts_, [&](const LayoutAnswer& a) { return a.known == stamp; });
  if (it == layouts_.end()) {
    layouts_.push_back(LayoutAnswer{asked, stamp, same_layout(known.content(), document.content())});
    it = layouts_.end() - 1;
  }
  return it->same;
}

std::optional<std::size_t> Presentation::left_twin(const doc::Document& document) const {
  // The newest first: it shares the most with the values that follow it,
  // which makes comparing it cheap, and an undo most often goes there.
  for (std::size_t k = left.size(); k-- > 0;) {
    if (lays_out_as(left[k].document, document)) return k;
  }
  return std::nullopt;
}

const doc::Document* Presentation::twin_of(const doc::Document& document) const {
  if (presented && lays_out_as(*presented, document)) return &*presented;
  const std::optional<std::size_t> k = left_twin(document);
  return k ? &left[*k].document : nullptr;
}

bool Presentation::still_presents() const {
  return presented && routes_stamp == presented->stamp() && presented_writes == route_geometry.writes() &&
         previewed.empty();
}

bool Presentation::previews_alone(std::span<const BlockId> scope) const {
  if (!presented || !marked || routes_stamp != presented->stamp() || previewed.empty()) return false;
  if (!kept_scope || !std::ranges::equal(*kept_scope, scope)) return false;
  const std::optional<std::vector<RouteGeometries::Written>> written =
      route_geometry.written_since(journal_mark, RouteGeometries::Follower::Presented, marked_at);
  return written && std::ranges::all_of(*written, [&](const RouteGeometries::Written& w) {
           return previewed.contains(w.route);
         });
}

void Presentation::presenting(const doc::Document& document, bool whole) {
  if (whole) {
    presented = document;
    presented_writes = route_geometry.writes();
    // Every write from here on notes the course it replaces.
    std::optional<std::uint64_t> now = route_geometry.written_count(journal_mark, RouteGeometries::Follower::Presented);
    if (!now) {
      left.clear();
      journal_mark = route_geometry.mark(RouteGeometries::Follower::Presented);
      now = 0;
    }
    marked = document;
    marked_at = *now;
    forget_left(*now);
  } else {
    presented.reset();
    marked.reset();
    // Without a value to take back to, nothing needs the writes.
    if (left.empty()) {
      route_geometry.unmark(RouteGeometries::Follower::Presented);
      journal_mark = 0;
    }
  }
}

void Presentation::forget_left(std::uint64_t now) {
  const std::uint64_t forgotten =
      route_geometry.forgotten_count(journal_mark, RouteGeometries::Follower::Presented).value_or(now);
  std::size_t drop = 0;
  while (drop < left.size() && (left.size() - drop > LEFT_MOST || left[drop].at < forgotten)) ++drop;
  left.erase(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(drop));
  const std::uint64_t kept = !left.empty() ? left.front().at : marked ? marked_at : now;
  route_geometry.forget_before(journal_mark, RouteGeometries::Follower::Presented, kept);
}

void Presentation::refresh_routes(const DocIndex::View& view) {
  const doc::DocStamp stamp = view.document.stamp();
  if (routes_stamp == stamp) {
    if (previewed.empty()) return;
    base::Span span(base::Level::Info, PRESENTATION_TARGET, "take_previews_back", "routes={}", previewed.size());
    // Over a whole presentation that only previews wrote since, the courses
    // they replaced are noted: written back, the presentation stands as it
    // was laid, at the cost of the routes previewed, where laying them
    // again would heal those that need it once more (on a large scope, a
    // lattice built for every frame of a drag).
    if (kept_scope && previews_alone(*kept_scope)) {
      if (const auto written =
              route_geometry.written_since(journal_mark, RouteGeometries::Follower::Presented, marked_at)) {
        route_geometry.write_back(*written);
        previewed = {};
        kept_scope.reset();
        return;
      }
    }
    doc::IdSet<RouteId> taken = std::exchange(previewed, {});
    std::optional<std::vector<BlockId>> scope = std::exchange(kept_scope, std::nullopt);
    if (scope) drawing::reconstruct_scope(view, *this, *scope, model::route_reach::Only{std::move(taken)});
    return;
  }
  // The courses carry over to a value with the same records when they are
  // still the whole presentation of the value they were laid for.
  const bool carried = still_presents() && lays_out_as(*presented, view.document);
  // Those of a value left with the same records are written back.
  const std::optional<std::size_t> back = carried ? std::nullopt : left_twin(view.document);
  const std::optional<doc::DocStamp> before = routes_stamp;
  // Stored first: the refreshes that presenting makes on this same
  // presentation find it current and do nothing.
  routes_stamp = stamp;
  previewed = {};
  kept_scope.reset();
  forget_drag_preview();
  base::Span span(base::Level::Info, PRESENTATION_TARGET, "present_document");
  // Presenting draws every scope that owns routes, and each drawing brings
  // the accents up to the document first.
  const auto drawn = [&] {
    return std::ranges::any_of(view.index.blocks, [](const auto& e) { return !e.second.routes.empty(); });
  };
  if (carried) {
    route_geometry.trimmed_for_too(*before, stamp);
    if (drawn()) refresh_accents(view);
  } else {
    // The accents first, while the value left is still one they follow
    // through.
    if (back && drawn()) refresh_accents(view);
    if (!back || !take_back(view, *back)) {
      leaving();
      drawing::present_document(view, *this);
    }
  }
  presenting(view.document, true);
}

void Presentation::leaving() {
  if (!marked) return;
  doc::Document document = *std::exchange(marked, std::nullopt);
  const std::optional<std::uint64_t> now =
      route_geometry.written_count(journal_mark, RouteGeometries::Follower::Presented);
  if (!now) {
    // The journal is no longer followed (the courses were cleared or
    // replaced): nothing left can be taken back to.
    left.clear();
    journal_mark = 0;
    return;
  }
  // The writes since the marked document was whole stay noted for a step
  // back to it.
  std::erase_if(left, [&](const Left& l) { return l.document.stamp() == document.stamp(); });
  left.push_back(Left{std::move(document), marked_at});
  forget_left(*now);
}

bool Presentation::take_back(const DocIndex::View& view, std::size_t k) {
  const std::optional<std::vector<RouteGeometries::Written>> written =
      route_geometry.written_since(journal_mark, RouteGeometries::Follower::Presented, left[k].at);
  if (!written) return false;
  // The value taken back to is marked again once its courses are written;
  // the courses left behind become one to take back to in turn (a redo
  // after this undo) when they were marked.
  left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
  leaving();
  route_geometry.write_back(*written);
  // The courses are those presenting the twin left, trimmed for its routes,
  // which are the view's.
  route_geometry.trimmed_as(view.document);
  return true;
}

void Presentation::adopt_routes(const DocIndex::View& view, RouteGeometries courses) {
  routes_stamp = view.document.stamp();
  previewed = {};
  kept_scope.reset();
  forget_drag_preview();
  left.clear();
  marked.reset();
  journal_mark = 0;
  route_geometry = std::move(courses);
  route_geometry.unmark(RouteGeometries::Follower::Presented);
  // Trimmed here for the view, whose routes the next values fold from: the
  // courses were laid for another value with the same records, whose route
  // map shares nothing with these, so that the first edit would ask every
  // course whether its route is still there.
  route_geometry.retain_routes_of(view.document);
  presenting(view.document, true);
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
  // Rebuilding near the change keeps a whole presentation whole, also one
  // over which only previews were written in this scope: they join the
  // rebuild.
  const bool whole = still_presents() || previews_alone(scope);
  forget_drag_preview();
  leaving();
  routes_stamp = view.document.stamp();
  doc::IdSet<RouteId> taken;
  if (kept_scope && std::ranges::equal(*kept_scope, scope)) {
    kept_scope.reset();
    taken = std::exchange(previewed, {});
  }
  drawing::reconstruct_scope(view, *this, scope, model::route_reach::Near{rect, std::move(taken)});
  presenting(view.document, whole);
}

void Presentation::forget_drag_preview() {
  if (!drag_preview) return;
  drag_preview.reset();
  route_geometry.unmark(RouteGeometries::Follower::DragPreview);
}

Presentation Presentation::scratch(const DocIndex::View& view) const {
  Presentation copy;
  // Trial routing never takes courses back.
  constexpr RouteGeometries::Follower presentation_followers[] = {
      RouteGeometries::Follower::Presented, RouteGeometries::Follower::Notes, RouteGeometries::Follower::DragPreview};
  copy.route_geometry = route_geometry.unfollowed(presentation_followers);
  copy.routes_stamp = view.document.stamp();
  copy.routing_scene = routing_scene;
  copy.keeps_accents = false;
  return copy;
}

std::optional<RouteGeometries> Presentation::courses_for(const doc::Document& document) const {
  if (routes_stamp != document.stamp() || !previewed.empty()) return std::nullopt;
  // The reader keeps none of the caches that follow the courses here.
  constexpr RouteGeometries::Follower every_follower[] = {
      RouteGeometries::Follower::Index, RouteGeometries::Follower::Presented, RouteGeometries::Follower::Notes,
      RouteGeometries::Follower::DragPreview};
  return route_geometry.unfollowed(every_follower);
}

// --- shape accents ------------------------------------------------------------

std::optional<std::uint8_t> ShapeAccents::pin(PinId pin) const {
  if (presentation == nullptr) return std::nullopt;
  const auto* accent = presentation->pin_accents.find(scope, pin);
  return accent == nullptr ? std::nullopt : *accent;
}

}  // namespace tavrendol::editor::present
