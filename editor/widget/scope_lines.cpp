// A scope's lattice lines read one at a time from the routing scene: the
// shapes near a line, the wire ends and waypoints on it, and the strips of
// lines a search for the next lit one reads.

#include "editor/widget/scope_lines.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <type_traits>
#include <limits>
#include <utility>

#include "base/sat.hpp"
#include "editor/widget/counted_order.hpp"
#include "editor/widget/healing.hpp"
#include "editor/widget/routing_scene.hpp"

namespace tavrendol::editor::widget {

using router::ChannelSpan;
using router::LineAxis;
using router::Point;
using router::Region;

namespace {

// A moat seed lies within six steps of its shape's reach box, as the lines
// near a shape are read.
constexpr std::int32_t NEAR = 6;

// Past this many shapes whose parts are not known, the scope's shapes are
// listed at once instead of looked up one by one.
constexpr std::size_t MANY_MISSING = 64;

std::int32_t shifted(std::int32_t v, std::int64_t by) noexcept {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{v} + by,
                                                            std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

void widen(Region& box, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) noexcept {
  box.x0 = std::min(box.x0, x0);
  box.x1 = std::max(box.x1, x1);
  box.y0 = std::min(box.y0, y0);
  box.y1 = std::max(box.y1, y1);
}

// The lines lo … hi of an axis, as a region whose other axis is the whole
// scope's.
Region strip(LineAxis axis, std::int32_t lo, std::int32_t hi) noexcept {
  const Region whole = router::WHOLE_SCOPE_REGION;
  return axis == LineAxis::Row ? Region{whole.x0, whole.x1, lo, hi} : Region{lo, hi, whole.y0, whole.y1};
}

bool on_line(LineAxis axis, const router::Block& b, std::int32_t line) noexcept {
  // The rows and columns the axis index lists a block on: widened by one.
  const std::int64_t from = axis == LineAxis::Row ? std::int64_t{b.y0} - 1 : std::int64_t{b.x0} - 1;
  const std::int64_t to = axis == LineAxis::Row ? std::int64_t{b.y1} + 1 : std::int64_t{b.x1} + 1;
  return from <= line && line <= to;
}

// The line of the axis a point lies on.
std::int32_t line_of(LineAxis axis, Point p) noexcept { return axis == LineAxis::Row ? p.y : p.x; }

}  // namespace

// Orders the points by the band of their line on the axis: counted into
// their bands where those span few beside the points (a scope's anchors
// mostly do), else sorted. A scope of a hundred thousand wire ends sorted
// twice took longer than the first leg of the route tool.
void ScopeLines::order_by_band(std::vector<Point>& points, LineAxis axis) {
  auto key = [axis](Point p) { return band_of(line_of(axis, p)); };
  if (!counted_by(points, key)) {
    std::stable_sort(points.begin(), points.end(), [&](Point a, Point b) { return key(a) < key(b); });
  }
}

ScopeLines::ScopeLines(const drawing::DrawingView& drawing)
    : ScopeLines(drawing, drawing.scope_route_ids(), true) {}

ScopeLines::ScopeLines(const drawing::DrawingView& drawing, std::vector<doc::RouteId> routes)
    : ScopeLines(drawing, std::move(routes), false) {}

ScopeLines::ScopeLines(const drawing::DrawingView& drawing, std::vector<doc::RouteId> routes, bool whole)
    : drawing_(&drawing),
      free_crossings_(scope_free_parts(drawing).crossings),
      routes_(std::move(routes)),
      seeded_box_{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
                  std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()} {
  const SceneView view = routing_scene(drawing);
  parts_view_ = view;
  kept_parts_ = view.scene->shape_parts();
  if (!std::is_sorted(routes_.begin(), routes_.end())) std::sort(routes_.begin(), routes_.end());
  routes_.erase(std::unique(routes_.begin(), routes_.end()), routes_.end());
  if (whole) {
    // Every wire of the scope: the scene keeps their ends ordered, and the
    // lines share them.
    ScopeWireEnds ends = scope_wire_ends(drawing);
    anchors_by_row_ = std::move(ends.by_row);
    anchors_by_column_ = std::move(ends.by_column);
    waypoints_ = ends.waypoints;
    const Region& w = ends.waypoint_box;
    if (w.x0 <= w.x1) widen(seeded_box_, w.x0, w.x1, w.y0, w.y1);
    if (!anchors_by_row_->empty()) {
      widen(seeded_box_, anchors_by_column_->front().x, anchors_by_column_->back().x, anchors_by_row_->front().y,
            anchors_by_row_->back().y);
    }
  } else {
    const auto& document = drawing.view().document;
    AnchorShapes shapes(drawing);
    std::vector<Point> anchors;
    for (const doc::RouteId id : routes_) {
      const doc::Route* route = document.route(id);
      if (route == nullptr) continue;
      if (const auto ends = ends_of(drawing, &view, route, shapes)) {
        anchors.push_back(ends->from);
        anchors.push_back(ends->to);
      } else {
        // A wire with one end unanchored still seeds the other: read as the
        // seeding reads it, anchors first, then the waypoints.
        const std::array<doc::RouteId, 1> one{id};
        const std::vector<Point> seeds = route_seeds(drawing, one);
        anchors.insert(anchors.end(), seeds.begin(),
                       seeds.end() - static_cast<std::ptrdiff_t>(route->waypoints.size()));
      }
      for (const doc::Waypoint& w : route->waypoints) {
        const Point p = to_point(w.pos);
        widen(seeded_box_, p.x, p.x, p.y, p.y);
      }
      waypoints_ += route->waypoints.size();
    }
    for (const Point& p : anchors) widen(seeded_box_, p.x, p.x, p.y, p.y);
    std::vector<Point> by_column = anchors;
    order_by_band(anchors, LineAxis::Row);
    order_by_band(by_column, LineAxis::Column);
    anchors_by_row_ = std::make_shared<const std::vector<Point>>(std::move(anchors));
    anchors_by_column_ = std::make_shared<const std::vector<Point>>(std::move(by_column));
  }
  // The shapes' seeds lie within a few steps of their reach boxes; a shape
  // changed since the scene may reach elsewhere now.
  for (const router::Block& r : view.scene->reach) widen(seeded_box_, r.x0, r.x1, r.y0, r.y1);
  for (const model::ShapeId id : view.touched) {
    if (const auto shape = routing_shape(drawing, id)) {
      const router::Block r = reach_box(*shape);
      widen(seeded_box_, r.x0, r.x1, r.y0, r.y1);
    }
  }
  if (seeded_box_.x0 <= seeded_box_.x1) {
    seeded_box_ = {shifted(seeded_box_.x0, -NEAR), shifted(seeded_box_.x1, NEAR), shifted(seeded_box_.y0, -NEAR),
                   shifted(seeded_box_.y1, NEAR)};
  }
}

Region ScopeLines::near_strip(LineAxis axis, std::int32_t lo, std::int32_t hi) const noexcept {
  // Along the lines no shape reaches past the box of the seeds.
  const Region& box = seeded_box_;
  return axis == LineAxis::Row ? Region{box.x0, box.x1, shifted(lo, -NEAR), shifted(hi, NEAR)}
                               : Region{shifted(lo, -NEAR), shifted(hi, NEAR), box.y0, box.y1};
}

void ScopeLines::waypoints_in(const Region& area, std::vector<Point>& out) {
  const SceneView view = routing_scene(*drawing_);
  std::vector<doc::RouteId> ids = view.scene->waypoints_meeting(area);
  // A route changed since the scene is read from the document, if it is
  // still one of the scope's; only the routes the lines are seeded by
  // count.
  ids.insert(ids.end(), view.touched_routes.begin(), view.touched_routes.end());
  std::erase_if(ids, [&](doc::RouteId id) { return !std::binary_search(routes_.begin(), routes_.end(), id); });
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  const auto& document = drawing_->view().document;
  for (const doc::RouteId id : ids) {
    const doc::Route* route = document.route(id);
    if (route == nullptr) continue;
    for (const doc::Waypoint& w : route->waypoints) {
      const Point p = to_point(w.pos);
      if (area.contains(p.x, p.y)) out.push_back(p);
    }
  }
}

namespace {

// A shape's part: its block with the moats and the seeds beside its pins.
template <class Part>
Part part_from(const std::pair<model::ShapeId, model::ShapeRef>& shape) {
  const Overrides none;
  router::ChannelLatticeBuilder one(router::WHOLE_SCOPE_REGION);
  add_shapes(one, std::span(&shape, 1), none);
  return Part{std::move(one.blocks), std::move(one.seeds)};
}

}  // namespace

const ScopeLines::Part& ScopeLines::part_of(model::ShapeId id) {
  if (const auto it = parts_.find(id); it != parts_.end()) return *it->second;
  const Part& part = work_out(id, nullptr);
  parts_.emplace(id, &part);
  return part;
}

const ScopeLines::Part& ScopeLines::work_out(model::ShapeId id, const model::ShapeRef* shape) {
  const std::span<const model::ShapeId> touched = parts_view_.touched;
  const bool kept = !std::binary_search(touched.begin(), touched.end(), id);
  if (kept) {
    if (const auto it = kept_parts_->by_shape.find(id); it != kept_parts_->by_shape.end()) return it->second;
  }
  // A shape's blocks and seeds are worked out once: the lines near it
  // each read them.
  Part part;
  if (shape != nullptr) {
    part = part_from<Part>({id, *shape});
  } else if (auto found = routing_shape(*drawing_, id)) {
    part = part_from<Part>({id, *std::move(found)});
  }
  std::map<model::ShapeId, Part>& into = kept ? kept_parts_->by_shape : own_parts_;
  return into.insert_or_assign(id, std::move(part)).first->second;
}

void ScopeLines::every_part() {
  if (every_part_known_) return;
  // The shapes the scene holds as it has them, then those touched since
  // that the scope still holds.
  std::vector<model::ShapeId> missing;
  const std::span<const model::ShapeId> touched = parts_view_.touched;
  for (const model::ShapeId id : parts_view_.scene->ids) {
    if (parts_.contains(id)) continue;
    if (std::binary_search(touched.begin(), touched.end(), id)) continue;
    if (const auto it = kept_parts_->by_shape.find(id); it != kept_parts_->by_shape.end()) {
      parts_.emplace(id, &it->second);
    } else {
      missing.push_back(id);
    }
  }
  for (const model::ShapeId id : touched) {
    if (!parts_.contains(id)) missing.push_back(id);
  }
  // Many shapes listed at once cost less than each looked up.
  if (missing.size() > MANY_MISSING) {
    std::sort(missing.begin(), missing.end());
    for (const auto& shape : routing_shapes(*drawing_)) {
      if (std::binary_search(missing.begin(), missing.end(), shape.first)) {
        parts_.emplace(shape.first, &work_out(shape.first, &shape.second));
      }
    }
  } else {
    for (const model::ShapeId id : missing) {
      if (auto shape = routing_shape(*drawing_, id)) parts_.emplace(id, &work_out(id, &*shape));
    }
  }
  every_part_known_ = true;
}

void ScopeLines::parts_near(const Region& near, std::vector<const Part*>& out) {
  out.clear();
  for (const model::ShapeId id : shapes_meeting(routing_scene(*drawing_), near)) out.push_back(&part_of(id));
}

void ScopeLines::add_part(const Part& part, LineAxis axis, std::int32_t lo, std::int32_t hi, Band& band) {
  const bool row = axis == LineAxis::Row;
  for (const router::Block& b : part.blocks) {
    const std::int64_t from = row ? std::int64_t{b.y0} - 1 : std::int64_t{b.x0} - 1;
    const std::int64_t to = row ? std::int64_t{b.y1} + 1 : std::int64_t{b.x1} + 1;
    if (from <= hi && to >= lo) band.blocks.push_back(b);
  }
  for (const router::ChannelSeed& s : part.seeds) {
    const std::int32_t at = row ? s.y : s.x;
    if (s.vertical != row && lo <= at && at <= hi) band.seeds.push_back({at, {row ? s.x : s.y, s.cost}});
  }
}

void ScopeLines::add_anchors(LineAxis axis, std::int64_t key, Band& band) const {
  const bool row = axis == LineAxis::Row;
  const std::vector<Point>& anchors = row ? *anchors_by_row_ : *anchors_by_column_;
  auto band_key = [axis](Point p) { return band_of(line_of(axis, p)); };
  const auto first = std::partition_point(anchors.begin(), anchors.end(), [&](Point p) { return band_key(p) < key; });
  const auto last = std::partition_point(first, anchors.end(), [&](Point p) { return band_key(p) == key; });
  for (auto it = first; it != last; ++it) {
    band.seeds.push_back({line_of(axis, *it), {row ? it->x : it->y, router::costs::SEED}});
  }
}

// By line, counted into the band's lines; within a line the order does not
// matter, as the costs of a piece's seeds add up alike in any order.
void ScopeLines::order_seeds(std::int64_t key, Band& band) {
  const std::int64_t first = key * BAND;
  auto offset = [first](const BandSeed& s) { return static_cast<std::size_t>(std::int64_t{s.line} - first); };
  std::array<std::uint32_t, BAND + 1> starts{};
  for (const BandSeed& s : band.seeds) ++starts[offset(s) + 1];
  for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
  band.starts = starts;
  std::vector<BandSeed> ordered(band.seeds.size());
  for (const BandSeed& s : band.seeds) ordered[starts[offset(s)]++] = s;
  band.seeds = std::move(ordered);
}

std::uint64_t ScopeLines::bands_across() const noexcept {
  if (seeded_box_.x0 > seeded_box_.x1) return 0;
  return static_cast<std::uint64_t>(band_of(seeded_box_.y1) - band_of(seeded_box_.y0) + 1) +
         static_cast<std::uint64_t>(band_of(seeded_box_.x1) - band_of(seeded_box_.x0) + 1);
}

const ScopeLines::Band& ScopeLines::band(LineAxis axis, std::int32_t line) {
  Bands& bands = axis == LineAxis::Row ? row_bands_ : column_bands_;
  const std::int64_t key = band_of(line);
  if (const auto it = bands.find(key); it != bands.end()) return it->second;
  // Every band that holds anything was read at once.
  static const Band EMPTY;
  if (every_band_read_) return EMPTY;
  // A band read alone asks the scene for the shapes and wires along the
  // scope's whole width, as reading every band does once: past a quarter
  // of the bands, a job that reads many (a pass whose wire ends lie all
  // over the scope) reads the rest in one go.
  if (4 * (bands_read_alone_ + 1) > bands_across()) {
    reading_every_line();
    if (const auto it = bands.find(key); it != bands.end()) return it->second;
    if (every_band_read_) return EMPTY;
  }
  ++bands_read_alone_;
  const bool row = axis == LineAxis::Row;
  const auto lo = static_cast<std::int32_t>(key * BAND);
  const auto hi = static_cast<std::int32_t>(key * BAND + (BAND - 1));
  Band band;
  parts_near(near_strip(axis, lo, hi), scratch_parts_);
  for (const Part* part : scratch_parts_) add_part(*part, axis, lo, hi, band);
  add_anchors(axis, key, band);
  std::vector<Point> waypoints;
  waypoints_in(strip(axis, lo, hi), waypoints);
  for (const Point& p : waypoints) band.seeds.push_back({line_of(axis, p), {row ? p.x : p.y, router::costs::SEED}});
  order_seeds(key, band);
  return bands.emplace(key, std::move(band)).first->second;
}

void ScopeLines::reading_every_line() {
  if (every_band_read_ || seeded_box_.x0 > seeded_box_.x1) return;
  every_part();
  std::vector<const Part*> parts;
  parts.reserve(parts_.size());
  for (const auto& [_, part] : parts_) parts.push_back(part);
  std::vector<Point> waypoints;
  const auto& document = drawing_->view().document;
  for (const doc::RouteId id : routes_) {
    const doc::Route* route = document.route(id);
    if (route == nullptr) continue;
    for (const doc::Waypoint& w : route->waypoints) waypoints.push_back(to_point(w.pos));
  }
  for (const LineAxis axis : {LineAxis::Row, LineAxis::Column}) {
    const bool row = axis == LineAxis::Row;
    Bands& bands = row ? row_bands_ : column_bands_;
    // The bands not read yet, each filled from what lies on its lines.
    Bands fresh;
    auto band_at = [&](std::int64_t key) -> Band* {
      if (bands.contains(key)) return nullptr;
      return &fresh[key];
    };
    for (const Part* part : parts) {
      // A part's blocks and seeds lie on the lines of its block widened by
      // its moats and seeds: the bands from its least line to its most.
      std::int64_t least = std::numeric_limits<std::int64_t>::max();
      std::int64_t most = std::numeric_limits<std::int64_t>::min();
      for (const router::Block& b : part->blocks) {
        least = std::min(least, row ? std::int64_t{b.y0} - 1 : std::int64_t{b.x0} - 1);
        most = std::max(most, row ? std::int64_t{b.y1} + 1 : std::int64_t{b.x1} + 1);
      }
      for (const router::ChannelSeed& seed : part->seeds) {
        least = std::min<std::int64_t>(least, row ? seed.y : seed.x);
        most = std::max<std::int64_t>(most, row ? seed.y : seed.x);
      }
      if (least > most) continue;
      for (std::int64_t key = band_of(
               static_cast<std::int32_t>(std::max<std::int64_t>(least, std::numeric_limits<std::int32_t>::min())));
           key <=
           band_of(static_cast<std::int32_t>(std::min<std::int64_t>(most, std::numeric_limits<std::int32_t>::max())));
           ++key) {
        if (Band* band = band_at(key)) {
          add_part(*part, axis, static_cast<std::int32_t>(key * BAND),
                   static_cast<std::int32_t>(key * BAND + (BAND - 1)), *band);
        }
      }
    }
    const std::vector<Point>& anchors = row ? *anchors_by_row_ : *anchors_by_column_;
    for (auto it = anchors.begin(); it != anchors.end();) {
      const std::int64_t key = band_of(line_of(axis, *it));
      if (Band* band = band_at(key)) add_anchors(axis, key, *band);
      it = std::partition_point(it, anchors.end(), [&](Point p) { return band_of(line_of(axis, p)) == key; });
    }
    for (const Point& p : waypoints) {
      if (Band* band = band_at(band_of(line_of(axis, p)))) {
        band->seeds.push_back({line_of(axis, p), {row ? p.x : p.y, router::costs::SEED}});
      }
    }
    for (auto& [key, band] : fresh) {
      order_seeds(key, band);
      bands.emplace(key, std::move(band));
    }
  }
  every_band_read_ = true;
}

const ScopeLines::Line& ScopeLines::read(LineAxis axis, std::int32_t at) {
  Lines& lines = axis == LineAxis::Row ? rows_ : columns_;
  if (const auto it = lines.find(at); it != lines.end()) return it->second;
  const Band& near = band(axis, at);
  Line line;
  std::copy_if(near.blocks.begin(), near.blocks.end(), std::back_inserter(line.blocks),
               [&](const router::Block& b) { return on_line(axis, b, at); });
  const auto k = static_cast<std::size_t>(std::int64_t{at} - band_of(at) * BAND);
  scratch_seeds_.clear();
  for (std::uint32_t i = near.starts[k]; i < near.starts[k + 1]; ++i) scratch_seeds_.push_back(near.seeds[i].seed);
  if (!scratch_seeds_.empty()) {
    router::line_pieces(axis, at, line.blocks, scratch_seeds_, router::WHOLE_SCOPE_REGION, line.pieces);
  }
  return lines.emplace(at, std::move(line)).first->second;
}

std::optional<ChannelSpan> ScopeLines::channel_through(LineAxis axis, std::int32_t line, std::int32_t at) {
  const router::LineSeed seed{at, router::Cost{}};
  std::vector<ChannelSpan> out;
  router::line_pieces(axis, line, read(axis, line).blocks, std::span<const router::LineSeed>(&seed, 1),
                      router::WHOLE_SCOPE_REGION, out);
  if (out.empty()) return std::nullopt;
  return out.front();
}

void ScopeLines::seeded_lines(LineAxis axis, std::int32_t lo, std::int32_t hi, std::vector<std::int32_t>& out) {
  out.clear();
  // A band knows where each of its lines' seeds begin, and the bands
  // ascend: the lines come out sorted.
  for (std::int64_t key = band_of(lo), last = band_of(hi); key <= last; ++key) {
    const Band& near = band(axis, static_cast<std::int32_t>(key * BAND));
    for (std::int64_t line = std::max<std::int64_t>(lo, key * BAND); line <= std::min<std::int64_t>(hi, key * BAND + (BAND - 1));
         ++line) {
      const auto k = static_cast<std::size_t>(line - key * BAND);
      if (near.starts[k] < near.starts[k + 1]) out.push_back(static_cast<std::int32_t>(line));
    }
  }
}

std::optional<std::int32_t> ScopeLines::next_lit(LineAxis axis, std::int64_t from, bool ascending) {
  if (seeded_box_.x0 > seeded_box_.x1) return std::nullopt;
  const bool row = axis == LineAxis::Row;
  const std::int64_t first = row ? seeded_box_.y0 : seeded_box_.x0;
  const std::int64_t last = row ? seeded_box_.y1 : seeded_box_.x1;
  // Strips of lines, widening as they come up empty: a search asks for the
  // line next to one it has, and the few lines of a dense area answer it.
  std::int64_t width = 16;
  std::vector<std::int32_t> lines;
  std::int64_t at = ascending ? std::max(from, first) : std::min(from, last);
  while (ascending ? at <= last : at >= first) {
    const std::int64_t lo = ascending ? at : std::max(first, at - width + 1);
    const std::int64_t hi = ascending ? std::min(last, at + width - 1) : at;
    seeded_lines(axis, static_cast<std::int32_t>(lo), static_cast<std::int32_t>(hi), lines);
    if (!ascending) std::reverse(lines.begin(), lines.end());
    for (const std::int32_t line : lines) {
      if (!read(axis, line).pieces.empty()) return line;
    }
    at = ascending ? hi + 1 : lo - 1;
    width *= 2;
  }
  return std::nullopt;
}

bool ScopeLines::blocked(Point from, Point to) {
  // A segment that is not horizontal is taken as vertical, as Block::blocks
  // takes it.
  const bool vertical = from.y != to.y;
  const Line& line = read(vertical ? LineAxis::Column : LineAxis::Row, vertical ? from.x : from.y);
  return std::any_of(line.blocks.begin(), line.blocks.end(),
                     [&](const router::Block& b) { return b.blocks(from, to); });
}

bool ScopeLines::hugs(Point from, Point to) {
  if (from.x != to.x && from.y != to.y) return false;
  const bool vertical = from.x == to.x;
  const Line& line = read(vertical ? LineAxis::Column : LineAxis::Row, vertical ? from.x : from.y);
  return std::any_of(line.blocks.begin(), line.blocks.end(),
                     [&](const router::Block& b) { return b.hugs_wire(from, to, 1); });
}

std::vector<Point> ScopeLines::seeds_of_routes() const {
  std::vector<Point> seeds(anchors_by_row_->begin(), anchors_by_row_->end());
  seeds.reserve(anchors_by_row_->size() + waypoints_);
  const auto& document = drawing_->view().document;
  for (const doc::RouteId id : routes_) {
    if (const doc::Route* route = document.route(id)) {
      for (const doc::Waypoint& w : route->waypoints) seeds.push_back(to_point(w.pos));
    }
  }
  return seeds;
}

std::size_t ScopeLines::inputs() {
  if (!inputs_) {
    // As a build counts them: the blocks with their moats, the shapes'
    // seeds, and two for each wire end and waypoint. Each shape adds its
    // own to a build, so its part counts them alike; the parts are kept
    // for the lines read later.
    every_part();
    std::size_t count = 2 * (anchors_by_row_->size() + waypoints_);
    for (const auto& [_, part] : parts_) count += part->blocks.size() + part->seeds.size();
    inputs_ = count;
  }
  return *inputs_;
}

std::size_t ScopeLines::lit_bound(LineAxis axis) {
  if (seeded_box_.x0 > seeded_box_.x1) return 0;
  const std::int64_t lines = axis == LineAxis::Row ? std::int64_t{seeded_box_.y1} - seeded_box_.y0 + 1
                                                   : std::int64_t{seeded_box_.x1} - seeded_box_.x0 + 1;
  return static_cast<std::size_t>(lines);
}

bool ScopeLines::oversized() {
  if (!oversized_) oversized_ = router::oversized_by_count(*this);
  return *oversized_;
}

}  // namespace tavrendol::editor::widget
