#include "export/pdf/export.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <span>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "base/sat.hpp"
#include "editor/edit/describe.hpp"
#include "editor/model/content_path.hpp"
#include "editor/present/presentation.hpp"
#include "export/pdf/bridge.hpp"
#include "export/pdf/font.hpp"
#include "export/pdf/svg_parse.hpp"
#include "export/pdf/title_block.hpp"
#include "export/svg/level.hpp"
#include "export/svg/level_weight.hpp"
#include "paint/scheme.hpp"

namespace tavrendol::export_::pdf {

namespace {

using doc::BlockId;

// Room taken from the page for the drawing: both side margins across; the
// top and bottom margins and the title block's band down.
constexpr float RESERVED_ACROSS = 2.0f * PAGE_MARGIN;
constexpr float RESERVED_DOWN = 3.0f * PAGE_MARGIN;

constexpr std::string_view NO_EXTENT = "the rendered scope has no extent";

ExportError failure(std::string_view text) { return ExportError{std::string(text)}; }

paint::Theme page_theme(const PdfRequest& request) {
  paint::Theme theme = request.theme;
  const auto scheme = paint::Scheme::of(request.scheme);
  theme.palette = scheme ? scheme->palette(false) : paint::Scheme::of(0)->palette(false);
  return theme;
}

Metadata metadata_of(const PdfRequest& request) {
  Metadata metadata;
  metadata.title = request.title_block.name;
  metadata.creator = CREATOR;
  metadata.identifier = request.title_block.name;
  if (request.provenance) {
    metadata.authors.push_back(request.provenance->author);
    metadata.description = fmt::format("{} — {}", request.provenance->line(), request.provenance->detail());
  }
  return metadata;
}

// Everything that stays the same from page to page.
struct Pages {
  const PdfRequest& request;
  paint::Theme theme;
  std::optional<PdfFontRef> font;  // none: the writer refused the face
  TitleBlockSizes sizes;
  Measuring measuring;
  PdfDocument document{EXPORT_SETTINGS};
  // One for all pages: what it holds (every route's course, the pins'
  // accents, the measured text boxes of each scope) is the same whichever
  // page fills it, and filling a fresh one for each page would cost every
  // page the whole document.
  editor::present::Presentation presentation;
  // The PNGs decoded so far, kept for all pages: a picture is decoded, held
  // and embedded once, however many image records (a few bytes each) draw it
  // on however many pages.
  DecodedImages decoded;

  explicit Pages(const PdfRequest& r)
      : request(r),
        theme(page_theme(r)),
        sizes(TitleBlockSizes::of(theme)),
        measuring{r.layout, paint::Font::canvas(sizes.text)} {
    if (auto loaded = PdfFont::load(r.layout.typeface())) font = std::move(*loaded);
    if (r.courses) presentation.adopt_routes(r.view, *r.courses);
  }

