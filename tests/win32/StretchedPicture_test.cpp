// Pictures for the stretching preview: the whole file scaled to exactly the control's size, width
// and height independently; a file that is no picture fails. (The filter asked of WIC is Fant;
// Wine 8's scaler picks nearest pixels whatever the mode, so no test here looks for blending.)

#include "win32/fixtures/Win32TestSupport.h"

#include "platform/Handles.h"
#include "pictures/decoding/StretchedPicture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace velmorant::testing {
namespace {

// The picture drawn onto a grey surface of the given size, read back.
std::vector<std::uint32_t> Drawn(const Picture& picture, int width, int height) {
    return velmorant::testing::DrawPicture(picture, width, height, 0x808080).rgb;
}

struct StretchCase {
    const char* name;
    int fileWidth, fileHeight; // smaller and larger than the preview, and of other proportions
};

class StretchedPictureCases : public ::testing::TestWithParam<StretchCase> {
protected:
    TempDir dir_;
};

TEST_P(StretchedPictureCases, FillsTheWholeSizeWithTheWholePicture) {
    const auto file = dir_ / L"halves.bmp";
    WriteTwoColourBmp(file, GetParam().fileWidth, GetParam().fileHeight, 0xFF0000, 0x0000FF);
    const SIZE size{135, 135};
    auto picture = LoadStretchedPicture(file.wstring(), size, 96);
    ASSERT_TRUE(picture) << picture.error().number;
    EXPECT_EQ(picture->NaturalWidth(), 135);
    EXPECT_EQ(picture->NaturalHeight(), 135);
    const auto px = Drawn(*picture, 135, 135);
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * 135 + x]; };
    // Every corner is the picture's, not the grey under it: the picture fills the square.
    EXPECT_EQ(at(0, 0), 0xFF0000u);
    EXPECT_EQ(at(0, 134), 0xFF0000u);
    EXPECT_EQ(at(134, 0), 0x0000FFu);
    EXPECT_EQ(at(134, 134), 0x0000FFu);
    // The halves meet in the middle, whatever the file's proportions.
    EXPECT_EQ(at(60, 67), 0xFF0000u);
    EXPECT_EQ(at(74, 67), 0x0000FFu);
}

INSTANTIATE_TEST_SUITE_P(StretchedPicture, StretchedPictureCases,
                         ::testing::Values(StretchCase{"Smaller", 40, 20}, StretchCase{"Larger", 600, 300},
                                           StretchCase{"Tall", 20, 500}, StretchCase{"SameSize", 136, 135}),
                         [](const ::testing::TestParamInfo<StretchCase>& p) { return std::string(p.param.name); });

TEST(StretchedPicture, AFileThatIsNoPictureFails) {
    TempDir dir;
    WriteTextFile(dir / L"notes.bmp", "this is text, not a bitmap");
    auto picture = LoadStretchedPicture((dir / L"notes.bmp").wstring(), SIZE{135, 135}, 96);
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.error().number, 481);
}

TEST(StretchedPicture, AMissingFileFails) {
    auto picture = LoadStretchedPicture(L"C:\\no\\such\\file.bmp", SIZE{135, 135}, 96);
    EXPECT_FALSE(picture);
}

} // namespace
} // namespace velmorant::testing
