/*
 * Tests glyph_index, which finds a character's glyph in the bytes of an OpenType cmap table.
 * Helpers build big-endian tables by hand: a header with one record per subtable, then subtables
 * in formats 0, 2, 4, 6 and 10, and in a grouped shape for formats 8, 12, 13 and 14. Cases check
 * the lookup of each format and which subtables are read, and in what order. They also check that
 * cut or damaged tables map nothing the whole table does not, and that the lookup agrees with
 * HarfBuzz on the compiled-in faces.
 */
#include <gtest/gtest.h>

#include <hb.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "paint/font.hpp"
#include "text/cmap.hpp"

namespace tavrendol::text {
namespace cmap_cases {

using Bytes = std::vector<std::uint8_t>;

// Writes the high byte first, as OpenType is big-endian; the casts drop any bits above 16.
void put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}

struct Subtable {
  unsigned platform, encoding;
  Bytes bytes;
};

// The header holds version 0 and the subtable count, then one 8-byte record per subtable:
// platform, encoding and a 32-bit offset from the table start. The first subtable begins after 4 +
// 8n bytes, and each later offset adds the size of the one before; with two subtables, the first
// is at 20.
Bytes cmap_of(std::initializer_list<Subtable> subtables) {
  Bytes b;
  put16(b, 0);
  put16(b, static_cast<unsigned>(subtables.size()));
  std::uint32_t offset = 4 + 8 * static_cast<std::uint32_t>(subtables.size());
  for (const Subtable& s : subtables) {
    put16(b, s.platform);
    put16(b, s.encoding);
    put32(b, offset);
    offset += static_cast<std::uint32_t>(s.bytes.size());
  }
  for (const Subtable& s : subtables) b.insert(b.end(), s.bytes.begin(), s.bytes.end());
  return b;
}

// The header holds the format, a length of 262 and the language, then 256 one-byte glyph ids, so
// char c lands at byte 6 + c. Chars left out keep glyph 0.
Bytes format0(std::initializer_list<std::pair<unsigned, unsigned>> map) {
  Bytes b;
  put16(b, 0);
  put16(b, 262);
  put16(b, 0);
  b.resize(262, 0);
  for (auto [c, g] : map) b[6 + c] = static_cast<std::uint8_t>(g);
  return b;
}

// The header holds the format, the length, the language, the first code and the count, then one
// 16-bit glyph for each code from the first code onward.
Bytes format6(unsigned first, std::initializer_list<unsigned> glyphs) {
  Bytes b;
  put16(b, 6);
  put16(b, static_cast<unsigned>(10 + 2 * glyphs.size()));
  put16(b, 0);
  put16(b, first);
  put16(b, static_cast<unsigned>(glyphs.size()));
  for (unsigned g : glyphs) put16(b, g);
  return b;
}

struct Segment {
  unsigned start, end, delta;
  std::vector<unsigned> glyphs;  // through the glyph array when not empty
};

Bytes format4(std::vector<Segment> segments) {
  // The closing segment at U+FFFF, with delta 1, ends every table built here.
  segments.push_back({0xFFFF, 0xFFFF, 1, {}});
  const unsigned n = static_cast<unsigned>(segments.size());
  Bytes b;
  put16(b, 4);
  put16(b, 0);  // length, unread
  put16(b, 0);
  // The segment count times two; the three search fields after it are left 0.
  put16(b, 2 * n);
  put16(b, 0);
  put16(b, 0);
  put16(b, 0);
  for (const auto& s : segments) put16(b, s.end);
  // The reserved pad between the end codes and the start codes.
  put16(b, 0);
  for (const auto& s : segments) put16(b, s.start);
  for (const auto& s : segments) put16(b, s.delta);
  // Range offsets count from their own position to the segment's glyphs.
  unsigned array_index = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (segments[i].glyphs.empty()) {
      put16(b, 0);
    } else {
      // This range offset counts bytes from its own slot. 2(n - i) skips the rest of the offset
      // array, and 2 * array_index then reaches this segment's first glyph. For example, with n =
      // 4 and i = 1 as the first segment with glyphs, the offset is 6.
      put16(b, 2 * (n - i) + 2 * array_index);
      array_index += static_cast<unsigned>(segments[i].glyphs.size());
    }
  }
  for (const auto& s : segments)
    for (unsigned g : s.glyphs) put16(b, g);
  return b;
}

