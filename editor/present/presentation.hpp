#pragma once
// The editor's cache of display state derived from one document value and
// too costly to derive on every read: the course of every route, the accent
// each pin shows in each scope, the measured sizes of text boxes, and which
// routes a tool preview has overwritten.
//
// Validity goes by the document's stamp alone, never its revision: every
// fold makes a new stamp, so a prediction and the head its commit later
// becomes are different documents. Every drawing refreshes accents and then
// routes before it reads, so the first drawing for a document value pays and
// later ones cost nothing. After a commit only the routes inside the changed
// area are rebuilt, after a preview only the previewed routes.
//
// Sections: pin accents; text extents; route geometries (shared until
// written); the presentation; shape accents.
//
// Contract for readers: a geometry found here is invalid after the next
// refresh or rebuild, which may replace it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/flat_table.hpp"
#include "doc/block_model.hpp"
#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/id_set.hpp"
#include "doc/index.hpp"
#include "doc/rev.hpp"
#include "doc/values.hpp"
#include "editor/model/cell_filing.hpp"
#include "editor/model/route_geometry.hpp"
#include "editor/model/route_reach.hpp"
#include "geom/grid_rect.hpp"
#include "geom/rect.hpp"
#include "router/point.hpp"

// The widget tier's caches that the presentation keeps (editor/widget/).
namespace tavrendol::editor::widget {
struct KeptLattice;
struct RoutingScene;
struct ScopeFeatures;
}  // namespace tavrendol::editor::widget

namespace tavrendol::editor::present {

inline constexpr std::string_view PRESENTATION_TARGET = "tavrendol_editor::presentation";

// Accent index 0..7 of a role: Accent1..Accent8 give 0..7, Accent0 none.
std::optional<std::uint8_t> accent_index(doc::Role role) noexcept;

// ---------------------------------------------------------------------------
// Pin accents: (scope, pin) → the accent of the routes ending there, seen
// from that scope. The scope is none for routes owned by the outermost
// level.
class PinAccents {
 public:
  // Recomputes from every route of the document, ascending: the route with
  // the highest identifier decides a pin, also when it has no accent. When
  // the accents were last computed from the same route records (another
  // value of the same diagram, such as a revision read back), they stand.
  void recompute(const doc::Document& document);

  // The stored accent (which may itself be none); null without an entry.
  const std::optional<std::uint8_t>* find(std::optional<doc::BlockId> scope, doc::PinId pin) const;
  void insert(std::optional<doc::BlockId> scope, doc::PinId pin, std::optional<std::uint8_t> accent);
  // Brings accents computed from the routes `before` up to the view's
  // document by the routes that differ: every pin end of such a route, old
  // or new, is decided again from the routes the index lists at the pin.
  // False, with the accents unchanged, when so many routes differ that
  // recomputing costs less.
  bool follow(const doc::RouteMap& before, const doc::DocIndex::View& view);
  // What recompute does, without its span (refresh_accents opens one for
  // following and recomputing alike).
  void recompute_all(const doc::Document& document);
  // Forgets the pin's entry in the scope, if any.
  void erase(std::optional<doc::BlockId> scope, doc::PinId pin);
  void clear();
  std::size_t size() const noexcept { return table_.size(); }

 private:
  static std::uint64_t key(std::optional<doc::BlockId> scope, doc::PinId pin) noexcept;
  // Every pin end of every route has an entry: a flat table, not a node
  // each, which every recompute would allocate anew.
  base::FlatTable<std::uint64_t, std::optional<std::uint8_t>> table_;
};

// ---------------------------------------------------------------------------
// Measured text box sizes, each valid while the box's text and width are the
// ones it was measured with.
class TextExtents {
 public:
  struct Entry {
    std::string text;
    std::uint32_t width = 0;  // the record's width; 0 = none
    geom::GridSize size;      // grid units
  };

  // Remembers the size measured for the record's current text and width.
  void set(doc::TextId id, const doc::Text& record, geom::GridSize size);
  // The size, when it was measured for the record's current text and width.
  std::optional<geom::GridSize> valid_for(doc::TextId id, const doc::Text& record) const;

  void clear() {
    map_.clear();
    version_ = next_version();
  }
  bool empty() const noexcept { return map_.empty(); }

  // Names the sizes as they stand: every write takes a number no table in
  // the process has had, so an unchanged version means unchanged sizes (a
  // copy keeps its source's version until either side writes).
  std::uint64_t version() const noexcept { return version_; }

