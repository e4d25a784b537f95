// A second program for the end-to-end tests: it finds the setup dialog's preview (the bordered,
// visible image control of the "Lorrimane" window) and has it repaint itself the given number of
// times, each an invalidation and a WM_PAINT sent to it, timed from the send to the paint's end.
// Writes each repaint's microseconds, one a line, to the file named. Exit code 0 when every
// repaint was timed, 1 when the preview was not found, 2 when a repaint did not come back.

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <vector>

namespace {
BOOL CALLBACK FindPreview(HWND child, LPARAM found) {
    wchar_t name[64]{};
    GetClassNameW(child, name, 64);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (std::wcscmp(name, L"Velmorant.Image") == 0 && (style & WS_BORDER) && (style & WS_VISIBLE)) {
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
    }
    return TRUE;
}
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3) {
        return 1;
    }
    const int count = _wtoi(argv[1]);
    HWND setup = FindWindowW(nullptr, L"Lorrimane");
    HWND preview = nullptr;
    if (setup) {
        EnumChildWindows(setup, &FindPreview, reinterpret_cast<LPARAM>(&preview));
    }
    if (!preview) {
        return 1;
    }
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    std::vector<long long> times;
    for (int i = 0; i < count; ++i) {
        InvalidateRect(preview, nullptr, FALSE);
        LARGE_INTEGER start{}, end{};
        QueryPerformanceCounter(&start);
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(preview, WM_PAINT, 0, 0, SMTO_NORMAL, 60000, &result)) {
            return 2;
        }
        QueryPerformanceCounter(&end);
        times.push_back((end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart);
    }
    FILE* out = _wfopen(argv[2], L"w");
    if (!out) {
        return 2;
    }
    for (long long t : times) {
        std::fprintf(out, "%lld\n", t);
    }
    std::fclose(out);
    return 0;
}
