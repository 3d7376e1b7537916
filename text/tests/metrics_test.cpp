/*
 * Checks Metrics::of: exact values for one face, and for every compiled-in face a positive em size
 * and ascent and a negative descent.
 */
#include <gtest/gtest.h>

#include "text/metrics.hpp"

namespace tavrendol::text {
namespace metrics_cases {

using paint::FaceIndex;

TEST(Metrics, RobotoUsesItsHheaValues) {
  EXPECT_EQ(Metrics::of(FaceIndex::Roboto), (Metrics{2048.0f, 1900.0f, -500.0f, 0.0f}));
}

TEST(Metrics, EveryCompiledInFaceParses) {
  for (FaceIndex f : {FaceIndex::Roboto, FaceIndex::Forum, FaceIndex::Iosevka, FaceIndex::Excalifont}) {
    Metrics m = Metrics::of(f);
    EXPECT_GT(m.units_per_em, 0.0f);
    EXPECT_GT(m.ascent, 0.0f);
    EXPECT_LT(m.descent, 0.0f);
  }
  EXPECT_EQ(Metrics::of(FaceIndex::Forum).units_per_em, 1000.0f);
}

}  // namespace
}  // namespace tavrendol::text
