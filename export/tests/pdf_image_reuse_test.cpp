// One picture drawn many times: the PDF export must not decode and hold a
// fresh copy of its pixels for every place it is drawn. A PNG asset of a few
// kilobytes can hold 16 megapixels (64 MiB decoded), and a document names it
// from as many image records as it likes, each a few bytes long. An SVG
// picture of a megabyte is read once, not once for every record.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "base/log.hpp"
#include "doc/document.hpp"
#include "doc/index.hpp"
#include "doc/tests/records_fixture.hpp"
#include "export/pdf/bridge.hpp"
#include "export/pdf/export.hpp"
#include "export/pdf/svg_parse.hpp"
#include "export/tests/pdf_test_support.hpp"
#include "paint/theme.hpp"
#include "text/shaper.hpp"

namespace tavrendol::export_::pdf {
namespace pdf_image_reuse_cases {

using doc::Block;
using doc::BlockId;
using doc::Content;
using doc::DocIndex;
using doc::Document;
using editor::model::TitleBlock;

using doc::testing::shared;

// A small half-transparent PNG: its decoded form is an RGB image and a mask.
std::vector<std::uint8_t> small_png() {
  std::vector<std::uint8_t> rgba(32 * 32 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7);
  return testing::png_of(32, 32, rgba);
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

doc::Image image_at(const doc::Asset& asset, std::uint32_t owner, double x) {
  doc::Image image;
  image.owner = BlockId{owner};
  image.asset = asset.hash();
  image.rect = {{doc::FracVal::from_canvas(x), doc::FracVal::from_canvas(0.0)},
                {doc::FracVal::from_canvas(40.0), doc::FracVal::from_canvas(40.0)}};
  return image;
}

TEST(PdfImageReuse, OneImageDrawnSeveralTimesOnAPageIsHeldOnce) {
  const std::vector<std::uint8_t> png = small_png();
  const std::string url = "data:image/png;base64," + base::encode(png);
  std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)";
  for (int k = 0; k < 4; ++k)
    text += R"(<image x=")" + std::to_string(20 * k) + R"(" width="10" height="10" href=")" + url + R"("/>)";
  text += "</svg>";
  auto items = SvgItems::open_in_place(text);
  ASSERT_TRUE(items.has_value()) << items.error().message();
  PdfSurface surface(100, 100);
  ASSERT_TRUE(draw_svg_items(surface, std::move(*items), 100, 100).has_value());
  surface.finish();
  // Every image a page names stays decoded until the file is written.
  EXPECT_EQ(surface.images().size(), 1u);
}

TEST(PdfImageReuse, OneAssetDrawnOnSeveralPagesIsEmbeddedOnce) {
  const std::vector<std::uint8_t> png = small_png();
  const doc::Asset asset = doc::Asset::png(doc::Bytes(png.begin(), png.end()));
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint32_t, double>> images;  // owner, x
  };
  const Case cases[] = {
      {"three uses on the top page", {{0, 0.0}, {0, 60.0}, {0, 120.0}}},
      {"uses on the top page and inside a block", {{0, 0.0}, {1, 0.0}, {1, 60.0}, {0, 300.0}}},
  };
  for (const Case& c : cases) {
    Content content;
    content.assets.emplace(asset.hash(), asset);
    Block outer;
    outer.rect = {{20, 20}, {6, 4}};
    outer.title.name = "Outer";
    content.blocks.emplace(BlockId{1}, shared(outer));
    Block inner;
    inner.parent = BlockId{1};
    inner.rect = {{20, 20}, {6, 4}};
    inner.title.name = "Inner";
    content.blocks.emplace(BlockId{2}, shared(inner));
    std::uint32_t id = 1;
    for (const auto& [owner, x] : c.images) {
      content.images.emplace(doc::ImageId{id++}, shared(image_at(asset, owner, x)));
    }
    const Document document(content);
    DocIndex index = DocIndex::of(document);
    text::Shaper shaper{paint::FaceIndex::Roboto};
    const paint::Theme theme = paint::Theme::from_embedded();
    const TitleBlock title{"Images", "Ann", std::nullopt, std::nullopt, 1};
    const auto bytes = export_pdf(PdfRequest{title, std::nullopt, index.view(document), theme, shaper, 0});
    ASSERT_TRUE(bytes.has_value()) << c.what << ": " << bytes.error().text;
    const std::string file(bytes->begin(), bytes->end());
    // One picture and its soft mask, however often it is drawn.
    EXPECT_EQ(count(file, "/Subtype /Image"), 2u) << c.what;
  }
}

std::string svg_of(const std::string& body, const char* size = R"(width="10" height="10")") {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" )" + std::string(size) + ">" + body + "</svg>";
}

std::string svg_image(const std::string& picture) {
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(picture.data()), picture.size());
  return R"(<image width="4" height="4" href="data:image/svg+xml;base64,)" + base::encode(bytes) + R"("/>)";
}

TEST(PdfImageReuse, AnSvgPictureIsParsedOnceHoweverOftenItIsDrawn) {
  const std::string p = svg_of(R"(<rect width="3" height="2" fill="red"/>)");
  const std::string q = svg_of(R"(<circle cx="5" cy="5" r="4"/>)");
  const std::string holding_p = svg_of(svg_image(p) + svg_image(p));
  const std::string unreadable = "<svg";
  auto times = [](const std::string& image, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += image;
    return out;
  };
  struct Case {
    const char* what;
    std::string body;
    std::size_t parsed;
    std::size_t warnings;
  };
  const Case cases[] = {
      {"one picture drawn five times", times(svg_image(p), 5), 1, 0},
      {"two pictures drawn in turn", times(svg_image(p) + svg_image(q), 3), 2, 0},
      // Read one level deeper inside the other, where its own images nest
      // one level deeper too: a second reading.
      {"a picture on the page and twice inside another drawn three times",
       svg_image(p) + times(svg_image(holding_p), 3), 3, 0},
      {"a picture that does not read, drawn three times", times(svg_image(unreadable), 3), 1, 3},
  };
  for (const Case& c : cases) {
    base::CaptureSink sink(base::Level::Warn);
    base::ScopedSink scoped(sink);
    std::string text = svg_of(c.body, R"(width="100" height="100")");
    DecodedImages decoded;
    auto items = SvgItems::open_in_place(text, &decoded);
    ASSERT_TRUE(items.has_value()) << c.what;
    std::set<const RenderTree*> trees;
    std::move(*items).read([&](const RenderTree&, const Item& item) {
      if (const auto* image = std::get_if<ImageItem>(&item))
        trees.insert(std::get<std::shared_ptr<const RenderTree>>(image->content).get());
    });
    EXPECT_EQ(decoded.svgs_parsed, c.parsed) << c.what;
    EXPECT_EQ(sink.events().size(), c.warnings) << c.what;
    // Every copy on the page draws the one tree of its picture.
    EXPECT_LE(trees.size(), c.parsed) << c.what;
  }
}

}  // namespace pdf_image_reuse_cases
}  // namespace tavrendol::export_::pdf
