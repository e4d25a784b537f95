// The display target's tables per channel and its fine foot, for the displays calibration makes:
// three curves of one kind and one length that differ only in their gamma are three curves, each
// channel encoded by its own; and a curve whose coarse foot is off by more than half a level, if
// less than a whole one and a half, still has a fine foot.
#include "pictures/colour/DisplayTarget.h"

#include "pictures/colour/DisplayProfile.h"

#include <gtest/gtest.h>

#include "core/fixtures/DisplayTargetOf.h"
#include "core/fixtures/IccWriter.h"

namespace velmorant {
namespace {

using namespace velmorant::icc;
using velmorant::testing::TargetOf;

// Channel c's level for the step of light `step`, above the foot, where tables with a fine foot and
// without one have an entry per step alike.
int Level(const DisplayTarget& t, int c, int step) {
    using T = DisplayTarget;
    return t.Encode(c)[t.FineFoot() ? T::kFootSteps * T::kFine + (step - T::kFootSteps) : step];
}

// Whether channel c of `t` encodes every step above the foot as channel 0 of `other` does.
bool EncodesAlike(const DisplayTarget& t, int c, const DisplayTarget& other) {
    for (int step = DisplayTarget::kFootSteps; step <= DisplayTarget::kSteps; ++step) {
        if (Level(t, c, step) != Level(other, 0, step)) {
            return false;
        }
    }
    return true;
}

struct CurveKindCase {
    const char* name;
    Bytes (*curve)(double gamma);
};

const CurveKindCase kCurveKinds[] = {
    {"a gamma each", [](double gamma) { return CurvGamma(gamma); }},
    {"a table of 256 entries each", [](double gamma) { return CurvTableOfGamma(256, gamma); }},
    {"a parametric curve each", [](double gamma) { return Para(0, {gamma}); }},
};

TEST(DisplayTargetCurves, ThreeCurvesOfOneKindAndLengthWithOtherGammasEncodeEachChannelByItsOwn) {
    constexpr double kGammas[3] = {1.8, 2.2, 2.6};
    for (const CurveKindCase& c : kCurveKinds) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<const DisplayTarget> three =
            TargetOf(RgbProfile(2, kAdobeRgbColorants, c.curve(kGammas[0]), c.curve(kGammas[1]), c.curve(kGammas[2])));
        ASSERT_FALSE(three->IsSrgb());
        for (int channel = 0; channel < 3; ++channel) {
            SCOPED_TRACE(channel);
            // The same curve on all three channels of another display.
            const Bytes curve = c.curve(kGammas[channel]);
            const std::shared_ptr<const DisplayTarget> one =
                TargetOf(RgbProfile(2, kAdobeRgbColorants, curve, curve, curve));
            EXPECT_TRUE(EncodesAlike(*three, channel, *one)) << "the channel is not encoded by its own curve";
        }
        // Alike curves still share one table.
        const Bytes curve = c.curve(kGammas[1]);
        const std::shared_ptr<const DisplayTarget> same =
            TargetOf(RgbProfile(2, kAdobeRgbColorants, curve, curve, curve));
        EXPECT_EQ(same->Encode(1), same->Encode(0));
        EXPECT_EQ(same->Encode(2), same->Encode(0));
    }
}

TEST(DisplayTargetCurves, ACoarseFootOffByMoreThanHalfALevelHasAFineOne) {
    // A pure power of 1.8: the middle of the darkest step of light is 0.79 levels, where black is 0.
    EXPECT_TRUE(
        TargetOf(RgbProfile(2, kAdobeRgbColorants, CurvGamma(1.8), CurvGamma(1.8), CurvGamma(1.8)))->FineFoot());
    // Of 1.5: 0.25 levels, within half a level.
    EXPECT_FALSE(
        TargetOf(RgbProfile(2, kAdobeRgbColorants, CurvGamma(1.5), CurvGamma(1.5), CurvGamma(1.5)))->FineFoot());
}

} // namespace
} // namespace velmorant
