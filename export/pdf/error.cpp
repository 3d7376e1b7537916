/*
 * Turns each case of an Error into one English sentence by visiting the variant with one handler
 * per case. Float fields go through pdf::number_text, while counts, offsets and zlib codes are
 * formatted directly. Only the SVG nesting message reads a value that is not in the case itself.
 */
#include "export/pdf/error.hpp"

#include <fmt/format.h>

#include "base/overloaded.hpp"
#include "export/pdf/format.hpp"
#include "export/pdf/svg_parse.hpp"

namespace tavrendol::export_::pdf {

std::string Error::message() const {
  using namespace error;
  // Only the handlers with float fields capture this; the others capture nothing.
  auto n = [](float v) { return pdf::number_text(v); };
  return std::visit(
      base::Overloaded{
          [&](const DegeneratePage& e) {
            return fmt::format("the page size {} × {} is not a finite positive size", n(e.width), n(e.height));
          },
          [&](const DegenerateRect& e) {
            return fmt::format("the link rectangle ({}, {}) to ({}, {}) is empty, inverted or not finite", n(e.x0),
                               n(e.y0), n(e.x1), n(e.y1));
          },
          [](const NoSuchPage& e) {
            // e.page is checked against the page count from zero, so naming page 3 of a three-page
            // document gives this message.
            return fmt::format("page {} is named as a destination, but the document has {} pages", e.page, e.pages);
          },
          [](const FontRefused& e) { return fmt::format("the font cannot be embedded: {}", e.why); },
          [](const Xml& e) {
            return fmt::format("the SVG is not well-formed XML: {} at byte offset {}", e.description, e.offset);
          },
          [](const TooDeep& e) {
            // The case holds only the offset; the bound comes from MAX_ELEMENT_NESTING in
            // svg_parse.hpp.
            return fmt::format("the SVG nests elements more than {} deep at byte offset {}", MAX_ELEMENT_NESTING,
                               e.offset);
          },
          [](const NotSvg& e) { return fmt::format("the SVG's document element is <{}>, not <svg>", e.root); },
          [](const NoSize&) {
            // NoSize carries no fields, so its sentence is fixed.
            return std::string("the SVG has no size: no positive width and height, and no usable viewBox");
          },
          [&](const DegenerateSize& e) {
            return fmt::format("the drawing size {} × {} is empty or not finite", n(e.width), n(e.height));
          },
          [](const Deflate& e) { return fmt::format("a stream could not be compressed (zlib error {})", e.code); },
      },
      value);
}

}  // namespace tavrendol::export_::pdf
