// The conversion to sRGB against Little CMS, an independent colour-management module (native
// builds only): for each profile of a table the tests write themselves (known primaries, every
// kind of curve, versions 2 and 4, grey), over a grid of colours, the two agree within one level
// of 255. Little CMS works here in floating point, unoptimised, so it rounds only once.

#include "pictures/colour/ColourTransform.h"
#include "pictures/colour/IccProfile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "core/fixtures/IccWriter.h"

namespace velmorant {
namespace {

using namespace velmorant::icc;

struct ProfileCase {
    // Becomes part of the test's name through the lambda that ends each table, and GoogleTest
    // accepts only letters, digits and underscores there, with no name twice in a table.
    const char* name;
    Bytes profile;
};

// 25 levels, so an RGB profile is tried with 25 x 25 x 25 = 15625 colours. They stand closer
// together near 0, where curves have their straight piece, and near 255, where results reach the
// edge of the range.
const std::vector<int>& Levels() {
    static const std::vector<int> levels{0,   1,   2,   4,   7,   10,  17,  25,  32,  50,  64,  80, 100,
                                         128, 150, 170, 190, 200, 220, 235, 245, 250, 253, 254, 255};
    return levels;
}

// A Little CMS profile handle is a plain void pointer, so unique_ptr needs this deleter to close
// it. unique_ptr skips the deleter for null, so a profile that failed to open needs no special
// case.
struct Closer {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using UniqueProfile = std::unique_ptr<void, Closer>;

class AgreesWithLittleCms : public ::testing::TestWithParam<ProfileCase> {};

// Both sides start from the same profile bytes. The whole grid goes through Little CMS as doubles
// and through Apply as packed pixels, and the results are then compared channel by channel.
TEST_P(AgreesWithLittleCms, OverAGridOfColours) {
    const Bytes& bytes = GetParam().profile;
    const std::optional<ColourSpace> space = ReadIccProfile(bytes.data(), bytes.size());
    ASSERT_TRUE(space.has_value());
    const ColourTransform ours(*space);

    UniqueProfile input(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
    UniqueProfile srgb(cmsCreate_sRGBProfile());
    ASSERT_TRUE(input && srgb);
    // Decides the input layout for the reference: one double per colour for grey, three for RGB.
    // The output has three in both cases.
    const bool grey = space->grey;
    cmsHTRANSFORM reference =
        cmsCreateTransform(input.get(), grey ? TYPE_GRAY_DBL : TYPE_RGB_DBL, srgb.get(), TYPE_RGB_DBL,
                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    // The transform is a raw handle, freed by hand below. An ASSERT leaves the test at once, so
    // one placed between here and cmsDeleteTransform would leak it on failure.
    ASSERT_NE(reference, nullptr);

    std::vector<std::uint32_t> colours;
    for (int r : Levels()) {
        // For a grey space the two inner loops run once with g and b equal to r, which leaves 25
        // colours such as 0x323232 instead of the full grid.
        for (int g : grey ? std::vector<int>{r} : Levels()) {
            for (int b : grey ? std::vector<int>{r} : Levels()) {
                colours.push_back(static_cast<std::uint32_t>((r << 16) | (g << 8) | b));
            }
        }
    }
    // The output needs its full size beforehand, because cmsDoTransform writes through the bare
    // pointer and cannot make the vector grow.
    std::vector<double> in, out(colours.size() * 3);
    for (std::uint32_t c : colours) {
        in.push_back(((c >> 16) & 0xFF) / 255.0);
        // A grey profile reads a single value per colour; pushing three would shift every later
        // colour out of step with its place in the list.
        if (!grey) {
            in.push_back(((c >> 8) & 0xFF) / 255.0);
            in.push_back((c & 0xFF) / 255.0);
        }
    }
    // The last argument counts colours, not doubles.
    cmsDoTransform(reference, in.data(), out.data(), static_cast<cmsUInt32Number>(colours.size()));
    cmsDeleteTransform(reference);

    // Each as opaque pixels (blue lowest), converted in one call as the loader does.
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t c : colours) {
        // With alpha 255 a premultiplied channel equals the plain one, so the results can be
        // compared without dividing by alpha.
        pixels.push_back(0xFF000000u | c);
    }
    // Apply overwrites the pixels in place; the untouched list of colours still supplies the
    // stored colour for the failure message.
    ours.Apply(pixels.data(), pixels.size());

    int worst = 0, failures = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            // The floating-point result is not bound to sRGB's gamut, so a saturated colour of a
            // wider space can leave 0 to 1. Clamping comes before rounding: -0.1 counts as level 0
            // and 1.2 as level 255.
            const int expected = static_cast<int>(std::lround(255.0 * std::clamp(out[3 * i + k], 0.0, 1.0)));
            // k runs red, green, blue like the doubles, so the shift goes 16, 8, 0.
            const int got = static_cast<int>((pixels[i] >> (16 - 8 * k)) & 0xFF);
            worst = std::max(worst, std::abs(got - expected));
            // The counter moves only when the difference exceeds one, and only the first five such
            // values are printed. The check after the loop still fails for the rest and reports
            // their total, so a broken curve does not flood the log.
            if (std::abs(got - expected) > 1 && ++failures <= 5) {
                ADD_FAILURE() << "colour " << std::hex << colours[i] << std::dec << " channel " << k << ": " << got
                              << " against " << expected;
            }
        }
        // The conversion must leave the alpha byte as it was.
        EXPECT_EQ(pixels[i] >> 24, 0xFFu);
    }
    EXPECT_LE(worst, 1) << failures << " values off by more than one";
}

// Linear light of Rec. 709's transfer, tabulated as camera profiles carry it.
Bytes Rec709Table() {
    std::vector<std::uint16_t> t(256);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double v = double(i) / 255.0;
        // The two pieces meet at 0.081, where both give about 0.018. Entry 20 (0.0784) is still on
        // the straight piece and becomes 20 / 255 / 4.5 x 65535 = 1142; entry 21 (0.0824) is the
        // first on the power piece, and entry 255 reaches exactly 65535.
        const double l = v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1.0 / 0.45);
        t[i] = static_cast<std::uint16_t>(std::lround(l * 65535.0));
    }
    return CurvTable(t);
}

