#pragma once
// The lines of a scope's lattice (the one scratch_closed_router builds with
// no extra endpoint) read one line at a time from the routing scene, for the
// route tool's window searches. Reading them all up front sorts every seed
// of the scope, some hundreds of thousands on a large diagram, for legs that
// read a few dozen lines; here a line is found from the shapes within six
// steps of it (their blocks, moat seeds and pin seeds, as the scene's reach
// boxes tell) and the wire ends and waypoints on it, when first asked, and
// kept. The next lit line is found by reading strips of lines, widening as
// they come up empty, up to the box that holds every seed of the scope.
//
// The answers are those of router::JobLines over the same inputs. The
// oversized rule is settled by the box's rows times its columns where that
// is within the allowance (no more lines than that can be lit); only where
// it is not are all the lines read, as JobLines reads them.
//
// The lines serve the document value and scope they were made for; each
// frame hands in its drawing of them (read_from) before it asks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "doc/id.hpp"
#include "editor/drawing/drawing_view.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/routing_scene.hpp"
#include "router/router.hpp"

namespace tavrendol::editor::widget {

class ScopeLines final : public router::LineSource {
 public:
  explicit ScopeLines(const drawing::DrawingView& drawing);
  // The lines of the lattice seeded by the ends and waypoints of these of
  // the scope's routes alone (in any order), as a build given only those
  // reads them.
  ScopeLines(const drawing::DrawingView& drawing, std::vector<doc::RouteId> routes);

  // Every seed the routes give the lattice, each as often as given: their
  // anchors, then their waypoints; in no particular order.
  std::vector<router::Point> seeds_of_routes() const;

  // The drawing later answers read: one of the same document value and
  // scope. It must outlive the answers asked of it.
  void read_from(const drawing::DrawingView& drawing) noexcept { drawing_ = &drawing; }

  std::span<const router::ChannelSpan> pieces(router::LineAxis axis, std::int32_t line) override {
    return read(axis, line).pieces;
  }
  std::optional<router::ChannelSpan> channel_through(router::LineAxis axis, std::int32_t line,
                                                     std::int32_t at) override;
  std::optional<std::int32_t> next_lit(router::LineAxis axis, std::int64_t from, bool ascending) override;
  bool blocked(router::Point from, router::Point to) override;
  bool hugs(router::Point from, router::Point to) override;
  std::size_t inputs() override;
  // The wire ends' and waypoints' part of the inputs, known from the start.
  std::size_t inputs_at_least() override { return 2 * (anchors_by_row_->size() + waypoints_); }
  bool oversized() override;
  std::size_t free_crossings() override { return free_crossings_; }
  // The lines of the axis across the box of every seed.
  std::size_t lit_bound(router::LineAxis axis) override;
  // Every band of both axes, read in one pass over the scope's shapes and
  // wires: band by band, each would ask the scene for the shapes and wires
  // along the whole width of the scope.
  void reading_every_line() override;

  // How many lines have been read, for tests and benchmarks.
  std::size_t lines_read() const noexcept { return rows_.size() + columns_.size(); }

 private:
  // The lines of the routes given, or of every route of the scope (`whole`),
  // whose ends the scene keeps.
  ScopeLines(const drawing::DrawingView& drawing, std::vector<doc::RouteId> routes, bool whole);

