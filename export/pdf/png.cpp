/*
 * Decodes PNG bytes through libpng's simplified memory reader into 8-bit RGBA, then splits the
 * samples into an RGB plane and, only when some pixel is not fully opaque, an alpha plane. The
 * header is read first, so a zero-pixel or oversized image is refused before any sample buffer
 * exists.
 */
#include "export/pdf/png.hpp"

#include <png.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace tavrendol::export_::pdf {

std::expected<std::shared_ptr<const RasterImage>, std::string> decode_png(std::span<const std::uint8_t> bytes) {
  // The simplified reader keeps libpng's error jumps inside the library: an
  // error comes back as a failed call with the message in the control block.
  png_image image;
  // The simplified API needs a zeroed control block carrying its version before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return std::unexpected(std::string(image.message));
  // Multiplied in 64 bits, so 65536 × 65536 gives 2^32 instead of wrapping to 0.
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  if (pixels == 0 || pixels > MAX_IMAGE_PIXELS) {
    png_image_free(&image);
    return std::unexpected(fmt::format("{} × {} pixels is more than the {} an image may have", image.width,
                                       image.height, MAX_IMAGE_PIXELS));
  }
  // Asks for four bytes per pixel whatever the file stores; stride 0 reads packed, top-first rows.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(pixels) * 4);
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    std::string why = image.message;
    png_image_free(&image);
    return std::unexpected(why);
  }
  auto out = std::make_shared<RasterImage>();
  out->width = image.width;
  out->height = image.height;
  out->rgb.resize(static_cast<std::size_t>(pixels) * 3);
  bool opaque = true;
  for (std::size_t i = 0; i < pixels; ++i) {
    out->rgb[3 * i] = rgba[4 * i];
    out->rgb[3 * i + 1] = rgba[4 * i + 1];
    out->rgb[3 * i + 2] = rgba[4 * i + 2];
    opaque = opaque && rgba[4 * i + 3] == 255;
  }
  // An all-opaque image leaves alpha empty, which tells the writer to add no soft mask.
  if (!opaque) {
    out->alpha.resize(static_cast<std::size_t>(pixels));
    for (std::size_t i = 0; i < pixels; ++i) out->alpha[i] = rgba[4 * i + 3];
  }
  return out;
}

}  // namespace tavrendol::export_::pdf
