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

// --- route geometries ---------------------------------------------------------

namespace {

router::Region course_box(const RouteGeometry& g) noexcept {
  const auto b = g.box();
  return router::Region{b.x0, b.x1, b.y0, b.y1};
}

bool courses_meet(const router::Region& a, const router::Region& b) noexcept {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

}  // namespace

// Written courses are folded into a table of their own past this many and
// an eighth of the shared table: a copy of the written ones stays cheap, and
// the fold's walk of the whole table is paid once per many writes.
constexpr std::size_t FOLD_AFTER = 256;

const RouteGeometries::Shared* RouteGeometries::entry(RouteId id) const {
  if (!table_) return nullptr;
  if (auto it = table_->courses.find(id); it != table_->courses.end()) return &it->second;
  if (!table_->base) return nullptr;
  auto it = table_->base->courses.find(id);
  return it == table_->base->courses.end() ? nullptr : &it->second;
}

const RouteGeometry* RouteGeometries::find(RouteId id) const {
  const Shared* e = entry(id);
  return e == nullptr ? nullptr : e->get();
}

RouteGeometries::Shared RouteGeometries::shared(RouteId id) const {
  const Shared* e = entry(id);
  return e == nullptr ? nullptr : *e;
}

RouteGeometries::Table& RouteGeometries::writable() {
  if (!table_) {
    table_ = std::make_shared<Table>();
  } else if (table_.use_count() > 1) {
    // Shared with a copy: this side writes on a table of its own over the
    // shared one, or over the same base when the shared one has a base.
    auto own = std::make_shared<Table>();
    if (table_->base) {
      *own = *table_;
    } else {
      own->base = table_;
      own->size = table_->size;
      own->trimmed_for = table_->trimmed_for;
      own->fresh = table_->fresh;
      own->trimmed_routes = table_->trimmed_routes;
    }
    table_ = std::move(own);
  }
  return *table_;
}

void RouteGeometries::file(Table& t, RouteId id, const RouteGeometry& geometry, bool add) {
  if (add) {
    t.filing.file(id, course_box(geometry));
  } else {
    t.filing.unfile(id, course_box(geometry));
  }
}

void RouteGeometries::fold_when_grown(Table& t) {
  if (!t.base || t.courses.size() <= FOLD_AFTER + t.base->courses.size() / 8) return;
  Table folded = *t.base;
  for (auto& [id, geometry] : t.courses) {
    if (auto it = folded.courses.find(id); it != folded.courses.end()) {
      file(folded, id, *it->second, false);
      if (!geometry) {
        folded.courses.erase(it);
        continue;
      }
      it->second = geometry;
    } else if (geometry) {
      folded.courses.emplace(id, geometry);
    } else {
      continue;
    }
    file(folded, id, *geometry, true);
  }
  folded.base.reset();
  folded.size = t.size;
  folded.trimmed_for = t.trimmed_for;
  folded.fresh = std::move(t.fresh);
  folded.trimmed_routes = std::move(t.trimmed_routes);
  t = std::move(folded);
}

// Past this many writes, a mark is no longer followed: a cache that far
// behind is better built again.
constexpr std::size_t JOURNAL_WRITES = 32768;

std::uint64_t RouteGeometries::mark(Follower follower) const {
  static std::atomic<std::uint64_t> counter{0};
  Journal& journal = journals_[static_cast<std::size_t>(follower)];
  journal.mark = counter.fetch_add(1, std::memory_order_relaxed) + 1;
  journal.written.clear();
  return journal.mark;
}

std::optional<std::vector<RouteGeometries::Written>> RouteGeometries::written_since(std::uint64_t mark,
                                                                                    Follower follower) const {
  const Journal& journal = journals_[static_cast<std::size_t>(follower)];
  if (mark == 0 || journal.mark != mark) return std::nullopt;
  // Each route once, with the course it had before its first write and the
  // one its last write left: the writes are ordered by route and then by
  // place in the journal, which copies only the courses handed out.
  const std::vector<Written>& all = journal.written;
  std::vector<std::uint64_t> order(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) order[i] = std::uint64_t{all[i].route.value} << 32 | i;
  std::sort(order.begin(), order.end());
  std::vector<Written> out;
  out.reserve(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Written& w = all[order[k] & 0xFFFFFFFFu];
    if (k > 0 && order[k] >> 32 == order[k - 1] >> 32) {
      out.back().now = w.now;
      continue;
    }
    out.push_back(w);
  }
  return out;
}

void RouteGeometries::unmark(Follower follower) const {
  Journal& journal = journals_[static_cast<std::size_t>(follower)];
  journal.mark = 0;
  journal.written = {};
}

bool RouteGeometries::hand_over(std::uint64_t mark, Follower from, Follower to) const {
  Journal& given = journals_[static_cast<std::size_t>(from)];
  if (mark == 0 || given.mark != mark) return false;
  journals_[static_cast<std::size_t>(to)] = std::exchange(given, Journal{});
  return true;
}

RouteGeometries RouteGeometries::unfollowed(std::span<const Follower> followers) const {
  RouteGeometries copy;
  copy.table_ = table_;
  copy.writes_ = writes_;
  for (std::size_t i = 0; i < FOLLOWERS; ++i) {
    if (std::ranges::find(followers, static_cast<Follower>(i)) == followers.end()) copy.journals_[i] = journals_[i];
  }
  return copy;
}

void RouteGeometries::trimmed_as(const doc::Document& document) {
  if (!table_) return;
  Table& t = writable();
  t.trimmed_for = document.stamp();
  t.trimmed_routes = document.routes();
  t.fresh.clear();
}

void RouteGeometries::note(RouteId id, const RouteGeometry* now) {
  for (std::size_t i = 0; i < FOLLOWERS; ++i) {
    Journal& journal = journals_[i];
    if (journal.mark == 0) continue;
    if (journal.written.size() == JOURNAL_WRITES) {
      journal.mark = 0;
      journal.written = {};
      continue;
    }
    // The rebuilds near a change ask which routes were written, never what
    // they held: their journal keeps no course alive.
    const bool routes_only = static_cast<Follower>(i) == Follower::Notes;
    if (routes_only) {
      journal.written.push_back(Written{id, nullptr, nullptr});
    } else {
      journal.written.push_back(Written{id, shared(id), now});
    }
  }
}

// A course written again as it stands is no write: the table, its filing
// and the journal stay as they are, so that rebuilding the routes of an
// area leaves behind only the courses that moved.
bool RouteGeometries::holds(RouteId id, const RouteGeometry& geometry) const {
  const Shared* present = entry(id);
  return present != nullptr && *present != nullptr && (present->get() == &geometry || **present == geometry);
}

void RouteGeometries::set(RouteId id, RouteGeometry geometry) {
  if (holds(id, geometry)) return;
  write(id, std::make_shared<const RouteGeometry>(std::move(geometry)));
}

void RouteGeometries::set(RouteId id, Shared geometry) {
  if (holds(id, *geometry)) return;
  write(id, std::move(geometry));
}

void RouteGeometries::trimmed_for_too(doc::DocStamp from, doc::DocStamp to) {
  if (!table_ || table_->trimmed_for != from || from == to) return;
  writable().trimmed_for = to;
}

void RouteGeometries::write(RouteId id, Shared geometry) {
  note(id, geometry.get());
  ++writes_;
  Table& t = writable();
  if (t.trimmed_for) {
    t.fresh.push_back(id);
    // Past the table's size a walk of the table costs less than the list.
    if (t.fresh.size() > t.size + 64) {
      t.trimmed_for.reset();
      t.fresh.clear();
    }
  }
  auto [it, inserted] = t.courses.try_emplace(id, nullptr);
  bool had = false;
  if (!inserted && it->second) {
    file(t, id, *it->second, false);
    had = true;
  } else if (inserted && t.base) {
    // The base's filing keeps naming the route under its old course: a
    // query then finds it near both, which a query may.
    had = t.base->courses.contains(id);
  }
  if (!had) ++t.size;
  file(t, id, *geometry, true);
  it->second = std::move(geometry);
  fold_when_grown(t);
}

bool RouteGeometries::erase(RouteId id) {
  if (!contains(id)) return false;
  note(id, nullptr);
  ++writes_;
  Table& t = writable();
  auto it = t.courses.find(id);
  if (it != t.courses.end()) {
    file(t, id, *it->second, false);
    if (t.base && t.base->courses.contains(id)) {
      it->second = nullptr;
    } else {
      t.courses.erase(it);
    }
  } else {
    t.courses.emplace(id, nullptr);
  }
  --t.size;
  fold_when_grown(t);
  return true;
}

void RouteGeometries::retain_routes_of(const doc::Document& document) {
  if (!table_) return;
  const doc::RouteMap& routes = document.routes();
  const doc::DocStamp stamp = document.stamp();
  const bool same = table_->trimmed_for == stamp;
  if (same && table_->fresh.empty()) return;
  std::vector<RouteId> gone;
  auto ask = [&](RouteId id) {
    if (!routes.contains(id) && contains(id)) gone.push_back(id);
  };
  // Every course was of a route of the trimmed document, or written since.
  bool asked = same;
  const doc::RouteMap& trimmed = table_->trimmed_routes;
  if (!same && table_->trimmed_for && (trimmed.shares_root_with(routes) || trimmed.shares_nodes_with(routes))) {
    // Past this many changed routes, a walk of every course costs less.
    const std::size_t most = size() / 8 + 64;
    std::size_t changed = 0;
    asked = trimmed.diff(routes, [&](RouteId id, const auto*, const auto* now) {
      if (now == nullptr) ask(id);
      return ++changed <= most;
    });
  }
  if (asked) {
    for (RouteId id : table_->fresh) ask(id);
  } else {
    gone.clear();
    for_each([&](RouteId id, const RouteGeometry&) { ask(id); });
  }
  Table& t = writable();
  for (RouteId id : gone) erase(id);
  t.trimmed_for = stamp;
  t.trimmed_routes = routes;
  t.fresh.clear();
}

namespace {

// Sorts out[first …] ascending without repeats. A long course is filed in
// many cells and comes once per cell; when the identifiers span not much
// more than there are entries, a bit per identifier sorts them in one pass.
void ascending_once(std::vector<RouteId>& out, std::size_t first) {
  const auto begin = out.begin() + static_cast<std::ptrdiff_t>(first);
  if (out.end() - begin < 2) return;
  const auto [low, high] = std::minmax_element(begin, out.end());
  const std::uint64_t lo = low->value;
  const std::uint64_t span = std::uint64_t{high->value} - lo + 1;
  const auto count = static_cast<std::uint64_t>(out.end() - begin);
  if (span > 64 * count) {
    std::sort(begin, out.end());
    out.erase(std::unique(begin, out.end()), out.end());
    return;
  }
  std::vector<std::uint64_t> seen((span + 63) / 64);
  for (auto it = begin; it != out.end(); ++it) {
    const std::uint64_t at = it->value - lo;
    seen[at / 64] |= std::uint64_t{1} << (at % 64);
  }
  out.erase(begin, out.end());
  for (std::size_t word = 0; word < seen.size(); ++word) {
    for (std::uint64_t bits = seen[word]; bits != 0; bits &= bits - 1) {
      const auto bit = static_cast<std::uint64_t>(std::countr_zero(bits));
      out.push_back(RouteId{static_cast<std::uint32_t>(lo + word * 64 + bit)});
    }
  }
}

}  // namespace

void RouteGeometries::near_in(const Table& t, const router::Region& region, std::vector<RouteId>& out) {
  // Tried by the boxes filed with them: a long course filed in a coarse cell
  // near the region is passed over without its course being read.
  if (t.filing.meeting(region, out)) return;
  // A region wider than the filed cells: every course is tried.
  for (const auto& [id, g] : t.courses) {
    if (g && courses_meet(course_box(*g), region)) out.push_back(id);
  }
}

void RouteGeometries::courses_near(const router::Region& region, std::vector<RouteId>& out) const {
  if (!table_) return;
  const std::size_t first = out.size();
  near_in(*table_, region, out);
  if (table_->base) {
    const auto own = static_cast<std::ptrdiff_t>(out.size());
    near_in(*table_->base, region, out);
    // The base answers only for the routes this table leaves to it: a
    // course written here is filed here under its own box, and one erased
    // here is filed nowhere, whatever the base still files for it.
    out.erase(std::remove_if(out.begin() + own, out.end(),
                             [this](RouteId id) { return table_->courses.contains(id); }),
              out.end());
  }
  ascending_once(out, first);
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

const doc::Document* Presentation::twin_of(const doc::Document& document) const {
  const doc::DocStamp asked = document.stamp();
  if (!layouts_.empty() && layouts_.front().asked != asked) layouts_.clear();
  for (const doc::Document* known : {presented ? &*presented : nullptr, replaced ? &*replaced : nullptr}) {
    if (known == nullptr) continue;
    const doc::DocStamp stamp = known->stamp();
    if (stamp == asked) return known;
    auto it = std::ranges::find_if(layouts_, [&](const LayoutAnswer& a) { return a.known == stamp; });
    if (it == layouts_.end()) {
      layouts_.push_back(LayoutAnswer{asked, stamp, same_layout(known->content(), document.content())});
      it = layouts_.end() - 1;
    }
    if (it->same) return known;
  }
  return nullptr;
}

bool Presentation::still_presents() const {
  return presented && routes_stamp == presented->stamp() && presented_writes == route_geometry.writes() &&
         previewed.empty();
}

void Presentation::presenting(const doc::Document& document, bool whole) {
  if (whole) {
    presented = document;
    presented_writes = route_geometry.writes();
    // Every write from here on notes the course it replaces.
    marked = document;
    marked_mark = route_geometry.mark(RouteGeometries::Follower::Presented);
  } else {
    presented.reset();
    marked.reset();
    route_geometry.unmark(RouteGeometries::Follower::Presented);
  }
}

void Presentation::refresh_routes(const DocIndex::View& view) {
  const doc::DocStamp stamp = view.document.stamp();
  if (routes_stamp == stamp) {
    if (previewed.empty()) return;
    base::Span span(base::Level::Info, PRESENTATION_TARGET, "take_previews_back", "routes={}", previewed.size());
    doc::IdSet<RouteId> taken = std::exchange(previewed, {});
    std::optional<std::vector<BlockId>> scope = std::exchange(kept_scope, std::nullopt);
    if (scope) drawing::reconstruct_scope(view, *this, *scope, model::route_reach::Only{std::move(taken)});
    return;
  }
  // The courses carry over to a value with the same records when they are
  // still the whole presentation of the value they were laid for.
  const bool whole = still_presents();
  const doc::Document* twin = twin_of(view.document);
  const bool carried = whole && twin != nullptr && twin == &*presented;
  // Those of a replaced value with the same records are written back.
  const bool back = !carried && twin != nullptr && twin == (replaced ? &*replaced : nullptr);
  const std::optional<doc::DocStamp> before = routes_stamp;
  // Stored first: the refreshes that presenting makes on this same
  // presentation find it current and do nothing.
  routes_stamp = stamp;
  previewed = {};
  kept_scope.reset();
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
    // The accents first, while the replaced value is still the one they
    // follow through.
    if (back && drawn()) refresh_accents(view);
    if (!back || !take_back(view)) {
      leaving();
      drawing::present_document(view, *this);
    }
  }
  presenting(view.document, true);
}

void Presentation::leaving() {
  if (!marked) return;
  // The writes since the marked document was whole stay noted for a step
  // back to it; those of the document replaced before are let go.
  if (route_geometry.hand_over(marked_mark, RouteGeometries::Follower::Presented,
                               RouteGeometries::Follower::Replaced)) {
    replaced = std::move(marked);
    replaced_mark = marked_mark;
  }
  marked.reset();
}

bool Presentation::take_back(const DocIndex::View& view) {
  const std::optional<std::vector<RouteGeometries::Written>> written =
      route_geometry.written_since(replaced_mark, RouteGeometries::Follower::Replaced);
  if (!written) return false;
  // The courses left behind become the ones to take back to in turn (a redo
  // after this undo) when they were marked; the writes below are noted.
  const std::uint64_t before = replaced_mark;
  leaving();
  if (replaced_mark == before) {
    replaced.reset();
    route_geometry.unmark(RouteGeometries::Follower::Replaced);
  }
  for (const RouteGeometries::Written& w : *written) {
    if (w.before) {
      route_geometry.set(w.route, w.before);
    } else {
      route_geometry.erase(w.route);
    }
  }
  // The courses are those presenting the twin left, trimmed for its routes,
  // which are the view's.
  route_geometry.trimmed_as(view.document);
  return true;
}

void Presentation::adopt_routes(const DocIndex::View& view, RouteGeometries courses) {
  routes_stamp = view.document.stamp();
  previewed = {};
  kept_scope.reset();
  replaced.reset();
  marked.reset();
  route_geometry = std::move(courses);
  route_geometry.unmark(RouteGeometries::Follower::Replaced);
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
  // Rebuilding near the change keeps a whole presentation whole.
  const bool whole = still_presents();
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

Presentation Presentation::scratch(const DocIndex::View& view) const {
  Presentation copy;
  // Trial routing never takes courses back.
  constexpr RouteGeometries::Follower presentation_followers[] = {RouteGeometries::Follower::Presented,
                                                                 RouteGeometries::Follower::Replaced,
                                                                 RouteGeometries::Follower::Notes};
  copy.route_geometry = route_geometry.unfollowed(presentation_followers);
  copy.routes_stamp = view.document.stamp();
  copy.routing_scene = routing_scene;
  copy.keeps_accents = false;
  return copy;
}

// --- shape accents ------------------------------------------------------------

std::optional<std::uint8_t> ShapeAccents::pin(PinId pin) const {
  if (presentation == nullptr) return std::nullopt;
  const auto* accent = presentation->pin_accents.find(scope, pin);
  return accent == nullptr ? std::nullopt : *accent;
}

}  // namespace tavrendol::editor::present