 private:
  static std::uint64_t next_version() noexcept;
  std::unordered_map<doc::TextId, Entry> map_;
  std::uint64_t version_ = next_version();
};

// ---------------------------------------------------------------------------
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
// A cache derived from the courses (a lattice weighed by every wire) can
// mark them and later ask what was written since, instead of trusting the
// document's stamp: one document value may be presented with different
// courses over time (previews taken back, a whole refresh after a cancelled
// drag lays courses that the incremental rebuilds did not).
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
  // whole-scope lattice, the scope's spatial index, the presentation's
  // way back to the whole presentation of the value presented and of the
  // value an edit replaced, and what the rebuilds near a change know of the
  // courses they passed (NoteCover).
  enum class Follower : std::uint8_t { Lattice, Index, Presented, Replaced, Notes };
  static constexpr std::size_t FOLLOWERS = 5;

  // Marks the courses as they stand and follows the writes after it. Marks
  // are unique in the process, so a mark names one state of the courses: a
  // copy of the table keeps the mark together with the courses it names,
  // and each side then notes its own writes. Only the latest mark of a
  // follower is followed, and only for some ten thousand writes (a cache
  // that is far behind is better built again).
  std::uint64_t mark(Follower follower = Follower::Lattice) const;
  // The routes written since the mark, ascending, each once; none when the
  // mark is not the follower's latest one or more was written than is noted.
  // Follower::Notes is told the routes alone: their courses come null, the
  // ones before and the ones now.
  std::optional<std::vector<Written>> written_since(std::uint64_t mark,
                                                    Follower follower = Follower::Lattice) const;
  // Stops noting writes for the follower: its latest mark is no longer
  // followed.
  void unmark(Follower follower) const;
  // Gives the writes noted since the mark to another follower, which
  // follows them on from that mark instead of its own; the first follower
  // no longer follows any. False, with nothing given, when the mark is not
  // the first follower's latest one.
  bool hand_over(std::uint64_t mark, Follower from, Follower to) const;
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
  // order. Marking changes no course, so a reader of the table may mark it.
  struct Journal {
    std::uint64_t mark = 0;
    std::vector<Written> written;
  };
  mutable std::array<Journal, FOLLOWERS> journals_;
  std::uint64_t writes_ = 0;
};

// ---------------------------------------------------------------------------
// What the rebuilds of the routes near a change learnt of the courses of
// one scope under one routing scene (named by its serial): after a rebuild
// has passed every route near an area, each course there is either noted
// for the scene (its straight rebuild lays it, as long as nothing its note
// box meets changed), or listed here as unnoted, or written since (the
// course table's writes are followed from `mark`). A later rebuild near an
// area inside one passed visits only the unnoted routes, the routes written
// since, the routes whose records changed and those whose note box meets a
// changed shape: every other route near it would be rebuilt as it stands.
struct NoteCover {
  // 0: nothing is known.
  std::uint64_t serial = 0;
  // The mark of Follower::Notes taken after the last rebuild.
  std::uint64_t mark = 0;
  // Canvas areas whose routes a rebuild passed whole, the latest last.
  std::vector<geom::Rect> areas;
  // Routes whose course carries no note for the scene, ascending.
  std::vector<doc::RouteId> unnoted;
  // The note box of every route found noted, filed by its cells, and the
  // box each one is filed under.
  model::CellFiling<doc::RouteId> filing;
  std::unordered_map<doc::RouteId, model::LaidNote::Box> filed;
};

