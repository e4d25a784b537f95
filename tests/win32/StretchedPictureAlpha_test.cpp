// The preview's pixels are premultiplied by their alpha, as every picture's are: copied opaque, a
// half-transparent red shows as half its red and a transparent part as black, whatever is under
// it. Straight (not premultiplied) pixels would show the red at full strength.

#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"

#include "pictures/decoding/StretchedPicture.h"

#include <gtest/gtest.h>

#include <wincodec.h>

namespace velmorant::testing {
namespace {

TEST(StretchedPictureAlpha, APictureWithAlphaIsPremultipliedInThePreview) {
    TempDir dir;
    const auto file = dir / L"halves.png";
    // Left half red at alpha 128, right half green at alpha 0.
    WriteBytes(file, EncodeWithWic(
                         GUID_ContainerFormatPng, 40, 20, [](int x, int) { return x < 20 ? 0x80FF0000u : 0x0000FF00u; },
                         true));
    auto picture = LoadStretchedPicture(file.wstring(), SIZE{135, 135}, 96);
    ASSERT_TRUE(picture) << picture.error().number;
    const Pixels drawn = DrawPicture(*picture, 135, 135, 0x808080);
    auto at = [&](int x, int y) { return drawn.rgb[static_cast<std::size_t>(y) * 135 + x]; };
    EXPECT_LE(ColourDistance(at(20, 67), 0x800000), 3) << std::hex << at(20, 67);
    EXPECT_EQ(at(114, 67), 0x000000u) << std::hex << at(114, 67);
}

} // namespace
} // namespace velmorant::testing