  // `path` is the page's path and `segments` the names of its blocks;
  // `ancestors` the pages of its leading prefixes that are at least one
  // block long, shortest first.
  std::expected<void, ExportError> add(const Scoped& scoped, std::span<const BlockId> path,
                                       const std::vector<std::string>& segments,
                                       std::span<const std::uint32_t> ancestors, std::span<const Scoped> pages) {
    svg::RenderedLevel level =
        svg::render_level(theme, request.layout, request.view.document, request.view.index, path, presentation,
                          request.drawn);
    // Read in place and drawn as it is read: a large page's SVG is neither
    // copied nor held as a whole render tree.
    auto items = SvgItems::open_in_place(level.svg, &decoded);
    if (!items) {
      // The reader checks the size that the writer would be handed: a scope
      // drawn so far out that its frame rounds away to nothing has no size.
      if (std::holds_alternative<error::NoSize>(items.error().value))
        return std::unexpected(failure(NO_EXTENT));
      return std::unexpected(failure(items.error().message()));
    }

    const PageLayout layout = PageLayout::of(level.extent, sizes.band());
    auto started = document.start_page(layout.width, layout.height);
    if (!started) return std::unexpected(failure("the page size is degenerate"));
    PdfPage page = std::move(*started);
    PdfSurface& surface = page.surface;

    surface.set_fill(rgb_of(theme, paint::Role::CanvasBackground));
    surface.set_fill_opacity(1.0f);
    surface.rect(0.0f, 0.0f, layout.width, layout.height);
    surface.fill(FillRule::NonZero);

    Printed printed;
    if (font) {
      printed = draw_title_block(surface, theme, *font, measuring, sizes, request.title_block, segments,
                                 ancestors);
    }

    surface.push_transform(Transform{layout.scale, 0.0f, 0.0f, layout.scale, layout.origin.x, layout.origin.y});
    const float width = items->width(), height = items->height();
    if (auto drawn = draw_svg_items(surface, std::move(*items), width, height); !drawn) {
      if (std::holds_alternative<error::DegenerateSize>(drawn.error().value))
        return std::unexpected(failure(NO_EXTENT));
      return std::unexpected(failure(drawn.error().message()));
    }
    surface.pop_transform();

    // The children follow the page directly, each after the whole plan of
    // the one before it.
    for (std::uint32_t at = scoped.page + 1; at < scoped.after && at < pages.size(); at = pages[at].after) {
      const Scoped& child = pages[at];
      const auto drawn = std::find_if(level.blocks.begin(), level.blocks.end(),
                                      [&](const auto& entry) { return entry.second == child.block; });
      if (drawn == level.blocks.end()) continue;
      const geom::Rect on_page{layout.to_page(drawn->first.min), layout.to_page(drawn->first.max)};
      if (auto made = link(on_page, child.page, child.name)) page.links.push_back(std::move(*made));
    }
    for (PathLink& path_link : printed.links)
      if (auto made = link(path_link.rect, path_link.page, std::move(path_link.name)))
        page.links.push_back(std::move(*made));
    document.finish_page(std::move(page));
    return {};
  }
};

}  // namespace

editor::model::BlockPath Plan::path_of(std::uint32_t page) const {
  std::vector<BlockId> below;
  for (std::optional<std::uint32_t> at = page; at && *at < pages.size() && *at != 0; at = pages[*at].parent)
    below.push_back(pages[*at].block);
  editor::model::BlockPath path = root;
  path.ids.insert(path.ids.end(), below.rbegin(), below.rend());
  return path;
}

Outline Plan::outline() const {
  Outline outline;
  outline.reserve(pages.size());
  for (const Scoped& scoped : pages) outline.push_back(OutlineEntry{scoped.name, scoped.page, scoped.level});
  return outline;
}

namespace plan {

Plan descend(const doc::DocIndex::View& view, editor::model::BlockPath root, std::string name,
             std::optional<paint::FaceIndex> face) {
  Plan plan;
  plan.pages.push_back(Scoped{std::move(name), 0, 0, BlockId{}, std::nullopt, 1});
  // The blocks of the path being planned, for the cycle test.
  std::set<BlockId> on_path(root.ids.begin(), root.ids.end());
  // The scopes being planned, outermost first, each with its child blocks
  // and how many of them it has planned: a walk without recursion, whatever
  // the depth.
  struct Open {
    std::uint32_t page;
    std::vector<BlockId> children;
    std::size_t next = 0;
  };
  std::vector<Open> open;
  const svg::TextWeigher texts(face);
  auto count_drawn = [&](std::optional<BlockId> scope, std::span<const BlockId> children) {
    plan.pictures = base::sat_add(plan.pictures, svg::picture_bytes(view.document, view.index, scope, children));
    plan.bytes = base::sat_add(plan.bytes, svg::level_weight(view.document, view.index, scope, children, texts));
  };
  open.push_back(Open{0, editor::model::child_blocks(view, root.scope())});
  plan.blocks += open.back().children.size();
  count_drawn(root.scope(), open.back().children);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next == top.children.size()) {
      plan.pages[top.page].after = static_cast<std::uint32_t>(plan.pages.size());
      if (top.page != 0) on_path.erase(plan.pages[top.page].block);
      open.pop_back();
      continue;
    }
    const BlockId child = top.children[top.next++];
    if (!editor::model::structure(view, child) || on_path.contains(child)) continue;
    const doc::Block* block = view.document.block(child);
    std::optional<std::string_view> title;
    if (block != nullptr) title = block->title.name;
    const auto page = static_cast<std::uint32_t>(plan.pages.size());
    const std::uint32_t parent = top.page;
    plan.pages.push_back(Scoped{editor::edit::bare("block", title), page, plan.pages[parent].level + 1,
                                child, parent, page + 1});
    on_path.insert(child);
    open.push_back(Open{page, editor::model::child_blocks(view, child)});
    plan.blocks += open.back().children.size();
    count_drawn(child, open.back().children);
  }
  plan.root = std::move(root);
  return plan;
}

}  // namespace plan

std::optional<Link> link(const geom::Rect& rect, std::uint32_t page, std::string name) {
  auto made = make_link(rect.min.x, rect.min.y, rect.max.x, rect.max.y, page, std::move(name));
  if (!made) return std::nullopt;
  return std::move(*made);
}

