#pragma once
// A lattice as lines: what a search on a window of a lattice asks of it,
// without its graph being built. A line's pieces are its free intervals
// (the stretches between the blocks on it, clipped to the region) that some
// seed lights, each carrying the sum of its seeds' costs; the graph's nodes
// are the pieces' ends and the points where a row's piece meets a column's
// (touching counts). So whether a point is a node, and the graph inside any
// box with the edges that leave it, follow from a few lines, and a lattice
// of a whole scope need never be laid out to route one leg across a corner
// of it.
//
// LineSource is what a window search reads. A source answers from lines it
// keeps (the editor's line table of a scope) or works out on demand; its
// answers must be those of the lattice a fresh ChannelLatticeBuilder would
// build for the same job. SeededLines lays further endpoints over a source,
// as a builder given them would.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "router/channel_lattice.hpp"
#include "router/lattice_lines.hpp"
#include "router/point.hpp"

namespace tavrendol::router {

class LineSource {
 public:
  virtual ~LineSource() = default;

  // The pieces of one line, ascending; neighbours may touch end to end
  // (they are two pieces then, their common end a node), never overlap.
  // Valid until the next call on the source.
  virtual std::span<const ChannelSpan> pieces(LineAxis axis, std::int32_t line) = 0;
  // The channel a cost-0 seed at `at` on the line would add: the free
  // interval around it, clipped to the region; none where a block's span
  // on the line covers `at`, outside the region, or where nothing is left.
  virtual std::optional<ChannelSpan> channel_through(LineAxis axis, std::int32_t line, std::int32_t at) = 0;
  // The first line of the axis at or beyond `from` (upwards when
  // `ascending`, else downwards) that has a piece; none past the last.
  virtual std::optional<std::int32_t> next_lit(LineAxis axis, std::int64_t from, bool ascending) = 0;

  // The straight-leg tests over the lattice's blocks (ClosedRouter's
  // is_wire_blocked and wire_hugs_block).
  virtual bool blocked(Point from, Point to) = 0;
  virtual bool hugs(Point from, Point to) = 0;
  // What the lattice counts as its inputs (ChannelLattice::inputs), which
  // sets the searching a job may do.
  virtual std::size_t inputs() = 0;
  // No more than inputs(), where that is cheaper to know: a job whose
  // searching stays within the allowance of this many inputs, and a
  // lattice whose lit lines' product is within their crossings, never need
  // the count itself.
  virtual std::size_t inputs_at_least() { return inputs(); }
  // Whether the built lattice would hold more crossings than its inputs
  // allow, and so be left empty: every leg on it falls back.
  virtual bool oversized() = 0;
  // The lattice's free part of crossings (ChannelLattice::crossings_free),
  // and no fewer than the lines of an axis that hold a piece: when their
  // product is within the allowance, no count is needed.
  virtual std::size_t free_crossings() = 0;
  virtual std::size_t lit_bound(LineAxis axis) = 0;
  // Told before every lit line is read (crossings_over): a source that
  // works its lines out on demand may then read them all in one go.
  virtual void reading_every_line() {}
};

// The crossings the source's lattice may hold: its free part and
// LATTICE_CROSSINGS_PER_INPUT for each input.
std::size_t crossing_allowance(LineSource& lines);
// Whether the source's lattice holds more than `most` crossings (where a
// row's piece meets a column's, touching included), as a build counts them
// before it lays out a graph. Every lit line is read; the count stops past
// `most`.
bool crossings_over(LineSource& lines, std::size_t most);
// The oversized rule from the lines: the lit lines' product first, counted
// only where that is over the allowance.
bool oversized_by_count(LineSource& lines);

// Whether the piece list holds a piece covering `at`, its ends included.
bool covers(std::span<const ChannelSpan> pieces, std::int32_t at) noexcept;
// Whether `at` is an end of a piece of the list.
bool ends_at(std::span<const ChannelSpan> pieces, std::int32_t at) noexcept;

// Whether p is a node of the source's lattice: an end of a piece of its row
// or of its column, or where pieces of both meet.
bool is_node(LineSource& lines, Point p);

// A source with further endpoints laid over another, as a builder given
// them beside the other's inputs would lay them: through each, a cost-0
// channel along its row and one along its column. A cost-0 channel changes
// no weight, so it only lights a free interval that nothing lit before.
class SeededLines final : public LineSource {
 public:
  SeededLines(LineSource& base, std::span<const Point> endpoints);

  std::span<const ChannelSpan> pieces(LineAxis axis, std::int32_t line) override;
  std::optional<ChannelSpan> channel_through(LineAxis axis, std::int32_t line, std::int32_t at) override {
    return base_.channel_through(axis, line, at);
  }
  std::optional<std::int32_t> next_lit(LineAxis axis, std::int64_t from, bool ascending) override;
  bool blocked(Point from, Point to) override { return base_.blocked(from, to); }
  bool hugs(Point from, Point to) override { return base_.hugs(from, to); }
  // Two seeds offered for each endpoint, as a builder counts them.
  std::size_t inputs() override { return base_.inputs() + 2 * endpoints_; }
  std::size_t inputs_at_least() override { return base_.inputs_at_least() + 2 * endpoints_; }
  // The lines lit anew add crossings and the endpoints add allowance, so
  // the rule is counted again over the seeded lines where the lit lines'
  // product does not settle it (and kept: the lines do not change).
  bool oversized() override;
  std::size_t free_crossings() override { return base_.free_crossings(); }
  std::size_t lit_bound(LineAxis axis) override {
    return base_.lit_bound(axis) + lit_[static_cast<std::size_t>(axis)].size();
  }
  void reading_every_line() override { base_.reading_every_line(); }

 private:
  LineSource& base_;
  std::size_t endpoints_ = 0;
  // The channels the endpoints light anew, by line of each axis.
  std::map<std::int32_t, std::vector<ChannelSpan>> lit_[2];
  std::vector<ChannelSpan> merged_;
  std::optional<bool> oversized_;
};

}  // namespace tavrendol::router