// The grouped shape has a 16-bit format and reserved field, a 32-bit length of 16 + 12n, the
// language and the group count, then three 32-bit values per group: start, end and glyph. The
// cases expect formats 8 and 14 built this way to map nothing.
Bytes groups(unsigned format, std::initializer_list<std::array<std::uint32_t, 3>> list) {
  Bytes b;
  put16(b, format);
  put16(b, 0);
  put32(b, static_cast<std::uint32_t>(16 + 12 * list.size()));
  put32(b, 0);
  put32(b, static_cast<std::uint32_t>(list.size()));
  for (const auto& g : list)
    for (std::uint32_t v : g) put32(b, v);
  return b;
}

// The header holds a 16-bit format and reserved field, then 32-bit fields for the length (20 +
// 2n), the language, the first code and the count, then 16-bit glyphs.
Bytes format10(std::uint32_t first, std::initializer_list<unsigned> glyphs) {
  Bytes b;
  put16(b, 10);
  put16(b, 0);
  put32(b, static_cast<std::uint32_t>(20 + 2 * glyphs.size()));
  put32(b, 0);
  put32(b, first);
  put32(b, static_cast<std::uint32_t>(glyphs.size()));
  for (unsigned g : glyphs) put16(b, g);
  return b;
}

// Format 2 with byte 0x81 leading two-byte codes 0x8140.. and single bytes
// 0x20..0x7E.
Bytes format2() {
  Bytes b;
  put16(b, 2);
  put16(b, 0);
  put16(b, 0);
  // One key per high byte. 0x81 gets 8, the byte offset of subheader 1 since each subheader is 8
  // bytes; every other high byte uses subheader 0, where a code is a single byte.
  for (unsigned high = 0; high < 256; ++high) put16(b, high == 0x81 ? 8 : 0);
  // Subheader 0: single bytes 0x20.. (95 of them) map to glyph 100 + (c - 0x20).
  // Subheader 1: low bytes 0x40..0x41 map to glyphs 200, 0 (missing).
  const std::size_t subheaders = b.size();
  put16(b, 0x20);
  put16(b, 95);
  put16(b, 0);
  put16(b, 0);  // patched below
  put16(b, 0x40);
  put16(b, 2);
  put16(b, 0);
  put16(b, 0);  // patched below
  const std::size_t array0 = b.size();
  for (unsigned i = 0; i < 95; ++i) put16(b, 100 + i);
  const std::size_t array1 = b.size();
  put16(b, 200);
  put16(b, 0);
  // A range offset counts from its own position to its glyphs, so both are patched once the arrays
  // are placed. Subheader k's range offset sits at byte 8k + 6 of the subheaders.
  auto patch = [&](std::size_t at, std::size_t target) {
    const std::size_t v = target - at;
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
  };
  patch(subheaders + 6, array0);
  patch(subheaders + 14, array1);
  return b;
}

// G wraps an expected glyph id; NONE is the expected answer for an unmapped char.
std::optional<std::uint16_t> G(unsigned g) { return static_cast<std::uint16_t>(g); }
constexpr std::optional<std::uint16_t> NONE;

struct Case {
  const char* behaviour;
  Bytes table;
  char32_t ch;
  std::optional<std::uint16_t> glyph;
};

