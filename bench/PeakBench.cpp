// 4. The peak working set of a process loading each picture as the saver does, against a process
// holding a bare window and one screen of pixels.
#include "BenchSupport.h"

#include "platform/Handles.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>

namespace velmorant::bench {

namespace {

PROCESS_MEMORY_COUNTERS_EX Memory() {
    PROCESS_MEMORY_COUNTERS_EX m{};
    m.cb = sizeof(m);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof(m));
    return m;
}

double Mb(SIZE_T bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// The process's peak working set in KB, as its exit code (0 on failure).
int PeakKb() {
    return static_cast<int>(Memory().PeakWorkingSetSize / 1024);
}

} // namespace

// The exit code is the peak working set in KB.
int Peak(const std::wstring& file) {
    auto picture = LoadPicture(file, ScreenOptions());
    if (!picture) {
        std::printf("  load failed: error %d\n", picture.error().number);
        return 0;
    }
    BITMAP bm{};
    GetObjectW(picture->Bitmap(), sizeof(bm), &bm);
    const PROCESS_MEMORY_COUNTERS_EX after = Memory();
    std::printf("  %d x %d: ours, the pixels held for the screen: %ld x %ld (%.1f MB); peak working set %.1f MB\n",
                picture->NaturalWidth(), picture->NaturalHeight(), bm.bmWidth, bm.bmHeight,
                static_cast<double>(bm.bmWidth) * bm.bmHeight * 4 / (1024.0 * 1024.0), Mb(after.PeakWorkingSetSize));
    return PeakKb();
}

// A bare window and one screen of 32-bit pixels, touched; the exit code is the peak working set in KB.
int Bare() {
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    UniqueHwnd window = ScreenPopup(L"Velmorant.Bench.Bare", WS_EX_TOOLWINDOW);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), sw, -sh, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    UniqueBitmap screen(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!window || !screen || !bits) {
        return 0;
    }
    std::fill_n(static_cast<std::uint32_t*>(bits), static_cast<std::size_t>(sw) * sh, 0x00336699u);
    return PeakKb();
}

void PeakFigures(const std::vector<std::wstring>& files) {
    std::printf("\n4. peak working set loading each picture as the saver does, against a bare window and one screen\n");
    std::fflush(stdout);
    const double bare = RunChild(L"--bare") / 1024.0;
    std::printf("   bare window plus one screen: %.1f MB\n", bare);
    for (const std::wstring& file : files) {
        std::printf("%ls\n", NameOf(file).c_str());
        std::fflush(stdout);
        const double peak = RunChild(L"--peak \"" + file + L"\"") / 1024.0;
        std::printf("   peak %.1f MB: %.1f x the bare window; the decoder's share beyond it and ours %.1f MB\n", peak,
                    bare > 0 ? peak / bare : 0.0, peak - bare);
        std::fflush(stdout);
    }
}

} // namespace velmorant::bench
