/*
 * Pins down by example the narrowing to 16 bits, halving, and the conversion of twips and points
 * to pixels. ToInt16 gives an empty result where the rounded value does not fit, while Half drops
 * the fraction.
 */
#include "platform/Integer16.h"
#include "platform/Twips.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmorant {
namespace {

TEST(Integer16, RoundsToNearestWithHalvesToEven) {
    EXPECT_EQ(ToInt16(0.5), 0);
    EXPECT_EQ(ToInt16(1.5), 2);
    EXPECT_EQ(ToInt16(2.5), 2);
    EXPECT_EQ(ToInt16(-0.5), 0);
    EXPECT_EQ(ToInt16(-1.5), -2);
    EXPECT_EQ(ToInt16(2.4999), 2);
    EXPECT_EQ(ToInt16(2.5001), 3);
}

TEST(Integer16, FailsOutsideTheRangeInsteadOfWrapping) {
    EXPECT_EQ(ToInt16(32767.0), 32767);
    EXPECT_EQ(ToInt16(32767.4), 32767);
    // The range applies after rounding: 32767.5 goes to the even 32768, which does not fit, while
    // 32767.4 goes to 32767.
    EXPECT_EQ(ToInt16(32767.5), std::nullopt);
    EXPECT_EQ(ToInt16(-32768.0), -32768);
    EXPECT_EQ(ToInt16(-32768.6), std::nullopt);
    EXPECT_EQ(ToInt16(std::int64_t{32768}), std::nullopt);
    EXPECT_EQ(ToInt16(std::int64_t{-32769}), std::nullopt);
    EXPECT_EQ(ToInt16(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(ToInt16(std::numeric_limits<double>::infinity()), std::nullopt);
}

TEST(Integer16, HalfTruncatesTowardZero) {
    EXPECT_EQ(Half(301), 150);
    EXPECT_EQ(Half(-301), -150);
    EXPECT_EQ(Half(1), 0);
    EXPECT_EQ(Half(-1), 0);
}

TEST(Twips, BecomePixelsAtTheWindowsDensity) {
    // An inch has 1440 twips, so this is 4992 * 120 / 1440 = 416 exactly; other cases round to the
    // nearest pixel.
    EXPECT_EQ(TwipsToPixels(4992, 120), 416);
    EXPECT_EQ(TwipsToPixels(4632, 120), 386);
    EXPECT_EQ(TwipsToPixels(4992, 96), 333);  // 332.8
    EXPECT_EQ(TwipsToPixels(372, 96), 25);    // 24.8
    EXPECT_EQ(TwipsToPixels(4992, 144), 499); // 499.2
    EXPECT_EQ(TwipsToPixels(60, 96), 4);
    EXPECT_EQ(TwipsToPixels(-60, 96), -4);
    EXPECT_EQ(TwipsToPixels(1440, 96), 96);
    // A point is 1/72 inch: 9 * 96 / 72 = 12.
    EXPECT_EQ(PointsToPixels(9, 96), 12);
    EXPECT_EQ(PointsToPixels(9, 120), 15);
}

} // namespace
} // namespace velmorant
