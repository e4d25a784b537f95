// velmorant_bench: what one slideshow tick costs next to the decode it cannot avoid.
//
//   velmorant_bench.exe [picture ...]
//
// For each picture (by default it makes two in %TEMP%: a small JPEG and a 24-megapixel one) it
// measures (a) the decode alone, through the loader with the options the saver uses, and (b) one
// whole tick of the real saver window, from the WM_TIMER message to the picture painted on the
// screen, and prints both medians and the ratio (b)/(a). With --peak FILE it loads one file in a
// fresh process the way the saver does and prints the process's peak memory.
//
// The saver reads its slots from a settings key of its own (HKCU\Software\Velmorant Bench), so a
// user's settings are never touched.

#include "platform/Dpi.h"
#include "platform/Handles.h"
#include "platform/PictureLoader.h"
#include "saver/Centring.h"
#include "saver/frmScreenSaver.h"
#include "settings/PictureSlot.h"
#include "settings/RegistrySettingsStore.h"

#include <windows.h>
#include <psapi.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace velmorant;

namespace {

constexpr const wchar_t* kBenchBase = L"Software\\Velmorant Bench";

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_QUIT) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// The saver ends on a mouse movement, and parking the cursor at (0, 0) is one unless the pointer
// is there already; Wine moves the X pointer only for a foreground window, so one is shown here.
void ParkPointerAtOrigin() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Velmorant.Bench.Park";
    RegisterClassW(&wc);
    UniqueHwnd park(CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0,
                                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                    wc.hInstance, nullptr));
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

// A JPEG of a colour gradient, written in strips so that no full-size buffer is needed.
bool WriteTestJpeg(const std::wstring& path, UINT width, UINT height) {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.put_void())) ||
        FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.put())) ||
        FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.put(), options.put())) || FAILED(frame->Initialize(options.get())) ||
        FAILED(frame->SetSize(width, height))) {
        return false;
    }
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(frame->SetPixelFormat(&format))) {
        return false;
    }
    const UINT stride = (width * 3 + 3) & ~3u;
    const UINT strip = 64;
    std::vector<BYTE> rows(static_cast<std::size_t>(stride) * strip);
    for (UINT y0 = 0; y0 < height; y0 += strip) {
        const UINT lines = std::min(strip, height - y0);
        for (UINT y = 0; y < lines; ++y) {
            BYTE* p = rows.data() + static_cast<std::size_t>(y) * stride;
            for (UINT x = 0; x < width; ++x) {
                p[x * 3 + 0] = static_cast<BYTE>(x * 255 / width);
                p[x * 3 + 1] = static_cast<BYTE>((y0 + y) * 255 / height);
                p[x * 3 + 2] = static_cast<BYTE>((x + y0 + y) & 0xFF);
            }
        }
        if (FAILED(frame->WritePixels(lines, stride, stride * lines, rows.data()))) {
            return false;
        }
    }
    return SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

// The options the saver loads with on this screen.
PictureLoadOptions SaverOptions(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    PictureLoadOptions options;
    options.dpi = DpiForWindow(window);
    options.keepOnly = [client](int width, int height) {
        const PicturePosition at = CenteredPosition(height, width, client.bottom, client.right);
        const VisiblePart part = VisiblePartOf(at, width, height, client.right, client.bottom);
        return RECT{static_cast<LONG>(part.x), static_cast<LONG>(part.y), static_cast<LONG>(part.x + part.width),
                    static_cast<LONG>(part.y + part.height)};
    };
    return options;
}

struct Figures {
    double decode = 0;
    double tick = 0;
};

Figures Measure(const std::wstring& file, int iterations) {
    RegistrySettingsStore store(HKEY_CURRENT_USER, kBenchBase);
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchBase);
    // The timer never ticks by itself; every slot names the file, so every tick reads one slot
    // and puts the picture up.
    (void)store.SaveSetting(kApplication, kSpeedSection, kSpeedKey, L"0");
    for (const PictureSlot& slot : kPictureSlots) {
        (void)store.SaveSetting(kApplication, kPicturePathSection, slot.key, file);
    }
    ParkPointerAtOrigin();
    frmScreenSaver saver(store);
    Figures f;
    if (!saver.Show()) {
        return f;
    }
    Pump();
    const PictureLoadOptions options = SaverOptions(saver.hwnd());
    HDC screen = GetDC(nullptr);
    std::vector<double> decodes, ticks;
    // Alternate the two, after one of each to warm the file cache and the decoders.
    for (int i = -1; i < iterations; ++i) {
        const double t0 = Now();
        auto picture = LoadPicture(file, options);
        const double t1 = Now();
        picture = Picture{};

        const double t2 = Now();
        SendMessageW(saver.hwnd(), WM_TIMER, frmScreenSaver::kTimer1, 0);
        RedrawWindow(saver.hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        GdiFlush();
        (void)GetPixel(screen, 0, 0); // a round trip to the display: the picture is out there
        const double t3 = Now();
        Pump();
        if (!saver.IsLoaded()) {
            std::printf("the saver ended during the run (a key press or the pointer moved)\n");
            return Figures{};
        }
        if (i >= 0) {
            decodes.push_back(t1 - t0);
            ticks.push_back(t3 - t2);
        }
    }
    ReleaseDC(nullptr, screen);
    saver.Unload();
    Pump();
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchBase);
    f.decode = Median(decodes);
    f.tick = Median(ticks);
    return f;
}

