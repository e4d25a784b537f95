/*
 * Checks that IntervalForSpeedText gives 5000 for empty text, the rounded number for text that
 * converts, and nullopt for the rest.
 */
#include "saver/TimerInterval.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

TEST(TimerInterval, EmptyTextMeansTheDefaultOf5000) {
    EXPECT_EQ(IntervalForSpeedText(L""), 5000);
}

TEST(TimerInterval, NumbersBecomeTheInterval) {
    EXPECT_EQ(IntervalForSpeedText(L"2500"), 2500);
    EXPECT_EQ(IntervalForSpeedText(L"0"), 0);
    // The timer, not the conversion, refuses a negative interval.
    EXPECT_EQ(IntervalForSpeedText(L"-5"), -5);
    EXPECT_EQ(IntervalForSpeedText(L"2500.5"), 2500);
}

// A single blank is not empty text: it fails to convert, so it must not yield 5000.
TEST(TimerInterval, TextThatDoesNotConvertSetsNothing) {
    EXPECT_EQ(IntervalForSpeedText(L"letters"), std::nullopt);
    EXPECT_EQ(IntervalForSpeedText(L"99999999999"), std::nullopt);
    EXPECT_EQ(IntervalForSpeedText(L" "), std::nullopt);
}

} // namespace
} // namespace velmorant
