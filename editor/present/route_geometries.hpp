#pragma once
// Route courses by route. A copy shares the table and every course with its
// source until one of them writes; the writer then reads the shared table
// beneath a table of its own changes, so that the router's scratch copies
// pay for the routes they write, not for the size of the table. The changes
// are folded into a table of their own once they grow past a fraction of
// the shared one.
//
// The table also files each course under the lattice cells its box covers,
// kept with every write, so that routing asks which courses come near an
// area without walking every wire of the scope.
//
// A cache derived from the courses (the scope's spatial index) can mark
// them and later ask what was written since, instead of trusting the
// document's stamp: one document value may be presented with different
// courses over time (previews taken back, a whole refresh after a cancelled
// drag lays courses that the incremental rebuilds did not).
//
// The followers are the presentation's own caches and the routing widgets'
// (editor/present/presentation.hpp, editor/widget/): each marks the table and
// reads back the routes written since, which is how they stay incremental.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/rev.hpp"
#include "editor/model/cell_filing.hpp"
#include "editor/model/route_geometry.hpp"
#include "router/point.hpp"

namespace tavrendol::editor::present {

class RouteGeometries {
 public:
  using Shared = std::shared_ptr<const model::RouteGeometry>;

  // A route written since a mark, with its course at the mark (null where
  // it had none) and the course it has now (null where it has none), which
  // the table holds: a follower compares the two without looking the route
  // up again.
  struct Written {
    doc::RouteId route;
    Shared before;
    const model::RouteGeometry* now = nullptr;
  };

  // Null when the route has no course.
  const model::RouteGeometry* find(doc::RouteId id) const;
  // The course as a shared reference (crossing search takes these).
  Shared shared(doc::RouteId id) const;
  bool contains(doc::RouteId id) const { return find(id) != nullptr; }

  // Writing a course equal to the one the route has changes nothing: it is
  // not noted as written since a mark, and the route keeps its course.
  void set(doc::RouteId id, model::RouteGeometry geometry);
  void set(doc::RouteId id, Shared geometry);
  // Whether there was a course.
  bool erase(doc::RouteId id);
  // Drops the courses of routes that `keep(id)` rejects.
  template <class Keep>
  void retain(Keep&& keep) {
    if (!table_) return;
    std::vector<doc::RouteId> gone;
    for_each([&](doc::RouteId id, const model::RouteGeometry&) {
      if (!keep(id)) gone.push_back(id);
    });
    for (doc::RouteId id : gone) erase(id);
  }
  // The same for the routes of one document value, known by its stamp: when
  // the table was last trimmed for the same document, only the courses
  // written since are asked about.
  template <class Keep>
  void retain_for(doc::DocStamp stamp, Keep&& keep) {
    if (!table_) return;
    const bool same = table_->trimmed_for == stamp;
    if (same && table_->fresh.empty()) return;
    std::vector<doc::RouteId> gone;
    auto ask = [&](doc::RouteId id) {
      if (!keep(id)) gone.push_back(id);
    };
    if (same) {
      for (doc::RouteId id : table_->fresh) {
        if (contains(id)) ask(id);
      }
    } else {
      for_each([&](doc::RouteId id, const model::RouteGeometry&) { ask(id); });
    }
    Table& t = writable();
    for (doc::RouteId id : gone) erase(id);
    t.trimmed_for = stamp;
    t.trimmed_routes = {};
    t.fresh.clear();
  }
  // The courses of routes the document no longer holds go. When the table
  // was last trimmed here for a document whose routes share nodes with this
  // one's, only the routes that left since and the courses written since
  // are asked about, so that a commit costs what it changed.
  void retain_routes_of(const doc::Document& document);
  void clear() {
    table_.reset();
    for (Journal& journal : journals_) journal.mark = 0;
    ++writes_;
  }

  // Counts the writes made through this value (a copy starts from its
  // source's count): equal counts mean no course was written in between.
  std::uint64_t writes() const noexcept { return writes_; }
  // Another document value with the same routes took these courses over:
  // a table trimmed for the old value stays trimmed for the new one.
  void trimmed_for_too(doc::DocStamp from, doc::DocStamp to);

  // The caches that follow the writes, each with marks of its own: the
  // scope's spatial index, the presentation's way back to the whole
  // presentations of the values it presented, and what the rebuilds near a
  // change know of the courses they passed (NoteCover), and the last drag
  // preview, laid again only over the courses it was laid on
  // (editor/widget/riding.cpp).
  enum class Follower : std::uint8_t { Index, Presented, Notes, DragPreview };
  static constexpr std::size_t FOLLOWERS = 4;

