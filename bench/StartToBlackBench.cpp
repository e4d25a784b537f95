// 3. The start of a saver process to its black window painted, with the largest picture in slot 1
// against an empty store.
#include "BenchSupport.h"

#include <cstdio>

namespace velmorant::bench {

namespace {

// Milliseconds from the child started to its black window painted.
double StartToBlack(const std::wstring& file, int n) {
    PrepareStore(file);
    const std::wstring name = EventName(n);
    UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
    const double t0 = Now();
    UniqueHandle child = StartChild(L"--black-child " + name);
    if (!child || WaitForSingleObject(ready.get(), 60000) != WAIT_OBJECT_0) {
        return -1;
    }
    const double t1 = Now();
    WaitForSingleObject(child.get(), 60000);
    return t1 - t0;
}

} // namespace

void StartToBlackFigures(const std::wstring& largest, int& n) {
    std::printf("\n3. start to black with %ls in slot 1, against an empty store (medians of 5)\n",
                NameOf(largest).c_str());
    std::vector<double> large, empty;
    for (int i = 0; i < 5; ++i) {
        large.push_back(StartToBlack(largest, ++n));
        empty.push_back(StartToBlack(L"", ++n));
    }
    std::printf("   with the picture %.1f ms, empty %.1f ms: ratio %.2f\n", Median(large), Median(empty),
                Median(empty) > 0 ? Median(large) / Median(empty) : 0.0);
}

} // namespace velmorant::bench
