#pragma once
// Why the PDF writer or the SVG reader refused what it was given. Every
// refusal carries enough to say what was wrong in one sentence; callers that
// only pass the failure on use `message()`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace tavrendol::export_::pdf {

namespace error {
// A page whose width or height is not a finite positive number.
struct DegeneratePage {
  float width = 0.0f;
  float height = 0.0f;
  friend bool operator==(const DegeneratePage&, const DegeneratePage&) = default;
};
// A link rectangle that is empty, inverted or not finite.
struct DegenerateRect {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
  friend bool operator==(const DegenerateRect&, const DegenerateRect&) = default;
};
// A link or outline entry that names a page the document does not have.
struct NoSuchPage {
  std::uint32_t page = 0;
  std::size_t pages = 0;
  friend bool operator==(const NoSuchPage&, const NoSuchPage&) = default;
};
// Font bytes that are neither TrueType outlines nor CFF in an OpenType file,
// or whose tables do not hold together.
struct FontRefused {
  std::string why;
  friend bool operator==(const FontRefused&, const FontRefused&) = default;
};
// The SVG text is not well-formed XML: the parser's description and the byte
// offset where it gave up.
struct Xml {
  std::string description;
  std::size_t offset = 0;
  friend bool operator==(const Xml&, const Xml&) = default;
};
// Elements nest deeper than MAX_ELEMENT_NESTING (svg_parse.hpp): the byte
// offset of the first element past the bound.
struct TooDeep {
  std::size_t offset = 0;
  friend bool operator==(const TooDeep&, const TooDeep&) = default;
};
// The document element is not `svg`.
struct NotSvg {
  std::string root;
  friend bool operator==(const NotSvg&, const NotSvg&) = default;
};
// Neither width and height nor a viewBox give the SVG a positive finite size.
struct NoSize {
  friend bool operator==(const NoSize&, const NoSize&) = default;
};
// The drawing size asked of the bridge is empty or not finite.
struct DegenerateSize {
  float width = 0.0f;
  float height = 0.0f;
  friend bool operator==(const DegenerateSize&, const DegenerateSize&) = default;
};
// zlib could not compress a stream.
struct Deflate {
  int code = 0;
  friend bool operator==(const Deflate&, const Deflate&) = default;
};
}  // namespace error

struct Error {
  using Case = std::variant<error::DegeneratePage, error::DegenerateRect, error::NoSuchPage, error::FontRefused,
                            error::Xml, error::TooDeep, error::NotSvg, error::NoSize, error::DegenerateSize,
                            error::Deflate>;
  Case value;

  // "the page size 0 × 10 is not a finite positive size", "the SVG is not
  // well-formed XML: Start-end tags mismatch at byte offset 12", …
  std::string message() const;

  friend bool operator==(const Error&, const Error&) = default;
};

}  // namespace tavrendol::export_::pdf
