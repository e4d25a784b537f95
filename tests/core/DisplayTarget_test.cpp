#include "pictures/colour/DisplayTarget.h"

#include "pictures/colour/ColourTransform.h"
#include "pictures/colour/DisplayProfile.h"
#include "pictures/colour/IccProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>
#include "core/fixtures/DisplayTargetOf.h"
#include "core/fixtures/IccWriter.h"

namespace velmorant {
namespace {

using namespace velmorant::icc;
using velmorant::testing::TargetOf;

ColourSpace SpaceOf(const Bytes& profile) {
    const std::optional<ColourSpace> space = ReadIccProfile(profile.data(), profile.size());
    EXPECT_TRUE(space.has_value());
    return space.value_or(ColourSpace{});
}

void ExpectNear(std::uint32_t got, std::uint32_t expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        EXPECT_LE(std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)), 1)
            << std::hex << got << " against " << expected;
    }
}

TEST(DisplayTarget, NoProfileAnSrgbOneOrOneItCannotTargetIsTodaysSrgb) {
    const std::shared_ptr<const DisplayTarget> srgb = DisplayTarget::Srgb();
    EXPECT_TRUE(srgb->IsSrgb());
    EXPECT_EQ(DisplayTarget::For(std::nullopt), srgb);
    EXPECT_EQ(TargetOf(SrgbProfile(2)), srgb);
    EXPECT_EQ(TargetOf(SrgbProfile(4)), srgb);
    const ColourSpace grey = SpaceOf(GreyProfile(CurvGamma(2.2)));
    EXPECT_EQ(DisplayTarget::For(grey), srgb);
    ColourSpace flat = SrgbSpace();
    flat.toXyz[1][0] = flat.toXyz[1][1] = flat.toXyz[1][2] = 0.0; // colorants with no luminance: no inverse
    EXPECT_EQ(DisplayTarget::For(flat), srgb);
    // And an untagged picture (sRGB) on it is left alone.
    EXPECT_TRUE(ColourTransform(SrgbSpace(), srgb).Identity());
}

TEST(DisplayTarget, AnotherDisplaysTargetConvertsUntaggedPictures) {
    const std::shared_ptr<const DisplayTarget> adobe = TargetOf(AdobeRgbProfile(2));
    EXPECT_FALSE(adobe->IsSrgb());
    const ColourTransform untagged(SrgbSpace(), adobe);
    EXPECT_FALSE(untagged.Identity());
    // Values from Little CMS, relative colorimetric.
    ExpectNear(untagged.Convert(0xFF0000), 0xDB0100);
    ExpectNear(untagged.Convert(0x00FF00), 0x90FF3C);
    ExpectNear(untagged.Convert(0xC89664), 0xBA9566);
    ExpectNear(untagged.Convert(0x020202), 0x090909);
    EXPECT_EQ(untagged.Convert(0x000000), 0x000000u);
    EXPECT_EQ(untagged.Convert(0xFFFFFF), 0xFFFFFFu);
    const ColourTransform lstar(SrgbSpace(),
                                TargetOf(RgbProfile(4, kAdobeRgbColorants, LStarPara(), LStarPara(), LStarPara())));
    ExpectNear(lstar.Convert(0xC89664), 0xC29E6F);
    ExpectNear(lstar.Convert(0x101010), 0x0C0C0C);
}

TEST(DisplayTarget, APictureInTheDisplaysOwnSpaceIsLeftAlone) {
    EXPECT_TRUE(ColourTransform(SpaceOf(AdobeRgbProfile(4)), TargetOf(AdobeRgbProfile(2))).Identity());
    EXPECT_TRUE(ColourTransform(AdobeRgbSpace(), TargetOf(AdobeRgbProfile(4))).Identity());
    EXPECT_FALSE(ColourTransform(SrgbSpace(), TargetOf(AdobeRgbProfile(4))).Identity());
}

TEST(DisplayTarget, TheConversionToSrgbGivesWhatItAlwaysGave) {
    // Values the conversion into sRGB gave before displays had targets, at colours where rounding
    // each product of light and coefficient only once (as into a display) would give others.
    struct Kept {
        std::uint32_t in, out;
    };
    const Kept adobe[] = {{0x000004, 0x000001}, {0x000104, 0x000001}, {0x000204, 0x000001},
                          {0x000304, 0x000001}, {0x000400, 0x000100}, {0x000401, 0x000100}};
    const Kept prophoto[] = {{0x000016, 0x000020}, {0x000106, 0x000004}, {0x000116, 0x000020},
                             {0x00012F, 0x000043}, {0x00015F, 0x00007A}, {0x000222, 0x000131}};
    const ColourTransform fromAdobe(SpaceOf(AdobeRgbProfile(2)));
    const ColourTransform fromProPhoto(
        SpaceOf(RgbProfile(2, kProPhotoColorants, CurvGamma(1.8), CurvGamma(1.8), CurvGamma(1.8))));
    for (const Kept& k : adobe) {
        EXPECT_EQ(fromAdobe.Convert(k.in), k.out) << std::hex << k.in;
    }
    for (const Kept& k : prophoto) {
        EXPECT_EQ(fromProPhoto.Convert(k.in), k.out) << std::hex << k.in;
    }
}

TEST(DisplayTarget, AGreySpaceIsNeverATarget) {
    // Whatever its matrix holds: a grey display has one channel.
    ColourSpace grey = AdobeRgbSpace();
    grey.grey = true;
    EXPECT_EQ(DisplayTarget::For(grey), DisplayTarget::Srgb());
}

TEST(DisplayTarget, OnlyACurveSteepNearBlackHasAFineFoot) {
    // A pure power spans several levels in the darkest step of light; sRGB's and L*'s linear feet do not.
    EXPECT_TRUE(TargetOf(AdobeRgbProfile(2))->FineFoot());
    EXPECT_FALSE(TargetOf(RgbProfile(4, kDisplayP3Colorants, SrgbPara(), SrgbPara(), SrgbPara()))->FineFoot());
    EXPECT_FALSE(TargetOf(RgbProfile(4, kAdobeRgbColorants, LStarPara(), LStarPara(), LStarPara()))->FineFoot());
    EXPECT_FALSE(DisplayTarget::Srgb()->FineFoot());
    // With it an Adobe RGB picture's darkest greys come back exactly on an Adobe RGB display (in
    // whole steps of light its levels 1 to 3 would all be 2).
    const ColourTransform same(SpaceOf(AdobeRgbProfile(2)), TargetOf(AdobeRgbProfile(2)));
    for (std::uint32_t v = 0; v <= 16; ++v) {
        EXPECT_EQ(same.Convert(v * 0x010101u), v * 0x010101u) << v;
    }
}

TEST(DisplayTarget, EachChannelHasItsOwnCurve) {
    // A display whose red alone is linear: a mid grey's red comes out darker than its green.
    const std::shared_ptr<const DisplayTarget> t =
        TargetOf(RgbProfile(2, kSrgbColorants, CurvGamma(1.0), SrgbPara(), SrgbPara()));
    const std::uint32_t grey = ColourTransform(SrgbSpace(), t).Convert(0x808080);
    EXPECT_NEAR(static_cast<int>(grey >> 16), 55, 1); // sRGB's 128 is 21.6 % light
    EXPECT_NEAR(static_cast<int>((grey >> 8) & 0xFF), 128, 1);
    EXPECT_NEAR(static_cast<int>(grey & 0xFF), 128, 1);
}

} // namespace
} // namespace velmorant
