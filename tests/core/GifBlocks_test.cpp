/*
 * Walks small GIF files built in memory and checks whether WalkGif calls them sound and which
 * sizes it reports. Gif makes the basic file, Cut or a changed byte spoils it, and Walk hands the
 * bytes over through a MemorySource. The cut lengths in the case table count on the exact layout
 * Gif writes, so the two must change together.
 */
#include "pictures/formats/GifBlocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorant {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A GIF of one 4 x 2 image, with `extra` before the image and `codeSize` as its LZW minimum.
void Append(Bytes& b, const Bytes& more) {
    for (std::uint8_t v : more) {
        b.push_back(v);
    }
}

// Without `extra` the parts start at these offsets: header 0, two-colour table 13, image
// descriptor 19, code size 29, first sub-block 30, second 33, end of data 35, trailer 36. `extra`
// goes in at 19 and moves what follows.
Bytes Gif(unsigned codeSize = 2, const Bytes& extra = {}, bool trailer = true) {
    Bytes b{'G', 'I', 'F', '8', '9', 'a', 4, 0, 2, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    Append(b, extra);
    Append(b, {0x2C, 0, 0, 0, 0, 4, 0, 2, 0, 0});
    b.push_back(static_cast<std::uint8_t>(codeSize));
    Append(b, {2, 0x84, 0x8F, 1, 0x05, 0}); // two sub-blocks
    if (trailer) {
        b.push_back(0x3B);
    }
    return b;
}

GifWalk Walk(const Bytes& b) {
    MemorySource source(b);
    return WalkGif(source);
}

struct GifCase {
    const char* name;
    Bytes file;
    bool sound;
};

class WalksGif : public ::testing::TestWithParam<GifCase> {};

TEST_P(WalksGif, SoundOrNot) {
    EXPECT_EQ(Walk(GetParam().file).sound, GetParam().sound);
}

Bytes Cut(Bytes b, std::size_t keep) {
    // `keep` must not exceed the file's size, or resize would pad it with zeros instead of
    // cutting.
    b.resize(keep);
    return b;
}

// Cut at 34, the file keeps its first sub-block whole and the second's length byte, and counts as
// sound; at 32 the first sub-block lacks its last byte, and it does not. Cut at 24, the extension
// that begins at 19 has 2 of the 200 bytes it announces.
INSTANTIATE_TEST_SUITE_P(
    Files, WalksGif,
    ::testing::Values(GifCase{"Plain", Gif(), true},
                      // Codes start one bit wider than the minimum and grow to 12 bits at most.
                      GifCase{"CodeSize8", Gif(8), true}, GifCase{"CodeSize9", Gif(9), true},
                      GifCase{"CodeSize11", Gif(11), true}, GifCase{"CodeSize12", Gif(12), false},
                      GifCase{"CodeSize255", Gif(255), false}, GifCase{"CodeSize1", Gif(1), false},
                      GifCase{"CodeSize0", Gif(0), false},
                      GifCase{"WithAnExtension", Gif(2, {0x21, 0xF9, 4, 0, 0, 0, 0, 0}), true},
                      GifCase{"ExtensionRunningPastTheEnd", Cut(Gif(2, {0x21, 0xFE, 200, 1, 2}), 24), false},
                      GifCase{"NoTrailer", Gif(2, {}, false), true},
                      GifCase{"CutInsideTheImageData", Cut(Gif(), 34), true},
                      GifCase{"CutInsideTheFirstSubBlock", Cut(Gif(), 32), false},
                      GifCase{"CutBeforeTheImageData", Cut(Gif(), 30), false},
                      GifCase{"JunkWhereABlockStarts", Gif(2, {0x77}), false},
                      GifCase{"Header87a",
                              [] {
                                  Bytes b = Gif();
                                  // Offset 4 holds the 9 of GIF89a.
                                  b[4] = '7';
                                  return b;
                              }(),
                              true},
                      GifCase{"NotAGifVersion",
                              [] {
                                  Bytes b = Gif();
                                  b[4] = '8';
                                  return b;
                              }(),
                              false},
                      GifCase{"OnlyTheHeader", Cut(Gif(), 13), false}, GifCase{"Empty", Bytes{}, false}),
    [](const ::testing::TestParamInfo<GifCase>& param) { return std::string(param.param.name); });

TEST(GifBlocks, ReportsTheScreenAndTheLargestImage) {
    Bytes b = Gif();
    b.pop_back(); // the trailer, put back after a second image
    // Sizes are stored low byte first: 0x10, 0x27 is 0x2710, or 10000. This image is larger than
    // the first both ways and larger than the screen, which must still be reported as 4 x 2.
    Append(b, {0x2C, 0, 0, 0, 0, 0x10, 0x27, 3, 0, 0, 2, 1, 0, 0, 0x3B});
    const GifWalk walk = Walk(b);
    EXPECT_TRUE(walk.sound);
    EXPECT_EQ(walk.screenWidth, 4u);
    EXPECT_EQ(walk.screenHeight, 2u);
    EXPECT_EQ(walk.largestWidth, 10000u);
    EXPECT_EQ(walk.largestHeight, 3u);
}

TEST(GifBlocks, EveryCutIsWalkedWithinItsBytes) {
    const Bytes gif = Gif(2, {0x21, 0xF9, 4, 0, 0, 0, 0, 0});
    // Some cuts are sound and some are not, so no result is compared; what counts is that the walk
    // returns for each length, from an empty file to the whole one.
    for (std::size_t n = 0; n <= gif.size(); ++n) {
        (void)Walk(Cut(gif, n));
    }
}

} // namespace
} // namespace velmorant
