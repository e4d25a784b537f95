/*
 * Assembles icon files byte by byte and checks what CheckIconDirectory reports when it reads them
 * through a MemorySource: whether the file is sound and, if so, the size of its largest image.
 * Icon writes the directory and then the data made by BitmapImage or PngImage, and its arguments
 * let a case make the entries disagree with that data.
 */
#include "pictures/formats/IconDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "core/fixtures/ByteWriter.h"

namespace velmorant {
namespace {

using namespace velmorant::bytes;

// A 32-bit bitmap image of an icon: header, pixels, mask.
Bytes BitmapImage(int side, std::int32_t claimedHeight) {
    Bytes b;
    Le32(b, 40);
    Le32(b, static_cast<std::uint32_t>(side));
    // An icon's bitmap header counts pixel rows and mask rows together, so a sound image of side
    // 16 claims 32.
    Le32(b, static_cast<std::uint32_t>(claimedHeight));
    Le16(b, 1);
    Le16(b, 32);
    b.resize(40, 0);
    // The mask has one bit a pixel in rows padded to four bytes, so side * 4 holds for sides up to
    // 32; side 16 gives 40 + 1024 + 64 bytes.
    b.resize(40 + side * side * 4 + side * 4, 0x11);
    return b;
}

Bytes PngImage(std::uint32_t width, std::uint32_t height) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {width, height}) {
        for (int s = 24; s >= 0; s -= 8) {
            b.push_back(static_cast<std::uint8_t>(v >> s));
        }
    }
    // Nothing but zeros follows the width and height, so a sound result rests on the header alone,
    // without decoding pixels.
    b.resize(40, 0);
    return b;
}

struct Image {
    // One byte cannot hold 256, which the format writes as 0; the PNG cases do so and expect the
    // size from the image's own header.
    std::uint8_t entryWidth, entryHeight;
    Bytes data;
};

Bytes Icon(const std::vector<Image>& images, std::uint32_t sizeSlack = 0) {
    Bytes b;
    Le16(b, 0);
    Le16(b, 1);
    Le16(b, static_cast<unsigned>(images.size()));
    // Data starts after the 6-byte header and 16 bytes an entry: at 38 for two images.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (const Image& i : images) {
        b.push_back(i.entryWidth);
        b.push_back(i.entryHeight);
        b.resize(b.size() + 6, 0);
        // The slack enlarges only the declared size, not the offsets, so the last entry reaches
        // past the end of the file.
        Le32(b, static_cast<std::uint32_t>(i.data.size()) + sizeSlack);
        Le32(b, offset);
        offset += static_cast<std::uint32_t>(i.data.size());
    }
    for (const Image& i : images) {
        b.insert(b.end(), i.data.begin(), i.data.end());
    }
    return b;
}

struct IconCase {
    const char* name;
    Bytes file;
    bool sound;
    std::uint32_t largestWidth, largestHeight;
};

class ChecksIcon : public ::testing::TestWithParam<IconCase> {};

TEST_P(ChecksIcon, SoundOrNot) {
    MemorySource source(GetParam().file);
    const IconCheck check = CheckIconDirectory(source);
    EXPECT_EQ(check.sound, GetParam().sound);
    if (GetParam().sound) {
        EXPECT_EQ(check.largestWidth, GetParam().largestWidth);
        EXPECT_EQ(check.largestHeight, GetParam().largestHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChecksIcon,
    ::testing::Values(IconCase{"TwoBitmaps", Icon({{16, 16, BitmapImage(16, 32)}, {8, 8, BitmapImage(8, 16)}}), true,
                               16, 16},
                      IconCase{"PngImage", Icon({{0, 0, PngImage(256, 256)}}), true, 256, 256},
                      IconCase{"HugePngImage", Icon({{0, 0, PngImage(40000, 40000)}}), true, 40000, 40000},
                      // The image's own header claims more rows than its entry: the heap overrun.
                      IconCase{"HeaderDisagreesWithEntry", Icon({{16, 16, BitmapImage(16, 0x20002000)}}), false, 0, 0},
                      IconCase{"EntryPastTheEnd", Icon({{16, 16, BitmapImage(16, 32)}}, 100), false, 0, 0},
                      IconCase{"NoImages", Bytes{0, 0, 1, 0, 0, 0}, false, 0, 0},
                      IconCase{"DirectoryCut", Bytes{0, 0, 1, 0, 2, 0, 16, 16}, false, 0, 0},
                      IconCase{"NotAnIcon", Bytes{0, 0, 3, 0, 1, 0}, false, 0, 0}),
    [](const ::testing::TestParamInfo<IconCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace velmorant
