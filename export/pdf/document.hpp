#pragma once
// A PDF document assembled in memory: pages with their surfaces and link
// annotations, an outline, metadata, and the serialisation to bytes.
//
// Nothing is written until `serialise`, so links and outline entries may name
// pages that are finished later. The output holds no creation date or other
// varying value: the same calls give the same bytes. The file identifier is
// derived from the metadata's identifier.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "export/pdf/error.hpp"
#include "export/pdf/surface.hpp"

namespace tavrendol::export_::pdf {

// A clickable rectangle of a page (top-left coordinates, y down) that leads to
// the top-left corner of another page; the name is its alternative text.
struct Link {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
  std::uint32_t page = 0;
  std::string name;
};

// A link over (x0, y0)–(x1, y1), refused when the rectangle is empty,
// inverted or not finite.
std::expected<Link, Error> make_link(float x0, float y0, float x1, float y1, std::uint32_t page, std::string name);

// One entry of the outline, which is a list of entries in preorder: each is
// followed by its descendants before its next sibling. The level is the
// entry's depth, 0 at the top; it is at most one more than the level of the
// entry before (a deeper one counts as that much). A flat list, so that an
// outline as deep as the diagram's nesting is neither built nor written nor
// dropped by recursion.
struct OutlineEntry {
  std::string title;
  std::uint32_t page = 0;  // shown from its top-left corner
  std::uint32_t level = 0;
  friend bool operator==(const OutlineEntry&, const OutlineEntry&) = default;
};
using Outline = std::vector<OutlineEntry>;

struct Metadata {
  std::string title;
  std::string creator;     // the producing application
  std::string identifier;  // also the seed of the file identifier
  std::vector<std::string> authors;
  std::optional<std::string> description;
};

struct PdfPage {
  PdfSurface surface;
  std::vector<Link> links;
};

struct Settings {
  // zlib level of every stream; 0 stores them uncompressed (still framed).
  int deflate_level = 6;
};

class PdfDocument {
 public:
  explicit PdfDocument(Settings settings = {}) : settings_(settings) {}

  // A new page of the size in points; refused unless both sides are finite
  // and positive. The page becomes part of the document at `finish_page`.
  std::expected<PdfPage, Error> start_page(float width, float height) const;
  // Finishes the page's surface and appends the page; its number is the
  // count of pages before it.
  void finish_page(PdfPage page);
  std::size_t page_count() const noexcept { return pages_.size(); }

  // No entries: no outline.
  void set_outline(Outline outline) { outline_ = std::move(outline); }
  void set_metadata(Metadata metadata) { metadata_ = std::move(metadata); }

  // The whole file. Refused when a link or outline entry names a page that
  // does not exist, or a stream cannot be compressed.
  std::expected<std::vector<std::uint8_t>, Error> serialise() const;

 private:
  Settings settings_;
  // What the last finished page no longer needs, for the next page.
  mutable PdfSurface::Spare spare_;
  std::vector<PdfPage> pages_;
  Outline outline_;
  Metadata metadata_;
};

}  // namespace tavrendol::export_::pdf
