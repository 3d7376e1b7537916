#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "paint/image.hpp"

namespace tavrendol::paint {
namespace image_reread_cases {

using doc::Asset;
using doc::Bytes;

// Every frame asks for the size of every picture it draws, and many image
// records may name one asset of megabytes: an answer read afresh from the
// bytes each time makes every frame cost the records times the bytes. Here
// the bytes are rewritten behind the asset's back (its digest unchanged) to
// tell whether a second question reads them again; a kept answer does not.
TEST(ImageIntrinsicSize, AnSvgAssetIsReadOnceForItsDigest) {
  const std::string filler(256 * 1024, ' ');
  struct Case {
    const char* what;
    std::string source;
  };
  const Case cases[] = {
      {"root first", "<svg width='10' height='10'>" + filler + "</svg>"},
      {"root after a long comment", "<!--" + filler + "--><svg width='10' height='10'/>"},
      {"invalid UTF-8 after the root", "<svg width='10' height='10'>" + filler + "\xff</svg>"},
  };
  for (const Case& c : cases) {
    auto bytes = std::make_shared<Bytes>(c.source.begin(), c.source.end());
    const Asset asset(Asset::Kind::Svg, bytes);
    const SizeResult first = image_intrinsic_size(asset);
    ASSERT_TRUE(first) << c.what;
    EXPECT_EQ(*first, (geom::Vec2{10.0f, 10.0f})) << c.what;

    // "10" becomes "20" in both attributes, in place.
    for (std::size_t at = 0; at + 1 < bytes->size(); ++at)
      if ((*bytes)[at] == '1' && (*bytes)[at + 1] == '0') (*bytes)[at] = '2';
    ASSERT_EQ(svg_intrinsic_size(asset.payload()), (SizeResult{geom::Vec2{20.0f, 20.0f}})) << c.what;

    // The asset and a copy of it (the same digest) keep the first answer.
    EXPECT_EQ(image_intrinsic_size(asset), first) << c.what;
    const Asset copy = asset;
    EXPECT_EQ(image_intrinsic_size(copy), first) << c.what;
  }
}

}  // namespace image_reread_cases
}  // namespace tavrendol::paint
