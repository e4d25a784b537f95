// velmorant_bench: what the saver costs next to the decode it cannot avoid, all as ratios of
// figures taken in the same run, interleaved over several repetitions.
//
//   velmorant_bench.exe [--ticks-only] [picture ...]
//   velmorant_bench.exe --colour                (item 5 alone)
//   velmorant_bench.exe --still-only picture    (item 6 alone, for that picture)
//
// By default it makes its own pictures in %TEMP% (640 x 480 JPEG, 24-megapixel baseline JPEG,
// a PNG of about 20 MB, 12000 x 9000 baseline JPEG); pictures named on the command line are
// measured as well (a 24-megapixel progressive JPEG, say, made with ImageMagick:
// convert -size 6000x4000 plasma: -interlace JPEG p.jpg). It prints:
//
// 1. for each picture: the decode alone (through the loader, with the saver's options), one whole
//    tick of the real saver window with that picture decoded ahead (WM_TIMER to the picture
//    painted on the screen), and one plain repaint of the screen measured to the same end (the
//    pixels sent to the X server and a round trip back); tick / decode and tick / paint, each the
//    median of the ratios within a round;
// 2. input to exit: a key posted to a saver in its own process during the decode of the largest
//    picture, against the same while idle (an empty store), up to the process being gone;
// 3. start to black: a saver process started with the largest picture in slot 1, against an empty
//    store, up to its black window painted;
// 4. the peak working set of a process loading each picture as the saver does, against a process
//    holding a bare window and one screen of pixels;
// 5. the colour conversion: the 24-megapixel JPEG with an embedded Adobe RGB profile loaded as the
//    saver loads it, against the same file without the profile, and the same two kept whole; and the
//    file without a profile loaded for an Adobe RGB display (every pixel converted into it) against
//    the same load for an sRGB display.
// 6. a still picture: the 24-megapixel JPEG alone in slot 1 at speed 500, the saver process's
//    processor time over 8 s once the picture is up, against the empty saver's (as a share of one
//    core).
//
// The savers read their slots from a settings key of their own (HKCU\Software\Velmorant Bench), so
// a user's settings are never touched. Each section is a file of its own (BenchSupport.h).

#include "BenchSupport.h"
#include "platform/Handles.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace velmorant;
using namespace velmorant::bench;

int wmain(int argc, wchar_t** argv) {
    ComApartment com;
    SetProcessDPIAware();
    if (argc == 3 && std::wstring(argv[1]) == L"--peak") {
        return Peak(argv[2]);
    }
    if (argc == 2 && std::wstring(argv[1]) == L"--bare") {
        return Bare();
    }
    if (argc == 2 && std::wstring(argv[1]) == L"--colour") { // item 5 alone
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        const std::wstring photo = std::wstring(temp) + L"velmorant-bench-6000x4000.jpg";
        if (!WriteTestJpeg(photo, 6000, 4000)) {
            std::printf("could not write the test picture\n");
            return 1;
        }
        ColourFigures(photo);
        DeleteFileW(photo.c_str());
        return 0;
    }
    if (argc == 3 && std::wstring(argv[1]) == L"--saver-child") {
        return SaverChild(argv[2], false);
    }
    if (argc == 3 && std::wstring(argv[1]) == L"--black-child") {
        return SaverChild(argv[2], true);
    }
    if (argc == 3 && std::wstring(argv[1]) == L"--cpu-child") {
        return CpuChild(std::stoi(argv[2]));
    }
    if (argc == 3 && std::wstring(argv[1]) == L"--still-only") {
        return StillOnly(argv[2]);
    }

    // --ticks-only: section 1 alone.
    const bool ticksOnly = argc > 1 && std::wstring(argv[1]) == L"--ticks-only";
    std::vector<std::wstring> files;
    std::vector<std::wstring> made;
    {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        const std::wstring small = std::wstring(temp) + L"velmorant-bench-640x480.jpg";
        const std::wstring large = std::wstring(temp) + L"velmorant-bench-6000x4000.jpg";
        const std::wstring png = std::wstring(temp) + L"velmorant-bench-noise-2600x2600.png";
        const std::wstring huge = std::wstring(temp) + L"velmorant-bench-12000x9000.jpg";
        std::printf("making test pictures in %ls ...\n", temp);
        std::fflush(stdout);
        if (!WriteTestJpeg(small, 640, 480) || !WriteTestJpeg(large, 6000, 4000) || !WriteNoisePng(png, 2600, 2600) ||
            !WriteTestJpeg(huge, 12000, 9000)) {
            std::printf("could not write the test pictures\n");
            return 1;
        }
        made = {small, large, png, huge};
        files = {small, large, png};
        for (int i = ticksOnly ? 2 : 1; i < argc; ++i) {
            files.push_back(argv[i]);
        }
        files.push_back(huge);
    }

    TickFigures(files);

    if (ticksOnly) {
        for (const std::wstring& file : made) {
            DeleteFileW(file.c_str());
        }
        return 0;
    }

    const std::wstring& largest = made.back();
    int n = 0;
    InputToExitFigures(largest, n);

    StartToBlackFigures(largest, n);
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchBase);

    PeakFigures(files);

    ColourFigures(made[1]);
    StillFigures(made[1]);

    for (const std::wstring& file : made) {
        DeleteFileW(file.c_str());
    }
    return 0;
}