// The Bradford adaptation from D65 to D50, as a version-4 profile's chad tag records it.
const std::vector<double> kChadD65 = {1.047882,  0.022918,  -0.050217, 0.029586, 0.990479,
                                      -0.017059, -0.009247, 0.015076,  0.751678};

// Rows are the primaries and columns X, Y, Z. Exchanging two rows keeps their sum, the white, so
// greys alone would not show a mix-up of primaries; the coloured part of the grid does.
const double kSwapped[3][3] = {{kSrgbColorants[1][0], kSrgbColorants[1][1], kSrgbColorants[1][2]},
                               {kSrgbColorants[0][0], kSrgbColorants[0][1], kSrgbColorants[0][2]},
                               {kSrgbColorants[2][0], kSrgbColorants[2][1], kSrgbColorants[2][2]}};

// sRGB's own curve as a type 3 parametric one, in the order g, a, b, c, d: (a x + b) to the power
// g from d upwards, c x below it. At d = 0.04045 both pieces give about 0.00313, so there is no
// step.
const Bytes kSrgbPara = Para(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045});

// Most cases vary one thing at a time: the primaries, the kind of curve, the version or the class.
// ShortTable has so few entries that nearly every level falls between two of them, and
// CurveOfEachKind gives the channels different curves so that exchanged channels show. In
// Version2MediaWhiteD65 the colorants already add up to D50's white (0.9642, 1.0, 0.8249) although
// wtpt names D65, so applying that tag again would shift the colours.
INSTANTIATE_TEST_SUITE_P(
    ColourTransform, AgreesWithLittleCms,
    ::testing::Values(
        ProfileCase{"SrgbVersion2Table", SrgbProfile(2)}, ProfileCase{"SrgbVersion4Para", SrgbProfile(4)},
        ProfileCase{"AdobeRgbVersion2Gamma", AdobeRgbProfile(2)},
        ProfileCase{"AdobeRgbVersion4Para", AdobeRgbProfile(4)},
        ProfileCase{"ProPhotoGamma18",
                    RgbProfile(2, kProPhotoColorants, CurvGamma(1.8), CurvGamma(1.8), CurvGamma(1.8))},
        ProfileCase{"WideGamutTable4096", RgbProfile(2, kWideGamutColorants, CurvTableOfGamma(4096, 2.2),
                                                     CurvTableOfGamma(4096, 2.2), CurvTableOfGamma(4096, 2.2))},
        ProfileCase{"RedAndGreenSwapped", RgbProfile(2, kSwapped, kSrgbPara, kSrgbPara, kSrgbPara)},
        ProfileCase{"Rec709Table", RgbProfile(2, kSrgbColorants, Rec709Table(), Rec709Table(), Rec709Table())},
        ProfileCase{"ShortTable", RgbProfile(2, kAdobeRgbColorants, CurvTableOfGamma(2, 1.0), CurvTableOfGamma(5, 2.0),
                                             CurvTableOfGamma(17, 3.0))},
        ProfileCase{"NoCurve", RgbProfile(2, kAdobeRgbColorants, CurvTable({}), CurvTable({}), CurvTable({}))},
        ProfileCase{"ParaType0", RgbProfile(4, kProPhotoColorants, Para(0, {1.8}), Para(0, {2.2}), Para(0, {2.6}))},
        ProfileCase{"ParaType1", RgbProfile(4, kAdobeRgbColorants, Para(1, {2.2, 1.1, -0.1}), Para(1, {2.0, 1.0, 0.0}),
                                            Para(1, {2.4, 1.2, -0.2}))},
        ProfileCase{"ParaType2", RgbProfile(4, kWideGamutColorants, Para(2, {2.0, 0.95, 0.05, 0.01}),
                                            Para(2, {2.2, 1.1, -0.1, 0.02}), Para(2, {1.8, 1.0, 0.0, 0.0}))},
        ProfileCase{"ParaType3LStar",
                    RgbProfile(4, kSrgbColorants, Para(3, {3.0, 1 / 1.16, 0.16 / 1.16, 1 / 9.033, 0.08}),
                               Para(3, {3.0, 1 / 1.16, 0.16 / 1.16, 1 / 9.033, 0.08}),
                               Para(3, {3.0, 1 / 1.16, 0.16 / 1.16, 1 / 9.033, 0.08}))},
        ProfileCase{"ParaType4", RgbProfile(4, kAdobeRgbColorants,
                                            Para(4, {2.4, 0.947867, 0.052133, 0.077399, 0.04045, 0.01, 0.005}),
                                            Para(4, {2.2, 0.9, 0.1, 0.1, 0.05, 0.0, 0.0}),
                                            Para(4, {2.0, 1.0, 0.0, 0.2, 0.1, -0.01, 0.01}))},
        ProfileCase{"CurveOfEachKind",
                    RgbProfile(2, kProPhotoColorants, CurvGamma(1.8), kSrgbPara, CurvTableOfGamma(1024, 2.2))},
        ProfileCase{"Version4WithChad",
                    RgbProfile(4, kAdobeRgbColorants, Para(0, {563.0 / 256.0}), Para(0, {563.0 / 256.0}),
                               Para(0, {563.0 / 256.0}), {{"chad", Sf32(kChadD65)}})},
        ProfileCase{"Version2MediaWhiteD65", Profile(2, "RGB ",
                                                     {{"wtpt", Xyz(0.9505, 1.0, 1.0891)},
                                                      {"rXYZ", Xyz(0.609741, 0.311111, 0.019470)},
                                                      {"gXYZ", Xyz(0.205276, 0.625671, 0.060867)},
                                                      {"bXYZ", Xyz(0.149185, 0.063217, 0.744568)},
                                                      {"rTRC", CurvGamma(2.2)},
                                                      {"gTRC", CurvGamma(2.2)},
                                                      {"bTRC", CurvGamma(2.2)}})},
        ProfileCase{"ScannerClass", Profile(2, "RGB ",
                                            {{"rXYZ", Xyz(0.609741, 0.311111, 0.019470)},
                                             {"gXYZ", Xyz(0.205276, 0.625671, 0.060867)},
                                             {"bXYZ", Xyz(0.149185, 0.063217, 0.744568)},
                                             {"rTRC", CurvGamma(1.0)},
                                             {"gTRC", CurvGamma(1.0)},
                                             {"bTRC", CurvGamma(1.0)}},
                                            "scnr")},
        ProfileCase{"GreyGamma22", GreyProfile(CurvGamma(2.2))},
        ProfileCase{"GreySrgbCurveVersion4", GreyProfile(kSrgbPara, 4)},
        ProfileCase{"GreyTable", GreyProfile(CurvTableOfGamma(256, 1.8))},
        ProfileCase{"GreyLinear", GreyProfile(CurvTable({}))}),
    [](const ::testing::TestParamInfo<ProfileCase>& param) { return std::string(param.param.name); });

