// The saver decoding off its window's thread, with the decoder held by the test: input ends the
// saver at once whatever decodes, the black window shows at once, a picture decoded ahead goes up
// only while its path and file are unchanged, and every picture gets its whole interval.

#include "win32/fixtures/BitmapFrees.h"
#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/CursorParks.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "win32/fixtures/frmScreenSaverFixture.h"
#include "saver/frmScreenSaver.h"
#include "settings/PictureSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace velmorant {
namespace {

using namespace velmorant::testing;

// The saver on the registry with the decoder held by the test; the test delivers every tick.
class SaverLoadsAhead : public SaverTest {
protected:
    SaverLoadsAhead() : SaverTest({.heldDecoder = true}) {}

    std::wstring File(int slot) const { return (dir_ / (L"slot" + std::to_wstring(slot) + L".bmp")).wstring(); }
    void Fill(int slot, std::uint32_t rgb = 0x3080C0) {
        WriteSolidBmp(File(slot), WidthOf(slot), HeightOf(slot), rgb);
        StorePath(slot, File(slot));
    }

    frmScreenSaver& Start() {
        EXPECT_TRUE(Launch());
        return *saver_;
    }
    bool Showing(int width, int height) const {
        return saver_->Picture1().Visible() && saver_->Picture1().Width() == width &&
               saver_->Picture1().Height() == height;
    }
    std::uint32_t CentrePixel() {
        RECT client{};
        GetClientRect(saver_->hwnd(), &client);
        return CaptureScreen(RECT{client.right / 2, client.bottom / 2, client.right / 2 + 1, client.bottom / 2 + 1})
            .at(0, 0);
    }

