#include "pictures/colour/ColourTransform.h"
#include "pictures/colour/IccProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>
#include "core/fixtures/IccWriter.h"

namespace velmorant {
namespace {

using namespace velmorant::icc;

ColourTransform Of(const Bytes& profile) {
    const std::optional<ColourSpace> space = ReadIccProfile(profile.data(), profile.size());
    EXPECT_TRUE(space.has_value());
    return ColourTransform(space.value_or(ColourSpace{}));
}

void ExpectNear(std::uint32_t got, std::uint32_t expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        EXPECT_LE(std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)), 1)
            << std::hex << got << " against " << expected;
    }
}

TEST(ColourTransform, SrgbProfilesChangeNothing) {
    for (const Bytes& p :
         {SrgbProfile(2), SrgbProfile(4), GreyProfile(Para(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}))}) {
        EXPECT_TRUE(Of(p).Identity());
    }
    EXPECT_TRUE(ColourTransform(SrgbSpace()).Identity());
}

TEST(ColourTransform, OtherSpacesAreConverted) {
    EXPECT_FALSE(Of(AdobeRgbProfile()).Identity());
    // sRGB's primaries with another curve, and sRGB's curve with other primaries.
    EXPECT_FALSE(Of(RgbProfile(2, kSrgbColorants, CurvGamma(2.2), CurvGamma(2.2), CurvGamma(2.2))).Identity());
    const Bytes srgbCurve = Para(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045});
    EXPECT_FALSE(Of(RgbProfile(4, kProPhotoColorants, srgbCurve, srgbCurve, srgbCurve)).Identity());
    EXPECT_FALSE(Of(GreyProfile(CurvGamma(2.2))).Identity());
}

TEST(ColourTransform, ASpaceIsSrgbOnlyWhenItsSaturatedColoursStayToo) {
    // sRGB's colorants with green's X 0.002 higher and blue's 0.002 lower: the same white, so
    // every grey stays exactly, but pure green gains red (Little CMS: 19, 255, 1).
    double off[3][3] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            off[i][j] = kSrgbColorants[i][j];
        }
    }
    off[1][0] += 0.002;
    off[2][0] -= 0.002;
    const Bytes curve = Para(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045});
    const ColourTransform t = Of(RgbProfile(4, off, curve, curve, curve));
    for (std::uint32_t v = 0; v <= 255; ++v) {
        ASSERT_EQ(t.Convert(v * 0x010101u), v * 0x010101u) << v;
    }
    EXPECT_FALSE(t.Identity());
    ExpectNear(t.Convert(0x00FF00), 0x13FF01);
    // A twentieth of that, within the closeness of the matrix to sRGB's once taken for sRGB, still
    // moves green's red two levels (Little CMS: 1.6).
    off[1][0] -= 0.0019;
    off[2][0] += 0.0019;
    EXPECT_FALSE(Of(RgbProfile(4, off, curve, curve, curve)).Identity());
}

TEST(ColourTransform, AdobeRgbColoursBecomeTheirSrgbValues) {
    // Values from Little CMS, relative colorimetric, clipped to sRGB's gamut.
    const ColourTransform adobe = Of(AdobeRgbProfile(4));
    ExpectNear(adobe.Convert(0x7F1E89), 0x94188D); // (127, 30, 137) -> (148, 24, 141)
    ExpectNear(adobe.Convert(0xC89664), 0xD99761); // (200, 150, 100) -> (217, 151, 97)
    ExpectNear(adobe.Convert(0x2850C8), 0x004FCD); // (40, 80, 200) -> (0, 79, 205): red is clipped
    ExpectNear(adobe.Convert(0x00FF00), 0x00FF00); // Adobe's green is far outside sRGB
    EXPECT_EQ(adobe.Convert(0xFFFFFF), 0xFFFFFFu);
    EXPECT_EQ(adobe.Convert(0x000000), 0x000000u);
    const ColourTransform grey = Of(GreyProfile(CurvGamma(2.2)));
    ExpectNear(grey.Convert(0x323232), 0x2E2E2E); // 50 -> 46
    ExpectNear(grey.Convert(0xC8C8C8), 0xC9C9C9); // 200 -> 201
}

TEST(ColourTransform, PixelsKeepTheirAlphaAndAreConvertedAsTheColourTheyStandFor) {
    const ColourTransform adobe = Of(AdobeRgbProfile());
    // Opaque, transparent and half-transparent (premultiplied: (200, 150, 100) at alpha 128).
    std::vector<std::uint32_t> pixels{0xFFC89664, 0x00000000, 0x80644B32};
    adobe.Apply(pixels.data(), pixels.size());
    EXPECT_EQ(pixels[0], 0xFF000000u | adobe.Convert(0xC89664));
    EXPECT_EQ(pixels[1], 0x00000000u);
    EXPECT_EQ(pixels[2] >> 24, 0x80u);
    ExpectNear(pixels[2] & 0xFFFFFF, 0x6D4C30); // (217, 151, 97) at alpha 128
}

} // namespace
} // namespace velmorant