// sRGB's colorants with green's X moved by `by` and blue's by as much the other way (the white kept).
Bytes SrgbWithGreenOff(double by) {
    double off[3][3] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            off[i][j] = kSrgbColorants[i][j];
        }
    }
    // Row 1 is green, row 2 blue, column 0 X. The change in a colour's X is `by` times its linear
    // green minus its linear blue, so greys stay put and pure green or pure blue moves furthest.
    off[1][0] += by;
    off[2][0] -= by;
    return RgbProfile(4, off, kSrgbPara, kSrgbPara, kSrgbPara);
}

class ShortCutAgreesWithLittleCms : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ShortCutAgreesWithLittleCms, OnSaturatedColoursAndGreys) {
    // A space the conversion leaves alone is one whose every grid colour Little CMS moves by at
    // most a level; any other has one it moves further.
    const Bytes& bytes = GetParam().profile;
    const std::optional<ColourSpace> space = ReadIccProfile(bytes.data(), bytes.size());
    ASSERT_TRUE(space.has_value());
    UniqueProfile input(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
    UniqueProfile srgb(cmsCreate_sRGBProfile());
    const bool grey = space->grey;
    // Set up as in the grid test above, but each colour is sent through on its own and compared
    // with itself, not with our conversion.
    cmsHTRANSFORM reference =
        cmsCreateTransform(input.get(), grey ? TYPE_GRAY_DBL : TYPE_RGB_DBL, srgb.get(), TYPE_RGB_DBL,
                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(reference, nullptr);
    int furthest = 0;
    for (int r : Levels()) {
        for (int g : grey ? std::vector<int>{r} : Levels()) {
            for (int b : grey ? std::vector<int>{r} : Levels()) {
                // For a grey space the transform reads only the first of the three values; the
                // other two are filled in but have no effect.
                const double in[3] = {r / 255.0, g / 255.0, b / 255.0};
                double out[3] = {};
                cmsDoTransform(reference, in, out, 1);
                const int stored[3] = {r, g, b};
                for (int k = 0; k < 3; ++k) {
                    // Rounded to a level before comparing, as a stored picture would be: a shift
                    // of 1.6 levels counts as 2 and is no longer close enough.
                    const auto level = static_cast<int>(std::lround(255.0 * std::clamp(out[k], 0.0, 1.0)));
                    furthest = std::max(furthest, std::abs(level - stored[k]));
                }
            }
        }
    }
    cmsDeleteTransform(reference);
    // An equality, so it fails both ways: when a space that moves a colour by two levels is left
    // alone, and when one that moves none by more than one is converted needlessly.
    EXPECT_EQ(ColourTransform(*space).Identity(), furthest <= 1) << "Little CMS moves a colour " << furthest;
}

// The cases stand on both sides of the limit. GreenOffByATenThousandth is the narrow one: its
// matrix hardly differs from sRGB's, yet pure green's red moves by more than a level.
INSTANTIATE_TEST_SUITE_P(
    ColourTransform, ShortCutAgreesWithLittleCms,
    ::testing::Values(ProfileCase{"SrgbVersion2Table", SrgbProfile(2)}, ProfileCase{"SrgbVersion4Para", SrgbProfile(4)},
                      ProfileCase{"GreySrgbCurve", GreyProfile(kSrgbPara, 4)},
                      ProfileCase{"GreenOffByTwoThousandths", SrgbWithGreenOff(0.002)},
                      ProfileCase{"GreenOffByATenThousandth", SrgbWithGreenOff(0.0001)},
                      ProfileCase{"SrgbColorantsGamma22",
                                  RgbProfile(2, kSrgbColorants, CurvGamma(2.2), CurvGamma(2.2), CurvGamma(2.2))},
                      ProfileCase{"AdobeRgb", AdobeRgbProfile(4)}),
    [](const ::testing::TestParamInfo<ProfileCase>& param) { return std::string(param.param.name); });

// Checks the converted value itself, where the test above only asks whether the space is converted
// at all. Pure green is used because, with blue at 0, the shifted colorants act on it in full.
TEST(ColourTransform, PureGreenOfASpaceSlightlyOffSrgbAsLittleCmsGivesIt) {
    for (double by : {0.002, 0.0001}) {
        const Bytes bytes = SrgbWithGreenOff(by);
        UniqueProfile input(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
        UniqueProfile srgb(cmsCreate_sRGBProfile());
        cmsHTRANSFORM reference =
            cmsCreateTransform(input.get(), TYPE_RGB_DBL, srgb.get(), TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC,
                               cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
        ASSERT_NE(reference, nullptr);
        const double green[3] = {0.0, 1.0, 0.0};
        double out[3] = {};
        cmsDoTransform(reference, green, out, 1);
        cmsDeleteTransform(reference);
        const std::optional<ColourSpace> space = ReadIccProfile(bytes.data(), bytes.size());
        ASSERT_TRUE(space.has_value());
        const ColourTransform ours(*space);
        // Even the smaller offset must not be taken for sRGB.
        EXPECT_FALSE(ours.Identity()) << by;
        // Convert takes and returns one colour as 0xRRGGBB, unlike Apply, which works on pixels
        // with alpha.
        const std::uint32_t got = ours.Convert(0x00FF00);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(static_cast<int>((got >> (16 - 8 * k)) & 0xFF),
                        static_cast<int>(std::lround(255.0 * std::clamp(out[k], 0.0, 1.0))), 1)
                << by << " channel " << k;
        }
    }
}

// AdobeRgbSpace is built without any profile bytes, so nothing else ties it to the real profile.
// Here Little CMS reads the profile and our side uses only the named space.
TEST(ColourTransform, AdobeRgbByNameIsAdobeRgbsProfile) {
    // The space camera files name in EXIF, against its profile through Little CMS.
    const Bytes bytes = AdobeRgbProfile(2);
    UniqueProfile input(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
    UniqueProfile srgb(cmsCreate_sRGBProfile());
    cmsHTRANSFORM reference = cmsCreateTransform(input.get(), TYPE_RGB_DBL, srgb.get(), TYPE_RGB_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(reference, nullptr);
    const ColourTransform ours(AdobeRgbSpace());
    for (int r : Levels()) {
        for (int g : Levels()) {
            // Four blues are enough beside the full range of red and green: 25 x 25 x 4 = 2500
            // colours, each a separate call into Little CMS.
            for (int b : {0, 64, 200, 255}) {
                const double in[3] = {r / 255.0, g / 255.0, b / 255.0};
                double out[3] = {};
                cmsDoTransform(reference, in, out, 1);
                const std::uint32_t got = ours.Convert(static_cast<std::uint32_t>((r << 16) | (g << 8) | b));
                for (int k = 0; k < 3; ++k) {
                    EXPECT_NEAR(static_cast<int>((got >> (16 - 8 * k)) & 0xFF),
                                static_cast<int>(std::lround(255.0 * std::clamp(out[k], 0.0, 1.0))), 1)
                        << r << "," << g << "," << b << " channel " << k;
                }
            }
        }
    }
    // Reached even after a mismatch, since the loop uses only EXPECT checks, which do not leave
    // the test.
    cmsDeleteTransform(reference);
}

} // namespace
} // namespace velmorant
