#pragma once
// The character map of a face: which glyph draws a char.

#include <cstdint>
#include <optional>
#include <span>

namespace tavrendol::text {

// Walks the subtables of a 'cmap' table in table order and answers from the
// first Unicode subtable that maps the char: platform Unicode (0), Windows
// (3) with encoding 1, or Windows with encoding 10 in format 12 or 13.
// Formats 0, 2, 4, 6, 10, 12 and 13 are read; 8 and 14 map nothing; glyph 0
// from format 0 counts as unmapped. Every read is bounds-checked: a damaged
// table maps fewer chars, never reads outside itself.
std::optional<std::uint16_t> glyph_index(std::span<const std::uint8_t> table, char32_t ch) noexcept;

}  // namespace tavrendol::text
