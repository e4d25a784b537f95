// The inverse tone curves against Little CMS's (native builds only): each curve written into a
// profile, read back by both, and turned round by both, agrees over the whole range of light.

#include "pictures/colour/IccProfile.h"
#include "pictures/colour/InverseCurve.h"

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

struct CurveCase {
    const char* name;
    Bytes curve;
};

class InvertsAsLittleCms : public ::testing::TestWithParam<CurveCase> {};

TEST_P(InvertsAsLittleCms, OverTheWholeRangeOfLight) {
    // The curve under test is the red one; green and blue are plain gammas, there because an RGB
    // profile needs all three.
    const Bytes profile = RgbProfile(4, kSrgbColorants, GetParam().curve, CurvGamma(2.2), CurvGamma(2.2));
    const std::optional<ColourSpace> space = ReadIccProfile(profile.data(), profile.size());
    ASSERT_TRUE(space.has_value());
    const InverseCurve ours(space->curves[0]);

    cmsHPROFILE opened = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    ASSERT_NE(opened, nullptr);
    // The curve read from the tag belongs to the opened profile: it must not be freed here and is
    // gone once the profile is closed.
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(opened, cmsSigRedTRCTag));
    ASSERT_NE(curve, nullptr);
    // Reversing makes a new curve, which the test owns and frees itself.
    cmsToneCurve* reversed = cmsReverseToneCurve(curve);
    ASSERT_NE(reversed, nullptr);
    // In 255ths: well within a level (the two differ only in rounding).
    double worst = 0.0, worstAt = 0.0;
    for (int i = 0; i <= 20000; ++i) {
        const float y = static_cast<float>(i) / 20000.0f;
        // Both results are clamped because an inverse may run outside 0 to 1, where there is no
        // stored value to compare.
        const double theirs = std::clamp(static_cast<double>(cmsEvalToneCurveFloat(reversed, y)), 0.0, 1.0);
        const double difference = 255.0 * std::fabs(theirs - std::clamp(ours.Stored(y), 0.0, 1.0));
        if (difference > worst) {
            worst = difference;
            worstAt = y;
        }
    }
    // The limit is a twentieth of an 8-bit level, about 0.0002 of the full range; the light of the
    // worst point is kept for the message.
    EXPECT_LE(worst, 0.05) << "at light " << worstAt;
    cmsFreeToneCurve(reversed);
    cmsCloseProfile(opened);
}

// Needs n of at least 2, since the last index is the divisor: with 256 entries, entry 255 is f(1).
// Clamping before the scaling keeps each entry within 16 bits.
std::vector<std::uint16_t> Sampled(std::size_t n, double (*f)(double)) {
    std::vector<std::uint16_t> t(n);
    for (std::size_t i = 0; i < n; ++i) {
        t[i] = static_cast<std::uint16_t>(std::lround(65535.0 * std::clamp(f(double(i) / double(n - 1)), 0.0, 1.0)));
    }
    return t;
}

// An empty table stands for the identity curve. TableFlatAtBothEnds is black up to 0.06 and white
// from 0.94. TableNotMonotone falls from 14000 to 12000, and other tables have flat steps, so one
// light can belong to several stored values; both inverses must then settle on the same one.
INSTANTIATE_TEST_SUITE_P(
    InverseCurve, InvertsAsLittleCms,
    ::testing::Values(
        CurveCase{"Gamma22", CurvGamma(2.2)}, CurveCase{"Gamma18", CurvGamma(1.8)}, CurveCase{"Linear", CurvTable({})},
        CurveCase{"ParaType0", Para(0, {2.6})}, CurveCase{"ParaType1", Para(1, {2.2, 1.1, -0.1})},
        CurveCase{"ParaType2", Para(2, {2.0, 0.95, 0.05, 0.01})},
        CurveCase{"ParaType3Srgb", Para(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045})},
        CurveCase{"ParaType3LStar", Para(3, {3.0, 1 / 1.16, 0.16 / 1.16, 1 / 9.033, 0.08})},
        CurveCase{"ParaType4", Para(4, {2.4, 0.947867, 0.052133, 0.077399, 0.04045, 0.01, 0.005})},
        CurveCase{"TableOfGamma", CurvTableOfGamma(1024, 2.2)}, CurveCase{"ShortTable", CurvTableOfGamma(5, 2.0)},
        CurveCase{
            "TableFlatAtBothEnds",
            CurvTable(Sampled(256, [](double x) { return std::pow(std::clamp((x - 0.06) / 0.88, 0.0, 1.0), 2.2); }))},
        CurveCase{"TableNotMonotone", CurvTable({0, 6000, 14000, 12000, 20000, 30000, 29000, 29000, 45000, 65535})},
        CurveCase{"TableFlatInTheMiddle", CurvTable({0, 10000, 30000, 30000, 30000, 50000, 65535})}),
    [](const ::testing::TestParamInfo<CurveCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace velmorant
