/*
 * Checks that each embedded face begins with an sfnt version tag and that face_bytes hands back
 * those same bytes, and that Font::canvas names its family "Canvas" with a separate family string
 * per call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "paint/font.hpp"

namespace tavrendol::paint {
namespace font_cases {

TEST(Font, FacesAreWholeFontFiles) {
  for (auto face : {ROBOTO, FORUM, IOSEVKA, EXCALIFONT}) {
    ASSERT_GT(face.size(), 12u);
    // sfnt version: TrueType outlines (00 01 00 00) or CFF ("OTTO").
    EXPECT_TRUE(std::memcmp(face.data(), "\0\1\0\0", 4) == 0 || std::memcmp(face.data(), "OTTO", 4) == 0);
  }
  EXPECT_EQ(face_bytes(FaceIndex::Roboto).data(), ROBOTO.data());
  EXPECT_EQ(face_bytes(FaceIndex::Excalifont).size(), EXCALIFONT.size());
}

TEST(Font, CanvasFamily) {
  Font a = Font::canvas(12.0f);
  Font b = Font::canvas(12.0f);
  EXPECT_EQ(*a.family, "Canvas");
  EXPECT_EQ(a.size, 12.0f);
  EXPECT_NE(a.family.get(), b.family.get());
}

}  // namespace
}  // namespace tavrendol::paint
