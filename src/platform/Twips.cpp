/*
 * Converts twips and points to pixels through one shared rounding division.
 */
#include "platform/Twips.h"

#include <cstdlib>

namespace velmorant {

namespace {
int MulDivRounded(int value, int numerator, int denominator) {
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    // Integer division cuts toward zero, so the half takes the product's sign: -8 twips at 96 dpi
    // give (-768 - 720) / 1440 = -1.
    const std::int64_t rounded = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(rounded);
}
} // namespace

int TwipsToPixels(int twips, int dpi) {
    return MulDivRounded(twips, dpi, kTwipsPerInch);
}
int PointsToPixels(int points, int dpi) {
    return MulDivRounded(points, dpi, 72);
}

} // namespace velmorant
