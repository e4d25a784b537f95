// The saver's start and its pictures' bookkeeping: the display's colours read where they cannot
// hold up the black window and before slot 1's decode (which is then made once), a saver shown a
// second time starting afresh, a decode nobody wants any more never handed to the decoder once
// replaced, and a decoded picture let go of once it is up.

#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "win32/fixtures/frmScreenSaverFixture.h"
#include "core/fixtures/IccWriter.h"
#include "saver/frmScreenSaver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace velmorant {
namespace {

using namespace velmorant::testing;

DisplayColour AdobeRgbDisplay(const TempDir& dir) {
    const auto path = (dir / L"display.icc").wstring();
    WriteBytes(path, icc::AdobeRgbProfile(2));
    return DisplayColour::OfProfileFile(path);
}

// Whether the saver window has had its first paint, seen on the window's thread by hooks.
struct FirstPaint {
    static inline std::atomic<bool> seen{false};
    static void Saw(HWND hwnd, UINT message) {
        wchar_t name[64] = {};
        if (message == WM_PAINT && GetClassNameW(hwnd, name, 64) && std::wstring(name) == frmScreenSaver::kClassName) {
            seen = true;
        }
    }
    static LRESULT CALLBACK Sent(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HC_ACTION) {
            const auto* m = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
            Saw(m->hwnd, m->message);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static LRESULT CALLBACK Taken(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HC_ACTION) {
            const auto* m = reinterpret_cast<const MSG*>(lParam);
            Saw(m->hwnd, m->message);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    FirstPaint() {
        seen = false;
        sent = SetWindowsHookExW(WH_CALLWNDPROCRET, &Sent, nullptr, GetCurrentThreadId());
        taken = SetWindowsHookExW(WH_GETMESSAGE, &Taken, nullptr, GetCurrentThreadId());
    }
    ~FirstPaint() {
        UnhookWindowsHookEx(sent);
        UnhookWindowsHookEx(taken);
    }
    FirstPaint(const FirstPaint&) = delete;
    FirstPaint& operator=(const FirstPaint&) = delete;
    HHOOK sent = nullptr;
    HHOOK taken = nullptr;
};

// Every read of the display's colours: on which thread, and whether the black window had painted.
struct ColourRead {
    bool onWindowThread;
    bool afterFirstPaint;
};

class SaverStart : public SaverTest {
protected:
    SaverStart()
        : SaverTest({.heldDecoder = true, .colours = [this](HMONITOR) {
                         const std::lock_guard<std::mutex> guard(lock_);
                         reads_.push_back({GetCurrentThreadId() == windowThread_, FirstPaint::seen.load()});
                         return adobe_ ? display_ : DisplayColour();
                     }}) {}

    std::wstring File(int slot) const { return (dir_ / (L"slot" + std::to_wstring(slot) + L".bmp")).wstring(); }
    void Fill(int slot, std::uint32_t rgb = 0x3080C0) {
        WriteSolidBmp(File(slot), 60 + slot * 10, 40 + slot * 5, rgb);
        StorePath(slot, File(slot));
    }
    std::vector<ColourRead> Reads() {
        const std::lock_guard<std::mutex> guard(lock_);
        return reads_;
    }

    TempDir profiles_;
    DisplayColour display_ = AdobeRgbDisplay(profiles_);
    std::atomic<bool> adobe_{true};
    const DWORD windowThread_ = GetCurrentThreadId();
    std::mutex lock_;
    std::vector<ColourRead> reads_;
};

TEST_F(SaverStart, OnADisplayOfItsOwnColoursSlotOneIsDecodedOnceInThem) {
    ASSERT_FALSE(display_.IsSrgb());
    Fill(1);
    FirstPaint paint;
    ASSERT_TRUE(Show());
    ASSERT_TRUE(PumpUntilAheadSettled());
    Tick();
    EXPECT_EQ(decoder_.DecodesOf(File(1)), 1) << "decoded once, for the display's colours";
    EXPECT_TRUE(Saver().Picture1().Visible());
    EXPECT_EQ(Reads().size(), 1u);
}

TEST_F(SaverStart, TheColoursAreNeverReadOnTheWayToTheBlackWindow) {
    Fill(1);
    FirstPaint paint;
    ASSERT_TRUE(Show());
    ASSERT_TRUE(PumpUntilAheadSettled());
    const std::vector<ColourRead> reads = Reads();
    ASSERT_FALSE(reads.empty()) << "read for slot 1's decode";
    for (const ColourRead& read : reads) {
        EXPECT_TRUE(!read.onWindowThread || read.afterFirstPaint)
            << "read on the window's thread before its black was painted";
    }
}

TEST_F(SaverStart, ASaverShownASecondTimeStartsAfresh) {
    Fill(1);
    ASSERT_TRUE(Show());
    ASSERT_TRUE(PumpUntilAheadSettled());
    Tick();
    ASSERT_TRUE(Saver().Picture1().Visible());
    Saver().Unload();
    PumpMessages(50);
    ASSERT_FALSE(Saver().IsLoaded());

    ASSERT_TRUE(Show());
    ASSERT_TRUE(PumpUntilAheadSettled());
    EXPECT_EQ(decoder_.DecodesOf(File(1)), 2) << "slot 1 decoded ahead again for the new window";
    Tick();
    EXPECT_TRUE(Saver().Picture1().Visible());
    EXPECT_EQ(Saver().Picture1().Width(), 70) << "slot 1's picture up again";
    EXPECT_EQ(Saver().iCounter1(), 1);
}

TEST_F(SaverStart, AReplacedDecodeIsNeverHandedToTheDecoder) {
    // Slot 1's decode ahead is held; the tick wants slot 1's new file, queued behind it; then the
    // display's colours change and that wanted decode is replaced by one for the new colours.
    Fill(1);
    decoder_.Hold(File(1));
    ASSERT_TRUE(Show());
    ASSERT_TRUE(decoder_.WaitUntilHeld(10000));
    const std::wstring next = (dir_ / L"next.bmp").wstring();
    WriteSolidBmp(next, 90, 70, 0x00FF00);
    StorePath(1, next);
    SendTick();
    ASSERT_TRUE(Saver().LoadInFlight());
    adobe_ = false;
    SendMessageW(Saver().hwnd(), WM_DISPLAYCHANGE, 32,
                 MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    decoder_.Release();
    ASSERT_TRUE(PumpUntilUp());
    EXPECT_EQ(decoder_.DecodesOf(next), 1) << "the replaced decode was dropped before it ran";
    EXPECT_EQ(Saver().Picture1().Width(), 90);
}

TEST_F(SaverStart, APictureUpIsNoLongerHeldAsDecoded) {
    Fill(1);
    Fill(2);
    Fill(3);
    ASSERT_TRUE(Show());
    ASSERT_TRUE(PumpUntilAheadSettled());
    for (int i = 0; i < 6; ++i) {
        Tick();
        EXPECT_LE(Saver().DecodedHeld(), 1u) << "tick " << i + 1 << ": only the one ahead";
    }
}

} // namespace
} // namespace velmorant