PROCESS_MEMORY_COUNTERS_EX Memory() {
    PROCESS_MEMORY_COUNTERS_EX m{};
    m.cb = sizeof(m);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof(m));
    return m;
}

// Loads one file as the saver would on this screen and prints the memory figures.
int Peak(const std::wstring& file) {
    const PROCESS_MEMORY_COUNTERS_EX before = Memory();
    PictureLoadOptions options;
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    options.keepOnly = [sw, sh](int width, int height) {
        const PicturePosition at = CenteredPosition(height, width, sh, sw);
        const VisiblePart part = VisiblePartOf(at, width, height, sw, sh);
        return RECT{static_cast<LONG>(part.x), static_cast<LONG>(part.y), static_cast<LONG>(part.x + part.width),
                    static_cast<LONG>(part.y + part.height)};
    };
    const double t0 = Now();
    auto picture = LoadPicture(file, options);
    const double t1 = Now();
    const PROCESS_MEMORY_COUNTERS_EX after = Memory();
    if (!picture) {
        std::printf("  load failed: error %d\n", picture.error().number);
        return 1;
    }
    BITMAP bm{};
    GetObjectW(picture->Bitmap(), sizeof(bm), &bm);
    const auto mb = [](SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); };
    std::printf("  %d x %d on a %d x %d screen: held %ld x %ld pixels (%.1f MB); load %.0f ms\n", picture->Width(),
                picture->Height(), sw, sh, bm.bmWidth, bm.bmHeight,
                static_cast<double>(bm.bmWidth) * bm.bmHeight * 4 / (1024.0 * 1024.0), t1 - t0);
    std::printf("  committed before %.1f MB, after %.1f MB, peak %.1f MB; working set peak %.1f MB\n",
                mb(before.PrivateUsage ? before.PrivateUsage : before.PagefileUsage),
                mb(after.PrivateUsage ? after.PrivateUsage : after.PagefileUsage), mb(after.PeakPagefileUsage),
                mb(after.PeakWorkingSetSize));
    return 0;
}

int RunPeakInChild(const std::wstring& file) {
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, static_cast<DWORD>(std::size(self)));
    std::wstring command = L"\"" + std::wstring(self) + L"\" --peak \"" + file + L"\"";
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        return 1;
    }
    UniqueHandle process(pi.hProcess);
    UniqueHandle thread(pi.hThread);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.get(), &code);
    return static_cast<int>(code);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    ComApartment com;
    SetProcessDPIAware();
    if (argc == 3 && std::wstring(argv[1]) == L"--peak") {
        return Peak(argv[2]);
    }

    std::vector<std::wstring> files;
    for (int i = 1; i < argc; ++i) {
        files.push_back(argv[i]);
    }
    std::vector<std::wstring> made;
    if (files.empty()) {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        const std::wstring small = std::wstring(temp) + L"velmorant-bench-small.jpg";
        const std::wstring large = std::wstring(temp) + L"velmorant-bench-24mp.jpg";
        const std::wstring huge = std::wstring(temp) + L"velmorant-bench-12000x9000.jpg";
        std::printf("making test pictures in %ls ...\n", temp);
        if (!WriteTestJpeg(small, 640, 480) || !WriteTestJpeg(large, 6000, 4000) || !WriteTestJpeg(huge, 12000, 9000)) {
            std::printf("could not write the test pictures\n");
            return 1;
        }
        files = {small, large};
        made = {small, large, huge};
    }

    std::printf("\n%-44s %12s %12s %8s\n", "picture", "(a) decode", "(b) tick", "(b)/(a)");
    for (const std::wstring& file : files) {
        auto probe = LoadPicture(file);
        if (!probe) {
            std::printf("%ls: does not load (error %d)\n", file.c_str(), probe.error().number);
            continue;
        }
        const long long pixels = static_cast<long long>(probe->Width()) * probe->Height();
        probe = Picture{};
        const int iterations = pixels > 4'000'000 ? 9 : 101;
        const Figures f = Measure(file, iterations);
        const std::wstring name = file.substr(file.find_last_of(L"\\/") + 1);
        std::printf("%-44ls %9.2f ms %9.2f ms %8.3f\n", name.c_str(), f.decode, f.tick,
                    f.decode > 0 ? f.tick / f.decode : 0.0);
    }

    std::printf("\npeak memory, each in a fresh process:\n");
    const std::vector<std::wstring>& peakFiles = made.empty() ? files : made;
    for (const std::wstring& file : peakFiles) {
        std::printf("%ls\n", file.substr(file.find_last_of(L"\\/") + 1).c_str());
        std::fflush(stdout);
        RunPeakInChild(file);
    }
    for (const std::wstring& file : made) {
        DeleteFileW(file.c_str());
    }
    return 0;
}
