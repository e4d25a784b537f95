#pragma once
// Twips (1/1440 inch) to pixels at a given density, rounded as MulDiv rounds: to the nearest
// pixel, a half away from zero. Portable.

#include <cstdint>

namespace velmorant {

inline constexpr int kTwipsPerInch = 1440;

int TwipsToPixels(int twips, int dpi);
// Font heights: points to pixels (72 points per inch), rounded the same way.
int PointsToPixels(int points, int dpi);

} // namespace velmorant
