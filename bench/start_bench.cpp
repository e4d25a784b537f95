// start_bench: how long velmorant.scr takes to put its window on the screen, next to a bare window
// built the same way (bare_window.exe), started alternately so that both meet the same machine; for
// "/c" also next to bare_dialog.exe, the same captioned window holding plain system controls in
// the places of the setup dialog's own.
//
//   start_bench.exe [rounds] [path\to\velmorant.scr]
//
// For "/c" it times from CreateProcess until the setup dialog is visible, for "/s" until the
// saver's black window is; each window is then closed with WM_CLOSE and its process awaited.
// It prints the medians and the ratio program/yardstick for each switch and yardstick. "/s" is measured only while
// the saver's settings hold no picture (a test prefix): with pictures the first tick's load would
// be part of what is timed, and a user's own settings are never changed.

#include "BenchClock.h"
#include "settings/PictureSlot.h"
#include "settings/RegistrySettingsStore.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using velmorant::bench::Median;
using velmorant::bench::Now;

std::wstring ExeFolder() {
    std::wstring path(MAX_PATH * 4, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

struct Search {
    DWORD pid;
    const wchar_t* title;
    HWND found;
};

BOOL CALLBACK FindVisible(HWND hwnd, LPARAM lParam) {
    auto* s = reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t title[64] = {};
    GetWindowTextW(hwnd, title, 64);
    if (pid == s->pid && IsWindowVisible(hwnd) && std::wstring(title) == s->title) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Milliseconds from the start of the process to its window on the screen; negative on failure.
double TimeToWindow(const std::wstring& program, const wchar_t* argument, const wchar_t* title) {
    std::wstring commandLine = L"\"" + program + L"\" " + argument;
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    const double start = Now();
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        return -1;
    }
    Search s{pi.dwProcessId, title, nullptr};
    double elapsed = -1;
    while (Now() - start < 20000) {
        EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&s));
        if (s.found) {
            elapsed = Now() - start;
            break;
        }
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) {
            break;
        }
        Sleep(1);
    }
    if (s.found) {
        PostMessageW(s.found, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return elapsed;
}

bool SaverSettingsHoldAPicture() {
    velmorant::RegistrySettingsStore store;
    for (const auto& slot : velmorant::kPictureSlots) {
        auto path = store.GetSetting(velmorant::kPicturePathSection, slot.key, L"");
        if (!path || !path->empty()) {
            return true;
        }
    }
    return false;
}

struct Yardstick {
    std::wstring program;
    const wchar_t* title;
    const char* name;
};

void Measure(const std::wstring& scr, const wchar_t* argument, const wchar_t* scrTitle,
             const std::vector<Yardstick>& yardsticks, int rounds) {
    std::vector<double> program;
    std::vector<std::vector<double>> yards(yardsticks.size());
    // One of each first, not counted: the first start of a process pays for the disk cache.
    TimeToWindow(scr, argument, scrTitle);
    for (const Yardstick& y : yardsticks) {
        TimeToWindow(y.program, argument, y.title);
    }
    for (int i = 0; i < rounds; ++i) {
        const double a = TimeToWindow(scr, argument, scrTitle);
        if (a < 0) {
            std::printf("%ls: the program's window did not appear\n", argument);
            return;
        }
        program.push_back(a);
        for (std::size_t k = 0; k < yardsticks.size(); ++k) {
            const double b = TimeToWindow(yardsticks[k].program, argument, yardsticks[k].title);
            if (b < 0) {
                std::printf("%ls: the %s did not appear\n", argument, yardsticks[k].name);
                return;
            }
            yards[k].push_back(b);
        }
    }
    const double p = Median(program);
    for (std::size_t k = 0; k < yardsticks.size(); ++k) {
        const double y = Median(yards[k]);
        std::printf("%-3ls velmorant.scr %7.1f ms   %-36s %7.1f ms   ratio %.2f   (medians of %d, interleaved)\n",
                    argument, p, yardsticks[k].name, y, p / y, rounds);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 9;
    const std::wstring folder = ExeFolder();
    const std::wstring scr = argc > 2 ? argv[2] : folder + L"..\\src\\velmorant.scr";
    const std::wstring bare = folder + L"bare_window.exe";
    if (GetFileAttributesW(scr.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("no program at %ls\n", scr.c_str());
        return 1;
    }
    Measure(scr, L"/c", L"Lorrimane",
            {{bare, L"Velmorant bare setup", "bare window"},
             {folder + L"bare_dialog.exe", L"Velmorant bare dialog", "bare window with the dialog's controls"}},
            rounds);
    if (SaverSettingsHoldAPicture()) {
        std::printf("/s  not measured: the saver's settings hold pictures (run it in a test prefix)\n");
    } else {
        Measure(scr, L"/s", L"VELMORANT", {{bare, L"Velmorant bare saver", "bare window"}}, rounds);
    }
    return 0;
}
