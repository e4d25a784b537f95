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
//    painted on the screen), and one plain repaint of the screen; tick / decode and tick / paint;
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
// a user's settings are never touched.

#include "BenchClock.h"
#include "platform/Application.h"
#include "platform/Dpi.h"
#include "platform/Handles.h"
#include "platform/ProcessEnd.h"
#include "pictures/decoding/PictureLoader.h"
#include "pictures/decoding/PictureWorker.h"
#include "saver/frmScreenSaver.h"
#include "settings/PictureSlot.h"
#include "settings/RegistrySettingsStore.h"
#include "core/fixtures/IccWriter.h"
#include "pictures/colour/DisplayProfile.h"
#include "pictures/colour/DisplayTarget.h"

#include <windows.h>
#include <psapi.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace velmorant;

namespace {

constexpr const wchar_t* kBenchBase = L"Software\\Velmorant Bench";

using velmorant::bench::Median;
using velmorant::bench::Now;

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

// A 24-bit picture written in strips of 64 rows, so that no full-size buffer is needed; `fill`
// writes the rows from y0 on.
template <class Fill>
bool WriteTestPicture(const std::wstring& path, const GUID& container, UINT width, UINT height, Fill fill) {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.put_void())) ||
        FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(container, nullptr, encoder.put())) ||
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
        fill(rows, stride, y0, lines);
        if (FAILED(frame->WritePixels(lines, stride, stride * lines, rows.data()))) {
            return false;
        }
    }
    return SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

// A JPEG of a colour gradient.
bool WriteTestJpeg(const std::wstring& path, UINT width, UINT height) {
    return WriteTestPicture(path, GUID_ContainerFormatJpeg, width, height,
                            [&](std::vector<BYTE>& rows, UINT stride, UINT y0, UINT lines) {
                                for (UINT y = 0; y < lines; ++y) {
                                    BYTE* p = rows.data() + static_cast<std::size_t>(y) * stride;
                                    for (UINT x = 0; x < width; ++x) {
                                        p[x * 3 + 0] = static_cast<BYTE>(x * 255 / width);
                                        p[x * 3 + 1] = static_cast<BYTE>((y0 + y) * 255 / height);
                                        p[x * 3 + 2] = static_cast<BYTE>((x + y0 + y) & 0xFF);
                                    }
                                }
                            });
}

// A PNG of noise, which does not compress: about 3 bytes a pixel on disk.
bool WriteNoisePng(const std::wstring& path, UINT width, UINT height) {
    std::mt19937 random(12345);
    return WriteTestPicture(path, GUID_ContainerFormatPng, width, height,
                            [&](std::vector<BYTE>& rows, UINT, UINT, UINT) {
                                for (BYTE& b : rows) {
                                    b = static_cast<BYTE>(random());
                                }
                            });
}

// The saver's options for the whole screen (the part of a picture it keeps).
PictureLoadOptions ScreenOptions() {
    return SlideshowPlayer::KeepingWhatShowsOn(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

// The options the saver loads with on this screen.
PictureLoadOptions SaverOptions(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    PictureLoadOptions options = SlideshowPlayer::KeepingWhatShowsOn(client.right, client.bottom);
    options.dpi = DpiForWindow(window);
    return options;
}

// Pumps until the condition holds; false if the saver ended or the time ran out.
template <class Condition> bool PumpUntil(const frmScreenSaver& saver, Condition condition, double milliseconds) {
    const double end = Now() + milliseconds;
    while (!condition()) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_QUIT) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (!saver.IsLoaded() || Now() > end) {
            return condition();
        }
        if (!condition()) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        }
    }
    return true;
}

// Everything painted and out on the display.
void Flushed(HDC screen) {
    GdiFlush();
    (void)GetPixel(screen, 0, 0); // a round trip to the display
}

struct Figures {
    double decode = 0;
    double tick = 0;
    double paint = 0;
};

Figures Measure(const std::wstring& file, int iterations) {
    RegistrySettingsStore store(HKEY_CURRENT_USER, kBenchBase);
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchBase);
    // The timer never ticks by itself; every slot is filled, the odd ones with the file and the
    // even ones with a copy of it, so every tick reads one slot and puts up another file than the
    // one up: the one decoded ahead while the last was up (the picture up itself is never decoded
    // again).
    const std::wstring copy = file + L".copy" + file.substr(file.find_last_of(L'.'));
    if (!CopyFileW(file.c_str(), copy.c_str(), FALSE)) {
        return Figures{};
    }
    (void)store.SaveSetting(kApplication, kSpeedSection, kSpeedKey, L"0");
    for (const PictureSlot& slot : kPictureSlots) {
        (void)store.SaveSetting(kApplication, kPicturePathSection, slot.key, slot.number % 2 ? file : copy);
    }
    ParkPointerAtOrigin();
    frmScreenSaver saver(store);
    Figures f;
    if (!saver.Show()) {
        return f;
    }
    const PictureLoadOptions options = SaverOptions(saver.hwnd());
    HDC screen = GetDC(nullptr);
    std::vector<double> decodes, ticks, paints;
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
        Flushed(screen);
        const double t3 = Now();

        if (!PumpUntil(saver, aheadDone, 120000)) {
            break;
        }
        const double t4 = Now();
        RedrawWindow(saver.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Flushed(screen);
        const double t5 = Now();
        if (i >= 0) {
            decodes.push_back(t1 - t0);
            ticks.push_back(t3 - t2);
            paints.push_back(t5 - t4);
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
    return f;
}

std::wstring SelfPath() {
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, static_cast<DWORD>(std::size(self)));
    return self;
}

