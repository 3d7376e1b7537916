// Reads arbitrary bytes as an SVG text, draws what parses onto a PDF page
// through the bridge (nested SVG and PNG images in data URLs included) and
// serialises the document. Nothing may crash; a tree that parses must draw,
// and the document must serialise. Reading the text through the general
// XML parser alone must refuse it or draw it the same.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "export/pdf/bridge.hpp"
#include "export/pdf/document.hpp"
#include "export/pdf/svg_parse.hpp"

namespace {

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrendol::export_::pdf;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto tree = parse_svg(text);
  // Reading the text with the general XML parser alone refuses it or draws
  // it alike.
  auto general = parse_svg_general(text);
  if (tree.has_value() != general.has_value()) broken("the general parser took the text otherwise");
  if (!tree) {
    if (tree.error().message().empty()) broken("a refusal without a message");
    if (tree.error().message() != general.error().message()) broken("the general parser refused the text otherwise");
    return 0;
  }
  if (!(tree->width > 0.0f) || !(tree->height > 0.0f)) broken("a tree without a positive size");
  {
    PdfSurface ours(100.0f, 100.0f), theirs(100.0f, 100.0f);
    if (!draw_render_tree(ours, *tree, tree->width, tree->height) ||
        !draw_render_tree(theirs, *general, general->width, general->height) || ours.content() != theirs.content())
      broken("the general parser's reading draws otherwise");
  }
  PdfDocument pdf(Settings{1});
  auto page = pdf.start_page(200.0f, 100.0f);
  if (!page) broken("a plain page size was refused");
  if (!draw_render_tree(page->surface, *tree, tree->width, tree->height)) broken("a parsed tree was not drawn");
  pdf.finish_page(std::move(*page));
  if (!pdf.serialise()) broken("the document did not serialise");
  return 0;
}
