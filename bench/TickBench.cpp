// 1. One whole saver tick with the picture decoded ahead (WM_TIMER to the picture painted on the
// screen), against decoding it alone and one plain repaint of the screen.
#include "BenchSupport.h"

#include "settings/PictureSlot.h"
#include "settings/RegistrySettingsStore.h"

#include <cstdio>

namespace velmorant::bench {

namespace {

// The tick and the repaint end alike: once the message queue is empty (where Wine sends the
// windows' surfaces to the X server) and a round trip to the display has come back.
void OnTheScreen(HDC screen) {
    Pump();
    Flushed(screen);
}

// Medians of the times, and of the ratios within each round (a tick against the decode and the
// repaint beside it), which the machine's drift between rounds leaves alone.
struct Figures {
    double decode = 0;
    double tick = 0;
    double paint = 0;
    double tickPerDecode = 0;
    double tickPerPaint = 0;
    std::size_t rounds = 0;
};

Figures Measure(const std::wstring& file, int iterations) {
    RegistrySettingsStore store(HKEY_CURRENT_USER, kBenchBase);
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchBase);
    // The timer runs as in a show, its interval (a minute) longer than any round here, so that it
    // never ticks by itself and every tick holds and restarts it as the saver's do; every slot is
    // filled, the odd ones with the file and the even ones with a copy of it, so every tick reads
    // one slot and puts up another file than the one up: the one decoded ahead while the last was
    // up (the picture up itself is never decoded again).
    const std::wstring copy = file + L".copy" + file.substr(file.find_last_of(L'.'));
    if (!CopyFileW(file.c_str(), copy.c_str(), FALSE)) {
        return Figures{};
    }
    (void)store.SaveSetting(kSpeedSection, kSpeedKey, L"60000");
    for (const PictureSlot& slot : kPictureSlots) {
        (void)store.SaveSetting(kPicturePathSection, slot.key, slot.number % 2 ? file : copy);
    }
    ParkPointerAtOrigin();
    frmScreenSaver saver(store);
    Figures f;
    if (!saver.Show()) {
        return f;
    }
    const PictureLoadOptions options = SaverOptions(saver.hwnd());
    HDC screen = GetDC(nullptr);
    std::vector<double> decodes, ticks, paints, perDecode, perPaint;
    auto aheadDone = [&] { return saver.AheadSettled(); };
    // Alternate the three, after one of each to warm the file cache and the decoders; the worker
    // is idle during each (its decode ahead is done first), so they never share the processor.
    for (int i = -1; i < iterations; ++i) {
        if (!PumpUntil(saver, aheadDone, 120000)) {
            break;
        }
        const double t0 = Now();
        auto picture = LoadPicture(file, options);
        const double t1 = Now();
        picture = Picture{};
        // The saver's window thread never decodes: a tick right after this decode would pay for
        // its aftermath (seen here as ticks 2 to 3 times longer for the large files).
        PumpUntil(
            saver, [] { return false; }, 300);

        if (!PumpUntil(saver, aheadDone, 120000)) {
            break;
        }
        const double t2 = Now();
        SendMessageW(saver.hwnd(), WM_TIMER, frmScreenSaver::kTimer1, 0);
        if (!PumpUntil(
                saver, [&] { return !saver.LoadInFlight(); }, 120000)) {
            break;
        }
        RedrawWindow(saver.hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        OnTheScreen(screen);
        const double t3 = Now();

        if (!PumpUntil(saver, aheadDone, 120000)) {
            break;
        }
        const double t4 = Now();
        RedrawWindow(saver.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        OnTheScreen(screen);
        const double t5 = Now();
        if (i >= 0) {
            decodes.push_back(t1 - t0);
            ticks.push_back(t3 - t2);
            paints.push_back(t5 - t4);
            perDecode.push_back((t3 - t2) / (t1 - t0));
            perPaint.push_back((t3 - t2) / (t5 - t4));
        }
    }
    ReleaseDC(nullptr, screen);
    if (!saver.IsLoaded()) {
        std::printf("the saver ended during the run (a key press or the pointer moved)\n");
        DeleteFileW(copy.c_str());
        return Figures{};
    }
    saver.Unload();
    Pump();
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchBase);
    DeleteFileW(copy.c_str());
    f.decode = Median(decodes);
    f.tick = Median(ticks);
    f.paint = Median(paints);
    f.tickPerDecode = Median(perDecode);
    f.tickPerPaint = Median(perPaint);
    f.rounds = perPaint.size();
    return f;
}

} // namespace

void TickFigures(const std::vector<std::wstring>& files) {
    std::printf("\n1. a tick with the picture decoded ahead, against its decode and one repaint of the screen "
                "(medians; the ratios within each round)\n");
    std::printf("%-40s %11s %11s %11s %12s %12s %7s\n", "picture", "decode", "tick", "paint", "tick/decode",
                "tick/paint", "rounds");
    for (const std::wstring& file : files) {
        auto probe = LoadPicture(file);
        if (!probe) {
            std::printf("%ls: does not load (error %d)\n", file.c_str(), probe.error().number);
            continue;
        }
        const long long pixels = static_cast<long long>(probe->NaturalWidth()) * probe->NaturalHeight();
        probe = Picture{};
        const int iterations = pixels > 50'000'000 ? 9 : pixels > 4'000'000 ? 25 : 51;
        const Figures f = Measure(file, iterations);
        std::printf("%-40ls %8.2f ms %8.2f ms %8.2f ms %12.4f %12.2f %7zu\n", NameOf(file).c_str(), f.decode, f.tick,
                    f.paint, f.tickPerDecode, f.tickPerPaint, f.rounds);
        std::fflush(stdout);
    }
}

} // namespace velmorant::bench
