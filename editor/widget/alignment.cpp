// Alignment features, their matching and merging, and the snap corrections
// of drags and resizes.

#include "editor/widget/alignment.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "base/log.hpp"
#include "editor/model/block_shape.hpp"
#include "editor/model/measure.hpp"
#include "editor/model/port_shape.hpp"
#include "editor/model/units.hpp"
#include "editor/drawing/services.hpp"

namespace tavrendol::editor::widget {

using doc::Pin;
using doc::PinId;
using drawing::Drawing;
using drawing::DrawingView;
using model::ShapeId;
using model::ShapeKind;
using model::ShapeRef;

namespace {

// A pin's stub is 15 long: its middle lies 7.5 outside the shape's side.
constexpr float STUB_MIDDLE = model::PIN_STUB_LENGTH / 2.0f;

// Converts a grid coordinate or size to float for the canvas arithmetic below.
float f(std::int64_t v) noexcept { return static_cast<float>(v); }

// Builds a zero-length feature, a point at `at` along the line at `position`; corners and text
// boxes are built from two of these, one per axis.
AlignmentGuide point(float position, float at, std::uint8_t kind, std::uint8_t axis) noexcept {
  return AlignmentGuide{position, at, at, kind, axis};
}

// Appends the vertical centre line at the middle x over the full height, then the horizontal one
// at the middle y over the full width; (0,0)-(30,20) gives x = 15 over 0..20 and y = 10 over
// 0..30.
void push_centres(float x0, float y0, float x1, float y1, std::vector<AlignmentGuide>& out) {
  out.push_back(AlignmentGuide{(x0 + x1) / 2.0f, y0, y1, CENTRE, VERTICAL});
  out.push_back(AlignmentGuide{(y0 + y1) / 2.0f, x0, x1, CENTRE, HORIZONTAL});
}

// Appends only the left and right edges, each spanning y0 .. y1; ports and push_rect_edges both
// use it.
void push_side_edges(float x0, float y0, float x1, float y1, std::vector<AlignmentGuide>& out) {
  out.push_back(AlignmentGuide{x0, y0, y1, EDGE, VERTICAL});
  out.push_back(AlignmentGuide{x1, y0, y1, EDGE, VERTICAL});
}

// The row of a pin on a block: a point at the middle of its stub.
AlignmentGuide block_pin_row(const doc::Block& block, const Pin& pin, float dx, float dy) {
  const geom::GridRect& r = block.rect;
  const float row = model::pin_line(model::to_canvas(r.top_left.y), pin.slot.offset);
  // The far side scales the summed grid units; x·15 + w·15 can round
  // differently far from the origin.
  const float x = pin.slot.side == doc::PinSide::West
                      ? model::to_canvas(r.top_left.x) - STUB_MIDDLE
                      : model::GRID * (f(r.top_left.x) + f(r.size.w)) + STUB_MIDDLE;
  // The offset is added last, so the same function serves a dragged block (dx, dy set) and the
  // unmoved scope (both zero).
  return point(row + dy, x + dx, PIN_ROW, HORIZONTAL);
}

// The row of a pin shown as a port: the middle of its own rectangle's
// height, the stub on the side the port faces.
AlignmentGuide port_pin_row(const Pin& pin, float dx, float dy) {
  const geom::GridRect& r = pin.rect;
  // The row lies halfway down the port's own rectangle: a rect at grid y 2 with height 1 gives
  // to_canvas(2) + to_canvas(1) / 2.
  const float row = model::to_canvas(r.top_left.y) + model::to_canvas(r.size.h) / 2.0f;
  const float x = model::faces_right(pin) ? model::GRID * (f(r.top_left.x) + f(r.size.w)) + STUB_MIDDLE
                                                : model::to_canvas(r.top_left.x) - STUB_MIDDLE;
  return point(row + dy, x + dx, PIN_ROW, HORIZONTAL);
}

// A linear scan; the lists it searches hold the dragged or resized shapes.
bool listed(std::span<const ShapeId> shapes, ShapeId id) noexcept {
  return std::find(shapes.begin(), shapes.end(), id) != shapes.end();
}

std::vector<AlignmentGuide> moving_features(const DrawingView& d, std::span<const ShapeId> dragged, float dx, float dy) {
  std::vector<AlignmentGuide> out;
  // Shapes the drawing does not find are skipped, so an unknown id yields fewer moving features;
  // the offset is already in every feature's position and span.
  for (ShapeId id : dragged) {
    if (const auto found = d.shape(id)) shape_candidates(id.kind, *found, out, dx, dy);
  }
  return out;
}

// Keeps the first correction within the snap reach and replaces it only by
// a strictly nearer one.
void consider(std::optional<float>& kept, float d) noexcept {
  // The negated test drops a NaN distance as well, since NaN fails every comparison. On a tie the
  // earlier one stays: with -4 kept, +4 is refused and +3 replaces it.
  if (!(std::fabs(d) <= SNAP_REACH)) return;
  if (!kept || std::fabs(d) < std::fabs(*kept)) kept = d;
}

}  // namespace

void push_rect_edges(float x0, float y0, float x1, float y1, std::vector<AlignmentGuide>& out) {
  push_side_edges(x0, y0, x1, y1, out);
  out.push_back(AlignmentGuide{y0, x0, x1, EDGE, HORIZONTAL});
  out.push_back(AlignmentGuide{y1, x0, x1, EDGE, HORIZONTAL});
}

void shape_candidates(ShapeKind kind, const ShapeRef& shape, std::vector<AlignmentGuide>& out, float dx, float dy) {
  // The canvas rectangle is shifted by (dx, dy) once here, so every feature below stands at the
  // moved place.
  const geom::Rect r = shape.gui_rect();
  const float x0 = r.min.x + dx, y0 = r.min.y + dy, x1 = r.max.x + dx, y1 = r.max.y + dy;
  switch (kind) {
    case ShapeKind::Block: {
      push_rect_edges(x0, y0, x1, y1, out);
      push_centres(x0, y0, x1, y1, out);
      // Pin rows come last, one for each listed pin that is present, in list order; add_features
      // counts back from the end under the same conditions to attach pin ids, so the two must stay
      // alike.
      if (const auto* b = std::get_if<model::BlockShape>(&shape.value); b != nullptr && b->block != nullptr) {
        for (const model::BlockPin& entry : b->pins) {
          if (entry.pin != nullptr) out.push_back(block_pin_row(*b->block, *entry.pin, dx, dy));
        }
      }
      return;
    }
    case ShapeKind::Port: {
      // A port's pin row comes before its side edges, which add_features relies on when it gives
      // the first feature the pin's id; a port without a pin gives only its edges.
      if (const auto* p = std::get_if<model::PortShape>(&shape.value); p != nullptr && p->pin != nullptr) {
        out.push_back(port_pin_row(*p->pin, dx, dy));
      }
      push_side_edges(x0, y0, x1, y1, out);
      return;
    }
    case ShapeKind::Text:
      // A text box offers only its top-left corner, as one point per axis, so it lines up by edge
      // with other shapes' x0 or y0.
      out.push_back(point(x0, y0, EDGE, VERTICAL));
      out.push_back(point(y0, x0, EDGE, HORIZONTAL));
      return;
    case ShapeKind::Area:
      push_rect_edges(x0, y0, x1, y1, out);
      push_centres(x0, y0, x1, y1, out);
      return;
    case ShapeKind::Image:
    case ShapeKind::Icon:
      // Pictures give one centre point per axis, not lines, so a guide to them reaches only to
      // that centre.
      out.push_back(point((x0 + x1) / 2.0f, (y0 + y1) / 2.0f, CENTRE, VERTICAL));
      out.push_back(point((y0 + y1) / 2.0f, (x0 + x1) / 2.0f, CENTRE, HORIZONTAL));
      return;
  }
}

std::vector<GuideSegment> match_guides(std::span<const AlignmentGuide> moving,
                                       std::span<const AlignmentGuide> others) {
  std::vector<GuideSegment> out;
  // With either side empty nothing can match.
  if (moving.empty() || others.empty()) return out;
  std::vector<AlignmentGuide> guides;
  for (const AlignmentGuide& m : moving) {
    for (const AlignmentGuide& o : others) {
      // A match needs the same axis and kind and a gap under MATCH_TOLERANCE; the negated test
      // also drops NaN positions. The guide's span covers both features.
      if (m.axis != o.axis || m.kind != o.kind || !(std::fabs(m.position - o.position) < MATCH_TOLERANCE)) continue;
      const float low = std::fmin(m.low, o.low);
      const float high = std::fmax(m.high, o.high);
      // Merged with a guide of the same axis at nearly the same place,
      // whatever its kind; the first moving feature fixes the position.
      auto near = std::find_if(guides.begin(), guides.end(), [&](const AlignmentGuide& g) {
        return g.axis == m.axis && std::fabs(g.position - m.position) < MERGE_TOLERANCE;
      });
      if (near != guides.end()) {
        near->low = std::fmin(near->low, low);
        near->high = std::fmax(near->high, high);
      } else {
        guides.push_back(AlignmentGuide{m.position, low, high, m.kind, m.axis});
      }
    }
  }
  out.reserve(guides.size());
  for (const AlignmentGuide& g : guides) {
    // A vertical guide keeps x fixed and runs from low to high in y; a horizontal one the other
    // way round.
    if (g.axis == VERTICAL) {
      out.push_back(GuideSegment{{g.position, g.low}, {g.position, g.high}});
    } else {
      out.push_back(GuideSegment{{g.low, g.position}, {g.high, g.position}});
    }
  }
  return out;
}

namespace {

// The indices of the scope's features within `reach` of some moving
// feature, of its axis and kind: ascending (scope order), each once.
std::vector<std::uint32_t> near_indices(const ScopeFeatures& scope, std::span<const AlignmentGuide> moving,
                                        float reach) {
  std::vector<std::uint32_t> found;
  // near() appends each line in position order, and a scope feature near two moving features is
  // appended twice, so sorting and removing duplicates gives scope order, each index once.
  for (const AlignmentGuide& m : moving) scope.near(m, reach, found);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

// Those features, but the left-out shapes'. Matching or snapping against
// these answers as against the whole scope, since no other feature passes
// the exact test within that reach.
std::vector<AlignmentGuide> near_features(const ScopeFeatures& scope, std::span<const AlignmentGuide> moving,
                                          std::span<const ShapeId> left_out, float reach) {
  const std::vector<std::uint32_t> found = near_indices(scope, moving, reach);
  std::vector<AlignmentGuide> out;
  out.reserve(found.size());
  for (std::uint32_t i : found) {
    // Dropping the left-out shapes' features keeps a dragged or resized shape from aligning with
    // its own unmoved copy.
    if (!listed(left_out, scope.owners[i])) out.push_back(scope.features[i]);
  }
  return out;
}

}  // namespace

namespace {

// Where the shape's features stand in scope-feature order: blocks, ports,
// text boxes, images, areas, each kind ascending.
std::pair<int, std::uint32_t> scope_order(ShapeId id) noexcept {
  // Icons keep rank 5 and so sort after every other kind; within one rank shapes sort by id.
  int rank = 5;
  switch (id.kind) {
    case ShapeKind::Block: rank = 0; break;
    case ShapeKind::Port: rank = 1; break;
    case ShapeKind::Text: rank = 2; break;
    case ShapeKind::Image: rank = 3; break;
    case ShapeKind::Area: rank = 4; break;
    case ShapeKind::Icon: break;
  }
  return {rank, id.id};
}

// Orders by (rank, id); derived uses it to sort and binary-search the touched shapes and to merge
// groups, assuming the scope's features already follow this order.
bool before_in_scope(ShapeId a, ShapeId b) noexcept { return scope_order(a) < scope_order(b); }

// Appends the shape's features with their owner and pins.
void add_features(ScopeFeatures& s, ShapeId id, const ShapeRef& ref) {
  // `first` marks where this shape's features begin, for the port case below.
  const std::size_t first = s.features.size();
  shape_candidates(id.kind, ref, s.features, 0.0f, 0.0f);
  // The new owner entries all get this shape's id and the new pin entries the zero id, so the
  // three vectors keep one length.
  s.owners.resize(s.features.size(), id);
  s.pins.resize(s.features.size(), PinId{});
  // A block's pin rows close its features, in pin-list order; a port's
  // pin row opens them.
  if (const auto* b = std::get_if<model::BlockShape>(&ref.value); b != nullptr && id.kind == ShapeKind::Block) {
    // Counting back from the end: pins [A, none, B] leave two rows, B takes the last row and A the
    // one before it.
    std::size_t row = s.features.size();
    for (auto it = b->pins.rbegin(); it != b->pins.rend(); ++it) {
      if (it->pin != nullptr && b->block != nullptr) s.pins[--row] = it->id;
    }
  } else if (const auto* p = std::get_if<model::PortShape>(&ref.value);
             p != nullptr && id.kind == ShapeKind::Port && p->pin != nullptr) {
    s.pins[first] = p->id;
  }
}

// The line a feature is filed on; none for one that matches nothing.
std::optional<std::size_t> line_of(const AlignmentGuide& g) noexcept {
  // Gives 0 to 5, e.g. a horizontal (1) pin row (2) files on 1·3 + 2 = 5; NaN positions and
  // out-of-range axis or kind get no line.
  if (std::isnan(g.position) || g.axis > 1 || g.kind > 2) return std::nullopt;
  return g.axis * 3u + g.kind;
}

// The shapes whose features may differ between the kept features'
// document and the drawing's: every block record that differs, every pin
// record as a port and on the blocks that held it before and hold it now,
// every text box, area and image record. None where the kept features
// cannot serve the document: another top block, the scope's own block
// changed, no record map in common, or more changes than a walk of the
// scope costs.
std::optional<std::vector<ShapeId>> changed_shapes(const ScopeFeatures& kept, const doc::Document& document) {
  std::vector<ShapeId> out;
  const doc::Lineage* lineage = document.lineage();
  // When the document's lineage starts from the kept stamp it names the changed records itself, so
  // no diff runs and no cap applies.
  if (lineage != nullptr && lineage->from == kept.stamp) {
    const auto& touched = lineage->touched;
    for (std::uint32_t id : touched[doc::BlockKind::index]) out.push_back(ShapeId{ShapeKind::Block, id});
    for (std::uint32_t id : touched[doc::PinKind::index]) {
      out.push_back(ShapeId{ShapeKind::Port, id});
      // A touched pin can change its port, the block that holds it now and the one that held it
      // before, as a block's pin rows are among its features.
      if (const auto* pin = document.pin(PinId{id})) out.push_back(ShapeId{ShapeKind::Block, pin->owner.value});
      if (lineage->before != nullptr) {
        const auto& pins = lineage->before->pins;
        if (const auto was = pins.find(PinId{id}); was != pins.end()) {
          out.push_back(ShapeId{ShapeKind::Block, was->second->owner.value});
        }
      }
    }
    for (std::uint32_t id : touched[doc::TextKind::index]) out.push_back(ShapeId{ShapeKind::Text, id});
    for (std::uint32_t id : touched[doc::AreaKind::index]) out.push_back(ShapeId{ShapeKind::Area, id});
    for (std::uint32_t id : touched[doc::ImageKind::index]) out.push_back(ShapeId{ShapeKind::Image, id});
  } else {
    // Without a lineage the kept document is needed to diff against.
    if (!kept.basis) return std::nullopt;
    const doc::Document& before = *kept.basis;
    // Another top block means another diagram, so the kept features cannot be followed.
    if (before.top() != document.top()) return std::nullopt;
    const doc::Content& a = before.content();
    const doc::Content& b = document.content();
    // If no record map shares any nodes with the kept one, no list is given and the caller
    // rebuilds.
    if (!a.blocks.shares_nodes_with(b.blocks) && !a.pins.shares_nodes_with(b.pins) &&
        !a.texts.shares_nodes_with(b.texts) && !a.areas.shares_nodes_with(b.areas) &&
        !a.images.shares_nodes_with(b.images)) {
      return std::nullopt;
    }
    // The cap grows with the scope: 3200 kept features allow 3200 / 16 + 64 = 264 listed shapes
    // before room() turns false.
    const std::size_t most = kept.features.size() / 16 + 64;
    auto room = [&] { return out.size() <= most; };
    // A pin absent on one side, or without an owner, adds no block.
    auto owner = [&](const std::shared_ptr<const doc::Pin>* pin) {
      if (pin != nullptr && *pin != nullptr && !(*pin)->owner.is_none()) {
        out.push_back(ShapeId{ShapeKind::Block, (*pin)->owner.value});
      }
    };
    // The diffs are joined by &&, so the first one that returns false skips the rest and the
    // result becomes none.
    const bool told =
        a.blocks.diff(b.blocks,
                      [&](doc::BlockId id, const auto*, const auto*) {
                        // A change to the scope's own block stops the block diff at once.
                        if (kept.scope == id) return false;
                        out.push_back(ShapeId{ShapeKind::Block, id.value});
                        return room();
                      }) &&
        a.pins.diff(b.pins,
                    [&](PinId id, const auto* was, const auto* now) {
                      out.push_back(ShapeId{ShapeKind::Port, id.value});
                      owner(was);
                      owner(now);
                      return room();
                    }) &&
        a.texts.diff(b.texts,
                     [&](doc::TextId id, const auto*, const auto*) {
                       out.push_back(ShapeId{ShapeKind::Text, id.value});
                       return room();
                     }) &&
        a.areas.diff(b.areas,
                     [&](doc::AreaId id, const auto*, const auto*) {
                       out.push_back(ShapeId{ShapeKind::Area, id.value});
                       return room();
                     }) &&
        a.images.diff(b.images, [&](doc::ImageId id, const auto*, const auto*) {
          out.push_back(ShapeId{ShapeKind::Image, id.value});
          return room();
        });
    if (!told) return std::nullopt;
  }
  // A block may be listed several times, once as a record and once per touched pin, so the list is
  // sorted and deduplicated.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

std::shared_ptr<const ScopeFeatures> scope_features_of(const DrawingView& drawing) {
  auto& cached = drawing.presentation().alignment_features;
  const doc::Document& document = drawing.view().document;
  // The cache serves only the same scope; a new scope always rebuilds.
  if (cached != nullptr && cached->scope == drawing.current_scope()) {
    if (cached->stamp == document.stamp()) return cached;
    // Otherwise the changes are followed when they can be listed; the cached pointer is replaced,
    // and holders of the old shared_ptr keep the old features.
    if (const auto touched = changed_shapes(*cached, document)) {
      cached = std::make_shared<const ScopeFeatures>(cached->derived(*touched, drawing));
      return cached;
    }
  }
  // A first call, another scope, or changes that cannot be listed build the features from scratch.
  cached = std::make_shared<const ScopeFeatures>(ScopeFeatures::of(drawing));
  return cached;
}

// Builds or refreshes the cached features without using them; a later call for the same value and
// scope then finds them cached.
void keep_scope_features(const DrawingView& drawing) { (void)scope_features_of(drawing); }

ScopeFeatures ScopeFeatures::of(const DrawingView& drawing) {
  base::Span span(base::Level::Info, ALIGNMENT_TARGET, "scope_features");
  ScopeFeatures s;
  s.stamp = drawing.view().document.stamp();
  // The document is kept as basis so that a later value can be diffed against it.
  s.basis = drawing.view().document;
  s.scope = drawing.current_scope();
  auto add = [&](ShapeId id, const ShapeRef& ref) { add_features(s, id, ref); };
  // Shapes first, then areas: this visiting order fixes the feature order that derived and
  // near_indices count on.
  drawing.shapes(add);
  drawing.areas(add);
  for (std::uint32_t i = 0; i < s.features.size(); ++i) {
    // Lines hold (position, index) pairs, so after sorting each line is ordered by position and,
    // on ties, by index.
    if (const auto line = line_of(s.features[i])) s.lines[*line].emplace_back(s.features[i].position, i);
  }
  for (auto& line : s.lines) std::sort(line.begin(), line.end());
  return s;
}

ScopeFeatures ScopeFeatures::derived(std::span<const ShapeId> touched, const DrawingView& drawing) const {
  base::Span span(base::Level::Info, ALIGNMENT_TARGET, "scope_features_derived", "shapes={}", touched.size());
  std::vector<ShapeId> order(touched.begin(), touched.end());
  // Sorted in scope order so the fresh groups come out in the same order as the kept ones and can
  // be merged with them.
  std::sort(order.begin(), order.end(), before_in_scope);
  // The touched shapes' features as they are now, in scope-feature order.
  ScopeFeatures fresh;
  for (ShapeId id : order) {
    // A touched shape the drawing no longer has adds nothing, which removes it from the result.
    if (const auto shape = drawing.shape(id)) add_features(fresh, id, *shape);
  }

  ScopeFeatures out;
  out.stamp = drawing.view().document.stamp();
  out.basis = drawing.view().document;
  out.scope = drawing.current_scope();
  out.features.reserve(features.size() + fresh.features.size());
  out.owners.reserve(features.size() + fresh.features.size());
  out.pins.reserve(features.size() + fresh.features.size());
  // Each shape's features lie together: the groups of both lists are
  // merged in scope-feature order, the touched shapes' old groups left
  // out. `moved` maps a kept feature to its new place.
  constexpr std::uint32_t GONE = UINT32_MAX;
  // GONE marks kept features whose shape was touched; their line entries are dropped below.
  std::vector<std::uint32_t> moved(features.size(), GONE);
  std::array<std::vector<std::pair<float, std::uint32_t>>, 6> added;
  // Copies one owner's whole run starting at i and leaves i just past it; kept features record
  // their new index in `moved`, fresh ones are filed straight into `added`.
  const auto append = [&](const ScopeFeatures& from, std::size_t& i, bool kept) {
    const ShapeId owner = from.owners[i];
    for (; i < from.features.size() && from.owners[i] == owner; ++i) {
      const auto at = static_cast<std::uint32_t>(out.features.size());
      out.features.push_back(from.features[i]);
      out.owners.push_back(owner);
      out.pins.push_back(from.pins[i]);
      if (kept) {
        moved[i] = at;
      } else if (const auto line = line_of(from.features[i])) {
        added[*line].emplace_back(from.features[i].position, at);
      }
    }
  };
  std::size_t i = 0, j = 0;
  while (i < features.size() || j < fresh.features.size()) {
    // The kept group goes first unless the fresh group's owner comes strictly before it; for the
    // same owner the kept group is taken first, skipped as touched, and the fresh one follows.
    if (i < features.size() && (j == fresh.features.size() || !before_in_scope(fresh.owners[j], owners[i]))) {
      const ShapeId owner = owners[i];
      // A touched owner's old group is skipped whole.
      if (std::binary_search(order.begin(), order.end(), owner, before_in_scope)) {
        while (i < features.size() && owners[i] == owner) ++i;
      } else {
        append(*this, i, true);
      }
    } else {
      append(fresh, j, false);
    }
  }
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::vector<std::pair<float, std::uint32_t>> kept;
    kept.reserve(lines[k].size());
    // Renumbering keeps the kept features' relative order, so each line stays sorted by (position,
    // index).
    for (const auto& [position, at] : lines[k]) {
      if (moved[at] != GONE) kept.emplace_back(position, moved[at]);
    }
    std::sort(added[k].begin(), added[k].end());
    out.lines[k].reserve(kept.size() + added[k].size());
    // Merging the two sorted lists gives each line in the same order as filing every feature from
    // scratch would.
    std::merge(kept.begin(), kept.end(), added[k].begin(), added[k].end(), std::back_inserter(out.lines[k]));
  }
  return out;
}

ScopeFeatures ScopeFeatures::retargeted(const doc::Document& document) const {
  // Features, owners, pins and lines are copied unchanged; only the stamp and basis move to the
  // other document value.
  ScopeFeatures out = *this;
  out.stamp = document.stamp();
  out.basis = document;
  return out;
}

void ScopeFeatures::near(const AlignmentGuide& moving, float reach, std::vector<std::uint32_t>& out) const {
  // NaN positions and out-of-range axis or kind have no line to search.
  if (std::isnan(moving.position) || moving.axis > 1 || moving.kind > 2) return;
  const auto& line = lines[moving.axis * 3u + moving.kind];
  // Wider than asked: the callers apply their own exact test.
  const float lo = moving.position - 2.0f * reach;
  const float hi = moving.position + 2.0f * reach;
  // lower_bound finds the first entry at or past lo; the loop stops at the first entry past hi.
  auto it = std::lower_bound(line.begin(), line.end(), lo, [](const auto& e, float v) { return e.first < v; });
  for (; it != line.end() && !(it->first > hi); ++it) out.push_back(it->second);
}

std::vector<GuideSegment> shape_drag_guides(const DrawingView& drawing, std::span<const ShapeId> dragged, float dx,
                                            float dy) {
  base::Span span(base::Level::Info, ALIGNMENT_TARGET, "shape_drag_guides");
  const std::vector<AlignmentGuide> moving = moving_features(drawing, dragged, dx, dy);
  // No moving features, e.g. when no dragged id is found, means no guides.
  if (moving.empty()) return {};
  const std::vector<AlignmentGuide> others =
      near_features(*scope_features_of(drawing), moving, dragged, MATCH_TOLERANCE);
  return match_guides(moving, others);
}

geom::Vec2 snap_drag_offset(const DrawingView& drawing, std::span<const ShapeId> dragged, float dx, float dy) {
  const std::vector<AlignmentGuide> moving = moving_features(drawing, dragged, dx, dy);
  if (moving.empty()) return {dx, dy};
  // Searched within SNAP_REACH, the farthest any correction may pull.
  const std::vector<AlignmentGuide> others = near_features(*scope_features_of(drawing), moving, dragged, SNAP_REACH);
  std::optional<float> on_x, on_y;
  for (const AlignmentGuide& m : moving) {
    for (const AlignmentGuide& o : others) {
      if (m.axis != o.axis || m.kind != o.kind) continue;
      // Vertical features correct x and horizontal ones y: a moving left edge at 103 against an
      // edge at 100 offers -3, giving dx - 3.
      consider(m.axis == VERTICAL ? on_x : on_y, o.position - m.position);
    }
  }
  // An axis with no correction keeps its offset.
  return {dx + on_x.value_or(0.0f), dy + on_y.value_or(0.0f)};
}

std::vector<GuideSegment> resize_guides(const DrawingView& drawing, ShapeKind kind, std::uint32_t id,
                                        const geom::Rect& rect) {
  std::vector<AlignmentGuide> moving;
  const float x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y;
  // Pictures offer their edges during a resize rather than their centre, and text boxes offer
  // nothing, so a resized text box gets no guides.
  switch (kind) {
    case ShapeKind::Block:
    case ShapeKind::Area:
      push_rect_edges(x0, y0, x1, y1, moving);
      push_centres(x0, y0, x1, y1, moving);
      break;
    case ShapeKind::Port: push_side_edges(x0, y0, x1, y1, moving); break;
    case ShapeKind::Image:
    case ShapeKind::Icon: push_rect_edges(x0, y0, x1, y1, moving); break;
    case ShapeKind::Text: break;
  }
  if (moving.empty()) return {};
  const ShapeId resized{kind, id};
  // Only the resized shape is left out of the scope.
  return match_guides(moving,
                      near_features(*scope_features_of(drawing), moving, std::span(&resized, 1), MATCH_TOLERANCE));
}

geom::Pos2 snap_resize_corner(const DrawingView& drawing, ShapeKind kind, std::uint32_t id, float x, float y) {
  const ShapeId resized{kind, id};
  std::optional<float> on_x, on_y;
  // The dragged corner as two points, one per axis; only edges of other shapes can pull it.
  const AlignmentGuide corner[] = {point(x, y, EDGE, VERTICAL), point(y, x, EDGE, HORIZONTAL)};
  for (const AlignmentGuide& o : near_features(*scope_features_of(drawing), corner, std::span(&resized, 1), SNAP_REACH)) {
    if (o.kind != EDGE) continue;
    if (o.axis == VERTICAL) {
      consider(on_x, o.position - x);
    } else {
      consider(on_y, o.position - y);
    }
  }
  // Each axis is pulled on its own; an axis with nothing in reach stays where it was.
  return {x + on_x.value_or(0.0f), y + on_y.value_or(0.0f)};
}

std::vector<GuideSegment> pin_drag_guides(const DrawingView& drawing, std::span<const PinDragRequest> requests,
                                          std::span<const PinId> left_out) {
  std::vector<AlignmentGuide> moving;
  for (const PinDragRequest& request : requests) {
    // A pin the drawing cannot place on a shape, or whose stub has no rectangle, adds no feature.
    const auto found = drawing.pin_on_shape(request.pin);
    if (!found) continue;
    const auto& [ref, pin] = *found;
    const auto stub = ref.pin_stub_rect(request.pin);
    if (!stub) continue;
    const geom::Rect r = ref.gui_rect();
    // The stub's middle lies half its width outside the chosen side, so a pin moved to the other
    // side gets its row's x there.
    const float half = (stub->max.x - stub->min.x) / 2.0f;
    const float x = request.side == doc::PinSide::West ? r.min.x - half : r.max.x + half;
    // Signed difference in slots: offset 5 dragged to slot 2 gives -3, moving the row by three
    // pitches towards smaller y.
    const std::int64_t slots = static_cast<std::int64_t>(request.slot) - static_cast<std::int64_t>(pin->slot.offset);
    const float y = (stub->min.y + stub->max.y) / 2.0f + model::PIN_ROW_PITCH * f(slots);
    moving.push_back(point(y, x, PIN_ROW, HORIZONTAL));
  }
  if (moving.empty()) return {};

  // The pin rows of the scope's blocks and ports are among its features,
  // in the same order: those near a moving row, but the left-out pins.
  const std::shared_ptr<const ScopeFeatures> scope = scope_features_of(drawing);
  std::vector<AlignmentGuide> others;
  for (std::uint32_t i : near_indices(*scope, moving, MATCH_TOLERANCE)) {
    // Only pin rows carry a nonzero pin, so other features are skipped; the left-out list works by
    // pin, dropping the listed pins' own rows while the rest of their blocks' pin rows still
    // count.
    const PinId pin = scope->pins[i];
    if (pin == PinId{} || std::find(left_out.begin(), left_out.end(), pin) != left_out.end()) continue;
    others.push_back(scope->features[i]);
  }
  return match_guides(moving, others);
}

}  // namespace tavrendol::editor::widget
