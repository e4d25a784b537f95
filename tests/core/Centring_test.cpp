/*
 * Checks where a picture lands when it is centred on a screen and which part of it can then be
 * seen. Two tables of sizes and expected numbers drive two parameterised tests. The second passes
 * the position from CenteredPosition on to VisiblePartOf, so its expected parts depend on both
 * functions.
 */
#include "saver/Centring.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

struct CentringCase {
    // Sizes are 64-bit so that the table can hold pictures beyond the 16-bit range, such as 32768
    // or -40000, without narrowing them first.
    std::int64_t pictureWidth, pictureHeight, screenWidth, screenHeight;
    int left, top;
};

class CenteredPositionOf : public ::testing::TestWithParam<CentringCase> {};

TEST_P(CenteredPositionOf, HalvesEachSizeOnItsOwn) {
    const CentringCase& c = GetParam();
    const PicturePosition p = CenteredPosition(c.pictureWidth, c.pictureHeight, c.screenWidth, c.screenHeight);
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.top, c.top);
}

// Each half is rounded down before the subtraction: 101 on 1023 gives 511 - 50 = 461. The largest
// size that still counts is 32767, with 512 - 16383 = -15871; at 32768 the half becomes 0 and the
// edge jumps to 512.
INSTANTIATE_TEST_SUITE_P(Pictures, CenteredPositionOf,
                         ::testing::Values(
                             // 301 x 201 on 800 x 600: 400 - 150 and 300 - 100, not (800 - 301) / 2 = 249.
                             CentringCase{301, 201, 800, 600, 250, 200}, CentringCase{300, 200, 800, 600, 250, 200},
                             CentringCase{1, 1, 1024, 768, 512, 384}, CentringCase{0, 0, 1024, 768, 512, 384},
                             CentringCase{1024, 768, 1024, 768, 0, 0}, CentringCase{1025, 769, 1024, 768, 0, 0},
                             // larger than the screen: negative, the screen cuts the edges off
                             CentringCase{2000, 1000, 1024, 768, -488, -116},
                             CentringCase{12000, 9000, 1024, 768, -5488, -4116},
                             CentringCase{32767, 32767, 1024, 768, -15871, -15999},
                             // a size that does not fit 16 bits counts as 0: the edge stands at the screen's centre
                             CentringCase{32768, 500, 1024, 768, 512, 134},
                             CentringCase{60000, 60000, 1024, 768, 512, 384},
                             CentringCase{-40000, 100, 1024, 768, 512, 334},
                             // odd screens
                             CentringCase{101, 101, 1023, 767, 461, 333}));

struct VisibleCase {
    std::int64_t pictureWidth, pictureHeight, screenWidth, screenHeight;
    // x and y are counted in the picture's own pixels, not the screen's: a 12000 wide picture
    // placed at -5488 is shown from its column 5488 on.
    VisiblePart part;
};

class VisiblePartFor : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(VisiblePartFor, KeepsOnlyWhatTheScreenShows) {
    const VisibleCase& c = GetParam();
    const PicturePosition at = CenteredPosition(c.pictureWidth, c.pictureHeight, c.screenWidth, c.screenHeight);
    // Takes the real sizes, not those counted as 0 for the position. That is why a 60000 wide
    // picture at 512 still shows 1024 - 512 = 512 columns.
    const VisiblePart part = VisiblePartOf(at, c.pictureWidth, c.pictureHeight, c.screenWidth, c.screenHeight);
    EXPECT_EQ(part.x, c.part.x);
    EXPECT_EQ(part.y, c.part.y);
    EXPECT_EQ(part.width, c.part.width);
    EXPECT_EQ(part.height, c.part.height);
}

INSTANTIATE_TEST_SUITE_P(Pictures, VisiblePartFor,
                         ::testing::Values(VisibleCase{301, 201, 800, 600, {0, 0, 301, 201}},
                                           VisibleCase{12000, 9000, 1024, 768, {5488, 4116, 1024, 768}},
                                           VisibleCase{1025, 769, 1024, 768, {0, 0, 1024, 768}},
                                           // 60000 wide counts as 0: its left edge at the centre, the right half of the
                                           // screen shows its first 512 columns.
                                           VisibleCase{60000, 100, 1024, 768, {0, 0, 512, 100}},
                                           VisibleCase{0, 0, 1024, 768, {0, 0, 0, 0}}));

} // namespace
} // namespace velmorant
