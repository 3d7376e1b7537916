/*
 * Tests Outlines, which maps characters to glyph ids and turns each glyph into a path of move,
 * line, quadratic, cubic and close commands in font units. Exact points are checked on a
 * straight-edged glyph and a curved glyph. TrueType faces must give no cubics, and a CFF face
 * traces cubics. Glyph counts and character lookups are compared with HarfBuzz and with the
 * Shaper. A blank glyph gives an empty path shared across calls, and an unknown id gives an empty
 * path.
 */
#include <gtest/gtest.h>

#include <hb.h>

#include <string>
#include <variant>
#include <vector>

#include "paint/font.hpp"
#include "text/outline.hpp"
#include "text/shaper.hpp"

namespace tavrendol::text {
namespace outline_cases {

using paint::FaceIndex;

// One letter per command kind: M, L, Q, C, Z.
std::string kinds_of(const Path& path) {
  std::string s;
  // The variant's alternative index picks the letter, so this string must follow the order of
  // PathCmd's alternatives.
  for (const PathCmd& cmd : path) s.push_back("MLQCZ"[cmd.index()]);
  return s;
}

// Counts the face's glyphs through HarfBuzz, as a reference separate from Outlines.
unsigned glyph_count(FaceIndex face) {
  auto bytes = paint::face_bytes(face);
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hb_face = hb_face_create(blob, 0);
  const unsigned count = hb_face_get_glyph_count(hb_face);
  hb_face_destroy(hb_face);
  hb_blob_destroy(blob);
  return count;
}

TEST(Outlines, StraightEdgedGlyphHasItsExactPoints) {
  Outlines outlines(FaceIndex::Roboto);
  ASSERT_EQ(outlines.glyph_index(U'l'), 81);
  // The reader returns to the contour's start with a line before closing it.
  EXPECT_EQ(*outlines.outline(81), (Path{Move{342, 1536}, Line{342, 0}, Line{156, 0}, Line{156, 1536},
                                         Line{342, 1536}, Close{}}));
  EXPECT_EQ(outlines.metrics().units_per_em, 2048.0f);
  // For this glyph, trace and outline give the same path.
  EXPECT_EQ(outlines.trace(81), *outlines.outline(81));
}

TEST(Outlines, CurvedGlyphIsQuadraticSegments) {
  Outlines outlines(FaceIndex::Roboto);
  auto o = outlines.glyph_index(U'o');
  ASSERT_TRUE(o.has_value());
  const Path& path = *outlines.outline(*o);
  // Two closed contours, each of four quadratic arcs with a line between the pairs.
  EXPECT_EQ(kinds_of(path), "MQQQQLQQQQLZMQQQQLQQQQLZ");
  EXPECT_EQ(path[0], PathCmd(Move{92, 552}));
  EXPECT_EQ(path[1], PathCmd(Quad{92, 787, 224, 944.5f}));
}

TEST(Outlines, CffFaceTracesCubicCurves) {
  // The stand-in of face 3 carries CFF charstrings rather than TrueType outlines.
  Outlines outlines(FaceIndex::Excalifont);
  auto o = outlines.glyph_index(U'o');
  ASSERT_TRUE(o.has_value());
  EXPECT_EQ(kinds_of(*outlines.outline(*o)), "MCCCCZMCCCCZ");
}

// Every glyph id of each face is traced, not just the letters.
TEST(Outlines, TrueTypeFacesTraceOnlyMovesLinesQuadsAndCloses) {
  for (FaceIndex face : {FaceIndex::Roboto, FaceIndex::Forum, FaceIndex::Iosevka}) {
    Outlines outlines(face);
    const unsigned count = glyph_count(face);
    for (unsigned g = 0; g < count; ++g) {
      std::string kinds = kinds_of(*outlines.outline(static_cast<std::uint16_t>(g)));
      ASSERT_EQ(kinds.find('C'), std::string::npos) << "face " << int(face) << " glyph " << g;
    }
  }
}

TEST(Outlines, GlyphCountIsTheFacesOwn) {
  for (FaceIndex face : {FaceIndex::Roboto, FaceIndex::Forum, FaceIndex::Iosevka, FaceIndex::Excalifont}) {
    EXPECT_EQ(Outlines(face).glyph_count(), glyph_count(face)) << int(face);
  }
}

TEST(Outlines, BlankAndUnknownGlyphsAreEmptyAndShared) {
  Outlines outlines(FaceIndex::Roboto);
  auto space = outlines.glyph_index(U' ');
  ASSERT_TRUE(space.has_value());
  auto first = outlines.outline(*space);
  EXPECT_TRUE(first->empty());
  EXPECT_EQ(outlines.outline(*space).get(), first.get());
  // An unknown id such as 60000 gives an empty path.
  EXPECT_TRUE(outlines.outline(60000)->empty());
}

TEST(Outlines, GlyphIndexFollowsTheCharacterMap) {
  Outlines outlines(FaceIndex::Roboto);
  text::Shaper shaper(FaceIndex::Roboto);
  // The outline's character map must give the same glyph the shaper picks.
  EXPECT_EQ(outlines.glyph_index(U'a'), shaper.glyph_ids("a").at(0));
  EXPECT_EQ(outlines.glyph_index(U'\u65E5'), std::nullopt);  // no ideographs in Roboto
  EXPECT_EQ(outlines.glyph_index(U'\U0001F600'), std::nullopt);
  for (FaceIndex face : {FaceIndex::Forum, FaceIndex::Iosevka, FaceIndex::Excalifont}) {
    Outlines other(face);
    EXPECT_TRUE(other.glyph_index(U'A').has_value());
    EXPECT_EQ(other.glyph_index(U'\u65E5'), std::nullopt);
  }
}

}  // namespace
}  // namespace tavrendol::text
