// Decodes arbitrary bytes as PNG: libpng's errors must come back as refusals,
// and a decoded image must hold exactly its samples.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "export/pdf/png.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrendol::export_::pdf;
  auto image = decode_png(std::span(data, size));
  if (!image) return 0;
  const RasterImage& i = **image;
  const std::uint64_t pixels = std::uint64_t{i.width} * i.height;
  if (pixels == 0 || pixels > MAX_IMAGE_PIXELS || i.rgb.size() != pixels * 3 ||
      !(i.alpha.empty() || i.alpha.size() == pixels)) {
    std::fprintf(stderr, "a decoded image does not hold its samples\n");
    std::abort();
  }
  return 0;
}