// ---------------------------------------------------------------------------
struct Presentation {
  // The document the accents were computed for, and its routes, from
  // which the accents of another document follow by the routes that differ.
  std::optional<doc::DocStamp> accents_stamp;
  doc::RouteMap accents_routes;
  // False for a scratch copy: trial routing never reads pin accents, and
  // computing them walks every route of the document.
  bool keeps_accents = true;
  PinAccents pin_accents;
  // The document whose routes were last presented.
  std::optional<doc::DocStamp> routes_stamp;
  // That document itself, with the count of course writes that presenting
  // it left behind, while the courses are still its whole presentation:
  // another value that holds the same records (an undo or redo read back
  // from storage, a rename taken back) then takes the courses over instead
  // of laying them again. None when someone set the stamp by hand.
  std::optional<doc::Document> presented;
  std::uint64_t presented_writes = 0;
  // The document whose whole presentation the courses last were, with the
  // mark from which every course written since is noted with the course it
  // replaced (previews, rebuilds), until another value is presented.
  std::optional<doc::Document> marked;
  std::uint64_t marked_mark = 0;
  // The last such document that an edit or a step to another value left,
  // with its mark. A later value with the same records (the edit undone, or
  // redone after its undo) takes its courses back by writing the noted ones
  // again, instead of laying every course.
  std::optional<doc::Document> replaced;
  std::uint64_t replaced_mark = 0;
  // The scope path in which route previews were last shown.
  std::optional<std::vector<doc::BlockId>> kept_scope;
  TextExtents text_extents;
  RouteGeometries route_geometry;
  // Routes whose course a preview replaced since the last refresh.
  doc::IdSet<doc::RouteId> previewed;
  // The obstacle index of the scope last routed, kept from frame to frame
  // (editor/widget/routing_scene.hpp); it names the document value and scope
  // it was built for, and whoever asks for another one replaces it.
  mutable std::shared_ptr<const widget::RoutingScene> routing_scene;
  // The alignment features of the scope last dragged in, likewise
  // (editor/widget/alignment.hpp).
  mutable std::shared_ptr<const widget::ScopeFeatures> alignment_features;
  // The whole-scope lattice of the last new wire (editor/widget/
  // kept_lattice.hpp), for the next one; it names the document value, scope
  // and course mark it was built for. Never handed to a scratch copy.
  mutable std::shared_ptr<widget::KeptLattice> kept_lattice;
  // What the rebuilds near a change know of the courses they passed
  // (editor/widget/closed_routing.cpp). Never handed to a scratch copy.
  NoteCover note_cover;

  // Brings the pin accents up to the document's stamp (nothing for a
  // scratch copy).
  void refresh_accents(const doc::DocIndex::View& view);

  // Brings the route courses up to the document's stamp: the whole document
  // for another document, the previewed routes for the same one.
  void refresh_routes(const doc::DocIndex::View& view);

  // Takes courses that presenting another value with the same records laid
  // (a document folded anew from the commit that created it) as the courses
  // presented for this one, instead of laying them again. The caller answers
  // for the records being the same.
  void adopt_routes(const doc::DocIndex::View& view, RouteGeometries courses);

  // A preview wrote the courses of these routes in this scope. An empty list
  // still makes the scope the kept one.
  void routes_previewed(doc::RouteId id, std::span<const doc::BlockId> scope);
  void routes_previewed(std::span<const doc::RouteId> ids, std::span<const doc::BlockId> scope);

  // After a commit: takes the new head as presented and rebuilds the routes
  // of the scope near the changed area (and the previews, when they were
  // shown in this scope).
  void reconstruct_within(const doc::DocIndex::View& view, std::span<const doc::BlockId> scope, geom::Rect rect);

  // A presentation for trial routing: this one's courses (shared, not
  // copied), current for the document; nothing else, and no pin accents
  // ever.
  Presentation scratch(const doc::DocIndex::View& view) const;

 private:
  // Whether the courses are still the whole presentation of the presented
  // document: nothing written and nothing previewed since.
  bool still_presents() const;
  // Notes the courses as the whole presentation of the document, or forgets
  // the document presented.
  void presenting(const doc::Document& document, bool whole);
  // Before the courses are written for another value: the marked document
  // becomes the one to take back to, while its writes are all noted.
  void leaving();
  // Writes back the courses of the replaced document, which lays out as the
  // view's: false, with nothing written, when the writes since are no
  // longer all noted.
  bool take_back(const doc::DocIndex::View& view);
  // The presented or the replaced document when it lays out as `document`
  // (the same records under another value); null when neither does. The
  // last answer is kept: accents and courses ask about the same value.
  const doc::Document* twin_of(const doc::Document& document) const;
  struct LayoutAnswer {
    doc::DocStamp asked;
    doc::DocStamp known;
    bool same = false;
  };
  mutable std::vector<LayoutAnswer> layouts_;
};

// ---------------------------------------------------------------------------
// The accents of one scope, for drawing pins and ports.
struct ShapeAccents {
  std::optional<doc::BlockId> scope;
  const Presentation* presentation = nullptr;

  // The pin's accent seen from the scope; none without an entry.
  std::optional<std::uint8_t> pin(doc::PinId pin) const;
};

}  // namespace tavrendol::editor::present
