#pragma once
// Reading an SVG text into a render tree: everything the engine's own SVG
// export writes, and the common part of SVG files that users bring as images
// (shapes, paths with relative commands and arcs, groups and nested svg
// elements with transform lists, presentation attributes and style
// declarations, colours by hex, rgb() and name, embedded PNG and SVG images).
// Elements outside that part are skipped with their children.
//
// SVG texts can be user files: nothing outside the text is ever fetched
// (images come only from data URLs), elements and nested SVG images are read
// to a bounded depth, and PNG images are decoded under the pixel bound of png.hpp.

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/blake3.hpp"

#include "export/pdf/error.hpp"
#include "export/pdf/render_tree.hpp"

namespace tavrendol::export_::pdf {

// How deep SVG images may nest inside SVG images; deeper ones are skipped.
inline constexpr int MAX_IMAGE_NESTING = 8;

// How deep elements may nest in one SVG text, the document element counting
// as one; a deeper text is refused. The reader walks the tree by recursion,
// and the engine's own SVG nests two or three deep.
inline constexpr int MAX_ELEMENT_NESTING = 256;

// Images already read, with what reading gave, kept for as long as the
// caller draws: a picture drawn many times is decoded or parsed once, and
// its pixels or its paths are held once. A reader given none keeps its own
// for the one text.
struct DecodedImages {
  // PNG images by their bytes: their pixels are also embedded once.
  std::map<std::string, std::expected<std::shared_ptr<const RasterImage>, std::string>, std::less<>> pngs;
  // SVG images by the digest of their bytes and the nesting depth they were
  // read at, which decides how deep their own images are read.
  std::map<std::pair<base::Blake3Digest, int>, std::expected<std::shared_ptr<const RenderTree>, std::string>> svgs;
  // How many SVG images were parsed: each of `svgs` once.
  std::size_t svgs_parsed = 0;
};

// Refused: text that is not well-formed XML (with the parser's description
// and byte offset), elements nested deeper than MAX_ELEMENT_NESTING, a
// document element other than svg, and an svg without a positive finite
// size. Images that cannot be read are skipped with a warning.
std::expected<RenderTree, Error> parse_svg(std::string_view text, DecodedImages* decoded = nullptr);

// The same, with every text (the images' included) read by the general XML
// parser: for checking that reading the plain form of XML directly changes
// nothing.
std::expected<RenderTree, Error> parse_svg_general(std::string_view text, DecodedImages* decoded = nullptr);

// The same, with the text's own bytes as the parser's buffer: a large page's
// SVG is read without a copy of it. The text is left unspecified.
std::expected<RenderTree, Error> parse_svg_in_place(std::string& text, DecodedImages* decoded = nullptr);

// An SVG text read in place and checked (the same refusals as parse_svg),
// whose items are then handed over one at a time as they are read: a page's
// whole render tree is never held, which for a large page is most of the
// reading's memory. The text must outlive it.
class SvgItems {
 public:
  static std::expected<SvgItems, Error> open_in_place(std::string& text, DecodedImages* decoded = nullptr);
  ~SvgItems();
  SvgItems(SvgItems&&) noexcept;
  SvgItems& operator=(SvgItems&&) noexcept;

  float width() const noexcept;
  float height() const noexcept;

  // Calls `each` with every item in document order, as parse_svg's tree
  // holds them; the tree passed along holds that item's geometry and every
  // transform read so far (the item's indices point into it). Reads once.
  void read(const std::function<void(const RenderTree&, const Item&)>& each) &&;

 private:
  struct State;
  explicit SvgItems(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tavrendol::export_::pdf
