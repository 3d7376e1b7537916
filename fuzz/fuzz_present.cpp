// Presents and settles any document that reads. The input is a byte that
// names the passes to run, then the document's text; every pass runs on a
// document of at most MAX_RECORDS records, the passes over scopes on its
// first MAX_SCOPES scopes (those with routes, for the routing passes), so
// that a run stays a few milliseconds and a fuzzing minute covers many
// documents. The passes, in order, each on the presentation the ones
// before left:
//   1: each of those scopes with routes is presented, settled and
//      previewed with half of its pins riding;
//   2: previewed through the drag, resize and pin previews and a route edit,
//      its wires ridden after a move of its first shape and without any;
//   4: points on and around its shapes are resolved with and without the
//      scope's spatial index;
//   8: each of those scopes is indexed, queried and painted through a
//      viewport;
//  16: each is exported as SVG, which must parse as XML;
//  32: the document's corners are settled;
// 192: a small document is exported whole as PDF, which gives a file or one
//      of the export's refusals (both bits: the PDF embeds its font whole,
//      more work than most runs, so a quarter of the runs export one).
// Its navigation tree shows each block once at most, whatever the passes.
// Nothing may crash, whatever the coordinates, slots and references the
// document holds.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "doc/index.hpp"
#include "doc/json/document.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"
#include "editor/edit/geometry.hpp"
#include "editor/tests/call_log.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/foreground.hpp"
#include "editor/widget/hit_queries.hpp"
#include "editor/widget/hit_resolution.hpp"
#include "editor/widget/riding.hpp"
#include "editor/widget/rip_up.hpp"
#include "editor/widget/route_edit.hpp"
#include "editor/widget/scene.hpp"
#include "editor/widget/spatial.hpp"
#include "export/pdf/export.hpp"
#include "export/svg/level.hpp"
#include "kernel/chrome/nav_tree.hpp"
#include "paint/renderer.hpp"
#include "paint/theme.hpp"
#include "text/shaper.hpp"