// Starts this program with the arguments; the process, or none.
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

// Fills the bench store: slot 1 with `file` (none for the empty store), and the speed (0: no ticks).
void PrepareStore(const std::wstring& file, const wchar_t* speed = L"0") {
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchBase);
    RegistrySettingsStore store(HKEY_CURRENT_USER, kBenchBase);
    (void)store.SaveSetting(kApplication, kSpeedSection, kSpeedKey, speed);
    if (!file.empty()) {
        (void)store.SaveSetting(kApplication, kPicturePathSection, Slot(1).key, file);
    }
}

// The child's side of "input to exit" and "start to black": a saver on the bench store, as the
// program runs it. `ready` is set once the window is painted black and, with a picture in slot 1,
// once its decode is running; then the loop runs until a key ends the saver (the parent posts
// it), or, with `endAtOnce`, the child posts one itself.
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

// The processor time this process has used so far, in milliseconds (all threads).
double ProcessCpuMs() {
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) {
        return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

// The child's side of "a still picture": a saver on the bench store, running on its own timer.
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

// Loads one file as the saver would on this screen, on the saver's worker, and prints what it
// holds; the exit code is the peak working set in KB.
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
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Velmorant.Bench.Bare";
    RegisterClassW(&wc);
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    UniqueHwnd window(CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, sw, sh, nullptr, nullptr,
                                      wc.hInstance, nullptr));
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

DWORD RunChild(const std::wstring& arguments) {
    UniqueHandle child = StartChild(arguments);
    return child ? WaitForExitCode(child) : 0;
}

std::wstring NameOf(const std::wstring& file) {
    return file.substr(file.find_last_of(L"\\/") + 1);
}

} // namespace

