#include "export/pdf/export.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "editor/edit/describe.hpp"
#include "editor/model/content_path.hpp"
#include "editor/present/presentation.hpp"
#include "export/pdf/bridge.hpp"
#include "export/pdf/font.hpp"
#include "export/pdf/svg_parse.hpp"
#include "export/pdf/title_block.hpp"
#include "export/svg/level.hpp"
#include "paint/scheme.hpp"

namespace tavrendol::export_::pdf {

namespace {

using doc::id::BlockId;

// Room taken from the page for the drawing: both side margins across; the
// top and bottom margins and the title block's band down.
constexpr float RESERVED_ACROSS = 2.0f * PAGE_MARGIN;
constexpr float RESERVED_DOWN = 3.0f * PAGE_MARGIN;

constexpr std::string_view NO_EXTENT = "the rendered scope has no extent";

ExportError failure(std::string_view text) { return ExportError{std::string(text)}; }

paint::theme::Theme page_theme(const PdfRequest& request) {
  paint::theme::Theme theme = request.theme;
  const auto scheme = paint::scheme::Scheme::of(request.scheme);
  theme.palette = scheme ? scheme->palette(false) : paint::scheme::Scheme::of(0)->palette(false);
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
  paint::theme::Theme theme;
  std::optional<PdfFontRef> font;  // none: the writer refused the face
  TitleBlockSizes sizes;
  Measuring measuring;
  PdfDocument document{EXPORT_SETTINGS};
  // The page of each path planned so far; a later page with the same path
  // replaces the earlier, so lookups find the nearest earlier one.
  std::map<std::vector<BlockId>, std::uint32_t> page_of_path;

  explicit Pages(const PdfRequest& r)
      : request(r),
        theme(page_theme(r)),
        sizes(TitleBlockSizes::of(theme)),
        measuring{r.layout, paint::font::Font::canvas(sizes.text)} {
    if (auto loaded = PdfFont::load(r.layout.typeface())) font = std::move(*loaded);
  }

  // The pages of the path's leading prefixes, shortest first; prefixes
  // without a page are left out.
  std::vector<std::uint32_t> ancestors(const editor::path::BlockPath& path) const {
    std::vector<std::uint32_t> pages;
    std::vector<BlockId> prefix;
    for (std::size_t len = 1; len < path.ids.size(); ++len) {
      prefix.assign(path.ids.begin(), path.ids.begin() + static_cast<std::ptrdiff_t>(len));
      const auto found = page_of_path.find(prefix);
      if (found != page_of_path.end()) pages.push_back(found->second);
    }
    return pages;
  }

  std::expected<void, ExportError> add(const Scoped& scoped) {
    const std::vector<std::uint32_t> ancestor_pages = ancestors(scoped.path);
    page_of_path.insert_or_assign(scoped.path.ids, scoped.page);

    editor::presentation::Presentation presentation;
    svg::RenderedLevel level = svg::render_level(theme, request.layout, request.view.document, request.view.index,
                                                 scoped.path.ids, presentation);
    // Read in place and drawn as it is read: a large page's SVG is neither
    // copied nor held as a whole render tree.
    auto items = SvgItems::open_in_place(level.svg);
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

    surface.set_fill(rgb_of(theme, paint::theme::Role::CanvasBackground));
    surface.set_fill_opacity(1.0f);
    surface.rect(0.0f, 0.0f, layout.width, layout.height);
    surface.fill(FillRule::NonZero);

    Printed printed;
    if (font) {
      const std::vector<std::string> segments = editor::content_path::segments(request.view, scoped.path);
      printed = draw_title_block(surface, theme, *font, measuring, sizes, request.title_block, segments,
                                 ancestor_pages);
    }

    surface.push_transform(Transform{layout.scale, 0.0f, 0.0f, layout.scale, layout.origin.x, layout.origin.y});
    const float width = items->width(), height = items->height();
    if (auto drawn = draw_svg_items(surface, std::move(*items), width, height); !drawn) {
      if (std::holds_alternative<error::DegenerateSize>(drawn.error().value))
        return std::unexpected(failure(NO_EXTENT));
      return std::unexpected(failure(drawn.error().message()));
    }
    surface.pop_transform();

    for (const Scoped& child : scoped.children) {
      const BlockId block = child.path.ids.back();
      const auto drawn = std::find_if(level.blocks.begin(), level.blocks.end(),
                                      [&](const auto& entry) { return entry.second == block; });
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

void Scoped::flatten(std::vector<const Scoped*>& pages) const {
  pages.push_back(this);
  for (const Scoped& child : children) child.flatten(pages);
}

OutlineNode Scoped::outline_node() const {
  OutlineNode node{name, page, {}};
  node.children.reserve(children.size());
  for (const Scoped& child : children) node.children.push_back(child.outline_node());
  return node;
}

namespace plan {

Scoped descend(const doc::document::DocIndex::View& view, editor::path::BlockPath path, std::string name,
               std::uint32_t& counter) {
  Scoped scoped;
  scoped.page = counter++;
  scoped.name = std::move(name);
  for (const BlockId child : editor::path::child_blocks(view, path.scope())) {
    if (!editor::path::structure(view, child)) continue;
    if (std::find(path.ids.begin(), path.ids.end(), child) != path.ids.end()) continue;
    const doc::block_model::Block* block = view.document.block(child);
    std::optional<std::string_view> title;
    if (block != nullptr) title = block->title.name;
    editor::path::BlockPath inner = path;
    inner.push(child);
    scoped.children.push_back(descend(view, std::move(inner), editor::edit::describe::bare("block", title), counter));
  }
  scoped.path = std::move(path);
  return scoped;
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

std::expected<std::vector<std::uint8_t>, ExportError> export_pdf(const PdfRequest& request) {
  Pages pages(request);

  std::uint32_t counter = 0;
  const Scoped root = plan::descend(request.view, editor::path::BlockPath::opening(request.view.document),
                                    request.title_block.name, counter);
  std::vector<const Scoped*> order;
  root.flatten(order);

  for (const Scoped* scoped : order)
    if (auto added = pages.add(*scoped); !added) return std::unexpected(std::move(added.error()));

  pages.document.set_outline(root.outline_node());
  pages.document.set_metadata(metadata_of(request));
  auto bytes = pages.document.serialise();
  if (!bytes) return std::unexpected(failure(bytes.error().message()));
  return std::move(*bytes);
}

}  // namespace tavrendol::export_::pdf
