#include "BenchSupport.h"

#include "platform/Application.h"
#include "platform/Dpi.h"
#include "platform/Handles.h"
#include "platform/ProcessEnd.h"
#include "pictures/decoding/PictureWorker.h"
#include "settings/PictureSlot.h"
#include "settings/RegistrySettingsStore.h"

#include <windows.h>

#include <string>

namespace velmorant::bench {

namespace {
std::wstring SelfPath() {
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, static_cast<DWORD>(std::size(self)));
    return self;
}
} // namespace

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_QUIT) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

UniqueHwnd ScreenPopup(const wchar_t* className, DWORD exStyle) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    return UniqueHwnd(CreateWindowExW(exStyle, className, L"", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                      GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, wc.hInstance, nullptr));
}

void ParkPointerAtOrigin() {
    UniqueHwnd park = ScreenPopup(L"Velmorant.Bench.Park", WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    ShowWindow(park.get(), SW_SHOW);
    SetForegroundWindow(park.get());
    for (int i = 0; i < 20; ++i) {
        Pump();
        Sleep(10);
    }
    SetCursorPos(0, 0);
    for (int i = 0; i < 20; ++i) {
        Pump();
        Sleep(10);
    }
}

PictureLoadOptions ScreenOptions() {
    return SlideshowPlayer::KeepingWhatShowsOn(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

PictureLoadOptions SaverOptions(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    PictureLoadOptions options = SlideshowPlayer::KeepingWhatShowsOn(client.right, client.bottom);
    options.dpi = DpiForWindow(window);
    return options;
}

void Flushed(HDC screen) {
    GdiFlush();
    (void)GetPixel(screen, 0, 0); // a round trip to the display
}

UniqueHandle StartChild(const std::wstring& arguments) {
    std::wstring command = L"\"" + SelfPath() + L"\" " + arguments;
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        return UniqueHandle();
    }
    UniqueHandle thread(pi.hThread);
    return UniqueHandle(pi.hProcess);
}

DWORD WaitForExitCode(const UniqueHandle& process) {
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.get(), &code);
    return code;
}

std::wstring EventName(int n) {
    return L"Local\\VelmorantBench." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(n);
}

void PrepareStore(const std::wstring& file, const wchar_t* speed) {
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchBase);
    RegistrySettingsStore store(HKEY_CURRENT_USER, kBenchBase);
    (void)store.SaveSetting(kSpeedSection, kSpeedKey, speed);
    if (!file.empty()) {
        (void)store.SaveSetting(kPicturePathSection, Slot(1).key, file);
    }
}

int SaverChild(const std::wstring& ready, bool endAtOnce) {
    // The program's own way out: never waiting for a decode in flight.
    SetExitGuard(&PictureWorker::AnyWorkerRunning);
    UniqueHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, ready.c_str()));
    RegistrySettingsStore store(HKEY_CURRENT_USER, kBenchBase);
    static frmScreenSaver* saver = new frmScreenSaver(store); // lives until the process is gone
    if (!saver->Show()) {
        return 2;
    }
    HDC screen = GetDC(nullptr);
    Flushed(screen);
    ReleaseDC(nullptr, screen);
    if (endAtOnce) {
        SetEvent(event.get());
        PostMessageW(saver->hwnd(), WM_KEYDOWN, 'A', 1);
    } else {
        const bool decoding = saver->AheadPath() != nullptr;
        if (decoding && !PumpUntil(
                            *saver, [] { return PictureWorker::AnyDecodeRunning(); }, 30000)) {
            return 3;
        }
        SetEvent(event.get());
    }
    EndProcess(static_cast<UINT>(Application::Run()));
}

DWORD RunChild(const std::wstring& arguments) {
    UniqueHandle child = StartChild(arguments);
    return child ? WaitForExitCode(child) : 0;
}

std::wstring NameOf(const std::wstring& file) {
    return file.substr(file.find_last_of(L"\\/") + 1);
}

} // namespace velmorant::bench
