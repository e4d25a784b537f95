/*
 * Checks which monitor profiles can serve as a space to convert colours into, and which are turned
 * down so that the display counts as sRGB. Two tables of profiles built in memory hold the
 * accepted and the refused ones. Two further tests compare the same bytes read as a picture's
 * profile and as a display's, and fix the size limit.
 */
#include "pictures/colour/DisplayProfile.h"

#include "pictures/colour/EmbeddedProfile.h"
#include "pictures/colour/IccProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "core/fixtures/IccWriter.h"

namespace velmorant {
namespace {

using namespace velmorant::icc;

std::optional<ColourSpace> Read(const Bytes& b) {
    return ReadDisplayProfile(b.data(), b.size());
}

struct DisplayCase {
    const char* name;
    Bytes profile;
};

class ReadsADisplayProfile : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(ReadsADisplayProfile, AsASpaceToConvertInto) {
    const std::optional<ColourSpace> space = Read(GetParam().profile);
    ASSERT_TRUE(space.has_value());
    // A display space has three channels; the grey profile in the second table is refused.
    EXPECT_FALSE(space->grey);
}

Bytes FlatEnds() {
    return CurvTableOf(256, [](double x) { return std::pow((x - 0.05) / 0.9, 2.2); });
}

// TableTurningBack dips from 20000 to 15000 but still climbs from 0 to 65535 overall, and it is
// accepted. FallingTable in the second table runs from 65535 down to 0 and is not.
INSTANTIATE_TEST_SUITE_P(
    DisplayProfile, ReadsADisplayProfile,
    ::testing::Values(
        DisplayCase{"AdobeRgb", AdobeRgbProfile(2)}, DisplayCase{"Srgb", SrgbProfile(4)},
        DisplayCase{"DisplayP3", RgbProfile(4, kDisplayP3Colorants, SrgbPara(), SrgbPara(), SrgbPara())},
        DisplayCase{"LStar", RgbProfile(4, kSrgbColorants, LStarPara(), LStarPara(), LStarPara())},
        DisplayCase{"TableFlatAtTheEnds", RgbProfile(2, kSrgbColorants, FlatEnds(), FlatEnds(), FlatEnds())},
        DisplayCase{"TableTurningBack", RgbProfile(2, kSrgbColorants, CurvTable({0, 20000, 15000, 40000, 65535}),
                                                   CurvGamma(2.2), CurvGamma(2.2))}),
    [](const ::testing::TestParamInfo<DisplayCase>& param) { return std::string(param.param.name); });

class TreatsTheDisplayAsSrgb : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(TreatsTheDisplayAsSrgb, ForAProfileItCannotTarget) {
    EXPECT_FALSE(Read(GetParam().profile).has_value());
}

// A lookup-table tag: what it holds does not matter, its presence does.
Tag LookupTable(const char* signature) {
    return Tag{signature, Bytes{'m', 'f', 't', '2', 0, 0, 0, 0, 3, 3, 2, 0}};
}

// Takes its own copy, so shortening it leaves the caller's profile whole.
Bytes Cut(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

// The first two rows are equal, so the determinant is 0 and the matrix has no inverse. Converting
// into a display needs that inverse.
const double kSingular[3][3] = {{0.4, 0.2, 0.02}, {0.4, 0.2, 0.02}, {0.15, 0.06, 0.7}};

// Converting into the display also runs each curve backwards, which a flat one does not allow.
// FlatTable gives 30000 throughout; ParaWithoutSlope has a = 0 and b = 1, so every input from
// 0.04045 up gives 1. A lookup table in either direction is refused even though usable colorants
// and curves stand beside it.
INSTANTIATE_TEST_SUITE_P(
    DisplayProfile, TreatsTheDisplayAsSrgb,
    ::testing::Values(
        DisplayCase{"Grey", GreyProfile(CurvGamma(2.2))},
        DisplayCase{"Cmyk", Profile(2, "CMYK", {LookupTable("A2B0"), LookupTable("B2A0")}, "prtr")},
        DisplayCase{"LookupTableIntoTheDisplay", RgbProfile(2, kAdobeRgbColorants, CurvGamma(2.2), CurvGamma(2.2),
                                                            CurvGamma(2.2), {LookupTable("B2A0")})},
        DisplayCase{"FloatLookupTableIntoTheDisplay", RgbProfile(4, kAdobeRgbColorants, CurvGamma(2.2), CurvGamma(2.2),
                                                                 CurvGamma(2.2), {LookupTable("B2D1")})},
        DisplayCase{"LookupTableOutOfTheDisplay", RgbProfile(2, kAdobeRgbColorants, CurvGamma(2.2), CurvGamma(2.2),
                                                             CurvGamma(2.2), {LookupTable("A2B0")})},
        DisplayCase{"LabConnectionSpace", LabConnectionProfile()},
        DisplayCase{"ColorantsWithoutInverse",
                    RgbProfile(2, kSingular, CurvGamma(2.2), CurvGamma(2.2), CurvGamma(2.2))},
        DisplayCase{"FallingTable",
                    RgbProfile(2, kSrgbColorants, CurvTable({65535, 30000, 0}), CurvGamma(2.2), CurvGamma(2.2))},
        DisplayCase{"FlatTable",
                    RgbProfile(2, kSrgbColorants, CurvGamma(2.2), CurvTable({30000, 30000}), CurvGamma(2.2))},
        DisplayCase{"ParaWithoutSlope", RgbProfile(4, kSrgbColorants, CurvGamma(2.2), CurvGamma(2.2),
                                                   Para(3, {2.4, 0.0, 1.0, 1 / 12.92, 0.04045}))},
        DisplayCase{"CutShort", Cut(AdobeRgbProfile(2), 200)}, DisplayCase{"Empty", Bytes{}}),
    [](const ::testing::TestParamInfo<DisplayCase>& param) { return std::string(param.param.name); });

TEST(DisplayProfile, ALookupTableIntoTheSpaceMattersOnlyForADisplay) {
    // A picture's profile is read for converting out of it: a B2A0 tag leaves its matrix in use.
    const Bytes p =
        RgbProfile(2, kAdobeRgbColorants, CurvGamma(2.2), CurvGamma(2.2), CurvGamma(2.2), {LookupTable("B2A0")});
    EXPECT_TRUE(ReadIccProfile(p.data(), p.size()).has_value());
    // The same bytes as above: only the intended use makes the difference.
    EXPECT_FALSE(ReadIccProfile(p.data(), p.size(), ProfileUse::Display).has_value());
}

// The limit is inclusive: kMaxProfileBytes is still read, one byte more is not. The added zeros
// follow a valid profile, so the refusal comes from the size and not from damaged content.
TEST(DisplayProfile, AFileLargerThanTheCapIsNotRead) {
    Bytes big = AdobeRgbProfile(2);
    // Shows first that the profile is readable at its own size, so that the later refusal can be
    // put down to the padding.
    EXPECT_TRUE(Read(big).has_value());
    big.resize(kMaxProfileBytes + 1, 0); // the profile, followed by bytes that are not its own
    EXPECT_FALSE(ReadDisplayProfile(big.data(), big.size()).has_value());
    big.resize(kMaxProfileBytes);
    EXPECT_TRUE(ReadDisplayProfile(big.data(), big.size()).has_value());
}

} // namespace
} // namespace velmorant