namespace {

using namespace tavrendol;
using tavrendol::doc::DocIndex;
using tavrendol::doc::BlockId;
using tavrendol::editor::drawing::Drawing;
namespace routing = editor::widget;

// Keeps each run short: the lattice grows with the shapes and wires, and
// each scope passed costs a presentation of it.
constexpr std::size_t MAX_RECORDS = 400;
constexpr std::size_t MAX_SCOPES = 3;
// Each PDF page renders its scope again and embeds the font whole.
constexpr std::size_t MAX_PDF_BLOCKS = 48;

enum Pass : std::uint8_t {
  SETTLE = 1,
  RIDE = 2,
  RESOLVE = 4,
  PAINT = 8,
  SVG = 16,
  CORNERS = 32,
  PDF = 192,
};

// One face for every run: loading it is more work than most runs.
tavrendol::text::Shaper& shaper() {
  static tavrendol::text::Shaper made(tavrendol::paint::FaceIndex::Roboto);
  return made;
}

const tavrendol::paint::Theme& embedded_theme() {
  static const tavrendol::paint::Theme theme = tavrendol::paint::Theme::from_embedded();
  return theme;
}

void settle_scope(const tavrendol::doc::Document& document, const DocIndex& index,
                  tavrendol::editor::present::Presentation& presentation, std::span<const BlockId> scope) {
  tavrendol::editor::present::Gesture gesture;
  Drawing drawing = Drawing::make(document, index, scope, presentation, gesture);
  routing::route_update_closed(drawing, {}, {}, {}, nullptr);
  const routing::Riders riders{[](tavrendol::doc::PinId pin) { return pin.value % 2 == 1; }, {3, -2}, std::nullopt};
  const auto shapes = routing::routing_shapes(drawing);
  routing::Overrides overrides;
  if (!shapes.empty()) {
    tavrendol::geom::Rect r = shapes.front().second.gui_rect();
    r.min.x += 45.0f;
    r.max.x += 45.0f;
    overrides.rects.emplace_back(shapes.front().first, r);
  }
  const std::vector<tavrendol::editor::model::ShapeId> raised{tavrendol::editor::model::ShapeId{tavrendol::editor::model::ShapeKind::Block, 2}};
  const auto fg = tavrendol::editor::widget::Foreground::raising(raised, drawing);
  (void)fg.extent(drawing);
  routing::route_update_closed(drawing, {}, overrides, riders, &fg);
  routing::route_update_closed(drawing, {}, overrides, riders, nullptr);
}

// The tools' previews over the scope's first shapes and pins, a route edit
// of its first route with handles that are no points at all, then `ride`
// without a written gesture and after the first routing shape moved.
void ride_scope(const tavrendol::doc::Document& document, const DocIndex& index,
                tavrendol::editor::present::Presentation& presentation, std::span<const BlockId> scope) {
  using tavrendol::editor::model::ShapeId;
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  std::optional<std::pair<ShapeId, tavrendol::geom::Rect>> first;
  {
    tavrendol::editor::present::Gesture gesture;
    Drawing drawing = Drawing::make(document, index, scope, presentation, gesture);
    const auto shapes = routing::routing_shapes(drawing);
    std::vector<routing::DragMove> moves;
    std::vector<routing::ResizeEntry> resizes;
    for (std::size_t i = 0; i < shapes.size() && i < 3; ++i) {
      moves.push_back({shapes[i].first, {i == 1 ? NaN : 44.0f, 1e30f * static_cast<float>(i)}});
      const tavrendol::geom::Rect r = shapes[i].second.gui_rect();
      resizes.push_back({shapes[i].first, {r.min, {r.max.x + 30.0f, r.max.y - 400.0f}}});
    }
    if (!shapes.empty()) first.emplace(shapes.front().first, shapes.front().second.gui_rect());
    routing::preview_drag(drawing, moves);
    routing::preview_resize(drawing, resizes);
    std::vector<routing::PinRelocation> relocations;
    for (const auto& [id, pin] : document.pins()) {
      if (relocations.size() == 2) break;
      relocations.push_back({id, pin->slot.offset + 3, pin->slot.side});
    }
    if (!relocations.empty()) routing::preview_pin_drag(drawing, relocations.front().pin, 4000000000u, tavrendol::doc::PinSide::East);
    routing::preview_pin_drags(drawing, relocations);

    const auto routes = drawing.scope_route_ids();
    if (!routes.empty()) {
      const tavrendol::geom::Pos2 handles[] = {{0.0f, 0.0f}, {NaN, 7.0f}, {1e30f, -1e30f}};
      if (const auto session = routing::route_edit_session(drawing, routes.front(), handles)) {
        const tavrendol::geom::Pos2 moved[] = {{NaN, NaN}, {-1e30f, 45.0f}, {3.0f, 3.0f}, {9.0f, 9.0f}};
        routing::preview_route_edit(drawing, routes.front(), *session, moved);
        routing::commit_route_edit(drawing, routes.front(), *session, moved);
      }
      routing::reroute(drawing, routes.front());
    }
    if (!shapes.empty() && shapes.front().first.kind == tavrendol::editor::model::ShapeKind::Block) {
      routing::reroute_block(drawing, BlockId{shapes.front().first.id});
    }
  }

  tavrendol::doc::CommitBuilder settled{std::string()};
  (void)routing::ride({document, index}, scope, presentation, std::nullopt, settled);
  if (!first) return;
  auto gesture = tavrendol::editor::present::Gesture::open(tavrendol::editor::edit::Label::verb("move"), false);
  gesture.author(document, index, "move_shape", [&](const DocIndex::View& view, tavrendol::doc::CommitBuilder& b) {
    tavrendol::editor::edit::move_shape(view, first->first, b, 45.0f, -30.0f);
  });
  const std::vector<tavrendol::doc::OpCodes> written = gesture.builder.ops;
  const tavrendol::geom::Rect before[] = {first->second};
  (void)routing::ride(gesture.view(document, index), scope, presentation, routing::WrittenGesture{written, before},
                      gesture.builder);
}

// A few points on and around every shape of the scope, and some that are
// no point at all, resolved and asked of every point query, first over the
// whole scope, then through the scope's spatial index.
void resolve_scope(const tavrendol::doc::Document& document, const DocIndex& index,
                   tavrendol::editor::present::Presentation& presentation, std::span<const BlockId> scope) {
  namespace hit = editor::widget;
  tavrendol::paint::Theme theme;
  tavrendol::editor::call_log::CallLog measure;
  const tavrendol::editor::model::Style style{theme, measure, 1.0f};
  tavrendol::editor::present::Gesture gesture;
  std::vector<tavrendol::geom::Pos2> points{{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                 {std::numeric_limits<float>::infinity(), -1e30f},
                                 {0.0f, 0.0f}};
  tavrendol::editor::widget::SpatialIndex spatial;
  {
    Drawing drawing = Drawing::make(document, index, scope, presentation, gesture);
    spatial = tavrendol::editor::widget::SpatialIndex::from_drawing(drawing);
    drawing.shapes([&](tavrendol::editor::model::ShapeId, const tavrendol::editor::model::ShapeRef& shape) {
      if (points.size() > 64) return;
      const tavrendol::geom::Rect r = shape.gui_rect();
      points.push_back(r.min);
      points.push_back(r.max);
      points.push_back({(r.min.x + r.max.x) / 2.0f, r.min.y - 10.0f});
      points.push_back({r.min.x - 12.0f, r.min.y + 30.0f});
    });
  }
  auto ask = [&](const Drawing& drawing) {
    for (const tavrendol::geom::Pos2 p : points) {
      (void)hit::resolve_at_pos(drawing, style, p);
      (void)hit::title_anchor_at_pos(drawing, p);
      (void)hit::anchor_at_pos(drawing, p);
      (void)hit::pins_in_rect(drawing, tavrendol::geom::Rect{p, {p.x + 40.0f, p.y - 40.0f}});
    }
    (void)hit::anchor_targets(drawing);
  };
  {
    Drawing drawing = Drawing::make(document, index, scope, presentation, gesture);
    ask(drawing);
  }
  Drawing drawing = Drawing::make_indexed(document, index, scope, spatial, presentation, gesture);
  ask(drawing);
}

// Indexes the scope, asks the index about a few rectangles and paints the
// scope through two viewports: one around the origin, one around the first
// shape the index holds.
void index_and_paint(const tavrendol::doc::Document& document, DocIndex& index,
                     tavrendol::editor::present::Presentation& presentation, std::span<const BlockId> scope) {
  namespace spatial = editor::widget;
  spatial::CachedIndex cache;
  const spatial::SpatialIndex& found = cache.get(index, document, scope, presentation);
  std::vector<editor::model::Entry> entries = spatial::in_rect(found, {{-1e30f, -1e30f}, {1e30f, 1e30f}});
  (void)spatial::in_rect(found, {{100.0f, 100.0f}, {-100.0f, -100.0f}});
  std::vector<tavrendol::geom::Rect> views{{{-400.0f, -300.0f}, {400.0f, 300.0f}}};
  if (!entries.empty()) {
    const tavrendol::geom::Pos2 at = entries.front().min;
    views.push_back({at, {at.x + 800.0f, at.y + 600.0f}});
  }
  const tavrendol::paint::Theme theme;
  tavrendol::editor::present::Gesture gesture;
  for (const tavrendol::geom::Rect& view : views) {
    Drawing drawing = Drawing::make_indexed(document, index, scope, found, presentation, gesture);
    tavrendol::editor::call_log::CallLog renderer;
    renderer.view = view;
    tavrendol::editor::widget::DrawingPasses(drawing).draw(tavrendol::editor::model::Style{theme, renderer, 1.0f});
  }
}

// Whatever numbers and texts the scope holds, its SVG stays well-formed.
void export_scope(const tavrendol::doc::Document& document, const DocIndex& index,
                  tavrendol::editor::present::Presentation& presentation, std::span<const BlockId> scope) {
  const std::string svg =
      tavrendol::export_::svg::render_svg(embedded_theme(), shaper(), document, index, scope, presentation);
  pugi::xml_document xml;
  if (!xml.load_buffer(svg.data(), svg.size())) __builtin_trap();
}

// Every page of the document: a file that starts and ends as a PDF does, or
// a refusal that says why.
void export_pdf(const tavrendol::doc::Document& document) {
  DocIndex index = DocIndex::of(document);
  const tavrendol::editor::model::TitleBlock title_block{document.name(), "fuzz", std::string("today"),
                                                    tavrendol::store::stamp::Provenance{"fuzz.tvd", "fuzz", {"a"}, 2}, 2};
  const std::uint8_t scheme = static_cast<std::uint8_t>(document.blocks().size() % 8);
  const auto pdf = tavrendol::export_::pdf::export_pdf(
      tavrendol::export_::pdf::PdfRequest{title_block, title_block.provenance, index.view(document), embedded_theme(),
                                          shaper(), scheme});
  if (pdf) {
    const std::string_view bytes(reinterpret_cast<const char*>(pdf->data()), pdf->size());
    if (!bytes.starts_with("%PDF-") || !bytes.ends_with("%%EOF\n")) __builtin_trap();
  } else if (pdf.error().message().empty()) {
    __builtin_trap();
  }
}

// However the parent links run, loops included, no block shows twice.
void navigate(const tavrendol::doc::Document& document, DocIndex& index) {
  using tavrendol::kernel::chrome::NavNode;
  const tavrendol::kernel::chrome::NavTree tree = tavrendol::kernel::chrome::NavTree::of(index.view(document), {}, {});
  std::set<BlockId> shown;
  std::vector<const NavNode*> stack;
  for (const NavNode& node : tree.nodes()) stack.push_back(&node);
  while (!stack.empty()) {
    const NavNode* node = stack.back();
    stack.pop_back();
    if (!shown.insert(node->block).second) __builtin_trap();
    for (const NavNode& child : tree.children(*node)) stack.push_back(&child);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t passes = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  auto document = tavrendol::doc::json::read_document(input);
  if (!document) return 0;
  if (document->blocks().size() + document->pins().size() + document->routes().size() > MAX_RECORDS) return 0;
  DocIndex index = DocIndex::of(*document);
  tavrendol::editor::present::Presentation presentation;
  if (passes & (SETTLE | RIDE | RESOLVE)) {
    std::size_t routed = 0;
    for (const auto& [id, entry] : index.blocks) {
      if (entry.routes.empty()) continue;
      if (routed++ == MAX_SCOPES) break;
      const BlockId path[1]{id};
      const std::span<const BlockId> scope = id.is_none() ? std::span<const BlockId>() : std::span<const BlockId>(path);
      if (passes & SETTLE) settle_scope(*document, index, presentation, scope);
      if (passes & RIDE) ride_scope(*document, index, presentation, scope);
      if (passes & RESOLVE) resolve_scope(*document, index, presentation, scope);
    }
  }
  if (passes & (PAINT | SVG)) {
    // Apart from the walk above: the cache may bring the index up to the
    // document it is given.
    std::vector<BlockId> scopes;
    for (const auto& [id, entry] : index.blocks) {
      if (scopes.size() == MAX_SCOPES) break;
      scopes.push_back(id);
    }
    for (BlockId id : scopes) {
      const BlockId path[1]{id};
      const auto scope = id.is_none() ? std::span<const BlockId>() : std::span<const BlockId>(path);
      if (passes & PAINT) index_and_paint(*document, index, presentation, scope);
      if (passes & SVG) export_scope(*document, index, presentation, scope);
    }
  }
  if (passes & CORNERS) (void)tavrendol::editor::drawing::settle_corners(*document);
  navigate(*document, index);
  if ((passes & PDF) == PDF && document->blocks().size() <= MAX_PDF_BLOCKS) export_pdf(*document);
  return 0;
}