    // Rewrites the file with another colour, same size, its last-write time 10 s later.
    void Rewrite(int slot, std::uint32_t rgb) {
        FILETIME written{};
        {
            UniqueHandle f(
                CreateFileW(File(slot).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(GetFileTime(f.get(), nullptr, nullptr, &written));
        }
        WriteSolidBmp(File(slot), WidthOf(slot), HeightOf(slot), rgb);
        ULARGE_INTEGER t{{written.dwLowDateTime, written.dwHighDateTime}};
        t.QuadPart += 10'000'000ull * 10;
        const FILETIME later{t.LowPart, t.HighPart};
        UniqueHandle f(CreateFileW(File(slot).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   0, nullptr));
        ASSERT_TRUE(SetFileTime(f.get(), nullptr, nullptr, &later));
    }
};

struct InputCase {
    const char* name;
    bool mouse;
};

class SaverInputDuringADecode : public SaverLoadsAhead, public ::testing::WithParamInterface<InputCase> {};

// The decode never finishes by itself: only a loop that never waits for it can end the saver. How
// soon is judged against the same input to a saver whose picture is already up, timed in the same
// run, interleaved: a loop that waited for the decode a while would take many times as long.
TEST_P(SaverInputDuringADecode, EndsTheSaverAtOnceWhileTheDecodeIsStillHeld) {
    Fill(1);
    const auto endAfterInput = [&](bool held) -> double {
        if (held) {
            decoder_.HandOver(File(1)); // lets an earlier round's held decode go
        }
        frmScreenSaver& saver = Start();
        if (held) {
            EXPECT_TRUE(PumpUntil([&] { return decoder_.IsHeld(); }, 5000));
            SendTick();
            EXPECT_TRUE(saver.LoadInFlight()) << "the tick waits for the held decode";
        } else {
            EXPECT_TRUE(PumpUntilAheadSettled());
            SendTick();
            EXPECT_TRUE(PumpUntil([&] { return !saver.LoadInFlight(); }, 10000));
        }
        PumpMessages(0);
        LARGE_INTEGER frequency{}, t0{}, t1{};
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&t0);
        if (GetParam().mouse) {
            PostMessageW(saver.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
            PostMessageW(saver.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(200, 150));
        } else {
            PostMessageW(saver.hwnd(), WM_KEYDOWN, 'A', 1);
        }
        EXPECT_TRUE(PumpUntil([&] { return !saver.IsLoaded(); }, 5000)) << GetParam().name;
        QueryPerformanceCounter(&t1);
        saver_.reset();
        decoder_.Release();
        return 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(frequency.QuadPart);
    };
    std::vector<double> held, baseline;
    for (int round = 0; round < 3; ++round) {
        baseline.push_back(endAfterInput(false));
        held.push_back(endAfterInput(true));
    }
    std::sort(held.begin(), held.end());
    std::sort(baseline.begin(), baseline.end());
    std::printf("%s ended the saver in %.1f ms (median) with the decode held, %.1f ms with the picture up\n",
                GetParam().name, held[1], baseline[1]);
    // The baseline counts at least one turn of the pump's wait (10 ms), so that a quick machine's
    // fraction of a millisecond does not make the ratio a lottery.
    EXPECT_LT(held[1], 5.0 * std::max(baseline[1], 10.0));
}

INSTANTIATE_TEST_SUITE_P(Input, SaverInputDuringADecode,
                         ::testing::Values(InputCase{"a key", false}, InputCase{"a mouse jump", true}));

TEST_F(SaverLoadsAhead, TheBlackWindowShowsWhileSlotOnesPreloadIsStillDecoding) {
    Fill(1, 0xFF0000);
    Fill(2);
    decoder_.Hold(File(1));
    PaintScreen(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, 0x4080C0);
    frmScreenSaver& saver = Start();
    ASSERT_TRUE(PumpUntil([&] { return decoder_.IsHeld(); }, 5000));
    EXPECT_TRUE(IsWindowVisible(saver.hwnd()));
    EXPECT_FALSE(saver.AheadDone());
    EXPECT_TRUE(PumpUntil([&] { return CentrePixel() == 0u; }, 2000)) << "black on the screen";
    // A fresh window shows black before it paints: painted over, it must paint itself black again.
    PaintOverAndRedraw(saver.hwnd(), 0x4080C0);
    EXPECT_TRUE(PumpUntil([&] { return CentrePixel() == 0u; }, 2000)) << "black again after a repaint";
    EXPECT_FALSE(saver.Picture1().Visible()) << "the preload stays hidden";
    decoder_.Release();
    ASSERT_TRUE(PumpUntilAheadSettled());
    EXPECT_FALSE(saver.Picture1().Visible()) << "hidden until the first tick";
    Tick();
    EXPECT_TRUE(Showing(WidthOf(1), HeightOf(1)));
    EXPECT_EQ(decoder_.DecodesOf(File(1)), 1) << "the first tick shows the preloaded picture";
    EXPECT_TRUE(PumpUntil([&] { return CentrePixel() == 0xFF0000u; }, 2000));
}

TEST_F(SaverLoadsAhead, AnUnchangedPictureDecodedAheadGoesUpWithoutASecondDecode) {
    Fill(1);
    Fill(2, 0x00FF00);
    frmScreenSaver& saver = Start();
    ASSERT_TRUE(PumpUntilAheadSettled());
    Tick();
    EXPECT_TRUE(Showing(WidthOf(1), HeightOf(1)));
    ASSERT_NE(saver.AheadPath(), nullptr);
    EXPECT_EQ(*saver.AheadPath(), File(2)) << "slot 2 decodes while slot 1 is up";
    EXPECT_EQ(decoder_.DecodesOf(File(2)), 1);
    Tick();
    EXPECT_TRUE(Showing(WidthOf(2), HeightOf(2)));
    EXPECT_EQ(decoder_.DecodesOf(File(2)), 1);
    EXPECT_TRUE(PumpUntil([&] { return CentrePixel() == 0x00FF00u; }, 2000));
    EXPECT_EQ(saver.iCounter1(), 2);
}

// While the object lives: how often Picture1's window is moved, sized, shown or hidden (its
// WM_WINDOWPOSCHANGED), how often it is painted, and how often the program's code deletes one
// watched bitmap, and of those how often before Picture1 was first painted.
struct PutUpWatch {
    static inline HWND box = nullptr;
    static inline int moves = 0;
    static inline int paints = 0;
    static inline HGDIOBJ watched = nullptr;
    static inline std::atomic<int> deletes{0};
    static inline std::atomic<int> deletesBeforePaint{0};
    static inline std::atomic<DWORD> deletedOn{0};
    static inline decltype(&DeleteObject) original = nullptr;
    static LRESULT CALLBACK Sent(int code, WPARAM wParam, LPARAM lParam) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && message->hwnd == box) {
            moves += message->message == WM_WINDOWPOSCHANGED ? 1 : 0;
            paints += message->message == WM_PAINT ? 1 : 0;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static LRESULT CALLBACK Taken(int code, WPARAM wParam, LPARAM lParam) {
        const auto* message = reinterpret_cast<const MSG*>(lParam);
        if (code == HC_ACTION && wParam == PM_REMOVE && message->hwnd == box && message->message == WM_PAINT) {
            ++paints;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static BOOL WINAPI Deleted(HGDIOBJ object) {
        if (object == watched) {
            ++deletes;
            deletedOn = GetCurrentThreadId();
            if (paints == 0) {
                ++deletesBeforePaint;
            }
        }
        return original(object);
    }
    PutUpWatch(HWND picture1, HGDIOBJ bitmap) {
        box = picture1;
        watched = bitmap;
        moves = 0;
        paints = 0;
        deletes = 0;
        deletesBeforePaint = 0;
        deletedOn = 0;
        original = reinterpret_cast<decltype(&DeleteObject)>(patch.original());
        sentHook = SetWindowsHookExW(WH_CALLWNDPROC, &Sent, nullptr, GetCurrentThreadId());
        takenHook = SetWindowsHookExW(WH_GETMESSAGE, &Taken, nullptr, GetCurrentThreadId());
    }
    ~PutUpWatch() {
        for (HHOOK hook : {sentHook, takenHook}) {
            if (hook) {
                UnhookWindowsHookEx(hook);
            }
        }
    }
    PutUpWatch(const PutUpWatch&) = delete;
    PutUpWatch& operator=(const PutUpWatch&) = delete;
    ImportPatch patch{"gdi32.dll", "DeleteObject", reinterpret_cast<void*>(&Deleted)};
    HHOOK sentHook = nullptr;
    HHOOK takenHook = nullptr;
};

// What a tick costs must not grow with the picture: the picture decoded ahead goes up as one change
// of Picture1's window (not hidden, sized, moved and shown one after another, each a round of
// window work), and the picture that was up, whose freeing costs more the larger it was decoded,
// is let go only after the new one is up and due to paint, once and for good, on the worker.
TEST_F(SaverLoadsAhead, ATickPutsThePictureUpInOneMoveAndLetsTheOldOneGoOnlyAfterwards) {
    Fill(1, 0xFF0000);
    Fill(2, 0x00FF00);
    frmScreenSaver& saver = Start();
    ASSERT_TRUE(PumpUntilAheadSettled());
    Tick();
    ASSERT_TRUE(Showing(WidthOf(1), HeightOf(1)));
    HBITMAP old = saver.Picture1().CurrentPicture().Bitmap();
    ASSERT_NE(old, nullptr);
    PutUpWatch watch(saver.Picture1().hwnd(), old);
    ASSERT_NE(watch.sentHook, nullptr);
    ASSERT_NE(watch.takenHook, nullptr);
    ASSERT_NE(watch.patch.original(), nullptr) << "the program deletes its bitmaps through DeleteObject";
    SendTick();
    ASSERT_TRUE(PumpUntil([&] { return !saver.LoadInFlight(); }, 10000));
    EXPECT_TRUE(Showing(WidthOf(2), HeightOf(2)));
    EXPECT_EQ(PutUpWatch::moves, 1) << "Picture1 changed in one move";
    ASSERT_TRUE(PumpUntilAheadSettled());
    EXPECT_EQ(PutUpWatch::deletes.load(), 1) << "the old picture let go once the new one was up";
    EXPECT_EQ(PutUpWatch::deletesBeforePaint.load(), 0) << "the old picture freed before the new one painted";
    EXPECT_NE(PutUpWatch::deletedOn.load(), GetCurrentThreadId()) << "freed on the window's thread, not the worker";
    EXPECT_GT(PutUpWatch::paints, 0);
    EXPECT_TRUE(PumpUntil([&] { return CentrePixel() == 0x00FF00u; }, 2000));
    EXPECT_EQ(PutUpWatch::deletes.load(), 1);
}

// Picture1 asked to be placed at all, whether or not the system sends it a message for it.
struct Placings {
    static inline HWND box = nullptr;
    static inline int count = 0;
    static inline decltype(&SetWindowPos) original = nullptr;
    static BOOL WINAPI Placed(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
        count += h == box ? 1 : 0;
        return original(h, after, x, y, cx, cy, flags);
    }
    ImportPatch patch{"user32.dll", "SetWindowPos", reinterpret_cast<void*>(&Placed)};
};

// Photographs of one camera: a picture of the size of the one up goes up without moving Picture1
// at all; only its pixels are drawn anew.
TEST_F(SaverLoadsAhead, APictureOfTheSizeOfTheOneUpGoesUpWithoutAMove) {
    WriteSolidBmp(File(1), 90, 60, 0xFF0000);
    StorePath(1, File(1));
    WriteSolidBmp(File(2), 90, 60, 0x00FF00);
    StorePath(2, File(2));
    frmScreenSaver& saver = Start();
    ASSERT_TRUE(PumpUntilAheadSettled());
    Tick();
    ASSERT_TRUE(Showing(90, 60));
    ASSERT_TRUE(PumpUntil([&] { return CentrePixel() == 0xFF0000u; }, 2000));
    Placings placings;
    Placings::box = saver.Picture1().hwnd();
    Placings::count = 0;
    Placings::original = reinterpret_cast<decltype(&SetWindowPos)>(placings.patch.original());
    ASSERT_NE(Placings::original, nullptr);
    SendTick();
    ASSERT_TRUE(PumpUntil([&] { return !saver.LoadInFlight(); }, 10000));
    EXPECT_EQ(Placings::count, 0) << "Picture1 placed again for a picture of the same size and place";
    EXPECT_TRUE(PumpUntil([&] { return CentrePixel() == 0x00FF00u; }, 2000)) << "the new pixels drawn";
    EXPECT_TRUE(Showing(90, 60));
}

TEST_F(SaverLoadsAhead, APathChangedBetweenTicksIsLoadedAfreshNotTakenFromThePictureDecodedAhead) {
    for (const bool stillDecoding : {false, true}) {
        SCOPED_TRACE(stillDecoding ? "the old path still decoding" : "the old path decoded");
        Fill(1);
        Fill(2);
        WriteSolidBmp(File(5), WidthOf(5), HeightOf(5), 0x0000FF);
        const int before = decoder_.DecodesOf(File(5));
        if (stillDecoding) {
            decoder_.Hold(File(2));
        }
        frmScreenSaver& saver = Start();
        ASSERT_TRUE(PumpUntil([&] { return saver.AheadDone(); }, 10000));
        SendTick();
        ASSERT_TRUE(PumpUntil([&] { return !saver.LoadInFlight(); }, 10000));
        EXPECT_TRUE(Showing(WidthOf(1), HeightOf(1)));
        if (stillDecoding) {
            ASSERT_TRUE(PumpUntil([&] { return decoder_.IsHeld(); }, 5000));
        } else {
            ASSERT_TRUE(PumpUntilAheadSettled());
        }
        StorePath(2, File(5));
        SendTick();
        decoder_.Release();
        ASSERT_TRUE(PumpUntil([&] { return !saver.LoadInFlight(); }, 10000));
        EXPECT_TRUE(Showing(WidthOf(5), HeightOf(5))) << "slot 2 now names slot 5's file";
        EXPECT_EQ(saver.sSlotPath(2), File(5));
        EXPECT_EQ(decoder_.DecodesOf(File(5)), before + 1);
        PumpMessages(100);
        EXPECT_TRUE(Showing(WidthOf(5), HeightOf(5))) << "the old path's picture never goes up";
        End();
    }
}

// Every time slot 2 names another file between ticks, the picture decoded ahead for its old path is
// dropped: the bitmaps the process holds stay as many, and each path is decoded only as often as
// the walk asks for it (once as the wanted picture, once as the picture ahead).
TEST_F(SaverLoadsAhead, APictureDecodedAheadForAChangedPathIsFreedEveryTime) {
    Fill(1);
    Fill(2);
    frmScreenSaver& saver = Start();
    ASSERT_TRUE(PumpUntilAheadSettled());
    Tick();
    ASSERT_TRUE(Showing(WidthOf(1), HeightOf(1)));
    ASSERT_NE(saver.AheadPath(), nullptr);
    ASSERT_EQ(*saver.AheadPath(), File(2));
    const ProcessResources before = MeasureProcessResources();
    ASSERT_GT(before.gdiBitmaps, 0u) << "the bitmaps can be counted";
    // Every bitmap let go, on the worker: the window's thread frees none.
    BitmapFrees frees;
    ASSERT_TRUE(frees.Patched());
    constexpr int kChanges = 12;
    std::vector<std::wstring> paths;
    for (int i = 0; i < kChanges; ++i) {
        paths.push_back((dir_ / (L"changed" + std::to_wstring(i) + L".bmp")).wstring());
        WriteSolidBmp(paths.back(), WidthOf(2) + i + 1, HeightOf(2), 0x00FF00);
        StorePath(2, paths.back()); // the picture decoded ahead for slot 2 is for the old path
        Tick();
        ASSERT_TRUE(Showing(WidthOf(2) + i + 1, HeightOf(2))) << "change " << i;
        Tick(); // the walk's tick with nothing new
        Tick(); // slot 1 again; slot 2's new path is decoded ahead
        ASSERT_TRUE(Showing(WidthOf(1), HeightOf(1)));
        ASSERT_EQ(saver.iCounter1(), 1);
        ASSERT_NE(saver.AheadPath(), nullptr);
        ASSERT_EQ(*saver.AheadPath(), paths.back());
    }
    const ProcessResources after = MeasureProcessResources();
    std::printf("GDI objects %zu -> %zu, bitmaps %zu -> %zu over %d changed paths\n", before.gdiObjects,
                after.gdiObjects, before.gdiBitmaps, after.gdiBitmaps, kChanges);
    EXPECT_EQ(after.gdiBitmaps, before.gdiBitmaps) << "a bitmap kept for every dropped picture";
    const std::vector<DWORD> freedOn = BitmapFrees::FreedOn();
    EXPECT_GE(freedOn.size(), static_cast<std::size_t>(kChanges)) << "the dropped pictures were freed";
    EXPECT_EQ(std::count(freedOn.begin(), freedOn.end(), GetCurrentThreadId()), 0) << "freed on the window's thread";
    EXPECT_EQ(decoder_.DecodesOf(File(2)), 1) << "the first path, decoded ahead once and dropped";
    for (int i = 0; i < kChanges; ++i) {
        EXPECT_EQ(decoder_.DecodesOf(paths[i]), 2) << "change " << i;
    }
}

TEST_F(SaverLoadsAhead, AFileRewrittenInPlaceIsLoadedAfresh) {
    struct Case {
        const char* name;
        int width;        // the rewritten picture's width (the same keeps the file's size)
        int secondsLater; // how much later its last-write time is (0: put back as it was)
    };
    for (const Case& c : {Case{"same size, newer", WidthOf(2), 10}, Case{"other size, same time", WidthOf(2) + 4, 0}}) {
        SCOPED_TRACE(c.name);
        Fill(1);
        Fill(2, 0x00FF00);
        const int before = decoder_.DecodesOf(File(2));
        Start();
        ASSERT_TRUE(PumpUntilAheadSettled());
        Tick();
        ASSERT_EQ(decoder_.DecodesOf(File(2)), before + 1);
        FILETIME written{};
        {
            UniqueHandle f(
                CreateFileW(File(2).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(GetFileTime(f.get(), nullptr, nullptr, &written));
        }
        WriteSolidBmp(File(2), c.width, HeightOf(2), 0xFF00FF);
        {
            ULARGE_INTEGER t{{written.dwLowDateTime, written.dwHighDateTime}};
            t.QuadPart += static_cast<ULONGLONG>(c.secondsLater) * 10'000'000ull;
            const FILETIME later{t.LowPart, t.HighPart};
            UniqueHandle f(CreateFileW(File(2).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       0, nullptr));
            ASSERT_TRUE(SetFileTime(f.get(), nullptr, nullptr, &later));
        }
        Tick();
        EXPECT_EQ(decoder_.DecodesOf(File(2)), before + 2);
        EXPECT_TRUE(Showing(c.width, HeightOf(2)));
        EXPECT_TRUE(PumpUntil([&] { return CentrePixel() == 0xFF00FFu; }, 2000)) << "the new contents show";
        End();
    }
}

TEST_F(SaverLoadsAhead, TheIntervalCountsFromTheMomentThePictureIsUp) {
    WriteRegistryString(std::wstring(kSpeedSection), std::wstring(kSpeedKey), L"400");
    Fill(1, 0xFF0000);
    Fill(2, 0x00FF00);
    decoder_.Hold(File(1));
    frmScreenSaver& saver = Start();
    ASSERT_TRUE(PumpUntil([&] { return decoder_.IsHeld(); }, 5000));
    // The first tick comes and waits for slot 1; the ticks are held meanwhile.
    ASSERT_TRUE(PumpUntil([&] { return saver.LoadInFlight(); }, 3000));
    EXPECT_FALSE(saver.Timer1().IsTicking());
    PumpMessages(900);
    EXPECT_EQ(saver.iCounter1(), 1) << "no tick moved the walk on while slot 1 was loading";
    EXPECT_FALSE(saver.Picture1().Visible()) << "black until slot 1 is ready";
    decoder_.Release();
    // Slot 1 went up after the last look that did not see it, and slot 2 before the first look that
    // did: the time between those two looks is never shorter than slot 1's time up, however late
    // a busy machine lets this thread look.
    ULONGLONG lastLookBefore = GetTickCount64();
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (Showing(WidthOf(1), HeightOf(1))) {
                return true;
            }
            lastLookBefore = GetTickCount64();
            return false;
        },
        5000));
    EXPECT_TRUE(saver.Timer1().IsTicking());
    ASSERT_TRUE(PumpUntil([&] { return Showing(WidthOf(2), HeightOf(2)); }, 5000));
    const ULONGLONG next = GetTickCount64() - lastLookBefore;
    std::printf("slot 1 stayed up at most %llu ms at interval 400\n", static_cast<unsigned long long>(next));
    // Its whole interval (less the timer's granularity), not an overdue tick right away.
    EXPECT_GE(next, 370u);
}

TEST_F(SaverLoadsAhead, AnAllocationFailureInALoadIsAFailedLoadThatKeepsThePreviousPicture) {
    Fill(1);
    Fill(2);
    Fill(3);
    decoder_.ThrowFor(File(2));
    frmScreenSaver& saver = Start();
    ASSERT_TRUE(PumpUntilAheadSettled());
    Tick();
    EXPECT_TRUE(Showing(WidthOf(1), HeightOf(1)));
    Tick();
    EXPECT_TRUE(saver.IsLoaded());
    EXPECT_TRUE(Showing(WidthOf(1), HeightOf(1))) << "the previous picture again";
    EXPECT_EQ(saver.iCounter1(), 2);
    Tick();
    EXPECT_TRUE(Showing(WidthOf(3), HeightOf(3)));
}

// Only slot 1 filled: its picture is the next one at every visit. While the file is unchanged it
// is decoded once, and every visit still puts it up (the walk's reads, the centring, the park);
// rewritten, it is decoded afresh at its next visit and the new contents show.
TEST_F(SaverLoadsAhead, AnUnchangedOnlyPictureIsNotDecodedAgainAndAChangedOneIsAtItsNextVisit) {
    Fill(1, 0xFF0000);
    frmScreenSaver& saver = Start();
    ASSERT_TRUE(PumpUntilAheadSettled());
    CursorParks parks;
    ASSERT_NE(CursorParks::original, nullptr);
    // Ticks alternate: slot 1 up again, then a walk past the empty slots 2 to 20.
    for (int i = 0; i < 6; ++i) {
        Tick();
    }
    EXPECT_EQ(CursorParks::count, 3) << "a visit that did not put the picture up";
    EXPECT_TRUE(Showing(WidthOf(1), HeightOf(1)));
    EXPECT_TRUE(PumpUntil([&] { return CentrePixel() == 0xFF0000u; }, 2000));
    EXPECT_EQ(decoder_.DecodesOf(File(1)), 1) << "the picture up was decoded again";
    EXPECT_EQ(saver.AheadPath(), nullptr) << "nothing to decode ahead";

    Rewrite(1, 0x0000FF);
    Tick(); // slot 1's visit
    EXPECT_EQ(decoder_.DecodesOf(File(1)), 2);
    EXPECT_TRUE(PumpUntil([&] { return CentrePixel() == 0x0000FFu; }, 2000)) << "the new contents show";
    Tick();
    Tick();
    EXPECT_EQ(decoder_.DecodesOf(File(1)), 2) << "the fresh picture is spared in its turn";
    EXPECT_EQ(CursorParks::count, 5);
}

// The picture up was cut to the screen it was decoded for: after a display change its next visit
// decodes it afresh, unchanged as the file is.
TEST_F(SaverLoadsAhead, AfterADisplayChangeTheOnlyPictureIsDecodedAfreshAtItsNextVisit) {
    Fill(1);
    Start();
    ASSERT_TRUE(PumpUntilAheadSettled());
    Tick();
    Tick();
    ASSERT_EQ(decoder_.DecodesOf(File(1)), 1);
    SendMessageW(saver_->hwnd(), WM_DISPLAYCHANGE, 32,
                 MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    Tick();
    EXPECT_EQ(decoder_.DecodesOf(File(1)), 2);
    EXPECT_TRUE(Showing(WidthOf(1), HeightOf(1)));
}

// The saver ends while the worker still reads the stamp of slot 1's preload (a slow share): the
// exit guard sees the thread, and the decode that waited for that stamp never starts.
TEST_F(SaverLoadsAhead, AStampReadHeldAcrossTheEndKeepsTheExitGuardAwakeAndNoDecodeStartsAfter) {
    Fill(1);
    stamps_.Hold(File(1));
    options_.heldStamps = true;
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(stamps_.WaitUntilHeld(5000));
    PostMessageW(saver_->hwnd(), WM_KEYDOWN, 'A', 1);
    ASSERT_TRUE(PumpUntil([&] { return !saver_->IsLoaded(); }, 3000));
    EXPECT_FALSE(PictureWorker::AnyDecodeRunning());
    EXPECT_TRUE(PictureWorker::AnyWorkerRunning()) << "the exit guard would take the ordinary way out";
    stamps_.Release();
    EXPECT_TRUE(PumpUntil([] { return !PictureWorker::AnyWorkerRunning(); }, 10000));
    EXPECT_EQ(decoder_.DecodesOf(File(1)), 0) << "a decode started after the saver had ended";
}

} // namespace
} // namespace velmorant
