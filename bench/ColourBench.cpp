// 5. A photo with an embedded Adobe RGB profile loaded as the saver loads it, against the same file
// without one; and the file without a profile for an Adobe RGB display against an sRGB display.
#include "BenchSupport.h"

#include "core/fixtures/IccWriter.h"
#include "pictures/colour/DisplayProfile.h"
#include "pictures/colour/DisplayTarget.h"

#include <cstdio>

namespace velmorant::bench {

namespace {

// Load times of two loads, alternating which goes first; medians and the median of the per-round
// ratios (the first load's time over the second's).
void CompareLoads(const std::wstring& first, const PictureLoadOptions& firstOptions, const std::wstring& second,
                  const PictureLoadOptions& secondOptions, int rounds, const char* what, const char* firstName,
                  const char* secondName) {
    std::vector<double> one, two, ratios;
    for (int i = -1; i < rounds; ++i) { // the first round warms the caches and is not counted
        double t[2] = {};
        for (int k = 0; k < 2; ++k) {
            const bool isFirst = (i + k) % 2 == 0;
            const double start = Now();
            auto picture = LoadPicture(isFirst ? first : second, isFirst ? firstOptions : secondOptions);
            t[isFirst ? 0 : 1] = picture ? Now() - start : 0.0;
        }
        if (i >= 0 && t[0] > 0 && t[1] > 0) {
            one.push_back(t[0]);
            two.push_back(t[1]);
            ratios.push_back(t[0] / t[1]);
        }
    }
    std::printf("   %s: %s %.1f ms, %s %.1f ms: ratio %.3f (median of %zu rounds)\n", what, firstName, Median(one),
                secondName, Median(two), Median(ratios), ratios.size());
    std::fflush(stdout);
}

void CompareLoads(const std::wstring& tagged, const std::wstring& plain, const PictureLoadOptions& options, int rounds,
                  const char* what) {
    CompareLoads(tagged, options, plain, options, rounds, what, "with the profile", "without");
}

} // namespace

// A copy of the photo with an Adobe RGB profile, loaded against the photo itself.
void ColourFigures(const std::wstring& photo) {
    const std::wstring tagged = photo.substr(0, photo.size() - 4) + L"-adobe-rgb.jpg";
    std::printf("\n5. %ls with an embedded Adobe RGB profile, against the same file without one\n",
                NameOf(photo).c_str());
    if (!WriteWithProfile(photo, tagged, velmorant::icc::AdobeRgbProfile(4))) {
        std::printf("   could not write the tagged copy\n");
        return;
    }
    CompareLoads(tagged, photo, ScreenOptions(), 15, "as the saver loads it (the part that fits the screen)");
    CompareLoads(tagged, photo, PictureLoadOptions{}, 7, "kept whole");
    DeleteFileW(tagged.c_str());

    std::printf("   %ls without a profile for an Adobe RGB display, against the same for an sRGB display\n",
                NameOf(photo).c_str());
    const velmorant::icc::Bytes display = velmorant::icc::AdobeRgbProfile(2);
    PictureLoadOptions adobe = ScreenOptions();
    adobe.display = DisplayTarget::For(ReadDisplayProfile(display.data(), display.size()));
    if (adobe.display->IsSrgb()) {
        std::printf("   the Adobe RGB display profile did not read\n");
        return;
    }
    CompareLoads(photo, adobe, photo, ScreenOptions(), 15, "as the saver loads it", "Adobe RGB display",
                 "sRGB display");
    PictureLoadOptions whole;
    whole.display = adobe.display;
    CompareLoads(photo, whole, photo, PictureLoadOptions{}, 7, "kept whole", "Adobe RGB display", "sRGB display");
}

} // namespace velmorant::bench
