#include "editor/present/route_geometries.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <utility>

namespace tavrendol::editor::present {

using doc::RouteId;
using model::RouteGeometry;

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
// behind is better built again. The presentation's journal lets go of its
// oldest quarter instead, so that the values presented last can still be
// taken back to.
constexpr std::size_t JOURNAL_WRITES = 32768;

std::uint64_t RouteGeometries::mark(Follower follower) const {
  static std::atomic<std::uint64_t> counter{0};
  Journal& journal = journals_[static_cast<std::size_t>(follower)];
  journal.mark = counter.fetch_add(1, std::memory_order_relaxed) + 1;
  journal.forgotten = 0;
  journal.written.clear();
  return journal.mark;
}

std::optional<std::vector<RouteGeometries::Written>> RouteGeometries::written_since(std::uint64_t mark,
                                                                                    Follower follower,
                                                                                    std::uint64_t after) const {
  const Journal& journal = journals_[static_cast<std::size_t>(follower)];
  if (mark == 0 || journal.mark != mark) return std::nullopt;
  if (after < journal.forgotten || after - journal.forgotten > journal.written.size()) return std::nullopt;
  // Each route once, with the course it had before its first write and the
  // one its last write left: the writes are ordered by route and then by
  // place in the journal, which copies only the courses handed out.
  const std::span<const Written> all =
      std::span<const Written>(journal.written).subspan(static_cast<std::size_t>(after - journal.forgotten));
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

void RouteGeometries::write_back(std::span<const Written> written) {
  for (const Written& w : written) {
    if (w.before) {
      set(w.route, w.before);
    } else {
      erase(w.route);
    }
  }
}

std::optional<std::uint64_t> RouteGeometries::forgotten_count(std::uint64_t mark, Follower follower) const {
  const Journal& journal = journals_[static_cast<std::size_t>(follower)];
  if (mark == 0 || journal.mark != mark) return std::nullopt;
  return journal.forgotten;
}

std::optional<std::uint64_t> RouteGeometries::written_count(std::uint64_t mark, Follower follower) const {
  const Journal& journal = journals_[static_cast<std::size_t>(follower)];
  if (mark == 0 || journal.mark != mark) return std::nullopt;
  return journal.forgotten + journal.written.size();
}

void RouteGeometries::forget_before(std::uint64_t mark, Follower follower, std::uint64_t before) const {
  Journal& journal = journals_[static_cast<std::size_t>(follower)];
  if (mark == 0 || journal.mark != mark || before <= journal.forgotten) return;
  const std::size_t drop =
      static_cast<std::size_t>(std::min<std::uint64_t>(before - journal.forgotten, journal.written.size()));
  journal.written.erase(journal.written.begin(), journal.written.begin() + static_cast<std::ptrdiff_t>(drop));
  journal.forgotten += drop;
}

void RouteGeometries::unmark(Follower follower) const {
  Journal& journal = journals_[static_cast<std::size_t>(follower)];
  journal.mark = 0;
  journal.forgotten = 0;
  journal.written = {};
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
    if (journal.written.size() == JOURNAL_WRITES && static_cast<Follower>(i) == Follower::Presented) {
      constexpr std::size_t dropped = JOURNAL_WRITES / 4;
      journal.written.erase(journal.written.begin(), journal.written.begin() + dropped);
      journal.forgotten += dropped;
    } else if (journal.written.size() == JOURNAL_WRITES) {
      journal.mark = 0;
      journal.forgotten = 0;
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

}  // namespace tavrendol::editor::present
