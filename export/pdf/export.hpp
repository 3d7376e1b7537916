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
//
// A document that would need more than MAX_PAGES pages, or whose pages would
// draw more than MAX_BLOCKS blocks or MAX_PICTURE_BYTES bytes of pictures, or
// could take more bytes of SVG text than the document's byte budget
// (svg/budget.hpp), in all, is refused once its pages are planned, before
// any page is drawn.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "doc/index.hpp"
#include "editor/model/path.hpp"
#include "editor/model/title_block.hpp"
#include "editor/present/route_geometries.hpp"
#include "export/pdf/document.hpp"
#include "export/svg/budget.hpp"
#include "export/svg/level.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/font.hpp"
#include "paint/text.hpp"
#include "paint/theme.hpp"
#include "store/stamp/provenance.hpp"

namespace tavrendol::export_::pdf {

// The most pages a PDF export makes: a page costs about 0.2 ms and 4 KB of
// file whatever it shows (its title block, its outline entry), so 10⁴ pages,
// a chain of 10⁴ nested blocks, export in about two seconds, and ten times
// as many would take half a minute and a gigabyte.
inline constexpr std::size_t MAX_PAGES = 10'000;
// The most blocks the pages of a PDF export draw in all, each on its parent's
// page: as many as one SVG export may draw.
inline constexpr std::size_t MAX_BLOCKS = svg::MAX_LEVEL_BLOCKS;
// The most bytes of pictures the pages of a PDF export draw in all, each
// counted every time it is drawn: as many as one SVG export may write, since
// each page is drawn through its SVG text.
inline constexpr std::size_t MAX_PICTURE_BYTES = svg::MAX_LEVEL_PICTURE_BYTES;
// The bytes of SVG text the pages of a PDF export may take in all, as
// svg::level_weight counts each page's before drawing: the budget of one SVG
// export of the same document, since each page is drawn as its SVG text,
// read back, and the whole file costs what one SVG text of all its pages
// would.
inline constexpr std::size_t MAX_BYTES = svg::MAX_LEVEL_BYTES;

struct Limits {
  std::size_t pages = MAX_PAGES;
  std::size_t blocks = MAX_BLOCKS;
  std::size_t pictures = MAX_PICTURE_BYTES;
  svg::ByteBudget bytes{};
};

struct PdfRequest {
  editor::model::TitleBlock title_block;
  std::optional<store::stamp::Provenance> provenance;
  doc::DocIndex::View view;
  const paint::Theme& theme;
  paint::TextLayout& layout;
  // The colour scheme whose light palette every page is drawn in; a byte
  // that names no scheme draws in the first.
  std::uint8_t scheme = 0;
  Limits limits{};
  // The courses already laid for the document (a session's, which shows
  // it): the pages take them instead of laying every route again. None:
  // the export lays its own.
  std::optional<editor::present::RouteGeometries> courses = std::nullopt;
  // The crossings and polylines a session's frames found, read where a
  // page draws the same courses (see svg::render_level).
  const editor::drawing::RoutesMemo* drawn = nullptr;
};

// One planned page: a scope, and where it sits in the plan.
struct Scoped {
  std::string name;
  std::uint32_t page = 0;
  // Pages between this one and the root page: 0 for the root.
  std::uint32_t level = 0;
  // The block whose scope the page shows; none for the root page, whose
  // scope is the plan's root path.
  doc::BlockId block;
  // The page of the enclosing scope; none for the root page.
  std::optional<std::uint32_t> parent;
  // The first page after this one's descendants (the page count for the
  // last of them): its children are the page after it, the page after
  // that child's descendants, and so on up to here.
  std::uint32_t after = 0;
  friend bool operator==(const Scoped&, const Scoped&) = default;
};

// The pages of a document: one for the root path's scope and one for every
// block below it that holds a block, in page order, numbered depth-first
// (a scope before its children, its children in ascending block identifier
// order, each with all of its own before the next). A flat list: a page's
// path is its parent's and its own block, so a chain of nested blocks plans
// in time and memory linear in its length.
struct Plan {
  editor::model::BlockPath root;  // the path of page 0
  std::vector<Scoped> pages;
  // The blocks the pages draw: the child blocks of every page's scope.
  std::size_t blocks = 0;
  // The bytes of pictures the pages draw (svg::picture_bytes of every page's
  // scope), saturated.
  std::size_t pictures = 0;
  // The most bytes of SVG text the pages take (svg::level_weight of every
  // page's scope), saturated.
  std::size_t bytes = 0;

  // The path of a page: the root path and the blocks of the pages that lead
  // to it, outermost first.
  editor::model::BlockPath path_of(std::uint32_t page) const;
  // One entry per page in page order, titled with its name, a level deeper
  // than its parent's: the outline mirrors the plan.
  Outline outline() const;
};

namespace plan {
// Plans the page of the scope at the end of `root` as page 0, then the pages
// below it. A block gets a page only when it holds a block; it is named by
// its title, or "untitled block". A block that is already on the path (a
// cycle of parent links) is not entered again. The pages' texts are weighed
// in `face`, or in whichever face draws them when none is given.
Plan descend(const doc::DocIndex::View& view, editor::model::BlockPath root, std::string name,
             std::optional<paint::FaceIndex> face = std::nullopt);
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

// The plan of the request's whole document, or why it is refused: its
// pages, blocks, pictures and bytes held against the request's limits, all
// counted on the records before any page is drawn.
std::expected<Plan, ExportError> checked_plan(const PdfRequest& request);

// The PDF bytes of a plan that checked_plan answered for the same request.
std::expected<std::vector<std::uint8_t>, ExportError> export_pdf(const PdfRequest& request, const Plan& plan);

// The PDF bytes of the whole document of the request: checked_plan, then
// the pages drawn.
std::expected<std::vector<std::uint8_t>, ExportError> export_pdf(const PdfRequest& request);

}  // namespace tavrendol::export_::pdf
