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
// Sections: pin accents; text extents; the presentation; shape accents.
// The course table is editor/present/route_geometries.hpp, the rebuilds'
// note cover editor/present/note_cover.hpp.
//
// The document values presented before let a value with the same records
// as one of them (an undo, a redo, several at once, a revision read back)
// take courses over instead of laying them all again:
//
//   field       holds                                  changes
//   presented   the value last presented, while the    set by every refresh to another value, by
//               courses are still its whole            adopt_routes, and by a rebuild near a change
//               presentation (with the count of        over a whole presentation; dropped by such a
//               course writes then)                    rebuild over courses that were not whole
//   marked      the same value, with the point in the  set with presented; leaves for `left` when
//               journal of course writes where the     courses are written for another value
//               courses were its whole presentation
//   left        the last LEFT_MOST marked values that  the newest goes in as marked leaves, the oldest
//               edits or steps to other values left,   out past LEFT_MOST or when the journal forgot
//               each with its point in the journal     the writes since it; one taken back leaves
//                                                      (its courses written again, it is marked);
//                                                      emptied by adopt_routes
//
// One journal notes every course written since the oldest of them, each
// with the course it replaced: the courses at a value's point are those now
// with the ones written since written back, whatever was written between.
// It keeps some ten thousand writes at most (RouteGeometries), forgetting
// the oldest: a value further back is laid anew, as one past LEFT_MOST is.
//
// Contract for readers: a geometry found here is invalid after the next
// refresh or rebuild, which may replace it.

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
#include "editor/model/route_geometry.hpp"
#include "editor/model/route_reach.hpp"
#include "editor/present/note_cover.hpp"
#include "editor/present/route_geometries.hpp"
#include "geom/grid_rect.hpp"
#include "geom/rect.hpp"

// The widget tier's caches that the presentation keeps (editor/widget/).
namespace tavrendol::editor::widget {
struct RoutingScene;
struct ScopeFeatures;
struct LaidDragPreview;
}  // namespace tavrendol::editor::widget

namespace tavrendol::editor::present {

inline constexpr std::string_view PRESENTATION_TARGET = "tavrendol_editor::presentation";

// The values left that the presentation can take courses back to: an undo
// or redo of up to this many steps at once, or steps back and forth among
// that many values, writes back what each changed instead of laying every
// course of the document.
inline constexpr std::size_t LEFT_MOST = 8;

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
  // point in the journal of course writes (the count of writes since
  // journal_mark) where they were, until another value is presented.
  std::optional<doc::Document> marked;
  std::uint64_t marked_at = 0;
  // Documents that edits and steps to other values left, the newest last,
  // each with its point in the journal. A later value with the same records
  // (an edit undone, several at once, or redone after their undo) takes its
  // courses back by writing the noted ones again, instead of laying every
  // course.
  struct Left {
    doc::Document document;
    std::uint64_t at = 0;
  };
  std::vector<Left> left;
  // The mark of the journal, RouteGeometries::Follower::Presented; 0 when
  // it is not followed.
  std::uint64_t journal_mark = 0;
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
  // The courses the last drag preview laid, with what they were laid from
  // and over (editor/widget/riding.cpp): a frame that asks for the same
  // preview over the same courses, as one where the pointer held still or
  // the release, writes them again instead of re-solving its wires. Gone
  // with the value it was laid on.
  std::shared_ptr<const widget::LaidDragPreview> drag_preview;
  // What the rebuilds near a change know of the courses they passed
  // (editor/widget/near_rebuild.cpp). Never handed to a scratch copy.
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

  // Lets go of the last drag preview and stops following the writes for it.
  void forget_drag_preview();

  // The courses as they present the document, when they were presented for
  // this very value and no preview lies over them: a copy that follows no
  // writes and shares the table until written, for a reader that presents
  // the same value apart (the PDF export) and would otherwise lay every
  // course again. None otherwise.
  std::optional<RouteGeometries> courses_for(const doc::Document& document) const;

 private:
  // Whether the courses are still the whole presentation of the presented
  // document: nothing written and nothing previewed since.
  bool still_presents() const;
  // Whether every course written since the marked document was presented
  // is a preview's in this scope, which a rebuild there takes back.
  bool previews_alone(std::span<const doc::BlockId> scope) const;
  // Notes the courses as the whole presentation of the document, or forgets
  // the document presented.
  void presenting(const doc::Document& document, bool whole);
  // Before the courses are written for another value: the marked document
  // joins those left, to be taken back to while its writes are all noted.
  void leaving();
  // Writes back the courses of left[k], which lays out as the view's: false,
  // with nothing written, when the writes since are no longer all noted.
  bool take_back(const doc::DocIndex::View& view, std::size_t k);
  // The presented document, else the newest one left, that lays out as
  // `document` (the same records under another value); null when none
  // does. The last answers are kept: accents and courses ask about the same
  // value.
  const doc::Document* twin_of(const doc::Document& document) const;
  // The newest value left that lays out as `document`.
  std::optional<std::size_t> left_twin(const doc::Document& document) const;
  bool lays_out_as(const doc::Document& known, const doc::Document& document) const;
  // Lets go of the oldest values left past LEFT_MOST or before what the
  // journal keeps, and of the journal's writes before the oldest one kept
  // (`now` writes made).
  void forget_left(std::uint64_t now);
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
