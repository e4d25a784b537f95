/*
 * Builds small ICC profiles in memory with the fixture writers, passes them to ReadIccProfile
 * through Read, and checks either the decoded colour space or the refusal, which is an empty
 * optional. Well-formed RGB and grey profiles check colorants and curves, and the parameterised
 * suite holds profiles that must give no colour space. The remaining tests work on the bytes of
 * finished profiles: cut short, patched at computed offsets, or followed by extra bytes, which
 * alone are accepted.
 */
#include "pictures/colour/IccProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "core/fixtures/IccWriter.h"

namespace velmorant {
namespace {

using namespace velmorant::icc;

std::optional<ColourSpace> Read(const Bytes& b) {
    return ReadIccProfile(b.data(), b.size());
}

TEST(IccProfile, ReadsTheColorantsAndCurvesOfAnRgbProfile) {
    // The red, green and blue curves use three encodings, a single gamma, a parametric function
    // and a table, so one profile exercises each way of reading a curve.
    const Bytes p = RgbProfile(4, kAdobeRgbColorants, CurvGamma(1.8), Para(4, {2.4, 0.9, 0.1, 0.08, 0.04, 0.0, 0.0}),
                               CurvTable({0, 1000, 65535}));
    const std::optional<ColourSpace> space = Read(p);
    ASSERT_TRUE(space.has_value());
    EXPECT_FALSE(space->grey);
    // The red colorant is the first column.
    EXPECT_NEAR(space->toXyz[0][0], 0.609741, 1e-4);
    // Rows are X, Y, Z and columns red, green, blue: [1][0] is red's Y and [2][2] is blue's Z.
    EXPECT_NEAR(space->toXyz[1][0], 0.311111, 1e-4);
    EXPECT_NEAR(space->toXyz[2][2], 0.744568, 1e-4);
    EXPECT_NEAR(space->curves[0].Linear(0.5), 0.287175, 1e-3); // 0.5 ^ 1.8
    EXPECT_EQ(space->curves[1].kind, ToneCurve::Kind::Parametric);
    EXPECT_EQ(space->curves[1].function, 4);
    EXPECT_NEAR(space->curves[1].Linear(0.02), 0.08 * 0.02, 1e-4);   // below d: the linear part
    // In a table of three entries, 0.25 falls at position 0.25 * 2 = 0.5, giving 0 + 0.5 * 1000 =
    // 500.
    EXPECT_NEAR(space->curves[2].Linear(0.25), 500 / 65535.0, 1e-6); // halfway between the first two entries
}

TEST(IccProfile, ReadsAGreyProfile) {
    const std::optional<ColourSpace> space = Read(GreyProfile(CurvGamma(2.2)));
    ASSERT_TRUE(space.has_value());
    EXPECT_TRUE(space->grey);
    EXPECT_NEAR(space->curves[0].Linear(0.5), 0.217638, 1e-3);
}

// GoogleTest uses name as the test's suffix, so it must be unique in the suite and hold only
// letters, digits and underscores.
struct RefusedCase {
    const char* name;
    Bytes profile;
};

class RefusesAProfile : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusesAProfile, SoThePictureShowsAsStored) {
    EXPECT_FALSE(Read(GetParam().profile).has_value());
}

// Works on its own copy; at() throws on an offset beyond the profile instead of writing outside
// it.
Bytes WithByte(Bytes b, std::size_t at, std::uint8_t v) {
    b.at(at) = v;
    return b;
}

// Starts from the full set of six tags and drops one, so the refusal can only come from the tag
// that is missing.
Bytes WithoutTag(const char* signature) {
    std::vector<Tag> tags{{"rXYZ", Xyz(0.6, 0.3, 0.02)}, {"gXYZ", Xyz(0.2, 0.6, 0.06)}, {"bXYZ", Xyz(0.15, 0.06, 0.74)},
                          {"rTRC", CurvGamma(2.2)},      {"gTRC", CurvGamma(2.2)},      {"bTRC", CurvGamma(2.2)}};
    std::erase_if(tags, [&](const Tag& t) { return t.signature == signature; });
    return Profile(2, "RGB ", tags);
}

// A lookup-table tag: what it holds does not matter, its presence does.
const Tag kA2B0{"A2B0", Bytes{'m', 'f', 't', '2', 0, 0, 0, 0, 3, 3, 2, 0}};

// NotAProfile spoils the header's file signature at byte 36, and VersionFive the major version at
// byte 8. UnknownParaFunction uses 5, one past the last function ICC defines;
// ParaShortOfItsParameters declares function 4, which takes seven parameters, and gives three.
INSTANTIATE_TEST_SUITE_P(
    IccProfile, RefusesAProfile,
    ::testing::Values(
        RefusedCase{"Cmyk", Profile(2, "CMYK", {kA2B0}, "prtr")},
        RefusedCase{"RgbWithALookupTable",
                    RgbProfile(2, kSrgbColorants, CurvGamma(2.2), CurvGamma(2.2), CurvGamma(2.2), {kA2B0})},
        RefusedCase{"DeviceLink", Profile(4, "RGB ", {{"rXYZ", Xyz(1, 0, 0)}}, "link")},
        RefusedCase{"LabConnectionSpace", LabConnectionProfile()}, RefusedCase{"NoBlueCurve", WithoutTag("bTRC")},
        RefusedCase{"NoGreenColorant", WithoutTag("gXYZ")},
        RefusedCase{"GreyWithoutCurve", Profile(2, "GRAY", {{"wtpt", Xyz(0.9642, 1, 0.8249)}})},
        RefusedCase{"NotAProfile", WithByte(AdobeRgbProfile(), 36, 'x')},
        RefusedCase{"VersionFive", WithByte(AdobeRgbProfile(), 8, 5)},
        RefusedCase{"UnknownParaFunction",
                    RgbProfile(4, kSrgbColorants, Para(5, {2.2, 1, 0, 0, 0, 0, 0, 0}), CurvGamma(2.2), CurvGamma(2.2))},
        RefusedCase{"ParaShortOfItsParameters",
                    RgbProfile(4, kSrgbColorants, Para(4, {2.2, 1, 0}), CurvGamma(2.2), CurvGamma(2.2))},
        RefusedCase{"CurveOfAnotherType", RgbProfile(2, kSrgbColorants, Xyz(1, 1, 1), CurvGamma(2.2), CurvGamma(2.2))},
        RefusedCase{"ColorantOfAnotherType", Profile(2, "RGB ",
                                                     {{"rXYZ", CurvGamma(1.0)},
                                                      {"gXYZ", Xyz(0.2, 0.6, 0.06)},
                                                      {"bXYZ", Xyz(0.15, 0.06, 0.74)},
                                                      {"rTRC", CurvGamma(2.2)},
                                                      {"gTRC", CurvGamma(2.2)},
                                                      {"bTRC", CurvGamma(2.2)}})},
        RefusedCase{"ZeroGamma", RgbProfile(2, kSrgbColorants, CurvGamma(0.0), CurvGamma(2.2), CurvGamma(2.2))},
        RefusedCase{"Empty", Bytes{}}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

TEST(IccProfile, AProfileCutAnywhereIsRefusedWithoutReadingPastIt) {
    // Under the sanitizers: every cut of a profile is read within its bytes, and refused, since the
    // size it declares is not there.
    for (const Bytes& whole : {AdobeRgbProfile(4), SrgbProfile(2), GreyProfile(CurvTableOfGamma(64, 2.2))}) {
        for (std::size_t n = 0; n < whole.size(); ++n) {
            // A vector of exactly n bytes lets the address sanitizer catch a read of byte n; a
            // shorter length passed with the whole buffer would hide it.
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_FALSE(ReadIccProfile(cut.data(), cut.size()).has_value()) << n;
        }
        // Shows that the refusals above come from the cuts and not from the profile itself.
        EXPECT_TRUE(Read(whole).has_value());
    }
}

TEST(IccProfile, ATagOutsideTheProfileOrACurveLongerThanItsTagIsRefused) {
    Bytes outside = AdobeRgbProfile();
    outside[128 + 4 + 12 + 7] = 0xF0; // the second tag's offset, far past the end
    EXPECT_FALSE(Read(outside).has_value());

    Bytes longCurve = RgbProfile(2, kSrgbColorants, CurvTable({0, 30000, 65535}), CurvGamma(2.2), CurvGamma(2.2));
    // The tag table follows the 128-byte header and a 4-byte count, with 12 bytes an entry, so
    // four entries come before this one. It relies on the order in which the fixture writes its
    // tags.
    const std::size_t rTrc = 128 + 4 + 12 * 4; // the fifth entry, rTRC
    // An entry holds its big-endian offset in bytes 4 to 7; the low two are enough while the tag
    // starts below 65536.
    const std::size_t at = (std::size_t{longCurve[rTrc + 6]} << 8) | longCurve[rTrc + 7];
    // The count is big-endian in bytes 8 to 11 of a curve, so this changes 3 to 200: 400 bytes of
    // entries claimed where 6 are present.
    longCurve[at + 11] = 200; // a count of 200 entries in a tag of 3
    EXPECT_FALSE(Read(longCurve).has_value());
}

TEST(IccProfile, BytesAfterTheDeclaredSizeAreNotThePofilesOwn) {
    Bytes padded = AdobeRgbProfile();
    // The size in the header stays as it was, so the buffer is now longer than the profile, the
    // reverse of a cut.
    padded.resize(padded.size() + 100, 0xEE);
    EXPECT_TRUE(Read(padded).has_value());
}

} // namespace
} // namespace velmorant