  // Marks the courses as they stand and follows the writes after it. Marks
  // are unique in the process, so a mark names one state of the courses: a
  // copy of the table keeps the mark together with the courses it names,
  // and each side then notes its own writes. Only the latest mark of a
  // follower is followed, and only for some ten thousand writes (a cache
  // that is far behind is better built again); Follower::Presented is
  // followed on past them, its oldest writes forgotten.
  std::uint64_t mark(Follower follower) const;
  // The routes written since the mark, ascending, each once; none when the
  // mark is not the follower's latest one or more was written than is noted.
  // Follower::Notes is told the routes alone: their courses come null, the
  // ones before and the ones now.
  //
  // With `after`, the routes written after the first `after` writes since
  // the mark, each with its course then: the courses as they stood at that
  // point are the ones now with these written back. None also when the
  // writes up to that point are forgotten or `after` is past the writes.
  std::optional<std::vector<Written>> written_since(std::uint64_t mark, Follower follower,
                                                    std::uint64_t after = 0) const;
  // Writes back the course each route had at the point `written` was
  // asked from (written_since with `after`), erasing the courses of routes
  // that had none: the courses then stand as they stood there.
  void write_back(std::span<const Written> written);
  // How many writes were made since the mark; none when the mark is not the
  // follower's latest one or more was written than is noted. The count
  // names a point in the writes that written_since can go back to.
  std::optional<std::uint64_t> written_count(std::uint64_t mark, Follower follower) const;
  // Lets go of the first `before` writes since the mark (their courses
  // then): written_since no longer goes back before that point.
  void forget_before(std::uint64_t mark, Follower follower, std::uint64_t before) const;
  // How many of the first writes since the mark are let go of; none as for
  // written_count.
  std::optional<std::uint64_t> forgotten_count(std::uint64_t mark, Follower follower) const;
  // Stops noting writes for the follower: its latest mark is no longer
  // followed.
  void unmark(Follower follower) const;
  // A copy that does not follow writes for the followers.
  RouteGeometries unfollowed(std::span<const Follower> followers) const;

  // Every course is of a route of the document, and the courses of its
  // routes alone are kept: the caller answers for it (the courses are again
  // those laid for a value with the same routes).
  void trimmed_as(const doc::Document& document);

  // Appends the routes whose course's box (its start, its end and the ends
  // of its edges, lattice steps) meets the region, bounds included, and no
  // others; ascending, without repeats.
  void courses_near(const router::Region& region, std::vector<doc::RouteId>& out) const;

  std::size_t size() const noexcept { return table_ ? table_->size : 0; }
  bool empty() const noexcept { return size() == 0; }

  // Calls f(RouteId, const RouteGeometry&) for every course, in no
  // particular order: nothing may depend on it.
  template <class F>
  void for_each(F&& f) const {
    if (!table_) return;
    for (const auto& [id, geometry] : table_->courses) {
      if (geometry) f(id, *geometry);
    }
    if (!table_->base) return;
    for (const auto& [id, geometry] : table_->base->courses) {
      if (!table_->courses.contains(id)) f(id, *geometry);
    }
  }

 private:
  struct Table {
    // The courses written here; with a base, a null course hides the
    // base's course of that route.
    std::unordered_map<doc::RouteId, Shared> courses;
    // The routes by the cells of their courses' boxes. Only the courses
    // held here are filed.
    model::CellFiling<doc::RouteId> filing;
    // The shared table read beneath this one's courses; it has no base of
    // its own and no null courses.
    std::shared_ptr<const Table> base;
    // The number of courses, the base's included.
    std::size_t size = 0;
    // The document for which every course's route was last known to exist,
    // and the routes whose courses were written since.
    std::optional<doc::DocStamp> trimmed_for;
    std::vector<doc::RouteId> fresh;
    // The routes of that document, when it was trimmed for by them.
    doc::RouteMap trimmed_routes;
  };
  Table& writable();
  // The slot holding the route's course, this table's before the base's;
  // a null course in it is an erased one.
  const Shared* entry(doc::RouteId id) const;
  // Whether the route's course is this one or equal to it.
  bool holds(doc::RouteId id, const model::RouteGeometry& geometry) const;
  // Files a course that differs from the one the route has.
  void write(doc::RouteId id, Shared geometry);
  static void file(Table& t, doc::RouteId id, const model::RouteGeometry& geometry, bool add);
  static void near_in(const Table& t, const router::Region& region, std::vector<doc::RouteId>& out);
  // Folds the written courses into a table of their own once they are many.
  static void fold_when_grown(Table& t);
  // Notes, for the latest mark, the route's course before a write and the
  // course `now` it is about to have.
  void note(doc::RouteId id, const model::RouteGeometry* now);
  std::shared_ptr<Table> table_;
  // Per follower, the latest mark (0: none) and every write since, in
  // order, but for the first `forgotten` ones. Marking changes no course, so
  // a reader of the table may mark it.
  struct Journal {
    std::uint64_t mark = 0;
    std::uint64_t forgotten = 0;
    std::vector<Written> written;
  };
  mutable std::array<Journal, FOLLOWERS> journals_;
  std::uint64_t writes_ = 0;
};

}  // namespace tavrendol::editor::present
