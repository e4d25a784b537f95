// Which frames a profile fits, against Little CMS (native builds only): it makes a transform for
// a profile on data of the profile's own channels and refuses one for a grey profile on RGB data
// or an RGB profile on grey data, exactly where ProfileFitsChannels says no.

#include "pictures/colour/EmbeddedProfile.h"
#include "pictures/colour/IccProfile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <memory>
#include "core/fixtures/IccWriter.h"

namespace velmorant {
namespace {

using namespace velmorant::icc;

TEST(EmbeddedProfile, AProfileFitsTheFramesLittleCmsTransforms) {
    struct Closer {
        void operator()(void* p) const { cmsCloseProfile(p); }
    };
    cmsSetLogErrorHandler([](cmsContext, cmsUInt32Number, const char*) {}); // the refusals are expected
    const std::unique_ptr<void, Closer> srgb(cmsCreate_sRGBProfile());
    for (const Bytes& bytes : {AdobeRgbProfile(2), GreyProfile(CurvGamma(2.2)), GreyProfile(SrgbPara(), 4)}) {
        const std::optional<ColourSpace> space = ReadIccProfile(bytes.data(), bytes.size());
        ASSERT_TRUE(space.has_value());
        const std::unique_ptr<void, Closer> input(
            cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
        for (const int channels : {1, 3}) {
            cmsHTRANSFORM t = cmsCreateTransform(input.get(), channels == 1 ? TYPE_GRAY_8 : TYPE_RGB_8, srgb.get(),
                                                 TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
            EXPECT_EQ(t != nullptr, ProfileFitsChannels(*space, channels)) << space->grey << " on " << channels;
            if (t != nullptr) {
                cmsDeleteTransform(t);
            }
        }
    }
    cmsSetLogErrorHandler(nullptr);
}

} // namespace
} // namespace velmorant
