#pragma once
// Alignment guides: while shapes are dragged, a shape is resized or pins are
// dragged, the tools show thin lines where an edge, a centre line or a pin
// row of the moving thing lines up with the same kind of feature of another
// shape of the scope, and some of them pull the moving thing onto such a
// line when it comes within a few units. This module extracts the features,
// matches and merges them into guide segments, and computes the snap
// corrections; it draws nothing.
//
// Features match only features of the same axis and kind: an edge lines up
// with any other edge (a left edge with a right one too), a centre only with
// a centre, a pin row only with a pin row. The tools call these every frame
// of a drag over every shape of the scope, without the spatial index: a
// plain double loop over a few moving features is cheap.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/rev.hpp"
#include "doc/values.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/shape_ref.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::widget {

inline constexpr std::string_view ALIGNMENT_TARGET = "tavrendol_editor::widget::alignment";

// Features closer than this match; guides closer than this merge.
inline constexpr float MATCH_TOLERANCE = 0.5f;
inline constexpr float MERGE_TOLERANCE = 0.5f;
// A snap pulls by at most this much on each axis.
inline constexpr float SNAP_REACH = 6.0f;

// Feature kinds and axes.
inline constexpr std::uint8_t EDGE = 0;
inline constexpr std::uint8_t CENTRE = 1;
inline constexpr std::uint8_t PIN_ROW = 2;
inline constexpr std::uint8_t VERTICAL = 0;    // a line at some x
inline constexpr std::uint8_t HORIZONTAL = 1;  // a line at some y

// One alignment feature: a line at `position` (the x of a vertical line, the
// y of a horizontal one) spanning low .. high along it. A feature of zero
// length stands for a point.
struct AlignmentGuide {
  float position = 0.0f;
  float low = 0.0f;
  float high = 0.0f;
  std::uint8_t kind = EDGE;
  std::uint8_t axis = VERTICAL;
  friend constexpr bool operator==(const AlignmentGuide&, const AlignmentGuide&) = default;
};

// What the tools draw: one guide line from end to end, canvas units.
struct GuideSegment {
  geom::Pos2 from;
  geom::Pos2 to;
  friend constexpr bool operator==(const GuideSegment&, const GuideSegment&) = default;
};

// A pin being dragged to another slot, on the given side of its shape.
struct PinDragRequest {
  doc::PinId pin;
  std::uint32_t slot = 0;
  doc::PinSide side = doc::PinSide::West;
};

// Appends the rectangle's edges: vertical at x0 and x1 spanning y0 .. y1,
// then horizontal at y0 and y1 spanning x0 .. x1.
void push_rect_edges(float x0, float y0, float x1, float y1, std::vector<AlignmentGuide>& out);

// Appends the features of one shape moved by (dx, dy): a block's edges,
// centre lines and pin rows; a port's pin row and side edges; a text box's
// top-left corner; an area's edges and centre lines; a picture's centre.
void shape_candidates(model::ShapeKind kind, const model::ShapeRef& shape, std::vector<AlignmentGuide>& out,
                      float dx, float dy);

// The guide segments where moving features meet other features, in the
// order the guides were first found.
std::vector<GuideSegment> match_guides(std::span<const AlignmentGuide> moving,
                                       std::span<const AlignmentGuide> others);

// The guides of the dragged shapes moved by (dx, dy) against the rest of
// the scope (INFO span "shape_drag_guides").
std::vector<GuideSegment> shape_drag_guides(const drawing::DrawingView& drawing, std::span<const model::ShapeId> dragged,
                                            float dx, float dy);

// The drag offset pulled, on each axis on its own, onto the nearest matching
// feature within the snap reach; an axis without one is left as it was.
geom::Vec2 snap_drag_offset(const drawing::DrawingView& drawing, std::span<const model::ShapeId> dragged, float dx,
                            float dy);

// The guides of a shape resized to `rect` against the rest of the scope.
std::vector<GuideSegment> resize_guides(const drawing::DrawingView& drawing, model::ShapeKind kind, std::uint32_t id,
                                        const geom::Rect& rect);

// The dragged corner pulled onto the nearest edge of another shape within
// the snap reach, on each axis on its own.
geom::Pos2 snap_resize_corner(const drawing::DrawingView& drawing, model::ShapeKind kind, std::uint32_t id, float x,
                              float y);

// The guides of pins dragged to new slots against the pin rows of every
// block and port of the scope but the pins left out.
std::vector<GuideSegment> pin_drag_guides(const drawing::DrawingView& drawing, std::span<const PinDragRequest> requests,
                                          std::span<const doc::PinId> left_out);

// The features of every shape of a scope, unmoved, in scope-feature order
// (blocks, ports, text boxes, images, then areas), each with the shape it
// belongs to, and filed by axis and kind in order of position, so that a
// drag asks for the features near its own instead of walking the scope.
// Kept in the presentation for one document value and scope, and followed
// to the next value through the records that changed: a feature depends on
// records alone (a text box only gives its corner).
struct ScopeFeatures {
  doc::DocStamp stamp;
  // The document the features were built for: another value of the same
  // diagram is compared with it record map by record map.
  std::optional<doc::Document> basis;
  std::optional<doc::BlockId> scope;
  std::vector<AlignmentGuide> features;
  std::vector<model::ShapeId> owners;
  // The pin of each pin row; zero for the other features.
  std::vector<doc::PinId> pins;
  // Per axis × 3 + kind: (position, feature index), ascending by position;
  // features at NaN positions, which match nothing, are not filed.
  std::array<std::vector<std::pair<float, std::uint32_t>>, 6> lines;

  static ScopeFeatures of(const drawing::DrawingView& drawing);

  // The features of the drawing's document, which differs from these ones'
  // by the records of the touched shapes (any order, each once): theirs are
  // taken again from the drawing, every other shape's stay. Equal to `of`
  // for the drawing, in one pass over the features rather than a walk of
  // every shape.
  ScopeFeatures derived(std::span<const model::ShapeId> touched, const drawing::DrawingView& drawing) const;

  // The same features for another value with the same records (a document
  // folded anew from the commit that created this one's).
  ScopeFeatures retargeted(const doc::Document& document) const;

  // Appends the indices, ascending, of the features of the moving feature's
  // axis and kind whose position lies within `reach` of its own, and perhaps
  // a few more; none for a NaN position.
  void near(const AlignmentGuide& moving, float reach, std::vector<std::uint32_t>& out) const;
};

// The drawing's scope features: the presentation's cached ones when they
// were built for the same document value and scope; derived from them when
// the drawing's document was folded from theirs, or is another value of the
// same diagram whose record maps share what the commits left, as long as
// few records differ; else built. Cached in their place.
std::shared_ptr<const ScopeFeatures> scope_features_of(const drawing::DrawingView& drawing);

}  // namespace tavrendol::editor::widget
