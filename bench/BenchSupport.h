#pragma once
// What the sections of velmorant_bench share: the bench's own settings key, the message pumps, the
// pointer parked, the saver's load options on this screen, the child processes a section starts,
// and the pictures it makes.

#include "BenchClock.h"
#include "pictures/decoding/PictureLoader.h"
#include "saver/frmScreenSaver.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmorant::bench {

// The savers read their slots from a settings key of their own, so a user's settings are never
// touched.
inline constexpr const wchar_t* kBenchBase = L"Software\\Velmorant Bench";

void Pump();
// A plain popup window (DefWindowProc) of its own class covering the primary screen, not shown yet.
UniqueHwnd ScreenPopup(const wchar_t* className, DWORD exStyle);
// The saver ends on a mouse movement, and parking the cursor at (0, 0) is one unless the pointer
// is there already; Wine moves the X pointer only for a foreground window, so one is shown here.
void ParkPointerAtOrigin();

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
void Flushed(HDC screen);

// The saver's options for the whole screen (the part of a picture it keeps).
PictureLoadOptions ScreenOptions();
// The options the saver loads with on this screen.
PictureLoadOptions SaverOptions(HWND window);

// Starts this program with the arguments; the process, or none.
UniqueHandle StartChild(const std::wstring& arguments);
DWORD WaitForExitCode(const UniqueHandle& process);
DWORD RunChild(const std::wstring& arguments);
std::wstring EventName(int n);
// Fills the bench store: slot 1 with `file` (none for the empty store), and the speed (0: no ticks).
void PrepareStore(const std::wstring& file, const wchar_t* speed = L"0");
// The child's side of "input to exit" and "start to black": a saver on the bench store, as the
// program runs it. `ready` is set once the window is painted black and, with a picture in slot 1,
// once its decode is running; then the loop runs until a key ends the saver (the parent posts
// it), or, with `endAtOnce`, the child posts one itself.
int SaverChild(const std::wstring& ready, bool endAtOnce);

std::wstring NameOf(const std::wstring& file);

// The pictures the bench makes (TestPictures.cpp).
// A JPEG of a colour gradient.
bool WriteTestJpeg(const std::wstring& path, UINT width, UINT height);
// A PNG of noise, which does not compress: about 3 bytes a pixel on disk.
bool WriteNoisePng(const std::wstring& path, UINT width, UINT height);
// A copy of a JPEG with an ICC profile in an APP2 segment after its start marker.
bool WriteWithProfile(const std::wstring& from, const std::wstring& to, const std::vector<std::uint8_t>& profile);

// The sections, each in a file of its own.
// 1. A tick with each picture decoded ahead, against its decode and one repaint (TickBench.cpp).
void TickFigures(const std::vector<std::wstring>& files);
// 2. A key to the process gone during the decode of `largest`, against idle (InputToExitBench.cpp).
void InputToExitFigures(const std::wstring& largest, int& n);
// 3. Start to black with `largest` in slot 1, against an empty store (StartToBlackBench.cpp).
void StartToBlackFigures(const std::wstring& largest, int& n);
// 4. Peak working set of each load, against a bare window and one screen (PeakBench.cpp); the
// children's sides.
void PeakFigures(const std::vector<std::wstring>& files);
int Peak(const std::wstring& file);
int Bare();
// 5. A colour profile's cost (ColourBench.cpp).
void ColourFigures(const std::wstring& photo);
// 6. A still picture's processor time (StillBench.cpp); the child's side, and the section alone for
// one picture.
void StillFigures(const std::wstring& photo);
int CpuChild(int seconds);
int StillOnly(const std::wstring& picture);

} // namespace velmorant::bench
