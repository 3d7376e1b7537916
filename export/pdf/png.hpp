#pragma once
// PNG images decoded for embedding: 8-bit RGB samples and, when the image has
// any transparency, a separate 8-bit alpha plane (the PDF soft mask).
//
// PNG bytes come from diagrams' assets and users' SVG files, so decoding is
// bounded: an image with more than MAX_IMAGE_PIXELS pixels is refused before
// its samples are allocated.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tavrendol::export_::pdf {

// 16 megapixels: 64 MiB of RGBA while decoding.
inline constexpr std::uint64_t MAX_IMAGE_PIXELS = std::uint64_t{1} << 24;

struct RasterImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;    // width × height × 3, rows top first
  std::vector<std::uint8_t> alpha;  // width × height, or empty when opaque
};

// The decoded image, or libpng's description of what is wrong with it.
std::expected<std::shared_ptr<const RasterImage>, std::string> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace tavrendol::export_::pdf
