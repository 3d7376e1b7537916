#include "text/cmap.hpp"

#include <cstddef>

namespace tavrendol::text {

namespace {

using GlyphIndex = std::optional<std::uint16_t>;

// Big-endian reads that answer nothing past the end of the bytes.
struct Bytes {
  std::span<const std::uint8_t> data;

  std::optional<std::uint8_t> u8(std::size_t at) const noexcept {
    if (at >= data.size()) return std::nullopt;
    return data[at];
  }
  std::optional<std::uint16_t> u16(std::size_t at) const noexcept {
    if (at > data.size() || data.size() - at < 2) return std::nullopt;
    return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
  }
  std::optional<std::uint32_t> u32(std::size_t at) const noexcept {
    if (at > data.size() || data.size() - at < 4) return std::nullopt;
    return std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 | std::uint32_t{data[at + 2]} << 8 |
           std::uint32_t{data[at + 3]};
  }
};

GlyphIndex format0(Bytes t, char32_t c) {
  if (c > 0xFF) return std::nullopt;
  auto g = t.u8(6 + c);
  if (!g || *g == 0) return std::nullopt;
  return *g;
}

// Format 2, high-byte mapping: a char above 0xFF is two bytes, the high one
// choosing a subheader; a high byte whose key is 0 is a one-byte code.
GlyphIndex format2(Bytes t, char32_t c) {
  if (c > 0xFFFF) return std::nullopt;
  const unsigned high = c >> 8, low = c & 0xFF;
  std::size_t subheader;
  unsigned byte;
  if (high == 0) {
    auto key = t.u16(6 + 2 * low);
    if (!key || *key != 0) return std::nullopt;  // the first byte of a two-byte code
    subheader = 0;
    byte = low;
  } else {
    auto key = t.u16(6 + 2 * high);
    if (!key || *key == 0) return std::nullopt;  // a one-byte code cannot lead
    subheader = *key / 8;
    byte = low;
  }
  const std::size_t at = 6 + 512 + 8 * subheader;
  auto first = t.u16(at), count = t.u16(at + 2), delta = t.u16(at + 4), range = t.u16(at + 6);
  if (!first || !count || !delta || !range) return std::nullopt;
  if (byte < *first || byte >= std::size_t{*first} + *count) return std::nullopt;
  // The range offset counts from its own position.
  auto g = t.u16(at + 6 + *range + 2 * (byte - *first));
  if (!g || *g == 0) return std::nullopt;
  return static_cast<std::uint16_t>(*g + *delta);
}

// Format 4, segments of the basic plane.
GlyphIndex format4(Bytes t, char32_t c) {
  if (c > 0xFFFF) return std::nullopt;
  auto seg_x2 = t.u16(6);
  if (!seg_x2) return std::nullopt;
  const std::size_t segs = *seg_x2 / 2;
  const std::size_t ends = 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs, ranges = deltas + 2 * segs;
  // The first segment whose end is at or after the char; ends ascend.
  std::size_t lo = 0, hi = segs;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    auto end = t.u16(ends + 2 * mid);
    if (!end) return std::nullopt;
    if (*end < c)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == segs) return std::nullopt;
  auto start = t.u16(starts + 2 * lo), delta = t.u16(deltas + 2 * lo), range = t.u16(ranges + 2 * lo);
  if (!start || !delta || !range || c < *start) return std::nullopt;
  if (*range == 0) return static_cast<std::uint16_t>(c + *delta);
  auto g = t.u16(ranges + 2 * lo + *range + 2 * (c - *start));
  if (!g || *g == 0) return std::nullopt;  // the missing glyph
  return static_cast<std::uint16_t>(*g + *delta);
}

// Format 6, one dense run of the basic plane.
GlyphIndex format6(Bytes t, char32_t c) {
  auto first = t.u16(6), count = t.u16(8);
  if (!first || !count || c < *first || c - *first >= *count) return std::nullopt;
  return t.u16(10 + 2 * (c - *first));
}

// Format 10, one dense run of 32-bit codes.
GlyphIndex format10(Bytes t, char32_t c) {
  auto first = t.u32(12), count = t.u32(16);
  if (!first || !count || c < *first || c - *first >= *count) return std::nullopt;
  return t.u16(20 + std::size_t{2} * (c - *first));
}

// Formats 12 and 13: sorted groups of 32-bit codes, each with its first glyph
// (12, consecutive glyphs) or its one glyph (13).
GlyphIndex groups(Bytes t, char32_t c, bool many_to_one) {
  auto count = t.u32(12);
  if (!count) return std::nullopt;
  std::size_t lo = 0, hi = *count;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::size_t at = 16 + 12 * mid;
    auto first = t.u32(at), last = t.u32(at + 4), glyph = t.u32(at + 8);
    if (!first || !last || !glyph) return std::nullopt;
    if (c < *first) {
      hi = mid;
    } else if (c > *last) {
      lo = mid + 1;
    } else {
      const std::uint64_t g = many_to_one ? *glyph : std::uint64_t{*glyph} + (c - *first);
      if (g > 0xFFFF) return std::nullopt;
      return static_cast<std::uint16_t>(g);
    }
  }
  return std::nullopt;
}

GlyphIndex lookup(Bytes t, std::uint16_t format, char32_t c) {
  switch (format) {
    case 0: return format0(t, c);
    case 2: return format2(t, c);
    case 4: return format4(t, c);
    case 6: return format6(t, c);
    case 10: return format10(t, c);
    case 12: return groups(t, c, false);
    case 13: return groups(t, c, true);
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<std::uint16_t> glyph_index(std::span<const std::uint8_t> table, char32_t ch) noexcept {
  const Bytes cmap{table};
  auto count = cmap.u16(2);
  if (!count) return std::nullopt;
  for (std::size_t i = 0; i < *count; ++i) {
    auto platform = cmap.u16(4 + 8 * i), encoding = cmap.u16(6 + 8 * i);
    auto offset = cmap.u32(8 + 8 * i);
    if (!platform || !encoding || !offset) return std::nullopt;
    if (*offset >= table.size()) continue;
    const Bytes subtable{table.subspan(*offset)};
    auto format = subtable.u16(0);
    if (!format) continue;
    const bool unicode = *platform == 0 || (*platform == 3 && *encoding == 1) ||
                         (*platform == 3 && *encoding == 10 && (*format == 12 || *format == 13));
    if (!unicode) continue;
    if (auto glyph = lookup(subtable, *format, ch)) return glyph;
  }
  return std::nullopt;
}

}  // namespace tavrendol::text