PageLayout PageLayout::of(const geom::Rect& extent, float band) {
  PageLayout page;
  const bool usable = std::isfinite(extent.min.x) && std::isfinite(extent.min.y) && std::isfinite(extent.max.x) &&
                      std::isfinite(extent.max.y) && extent.min.x < extent.max.x && extent.min.y < extent.max.y;
  page.min = usable ? extent.min : geom::Pos2{0.0f, 0.0f};
  const geom::Pos2 max = usable ? extent.max : geom::Pos2{0.0f, 0.0f};
  const float w = max.x - page.min.x;
  const float h = max.y - page.min.y;
  const float reserved_down = RESERVED_DOWN + band;

  page.scale = LARGEST_SCALE;
  // Only a ratio that is a positive finite number may lower the scale.
  auto lower_to = [&](float ratio) {
    if (std::isfinite(ratio) && ratio > 0.0f && ratio < page.scale) page.scale = ratio;
  };
  lower_to((LARGEST_PAGE_SIDE - RESERVED_ACROSS) / w);
  lower_to((LARGEST_PAGE_SIDE - RESERVED_DOWN - band) / h);

  // fmax: a sum that is not a number gives the smallest page.
  page.width = std::fmax(RESERVED_ACROSS + page.scale * w, SMALLEST_PAGE_WIDTH);
  page.height = std::fmax(reserved_down + page.scale * h, SMALLEST_PAGE_HEIGHT);
  page.origin = {PAGE_MARGIN + (page.width - RESERVED_ACROSS - page.scale * w) / 2.0f,
                 PAGE_MARGIN + (page.height - reserved_down - page.scale * h) / 2.0f};
  return page;
}

std::expected<Plan, ExportError> checked_plan(const PdfRequest& request) {
  Plan plan = plan::descend(request.view, editor::model::BlockPath::opening(request.view.document),
                            request.title_block.name, request.layout.typeface());
  if (plan.pages.size() > request.limits.pages) {
    return std::unexpected(failure(fmt::format("the diagram needs {} pages, more than the {} a PDF export may have",
                                               plan.pages.size(), request.limits.pages)));
  }
  if (plan.blocks > request.limits.blocks) {
    return std::unexpected(failure(fmt::format("the diagram's pages hold {} blocks, more than the {} a PDF export may draw",
                                               plan.blocks, request.limits.blocks)));
  }
  if (plan.pictures > request.limits.pictures) {
    return std::unexpected(
        failure(fmt::format("the diagram's pages draw {} bytes of pictures, more than the {} a PDF export may write",
                            plan.pictures, request.limits.pictures)));
  }
  if (!request.limits.bytes.always_allows(plan.bytes)) {
    const std::size_t input = svg::input_bytes(request.view.document);
    const std::size_t budget = request.limits.bytes.of(input);
    if (plan.bytes > budget) {
      return std::unexpected(failure(
          fmt::format("the diagram's pages may take {} bytes of drawing, more than the {} a PDF export of a document "
                      "of {} bytes may write",
                      plan.bytes, budget, input)));
    }
  }
  return plan;
}

std::expected<std::vector<std::uint8_t>, ExportError> export_pdf(const PdfRequest& request, const Plan& plan) {
  Pages pages(request);

  // Page order is depth-first: the chain of pages that leads to a page, its
  // path and the names on it each grow by one from its parent's and are cut
  // back to it before, so no page copies or names again those of another.
  std::vector<BlockId> path = plan.root.ids;
  std::vector<std::string> segments = editor::model::segments(request.view, plan.root);
  std::vector<std::uint32_t> chain;
  // The root page's own path is a prefix only when it holds a block.
  const std::size_t skipped = plan.root.ids.empty() ? 1 : 0;
  for (const Scoped& scoped : plan.pages) {
    chain.resize(scoped.level);
    path.resize(plan.root.ids.size() + scoped.level);
    segments.resize(path.size());
    if (scoped.level > 0) {
      path.back() = scoped.block;
      segments.back() = editor::model::name_of(request.view, scoped.block);
    }
    const std::span<const std::uint32_t> ancestors =
        std::span<const std::uint32_t>(chain).subspan(std::min(skipped, chain.size()));
    if (auto added = pages.add(scoped, path, segments, ancestors, plan.pages); !added)
      return std::unexpected(std::move(added.error()));
    chain.push_back(scoped.page);
  }

  pages.document.set_outline(plan.outline());
  pages.document.set_metadata(metadata_of(request));
  auto bytes = pages.document.serialise();
  if (!bytes) return std::unexpected(failure(bytes.error().message()));
  return std::move(*bytes);
}

std::expected<std::vector<std::uint8_t>, ExportError> export_pdf(const PdfRequest& request) {
  auto plan = checked_plan(request);
  if (!plan) return std::unexpected(std::move(plan.error()));
  return export_pdf(request, *plan);
}

}  // namespace tavrendol::export_::pdf