  struct Line {
    // The blocks a channel along the line stops at, and its pieces.
    std::vector<router::Block> blocks;
    std::vector<router::ChannelSpan> pieces;
  };
  using Lines = std::unordered_map<std::int32_t, Line>;
  // BAND neighbouring lines of an axis are read from the scene together:
  // the shapes and waypoints along one line are mostly those along the
  // next, and asking the scene costs more than sorting them out.
  static constexpr std::int32_t BAND = 16;
  static constexpr std::int64_t band_of(std::int32_t line) noexcept {
    return (std::int64_t{line} - (line < 0 ? BAND - 1 : 0)) / BAND;
  }
  struct BandSeed {
    std::int32_t line;
    router::LineSeed seed;
  };
  struct Band {
    // The blocks on any of the band's lines, and the seeds by line: once
    // ordered, those of the band's k-th line are [starts[k], starts[k + 1]).
    std::vector<router::Block> blocks;
    std::vector<BandSeed> seeds;
    std::array<std::uint32_t, BAND + 1> starts{};
  };
  using Bands = std::unordered_map<std::int64_t, Band>;
  const Band& band(router::LineAxis axis, std::int32_t line);
  // The bands of both axes across the box of the seeds.
  std::uint64_t bands_across() const noexcept;
  using Part = ShapePart;

  // The parts of the shapes that reach `near`.
  void parts_near(const router::Region& near, std::vector<const Part*>& out);
  // Works out the part of every routing shape not worked out yet.
  void every_part();
  // The seeds of a band on the axis from a part, and its blocks on the
  // band's lines lo … hi.
  static void add_part(const Part& part, router::LineAxis axis, std::int32_t lo, std::int32_t hi, Band& band);
  // The anchors on the band's lines.
  void add_anchors(router::LineAxis axis, std::int64_t key, Band& band) const;
  // The part of a shape, worked out on first asking.
  const Part& part_of(model::ShapeId id);
  // The part of a shape not asked for yet: the scene's kept one where the
  // scene's document has the shape as this one does, else worked out from
  // the shape given or looked up (and kept, where it may be).
  const Part& work_out(model::ShapeId id, const model::ShapeRef* shape);
  // Orders the band's seeds by line and finds where each line's begin.
  static void order_seeds(std::int64_t key, Band& band);
  // The lines lo … hi of the axis and six steps either side, within the box
  // of the seeds.
  router::Region near_strip(router::LineAxis axis, std::int32_t lo, std::int32_t hi) const noexcept;

  const Line& read(router::LineAxis axis, std::int32_t line);
  static void order_by_band(std::vector<router::Point>& points, router::LineAxis axis);
  // The lines of the axis from `lo` to `hi` that hold a seed, ascending.
  void seeded_lines(router::LineAxis axis, std::int32_t lo, std::int32_t hi, std::vector<std::int32_t>& out);
  // The waypoints of the scope's routes inside `area`.
  void waypoints_in(const router::Region& area, std::vector<router::Point>& out);

  const drawing::DrawingView* drawing_;
  std::size_t free_crossings_;
  // The scope's routes, ascending.
  std::vector<doc::RouteId> routes_;
  // Every route's anchors, in the order of their rows' bands and of their
  // columns' bands: for the whole scope, the scene's own lists.
  std::shared_ptr<const std::vector<router::Point>> anchors_by_row_;
  std::shared_ptr<const std::vector<router::Point>> anchors_by_column_;
  std::size_t waypoints_ = 0;
  // Holds every seed of the scope; empty (x0 > x1) when there is none.
  router::Region seeded_box_;
  Lines rows_;
  Lines columns_;
  // The parts asked for, by shape: the scene's kept ones, or those of the
  // shapes touched since the scene (`own_parts_`).
  std::map<model::ShapeId, const Part*> parts_;
  std::map<model::ShapeId, Part> own_parts_;
  // The scene the lines were made over, with the shapes touched since, and
  // its table of kept parts, held so that a rebase meanwhile leaves it be.
  SceneView parts_view_;
  std::shared_ptr<ShapeParts> kept_parts_;
  std::vector<const Part*> scratch_parts_;
  std::vector<router::LineSeed> scratch_seeds_;
  Bands row_bands_;
  Bands column_bands_;
  std::optional<std::size_t> inputs_;
  std::optional<bool> oversized_;
  bool every_part_known_ = false;
  bool every_band_read_ = false;
  // The bands read one at a time, each asking the scene along the scope's
  // whole width.
  std::uint64_t bands_read_alone_ = 0;
};

}  // namespace tavrendol::editor::widget
