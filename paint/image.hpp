#pragma once
// The intrinsic size of an image asset: from a PNG header, or from the
// attributes of an SVG source's root element.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "doc/asset.hpp"
#include "geom/pos2.hpp"

namespace tavrendol::paint {

enum class SizeError : std::uint8_t {
  NoSvgElement = 0,  // the SVG text has no svg element
  BadPngHeader = 1,  // missing, too short, or a zero width or height
  NotPositive = 2,   // the size found is not positive
};

std::string_view message(SizeError error) noexcept;

// (width, height).
using SizeResult = std::expected<geom::Vec2, SizeError>;

// An SVG asset's answer is kept by its digest (up to 1024 of them): frames
// ask again for every picture they draw, and reading the source takes time
// in proportion to its bytes.
SizeResult image_intrinsic_size(const doc::Asset& asset);

// The IHDR size of a PNG file; the chunk type is not examined.
SizeResult png_intrinsic_size(std::span<const std::uint8_t> bytes) noexcept;

// Any bytes: invalid UTF-8 reads as U+FFFD.
SizeResult svg_intrinsic_size(std::span<const std::uint8_t> bytes);
SizeResult svg_intrinsic_size(std::string_view text);

// A length attribute: surrounding white space trimmed, nothing for a
// percentage, else the number at its start ("120px" is 120).
std::optional<float> parse_length(std::string_view text);

// A whole text as a 32-bit float, as the number syntax of SVG attributes
// allows it: sign, digits, point, exponent, inf and nan; nothing else.
std::optional<float> parse_f32(std::string_view text) noexcept;

}  // namespace tavrendol::paint
