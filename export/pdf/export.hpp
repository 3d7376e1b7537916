#pragma once
// The whole diagram as one PDF: a page for the top level and one for every
// block that holds blocks, numbered depth-first. Each page shows its scope's
// own SVG export, read back and drawn scaled into the page, so the PDF shows
// exactly what the SVG shows; a title block sits in the bottom-right corner.
// Child blocks drawn on a page link to their pages, the ancestors named in
// the title block's path link to theirs, and the outline mirrors the nesting.
//
// Nothing outlives the call: every page gets a fresh presentation, and on an
// error the partly built document is dropped and no bytes come back.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "doc/index.hpp"
#include "editor/model/path.hpp"
#include "editor/model/title_block.hpp"
#include "export/pdf/document.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/text.hpp"
#include "paint/theme.hpp"
#include "store/stamp/provenance.hpp"

namespace tavrendol::export_::pdf {

struct PdfRequest {
  editor::title_block::TitleBlock title_block;
  std::optional<store::stamp::Provenance> provenance;
  doc::document::DocIndex::View view;
  const paint::theme::Theme& theme;
  paint::text::TextLayout& layout;
  // The colour scheme whose light palette every page is drawn in; a byte
  // that names no scheme draws in the first.
  std::uint8_t scheme = 0;
};

// One planned page: a scope and the pages of its child blocks that hold
// blocks themselves.
struct Scoped {
  editor::path::BlockPath path;
  std::string name;
  std::vector<Scoped> children;  // ascending block identifier
  std::uint32_t page = 0;

  // Appends this page and then, depth-first, its descendants: the pages in
  // page-number order.
  void flatten(std::vector<const Scoped*>& pages) const;
  // Titled with the name, shown from the page's top-left corner, with the
  // children's nodes in order.
  OutlineNode outline_node() const;
};

namespace plan {
// Plans the page of the scope at the end of `path` under the counter's next
// number, then its children's pages. A child gets a page only when it holds
// a block; it is named by its title, or "untitled block". A block that is
// already on the path (a cycle of parent links) is not entered again.
Scoped descend(const doc::document::DocIndex::View& view, editor::path::BlockPath path, std::string name,
               std::uint32_t& counter);
}  // namespace plan

// A link over the rectangle (page points, top-left origin) to the top-left
// corner of the target page, with the name as its alternative text; none when
// the rectangle is empty, inverted or not finite.
std::optional<Link> link(const geom::Rect& rect, std::uint32_t page, std::string name);

// Where a scope's drawing goes on its page.
struct PageLayout {
  geom::Pos2 min;     // the drawing's top-left corner in canvas units
  float scale = 0.0f;  // points per canvas unit
  float width = 0.0f, height = 0.0f;
  geom::Pos2 origin;  // where `min` lands on the page

  // A canvas point on the page.
  geom::Pos2 to_page(geom::Pos2 p) const { return {origin.x + (p.x - min.x) * scale, origin.y + (p.y - min.y) * scale}; }

  // The page for the rendered extent with the title block's band below the
  // drawing: at most 0.75 points per unit, at most 14400 points a side, at
  // least 288 × 216, the drawing centred above the band.
  static PageLayout of(const geom::Rect& extent, float band);
};

// The page constants, in points.
inline constexpr float LARGEST_SCALE = 0.75f;
inline constexpr float LARGEST_PAGE_SIDE = 14400.0f;
inline constexpr float SMALLEST_PAGE_WIDTH = 288.0f;
inline constexpr float SMALLEST_PAGE_HEIGHT = 216.0f;
inline constexpr float PAGE_MARGIN = 36.0f;
inline constexpr char CREATOR[] = "tavrendol-export";

// The writer's settings for exported files. zlib's fastest level: a large
// diagram's page streams run to tens of megabytes, which level 6 takes three
// times as long to compress for files a third smaller.
inline constexpr Settings EXPORT_SETTINGS{1};

// Why an export produced no PDF: the one-line text the caller logs.
struct ExportError {
  std::string text;
  const std::string& message() const noexcept { return text; }
  friend bool operator==(const ExportError&, const ExportError&) = default;
};

// The PDF bytes of the whole document of the request.
std::expected<std::vector<std::uint8_t>, ExportError> export_pdf(const PdfRequest& request);

}  // namespace tavrendol::export_::pdf
