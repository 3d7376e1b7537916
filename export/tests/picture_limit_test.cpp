// The bound on the pictures an export draws. A picture is stored once, but
// every image record and block icon that names it draws it whole, so a
// small document can name one large picture many times: the exports count
// what they would draw before drawing anything.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc/document.hpp"
#include "doc/index.hpp"
#include "doc/tests/records_fixture.hpp"
#include "editor/model/path.hpp"
#include "export/pdf/export.hpp"
#include "export/svg/level.hpp"
#include "paint/theme.hpp"
#include "text/shaper.hpp"

namespace tavrendol::export_ {
namespace picture_limit_cases {

using doc::Block;
using doc::BlockId;
using doc::Content;
using doc::Document;
using doc::ImageId;

using doc::testing::shared;

doc::Image image_of(const doc::AssetHash& asset, std::uint32_t owner) {
  doc::Image image;
  image.owner = BlockId{owner};
  image.asset = asset;
  image.rect = {{doc::FracVal::from_canvas(0.0), doc::FracVal::from_canvas(0.0)},
                {doc::FracVal::from_canvas(40.0), doc::FracVal::from_canvas(40.0)}};
  return image;
}

// A picture of 1000 bytes drawn three times at the top level (two image
// records and the icon of b1) and once inside b1, whose page also shows b2;
// an image record naming a picture the document lacks draws nothing.
Document pictured() {
  const doc::Asset picture = doc::Asset::svg(doc::Bytes(1000, std::uint8_t{'x'}));
  Content content;
  content.assets.emplace(picture.hash(), picture);
  Block outer;
  outer.rect = {{0, 0}, {6, 4}};
  outer.icon.asset = picture.hash();
  content.blocks.emplace(BlockId{1}, shared(outer));
  Block inner;
  inner.parent = BlockId{1};
  inner.rect = {{0, 0}, {6, 4}};
  content.blocks.emplace(BlockId{2}, shared(inner));
  content.images.emplace(ImageId{1}, shared(image_of(picture.hash(), 0)));
  content.images.emplace(ImageId{2}, shared(image_of(picture.hash(), 0)));
  content.images.emplace(ImageId{3}, shared(image_of(picture.hash(), 1)));
  content.images.emplace(ImageId{4}, shared(image_of(doc::Asset::svg(doc::Bytes(7, 0)).hash(), 0)));
  return Document(content);
}

TEST(PictureLimit, AScopeIsOversizedPastTheBytesOfThePicturesItDraws) {
  const Document document = pictured();
  const doc::DocIndex index = doc::DocIndex::of(document);
  auto picture_bytes = [&](std::optional<BlockId> scope) {
    return svg::picture_bytes(document, index, scope, editor::model::child_blocks({document, index}, scope));
  };
  EXPECT_EQ(picture_bytes(std::nullopt), 3000u);
  EXPECT_EQ(picture_bytes(BlockId{1}), 1000u);
  struct Case {
    std::vector<BlockId> path;
    std::size_t limit;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {{}, 3000, std::nullopt},
      {{}, 2999, "the scope draws 3000 bytes of pictures, more than the 2999 an export may write"},
      {{BlockId{1}}, 1000, std::nullopt},
      {{BlockId{1}}, 999, "the scope draws 1000 bytes of pictures, more than the 999 an export may write"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(svg::oversized(document, index, c.path, std::nullopt, {.pictures = c.limit}), c.refusal) << c.limit;
  }
  EXPECT_EQ(svg::oversized(document, index, {}), std::nullopt);  // the real limits
}

TEST(PictureLimit, APdfExportCountsThePicturesOfAllItsPages) {
  const Document document = pictured();
  doc::DocIndex index;
  text::Shaper shaper{paint::FaceIndex::Roboto};
  const paint::Theme theme = paint::Theme::from_embedded();
  struct Case {
    std::size_t limit;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {4000, std::nullopt},
      {3999, "the diagram's pages draw 4000 bytes of pictures, more than the 3999 a PDF export may write"},
  };
  for (const Case& c : cases) {
    pdf::PdfRequest request{editor::model::TitleBlock{"Pictures", "Ann", std::nullopt, std::nullopt, 1},
                            std::nullopt,
                            index.view(document),
                            theme,
                            shaper,
                            0};
    request.limits.pictures = c.limit;
    const auto bytes = pdf::export_pdf(request);
    if (!c.refusal) {
      EXPECT_TRUE(bytes.has_value()) << bytes.error().text;
      continue;
    }
    ASSERT_FALSE(bytes.has_value()) << c.limit;
    EXPECT_EQ(bytes.error().message(), *c.refusal);
  }
}

}  // namespace picture_limit_cases
}  // namespace tavrendol::export_
