// 6. A still picture: one picture alone in slot 1 at speed 500, the saver process's processor time
// over 8 s once the picture is up, against the empty saver's, as a share of one core.
#include "BenchSupport.h"

#include "settings/RegistrySettingsStore.h"

#include <cstdio>

namespace velmorant::bench {

namespace {

// The processor time this process has used so far, in milliseconds (all threads).
double ProcessCpuMs() {
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) {
        return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

// Processor milliseconds a saver child spends in `seconds` with `file` alone in slot 1 (none: the
// empty store) at speed 500; negative on failure.
double CpuOfStill(const std::wstring& file, int seconds) {
    PrepareStore(file, L"500");
    ParkPointerAtOrigin();
    UniqueHandle child = StartChild(L"--cpu-child " + std::to_wstring(seconds));
    if (!child) {
        return -1;
    }
    WaitForSingleObject(child.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.get(), &code);
    return static_cast<double>(static_cast<int>(code));
}

} // namespace

// A saver on the bench store, running on its own timer.
// Once its first picture is up and nothing is left to decode ahead (an empty store: once its
// first tick has passed), it counts the processor time of the next `seconds`; the exit code is
// that time in milliseconds.
int CpuChild(int seconds) {
    RegistrySettingsStore store(HKEY_CURRENT_USER, kBenchBase);
    static frmScreenSaver* saver = new frmScreenSaver(store); // lives until the process is gone
    if (!saver->Show()) {
        return -2;
    }
    const double started = Now();
    const bool picture = saver->AheadPath() != nullptr;
    const bool settled = PumpUntil(
        *saver,
        [&] {
            return picture ? saver->Picture1().Visible() && saver->AheadSettled() && !saver->LoadInFlight()
                           : Now() - started > 1000;
        },
        60000);
    if (!settled) {
        return -3;
    }
    const double cpu0 = ProcessCpuMs();
    PumpUntil(
        *saver, [] { return false; }, seconds * 1000.0);
    const double cpu = ProcessCpuMs() - cpu0;
    if (!saver->IsLoaded()) {
        return -4;
    }
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(cpu));
    return static_cast<int>(cpu);
}

void StillFigures(const std::wstring& photo) {
    std::printf("\n6. a still picture: %ls alone in slot 1 at speed 500, processor time over 8 s once it is up, "
                "against the empty saver (medians of 3)\n",
                NameOf(photo).c_str());
    std::fflush(stdout);
    std::vector<double> still, none;
    for (int i = 0; i < 3; ++i) {
        still.push_back(CpuOfStill(photo, 8));
        none.push_back(CpuOfStill(L"", 8));
    }
    std::printf("   one slot %.0f ms, empty %.0f ms: %.1f %% of one core more than the empty saver\n", Median(still),
                Median(none), (Median(still) - Median(none)) / 80.0);
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchBase);
}

int StillOnly(const std::wstring& picture) {
    std::vector<double> still, empty;
    for (int i = 0; i < 3; ++i) {
        still.push_back(CpuOfStill(picture, 8));
        empty.push_back(CpuOfStill(L"", 8));
    }
    std::printf("one slot %.0f ms, empty %.0f ms of processor time in 8 s: %.1f %% of a core more\n", Median(still),
                Median(empty), (Median(still) - Median(empty)) / 80.0);
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchBase);
    return 0;
}

} // namespace velmorant::bench