// A copy of a JPEG with an ICC profile in an APP2 segment after its start marker.
bool WriteWithProfile(const std::wstring& from, const std::wstring& to, const std::vector<std::uint8_t>& profile) {
    std::FILE* in = _wfopen(from.c_str(), L"rb");
    if (!in) {
        return false;
    }
    std::vector<std::uint8_t> jpeg;
    std::uint8_t buffer[65536];
    for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof(buffer), in)) > 0;) {
        jpeg.insert(jpeg.end(), buffer, buffer + n);
    }
    std::fclose(in);
    if (jpeg.size() < 2) {
        return false;
    }
    std::vector<std::uint8_t> segment{0xFF, 0xE2, static_cast<std::uint8_t>((profile.size() + 16) >> 8),
                                      static_cast<std::uint8_t>(profile.size() + 16)};
    const char tag[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    segment.insert(segment.end(), tag, tag + 12);
    segment.push_back(1);
    segment.push_back(1);
    segment.insert(segment.end(), profile.begin(), profile.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    std::FILE* out = _wfopen(to.c_str(), L"wb");
    const bool written = out && std::fwrite(jpeg.data(), 1, jpeg.size(), out) == jpeg.size();
    return out && std::fclose(out) == 0 && written;
}

// Load times of two loads, alternating which goes first; medians and the median of the per-round
// ratios (the first load's time over the second's).
void CompareLoads(const std::wstring& first, const PictureLoadOptions& firstOptions, const std::wstring& second,
                  const PictureLoadOptions& secondOptions, int rounds, const char* what, const char* firstName,
                  const char* secondName) {
    std::vector<double> one, two, ratios;
    for (int i = -1; i < rounds; ++i) { // the first round warms the caches and is not counted
        double t[2] = {};
        for (int k = 0; k < 2; ++k) {
            const bool isFirst = (i + k) % 2 == 0;
            const double start = Now();
            auto picture = LoadPicture(isFirst ? first : second, isFirst ? firstOptions : secondOptions);
            t[isFirst ? 0 : 1] = picture ? Now() - start : 0.0;
        }
        if (i >= 0 && t[0] > 0 && t[1] > 0) {
            one.push_back(t[0]);
            two.push_back(t[1]);
            ratios.push_back(t[0] / t[1]);
        }
    }
    std::printf("   %s: %s %.1f ms, %s %.1f ms: ratio %.3f (median of %zu rounds)\n", what, firstName, Median(one),
                secondName, Median(two), Median(ratios), ratios.size());
    std::fflush(stdout);
}

void CompareLoads(const std::wstring& tagged, const std::wstring& plain, const PictureLoadOptions& options, int rounds,
                  const char* what) {
    CompareLoads(tagged, options, plain, options, rounds, what, "with the profile", "without");
}

// Item 5 on a photo: a copy of it with an Adobe RGB profile, loaded against the photo itself.
void ColourFigures(const std::wstring& photo) {
    const std::wstring tagged = photo.substr(0, photo.size() - 4) + L"-adobe-rgb.jpg";
    std::printf("\n5. %ls with an embedded Adobe RGB profile, against the same file without one\n",
                NameOf(photo).c_str());
    if (!WriteWithProfile(photo, tagged, velmorant::icc::AdobeRgbProfile(4))) {
        std::printf("   could not write the tagged copy\n");
        return;
    }
    CompareLoads(tagged, photo, ScreenOptions(), 15, "as the saver loads it (the part that fits the screen)");
    CompareLoads(tagged, photo, PictureLoadOptions{}, 7, "kept whole");
    DeleteFileW(tagged.c_str());

    std::printf("   %ls without a profile for an Adobe RGB display, against the same for an sRGB display\n",
                NameOf(photo).c_str());
    const velmorant::icc::Bytes display = velmorant::icc::AdobeRgbProfile(2);
    PictureLoadOptions adobe = ScreenOptions();
    adobe.display = DisplayTarget::For(ReadDisplayProfile(display.data(), display.size()));
    if (adobe.display->IsSrgb()) {
        std::printf("   the Adobe RGB display profile did not read\n");
        return;
    }
    CompareLoads(photo, adobe, photo, ScreenOptions(), 15, "as the saver loads it", "Adobe RGB display",
                 "sRGB display");
    PictureLoadOptions whole;
    whole.display = adobe.display;
    CompareLoads(photo, whole, photo, PictureLoadOptions{}, 7, "kept whole", "Adobe RGB display", "sRGB display");
}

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
        // Only section 5, for the picture named (a quick look at one figure).
        std::vector<double> still, empty;
        for (int i = 0; i < 3; ++i) {
            still.push_back(CpuOfStill(argv[2], 8));
            empty.push_back(CpuOfStill(L"", 8));
        }
        std::printf("one slot %.0f ms, empty %.0f ms of processor time in 8 s: %.1f %% of a core more\n", Median(still),
                    Median(empty), (Median(still) - Median(empty)) / 80.0);
        RegDeleteTreeW(HKEY_CURRENT_USER, kBenchBase);
        return 0;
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

    std::printf("\n1. a tick with the picture decoded ahead, against its decode and one repaint of the screen "
                "(medians)\n");
    std::printf("%-40s %11s %11s %11s %12s %12s\n", "picture", "decode", "tick", "paint", "tick/decode", "tick/paint");
    for (const std::wstring& file : files) {
        auto probe = LoadPicture(file);
        if (!probe) {
            std::printf("%ls: does not load (error %d)\n", file.c_str(), probe.error().number);
            continue;
        }
        const long long pixels = static_cast<long long>(probe->NaturalWidth()) * probe->NaturalHeight();
        probe = Picture{};
        const int iterations = pixels > 50'000'000 ? 5 : pixels > 4'000'000 ? 9 : 51;
        const Figures f = Measure(file, iterations);
        std::printf("%-40ls %8.2f ms %8.2f ms %8.2f ms %12.4f %12.2f\n", NameOf(file).c_str(), f.decode, f.tick,
                    f.paint, f.decode > 0 ? f.tick / f.decode : 0.0, f.paint > 0 ? f.tick / f.paint : 0.0);
        std::fflush(stdout);
    }

    if (ticksOnly) {
        for (const std::wstring& file : made) {
            DeleteFileW(file.c_str());
        }
        return 0;
    }

    const std::wstring& largest = made.back();
    std::printf("\n2. a key to the process gone, 100 ms into the decode of %ls, against idle (medians of 5)\n",
                NameOf(largest).c_str());
    std::vector<double> busy, idle;
    int n = 0;
    for (int i = 0; i < 5; ++i) {
        busy.push_back(InputToExit(largest, ++n, 100));
        idle.push_back(InputToExit(L"", ++n, 100));
    }
    std::printf("   during the decode %.1f ms, idle %.1f ms: ratio %.2f\n", Median(busy), Median(idle),
                Median(idle) > 0 ? Median(busy) / Median(idle) : 0.0);

    std::printf("\n3. start to black with %ls in slot 1, against an empty store (medians of 5)\n",
                NameOf(largest).c_str());
    std::vector<double> large, empty;
    for (int i = 0; i < 5; ++i) {
        large.push_back(StartToBlack(largest, ++n));
        empty.push_back(StartToBlack(L"", ++n));
    }
    std::printf("   with the picture %.1f ms, empty %.1f ms: ratio %.2f\n", Median(large), Median(empty),
                Median(empty) > 0 ? Median(large) / Median(empty) : 0.0);
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchBase);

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

    ColourFigures(made[1]);
    const std::wstring& photo = made[1];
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

    for (const std::wstring& file : made) {
        DeleteFileW(file.c_str());
    }
    return 0;
}
