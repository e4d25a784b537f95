// 2. A key posted to a saver in its own process during the decode of the largest picture, to the
// process gone, against the same with an empty store.
#include "BenchSupport.h"

#include <cstdio>

namespace velmorant::bench {

namespace {

// Milliseconds from a key posted to the child's saver window (after `delay` ms of decoding) to
// the child process gone.
double InputToExit(const std::wstring& file, int n, DWORD delay) {
    PrepareStore(file);
    const std::wstring name = EventName(n);
    UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
    UniqueHandle child = StartChild(L"--saver-child " + name);
    if (!child || WaitForSingleObject(ready.get(), 60000) != WAIT_OBJECT_0) {
        return -1;
    }
    Sleep(delay);
    HWND window = FindWindowW(frmScreenSaver::kClassName, nullptr);
    const double t0 = Now();
    PostMessageW(window, WM_KEYDOWN, 'A', 1);
    WaitForSingleObject(child.get(), INFINITE);
    return Now() - t0;
}

} // namespace

void InputToExitFigures(const std::wstring& largest, int& n) {
    std::printf("\n2. a key to the process gone, 100 ms into the decode of %ls, against idle (medians of 5)\n",
                NameOf(largest).c_str());
    std::vector<double> busy, idle;
    for (int i = 0; i < 5; ++i) {
        busy.push_back(InputToExit(largest, ++n, 100));
        idle.push_back(InputToExit(L"", ++n, 100));
    }
    std::printf("   during the decode %.1f ms, idle %.1f ms: ratio %.2f\n", Median(busy), Median(idle),
                Median(idle) > 0 ? Median(busy) / Median(idle) : 0.0);
}

} // namespace velmorant::bench
