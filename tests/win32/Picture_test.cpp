// Drawing a loaded picture: the pixels the loader kept land where the whole picture is drawn,
// whether they hold all of it at its natural size, a part of it, or all of it scaled.

#include "win32/fixtures/Win32TestSupport.h"
#include "pictures/decoding/PictureLoader.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

using namespace velmorant::testing;

// A BMP whose left half is red and right half blue.
void WriteHalves(const std::filesystem::path& file, int width, int height) {
    WriteTwoColourBmp(file, width, height, 0xFF0000, 0x0000FF);
}

TEST(Picture, ScaledPixelsDrawnAtTheirSizeCopyOneToOne) {
    TempDir dir;
    WriteHalves(dir / L"halves.bmp", 200, 100);
    PictureLoadOptions options;
    options.scaledTo = SIZE{40, 20};
    auto picture = LoadPicture((dir / L"halves.bmp").wstring(), options);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->NaturalWidth(), 200) << "the natural size stays the file's";

    const Pixels canvas = DrawPicture(*picture, 40, 20, 0xFFFFFF);
    EXPECT_EQ(canvas.at(2, 10), 0xFF0000u);
    EXPECT_EQ(canvas.at(37, 10), 0x0000FFu);
    EXPECT_EQ(canvas.at(39, 19), 0x0000FFu) << "the whole square is covered, to its last pixel";
    EXPECT_EQ(canvas.at(0, 0), 0xFF0000u);
}

TEST(Picture, KeptPartLandsWhereItBelongsInTheWholePicture) {
    TempDir dir;
    WriteHalves(dir / L"halves.bmp", 200, 100);
    PictureLoadOptions options;
    // Keep only the right half's middle: columns 120..180, rows 20..80.
    options.keepOnly = [](int, int) { return RECT{120, 20, 180, 80}; };
    auto picture = LoadPicture((dir / L"halves.bmp").wstring(), options);
    ASSERT_TRUE(picture.has_value());

    const Pixels canvas = DrawPicture(*picture, 200, 100, 0xFFFFFF);
    EXPECT_EQ(canvas.at(150, 50), 0x0000FFu);
    EXPECT_EQ(canvas.at(120, 20), 0x0000FFu);
    EXPECT_EQ(canvas.at(179, 79), 0x0000FFu);
    EXPECT_EQ(canvas.at(119, 50), 0xFFFFFFu) << "outside the kept part nothing is drawn";
    EXPECT_EQ(canvas.at(180, 50), 0xFFFFFFu);
    EXPECT_EQ(canvas.at(50, 50), 0xFFFFFFu);
}

} // namespace
} // namespace velmorant
