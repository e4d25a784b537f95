#include "win32/fixtures/SaverKeyCases.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "win32/fixtures/frmScreenSaverFixture.h"
#include "platform/ErrorReport.h"
#include "platform/ProgramCursor.h"
#include "saver/Centring.h"
#include "saver/frmScreenSaver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace velmorant {
namespace {

using namespace velmorant::testing;

// The saver on a store that records every read and write, at the speed stored (none unless the
// test stores one), the cursor counter at 0.
class SaverWindow : public SaverTest {
protected:
    SaverWindow() : SaverTest({.speed = nullptr, .zeroCursorCounter = true, .observedStore = true}) {}
};

TEST_F(SaverWindow, CoversTheScreenBlackWithoutFrameOrTaskBarButtonAboveAllWindows) {
    // Not black, so any pixel the saver fails to cover is counted by nonBlack below.
    constexpr std::uint32_t kUnderneath = 0x4080C0; // the screen before the saver, and over it later
    PaintScreen(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, kUnderneath);
    ASSERT_TRUE(Show());
    HWND h = Saver().hwnd();
    ExpectBorderlessTopmostWithoutTaskBarButton(h);

    RECT window{};
    GetWindowRect(h, &window);
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(window.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(window.bottom, GetSystemMetrics(SM_CYSCREEN));
    RECT client{};
    GetClientRect(h, &client);
    EXPECT_EQ(client.right, GetSystemMetrics(SM_CXSCREEN)) << "no border: the client area is the screen";
    EXPECT_EQ(client.bottom, GetSystemMetrics(SM_CYSCREEN));

    wchar_t title[32] = {};
    GetWindowTextW(h, title, 32);
    EXPECT_STREQ(title, L"VELMORANT");

    // Takes a new capture on each call, so the same lambda serves for the first check, the polling
    // and the failure text.
    const auto nonBlack = [&] {
        const Pixels shot = CaptureScreen(window);
        return std::count_if(shot.rgb.begin(), shot.rgb.end(), [](std::uint32_t px) { return px != 0; });
    };
    EXPECT_EQ(nonBlack(), 0) << "the whole screen is black";
    // Painted over from outside, the window paints itself black again.
    PaintOverAndRedraw(h, kUnderneath);
    // The repaint arrives through the queue, so the test polls for up to 2 s. The count in the
    // message is evaluated only if the check fails.
    EXPECT_TRUE(PumpUntil([&] { return nonBlack() == 0; }, 2000)) << nonBlack() << " pixels not black after a repaint";
}

TEST_F(SaverWindow, Picture1TakesNoInputAndStartsHidden) {
    ASSERT_TRUE(Show());
    HWND picture = Saver().Picture1().hwnd();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(GetParent(picture), Saver().hwnd());
    // Windows passes the mouse input of a disabled child to its parent, so movement over the
    // picture still reaches the saver's own mouse handling.
    EXPECT_FALSE(IsWindowEnabled(picture));
    EXPECT_FALSE(IsWindowVisible(picture));
    EXPECT_EQ(Saver().iCounter1(), 0);
}

struct IntervalCase {
    const wchar_t* stored; // nullptr: no value stored
    // Milliseconds expected in Timer1 once the load is over.
    std::int32_t interval;
    bool ticking;
};

class SaverInterval : public SaverWindow, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(SaverInterval, ComesFromTheStoredSpeed) {
    // The nullptr case must skip the write: it covers a value that is absent.
    if (GetParam().stored) {
        WriteRegistryString(L"ImageSpeed", L"Speed", GetParam().stored);
    }
    ASSERT_TRUE(Show());
    EXPECT_EQ(Saver().Timer1().Interval(), GetParam().interval);
    EXPECT_EQ(Saver().Timer1().IsTicking(), GetParam().ticking);
}

// With no value the interval is 5000. Numbers are taken as they are, and 2500.5 loses its half.
// Text, a negative number and one beyond 32 bits all leave the timer at its initial 100, still
// ticking. Zero is accepted as an interval and stops the timer.
INSTANTIATE_TEST_SUITE_P(StoredSpeeds, SaverInterval,
                         ::testing::Values(IntervalCase{nullptr, 5000, true}, IntervalCase{L"", 5000, true},
                                           IntervalCase{L"2500", 2500, true}, IntervalCase{L"30500", 30500, true},
                                           IntervalCase{L"2500.5", 2500, true}, IntervalCase{L"letters", 100, true},
                                           IntervalCase{L"-5", 100, true}, IntervalCase{L"99999999999", 100, true},
                                           IntervalCase{L"0", 0, false}));

// The timer really ticks at the interval: every tick over twenty empty slots reads twenty keys.
// A busy machine only delays ticks, so the time they took may be longer, never shorter; the
// deadline only catches a timer that stopped or ticks at many times the interval.
TEST_F(SaverWindow, TicksAtTheIntervalAndNeverWithZero) {
    WriteRegistryString(L"ImageSpeed", L"Speed", L"letters"); // keeps the initial 100 ms
    // Taken before Show(), so the measured time includes the load. That can only make it longer,
    // which keeps the lower bound below valid.
    const ULONGLONG started = GetTickCount64();
    ASSERT_TRUE(Show());
    // The load does reads of its own; they are the baseline and must not count as ticks.
    const int afterLoad = observed_.ReadCount();
    // Six ticks of twenty reads are 120 reads. A timeout is not checked here but shows up as too
    // few ticks below.
    PumpUntil([&] { return observed_.ReadCount() - afterLoad >= 6 * 20; }, 10000);
    const ULONGLONG elapsed = GetTickCount64() - started;
    const int ticks = (observed_.ReadCount() - afterLoad) / 20;
    EXPECT_GE(ticks, 6) << "no six ticks in 10 s";
    // Never faster than every 100 ms (10 ms for the timer's granularity).
    EXPECT_GE(elapsed, static_cast<ULONGLONG>(ticks) * 90) << ticks << " ticks in " << elapsed << " ms";
    // A tick that read more or fewer than twenty keys would leave a remainder.
    EXPECT_EQ((observed_.ReadCount() - afterLoad) % 20, 0);
    Saver().Unload();

    DeleteProgramSettings();
    WriteRegistryString(L"ImageSpeed", L"Speed", L"0");
    // A second form on the same recording store: the read count carries on from the first one, so
    // a new baseline is taken after this load.
    frmScreenSaver still(observed_);
    ASSERT_TRUE(still.Show().has_value());
    const int before = observed_.ReadCount();
    // At the initial 100 ms this wait would hold about six ticks, or 120 reads.
    PumpMessages(600);
    EXPECT_EQ(observed_.ReadCount(), before) << "interval 0: the timer never ticks";
    still.Unload();
}

TEST_F(SaverWindow, LoadReadsSpeedAndSlotOneOnly) {
    ASSERT_TRUE(Show());
    // With no speed stored the first tick is 5 s away, so the count holds the reads of the load
    // alone.
    EXPECT_EQ(observed_.ReadCount(), 2);
    EXPECT_EQ(observed_.WriteCount(), 0) << "the saver writes no setting";
}

TEST_F(SaverWindow, PreloadsSlotOneAheadHiddenAndTheFirstTickShowsItCentred) {
    TempDir dir;
    // Odd sizes leave an odd remainder on a screen of even width: 1920 - 301 = 1619, half of which
    // is 809.5. The expected corner comes from CenteredPosition, so the rounding is not repeated
    // here.
    WriteSolidBmp(dir / L"one.bmp", 301, 201, 0xFF0000);
    WriteRegistryString(L"PicturePath", L"PictureOne", (dir / L"one.bmp").wstring());
    // Speed 0 keeps the timer still, so the one tick is the message sent below and the hidden
    // state can be checked without a race.
    WriteRegistryString(L"ImageSpeed", L"Speed", L"0");
    ASSERT_TRUE(Show());
    EXPECT_EQ(Saver().sSlotPath(1), (dir / L"one.bmp").wstring());
    // Must be an ASSERT, because the pointer is dereferenced next.
    ASSERT_NE(Saver().AheadPath(), nullptr);
    EXPECT_EQ(*Saver().AheadPath(), (dir / L"one.bmp").wstring()) << "slot 1 decodes ahead";
    EXPECT_TRUE(PumpUntil([&] { return Saver().AheadDone(); }, 10000));
    EXPECT_FALSE(IsWindowVisible(Saver().Picture1().hwnd())) << "the preloaded picture shows only at the first tick";
    EXPECT_TRUE(Saver().Picture1().CurrentPicture().IsEmpty());

    // Stands in for a timer tick. The picture may still be loading when the call returns, hence
    // the wait that follows.
    SendMessageW(Saver().hwnd(), WM_TIMER, frmScreenSaver::kTimer1, 0);
    ASSERT_TRUE(PumpUntil([&] { return !Saver().LoadInFlight(); }, 10000));
    EXPECT_EQ(Saver().Picture1().Width(), 301);
    EXPECT_EQ(Saver().Picture1().Height(), 201);
    EXPECT_TRUE(IsWindowVisible(Saver().Picture1().hwnd()));
    RECT r{};
    GetWindowRect(Saver().Picture1().hwnd(), &r);
    // Treats the rectangle as two points and converts them from screen to client coordinates, the
    // system CenteredPosition is compared in.
    MapWindowPoints(nullptr, Saver().hwnd(), reinterpret_cast<POINT*>(&r), 2);
    const auto expected = CenteredPosition(301, 201, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(r.left, expected.left);
    EXPECT_EQ(r.top, expected.top);
    EXPECT_EQ(r.right - r.left, 301);
    EXPECT_EQ(r.bottom - r.top, 201);
}

TEST_F(SaverWindow, FailedPreloadLeavesPicture1EmptyAndTheLoadGoesOn) {
    TempDir dir;
    WriteTextFile(dir / L"notes.bmp", "this is no bitmap\r\n");
    WriteRegistryString(L"PicturePath", L"PictureOne", (dir / L"notes.bmp").wstring());
    WriteRegistryString(L"ImageSpeed", L"Speed", L"2500");
    // Moves the cursor away from (0, 0); otherwise the parking checked below could not be told
    // from a cursor that was there already.
    SetCursorPos(400, 300);
    ASSERT_TRUE(Show());
    EXPECT_TRUE(Saver().Picture1().CurrentPicture().IsEmpty());
    EXPECT_EQ(Saver().Picture1().Width(), 0);
    EXPECT_EQ(Saver().Timer1().Interval(), 2500);
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 0) << "the centring step still ran and parked the cursor";
    EXPECT_EQ(p.y, 0);
    EXPECT_FALSE(IsWindowVisible(Saver().Picture1().hwnd()));
}

TEST_F(SaverWindow, CentringParksTheCursorInTheTopLeftCorner) {
    ASSERT_TRUE(Show());
    SetCursorPos(500, 400);
    // Lets the message caused by this move be handled before centring, so that it cannot mix with
    // the call under test.
    PumpMessages(50);
    Saver().CenterPicture();
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

// The cursor is hidden while the saver runs, so the mouse moves over its window (a park's among
// them) give it no shape: the one it had before stays.
TEST_F(SaverWindow, AParksMouseMoveLeavesTheCursorsShapeAsItWas) {
    ASSERT_TRUE(Show());
    SetCursorPos(300, 200);
    ASSERT_TRUE(PumpUntil([&] { return Saver().MouseRule().iLastX() == 300; }, 2000));
    SetCursor(LoadCursorW(nullptr, IDC_CROSS));
    Saver().CenterPicture();
    ASSERT_TRUE(PumpUntil([&] { return Saver().MouseRule().RecordedSincePark(); }, 2000));
    EXPECT_EQ(Saver().MouseRule().iLastX(), 0) << "the park's own move came";
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_CROSS));
}

class SaverKey : public SaverWindow, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SaverKey, EndsTheSaverAndRestoresTheCursor) {
    HideProgramCursor();
    ASSERT_TRUE(Show());
    EXPECT_EQ(CursorCounter(), -1);
    const LPARAM lParam = KeyLParam(GetParam());
    // The handler unloads the form before this returns, so no pumping is needed before the checks.
    SendMessageW(Saver().hwnd(), GetParam().message, GetParam().key, lParam);
    EXPECT_FALSE(Saver().IsLoaded()) << GetParam().name;
    EXPECT_EQ(CursorCounter(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, SaverKey, ::testing::ValuesIn(kKeysThatEndTheSaver));

TEST_F(SaverWindow, KeysPostedToTheQueueEndItThroughTheMessageLoop) {
    ASSERT_TRUE(Show());
    // Posted, not sent, so the key has to pass through the queue and be dispatched by the pump.
    // The lParam of 1 is a repeat count of one.
    PostMessageW(Saver().hwnd(), WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(PumpUntil([&] { return !Saver().IsLoaded(); }, 1000));
}

struct MouseCase {
    const char* name;
    std::vector<POINT> moves;
    bool ends;
};

class SaverMouse : public SaverWindow, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(SaverMouse, EndsOnlyOnAJumpOfMoreThanThreePixels) {
    ASSERT_TRUE(Show());
    for (const POINT& p : GetParam().moves) {
        // Once the saver has ended there is no window left to take the remaining moves.
        if (!Saver().IsLoaded()) {
            break;
        }
        SendMessageW(Saver().hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    }
    EXPECT_EQ(!Saver().IsLoaded(), GetParam().ends) << GetParam().name;
}

// Each event is compared with the one before it, each axis on its own: 3 and 3 pixels stay
// although the diagonal is 4.24. So slow drift from (50, 50) to (55, 56) goes on, as no step
// exceeds 2. A previous position with x or y at 0 counts as not recorded, which is why (100, 0) to
// (900, 700) only records. From (5, 5) to (0, 0) is a jump of 5 and ends the saver; from (2, 3) it
// is within 3, and (0, 0) then makes (600, 600) a first event again.
INSTANTIATE_TEST_SUITE_P(
    Moves, SaverMouse,
    ::testing::Values(MouseCase{"first event only records", {{900, 700}}, false},
                      MouseCase{"3 pixels", {{100, 100}, {103, 97}}, false},
                      MouseCase{"4 pixels", {{100, 100}, {104, 100}}, true},
                      MouseCase{"from the top row", {{100, 0}, {900, 700}}, false},
                      MouseCase{"from the left column", {{0, 100}, {900, 700}}, false},
                      MouseCase{"park after a single event at (5, 5)", {{5, 5}, {0, 0}}, true},
                      MouseCase{"park after (2, 3) only records", {{2, 3}, {0, 0}, {600, 600}}, false},
                      MouseCase{"jitter never ends it", {{50, 50}, {52, 51}, {51, 53}, {53, 54}, {55, 56}}, false}));

TEST_F(SaverWindow, ClicksWithoutMovementDoNotEndIt) {
    ASSERT_TRUE(Show());
    // Records a position first, so the one-pixel move at the end is really compared with
    // something.
    SendMessageW(Saver().hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(200, 200));
    for (UINT m :
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_LBUTTONDBLCLK}) {
        SendMessageW(Saver().hwnd(), m, 0, MAKELPARAM(200, 200));
    }
    SendMessageW(Saver().hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(201, 200));
    EXPECT_TRUE(Saver().IsLoaded());
}

struct CounterCase {
    int before;
    int whileRunning;
};

class SaverCursorCounter : public SaverWindow, public ::testing::WithParamInterface<CounterCase> {};

// Hidden before the window exists, back to its earlier value after the saver ends.
TEST_P(SaverCursorCounter, ReturnsToItsEarlierValue) {
    SetCursorCounter(GetParam().before);
    HideProgramCursor();
    EXPECT_EQ(CursorCounter(), GetParam().whileRunning);
    ASSERT_TRUE(Show());
    // Showing the window must not change the counter a second time.
    EXPECT_EQ(CursorCounter(), GetParam().whileRunning);
    SendMessageW(Saver().hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(300, 300));
    // A jump of 20 pixels from the recorded position ends the saver.
    SendMessageW(Saver().hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(320, 300));
    EXPECT_FALSE(Saver().IsLoaded());
    EXPECT_EQ(CursorCounter(), GetParam().before);
}

// Hiding lowers the counter at least once and until it is below zero: 2 takes three steps to -1,
// while -3 takes one step to -4. The restore therefore has to return to the remembered value, not
// to a fixed one.
INSTANTIATE_TEST_SUITE_P(Counters, SaverCursorCounter,
                         ::testing::Values(CounterCase{0, -1}, CounterCase{2, -1}, CounterCase{-1, -2},
                                           CounterCase{-3, -4}));

TEST_F(SaverWindow, EndingUnloadsTheFormSoTheProcessWouldEnd) {
    ASSERT_TRUE(Show());
    SendMessageW(Saver().hwnd(), WM_KEYDOWN, 'Q', 1);
    MSG msg;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessageW returns WM_QUIT like any other message, so it has to be looked for.
        // Draining the queue also removes it, so it cannot end a later loop.
        quit = quit || msg.message == WM_QUIT;
    }
    EXPECT_TRUE(quit) << "with no form left the event loop ends";
}

TEST_F(SaverWindow, CloseFromOutsideEndsLikeAKeyPress) {
    // Without this the counter would stand at 0 all along, and the last check would prove nothing
    // about the restore.
    HideProgramCursor();
    ASSERT_TRUE(Show());
    SendMessageW(Saver().hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(Saver().IsLoaded());
    EXPECT_EQ(CursorCounter(), 0);
}

TEST_F(SaverWindow, ScreenSaverStartRequestWhileRunningChangesNothing) {
    ASSERT_TRUE(Show());
    SendMessageW(Saver().hwnd(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    EXPECT_TRUE(Saver().IsLoaded());
}

// An overflow in the end routine's cursor procedure is an unhandled error: it reaches the one
// report instead of escaping through the window procedure, and the window is already gone.
// The system's counter is seen 32767 above where it stands (the real calls still happen), so the
// end routine's first raise leaves the 16-bit range without 32767 real calls to get there.
TEST_F(SaverWindow, OverflowWhileRestoringTheCursorIsReported) {
    RecordedErrors errors;
    ASSERT_TRUE(Show());
    // With the counter at 0 the offset is 32767, so the first raise is reported as 1 + 32767 =
    // 32768, one above the 16-bit maximum.
    const int offset = 32767 - CursorCounter();
    int realCalls = 0;
    {
        // Replaces the cursor call only inside this block; the reset after it must see unshifted
        // values again.
        ProgramShowCursorScope shifted([&](bool show) {
            ++realCalls;
            return ShowCursor(show ? TRUE : FALSE) + offset;
        });
        SendMessageW(Saver().hwnd(), WM_KEYDOWN, 'A', 1);
    }
    // The one real raise did change the system's counter, so it is put back to 0.
    SetCursorCounter(0);
    EXPECT_FALSE(Saver().IsLoaded());
    // Must be an ASSERT, because the next line reads the first element.
    ASSERT_EQ(errors.failures().size(), 1u);
    EXPECT_TRUE(errors.failures()[0].Is(ErrorNumber::Overflow));
    EXPECT_EQ(realCalls, 1) << "the first raise of the restore overflows";
}

TEST(ErrorReport, TextNamesTheNumberAndTheDescription) {
    EXPECT_EQ(UnhandledErrorText(Failure::Of(ErrorNumber::Overflow)), L"Run-time error '6':\n\nOverflow");
    // A negative number is printed signed and in decimal, with the description taken from the
    // failure itself.
    EXPECT_EQ(UnhandledErrorText(Failure{-2147024891, L"Access is denied."}),
              L"Run-time error '-2147024891':\n\nAccess is denied.");
}

} // namespace
} // namespace velmorant