TEST(GlyphIndex, ReadsEachFormatAsOpenTypeDefinesIt) {
  // f4 has a delta segment a..c, an array segment x..z whose y entry is 0, and a segment at U+F000
  // whose delta 0x1000 wraps to glyph 0 mod 65536. In f12, the group at U+20000 names a glyph that
  // does not fit 16 bits.
  const Bytes f4 = cmap_of({{3, 1, format4({{'a', 'c', 10, {}}, {'x', 'z', 0, {40, 0, 42}}, {0xF000, 0xF000, 0x1000, {}}})}});
  const Bytes f12 = cmap_of({{3, 10, groups(12, {{{0x20, 0x7E, 3}}, {{0x1F600, 0x1F601, 500}}, {{0x20000, 0x20000, 0x10000}}})}});
  const Case cases[] = {
      {"format 0 maps single bytes", cmap_of({{0, 3, format0({{'A', 9}})}}), 'A', G(9)},
      {"format 0 glyph 0 is unmapped", cmap_of({{0, 3, format0({{'A', 9}})}}), 'B', NONE},
      {"format 0 above a byte", cmap_of({{0, 3, format0({{'A', 9}})}}), 0x141, NONE},
      {"format 2 single byte", cmap_of({{0, 3, format2()}}), 'A', G(100 + 'A' - 0x20)},
      {"format 2 two bytes", cmap_of({{0, 3, format2()}}), 0x8140, G(200)},
      {"format 2 glyph 0 is unmapped", cmap_of({{0, 3, format2()}}), 0x8141, NONE},
      {"format 2 leading byte alone", cmap_of({{0, 3, format2()}}), 0x81, NONE},
      {"format 2 unknown leading byte", cmap_of({{0, 3, format2()}}), 0x8240, NONE},
      {"format 4 delta segment", f4, 'b', G('b' + 10)},
      {"format 4 delta wraps modulo 65536", f4, 0xF000, G(0)},
      {"format 4 glyph array", f4, 'z', G(42)},
      {"format 4 glyph array 0 is missing", f4, 'y', NONE},
      {"format 4 between segments", f4, 'm', NONE},
      {"format 4 beyond the basic plane", f4, 0x10061, NONE},
      {"format 6 dense run", cmap_of({{0, 3, format6('a', {5, 6, 7})}}), 'c', G(7)},
      {"format 6 past the run", cmap_of({{0, 3, format6('a', {5, 6, 7})}}), 'd', NONE},
      {"format 10 dense run", cmap_of({{0, 4, format10(0x10000, {5, 6})}}), 0x10001, G(6)},
      {"format 12 consecutive glyphs", f12, 0x1F601, G(501)},
      {"format 12 glyph beyond 16 bits", f12, 0x20000, NONE},
      {"format 12 between groups", f12, 0x7F, NONE},
      {"format 13 one glyph per group", cmap_of({{3, 10, groups(13, {{{0x20, 0x7E, 3}}})}}), 'q', G(3)},
      {"format 8 maps nothing", cmap_of({{0, 3, groups(8, {{{0x20, 0x7E, 3}}})}}), 'q', NONE},
      {"format 14 maps nothing", cmap_of({{0, 5, groups(14, {{{0x20, 0x7E, 3}}})}}), 'q', NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    EXPECT_EQ(glyph_index(c.table, c.ch), c.glyph);
  }
}

TEST(GlyphIndex, FirstUnicodeSubtableThatMapsTheCharWins) {
  // Subtables are read in table order. A subtable that leaves the char unmapped, or maps it to
  // glyph 0, passes the char to the next one. Macintosh subtables, the Windows symbol encoding,
  // and Windows encoding 10 in format 4 are skipped.
  const Case cases[] = {
      {"table order decides", cmap_of({{0, 3, format6('A', {5})}, {3, 1, format6('A', {7, 8})}}), 'A', G(5)},
      {"an unmapping subtable passes the char on", cmap_of({{0, 3, format6('A', {5})}, {3, 1, format6('A', {7, 8})}}),
       'B', G(8)},
      {"glyph 0 of format 0 passes the char on", cmap_of({{0, 3, format0({})}, {3, 1, format6('A', {7})}}), 'A',
       G(7)},
      {"Macintosh platform is skipped", cmap_of({{1, 0, format6('A', {9})}, {3, 1, format6('A', {5})}}), 'A', G(5)},
      {"Windows symbol encoding is skipped", cmap_of({{3, 0, format6('A', {9})}}), 'A', NONE},
      {"Windows UCS-4 in format 4 is skipped", cmap_of({{3, 10, format4({{'A', 'A', 1, {}}})}}), 'A', NONE},
      {"Windows UCS-4 in format 12 is read", cmap_of({{3, 10, groups(12, {{{'A', 'A', 4}}})}}), 'A', G(4)},
      {"any Unicode platform encoding is read", cmap_of({{0, 6, groups(13, {{{'A', 'A', 4}}})}}), 'A', G(4)},
      {"no subtables", cmap_of({}), 'A', NONE},
      {"no table", {}, 'A', NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    EXPECT_EQ(glyph_index(c.table, c.ch), c.glyph);
  }
}

TEST(GlyphIndex, DamagedTablesMapLessAndStayInBounds) {
  Bytes whole = cmap_of({{0, 3, format4({{'a', 'z', 10, {}}, {'A', 'Z', 0, {1, 2, 3}}})}, {3, 1, format6('0', {5})}});
  // Every truncation of the table is read without a fault (the sanitizer
  // watches) and maps nothing that the whole table does not.
  for (std::size_t n = 0; n <= whole.size(); ++n) {
    // Each prefix of the table, from empty to whole, is read on its own.
    Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    for (char32_t c : {U'a', U'A', U'C', U'0', U'\uFFFF'}) {
      auto got = glyph_index(cut, c);
      // A cut table may lose mappings, so a miss is allowed; only a hit is compared with the whole
      // table.
      if (got) {
        EXPECT_EQ(got, glyph_index(whole, c));
      }
    }
  }
  Bytes far = cmap_of({{0, 3, format6('A', {5})}});
  // Byte 8 is the high byte of the first record's 32-bit offset (after the 4 header bytes, the
  // platform and the encoding), so the offset points far past the end.
  far[8] = 0x7F;  // offset of the only subtable far beyond the table
  EXPECT_EQ(glyph_index(far, 'A'), NONE);
}

TEST(GlyphIndex, AgreesWithHarfBuzzOnTheCompiledInFaces) {
  // The faces carry Unicode format 4 and format 12 subtables that agree with
  // each other, so the table walk and HarfBuzz's subtable choice meet.
  for (auto face : {paint::FaceIndex::Roboto, paint::FaceIndex::Forum, paint::FaceIndex::Iosevka,
                    paint::FaceIndex::Excalifont}) {
    auto bytes = paint::face_bytes(face);
    // In read-only mode HarfBuzz reads the face bytes in place without copying them.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* hb_face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(hb_face);
    // Both the walk and HarfBuzz read the same cmap bytes.
    hb_blob_t* cmap = hb_face_reference_table(hb_face, HB_TAG('c', 'm', 'a', 'p'));
    unsigned length = 0;
    const char* data = hb_blob_get_data(cmap, &length);
    std::span<const std::uint8_t> table(reinterpret_cast<const std::uint8_t*>(data), length);
    int mismatches = 0, mapped = 0;
    // The planes that hold letters and symbols, and the tags and selectors
    // plane; past the surrogates.
    for (char32_t c = 0; c <= 0xE01EF && mismatches < 5; c = c == 0x2FFFF ? 0xE0000 : c + 1) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      // The closing segment of format 4 maps U+FFFF to glyph 0, which the
      // walk takes as mapped and HarfBuzz as missing.
      if (c == 0xFFFF) {
        EXPECT_EQ(glyph_index(table, c), G(0));
        continue;
      }
      hb_codepoint_t expected = 0;
      const bool has = hb_font_get_nominal_glyph(font, c, &expected);
      auto got = glyph_index(table, c);
      if (has) ++mapped;
      // A char that HarfBuzz maps must get the same glyph; one it does not map must get none.
      if (got != (has ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(expected)) : std::nullopt)) {
        ++mismatches;
        ADD_FAILURE() << "face " << int(face) << " U+" << std::hex << std::uint32_t(c);
      }
    }
    // Keeps the check from passing on a face that maps almost nothing.
    EXPECT_GT(mapped, 200);
    // Releases in the reverse order of creation.
    hb_blob_destroy(cmap);
    hb_font_destroy(font);
    hb_face_destroy(hb_face);
    hb_blob_destroy(blob);
  }
}

}  // namespace
}  // namespace tavrendol::text
