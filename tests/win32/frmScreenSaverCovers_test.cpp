// The covers of the other monitors under Wine: the saver window in-process on a monitor layout the
// test lays out, the covers found as real windows (class, styles, owner, rectangles, pixels), and
// real key, mouse and display-change messages, some of them through the real pointer.

#include "win32/fixtures/SaverKeyCases.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "win32/fixtures/frmScreenSaverFixture.h"
#include "platform/ProgramCursor.h"
#include "saver/CoverLayout.h"
#include "saver/CoverWindow.h"
#include "saver/SystemMonitors.h"
#include "saver/frmScreenSaver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace velmorant {

void PrintTo(const ScreenRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

namespace {

using namespace velmorant::testing;

int ScreenWidth() {
    return GetSystemMetrics(SM_CXSCREEN);
}
int ScreenHeight() {
    return GetSystemMetrics(SM_CYSCREEN);
}
ScreenRect RealScreen() {
    return ScreenRect{0, 0, ScreenWidth(), ScreenHeight()};
}

ScreenRect RectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return ScreenRect{r.left, r.top, r.right, r.bottom};
}

struct CoverSearch {
    HWND owner;
    std::vector<HWND> found;
};

BOOL CALLBACK AddCoverOf(HWND h, LPARAM data) {
    auto& search = *reinterpret_cast<CoverSearch*>(data);
    wchar_t name[64] = {};
    GetClassNameW(h, name, 64);
    if (std::wstring(name) == CoverWindow::kClassName && GetWindow(h, GW_OWNER) == search.owner) {
        search.found.push_back(h);
    }
    return TRUE;
}

// The cover windows that exist, found by class and owner among the thread's top-level windows.
std::vector<HWND> CoversOwnedBy(HWND saver) {
    CoverSearch search{saver, {}};
    EnumThreadWindows(GetCurrentThreadId(), &AddCoverOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<ScreenRect> SortedRects(const std::vector<HWND>& windows) {
    std::vector<ScreenRect> rects;
    for (HWND h : windows) {
        rects.push_back(RectOf(h));
    }
    std::sort(rects.begin(), rects.end(), [](const ScreenRect& a, const ScreenRect& b) {
        return std::tie(a.top, a.left, a.bottom, a.right) < std::tie(b.top, b.left, b.bottom, b.right);
    });
    return rects;
}

// The saver on the monitors the test lays out (the real screen alone to begin with), the cursor
// counter at 0.
class SaverCovers : public SaverTest {
protected:
    SaverCovers() : SaverTest({.speed = nullptr, .zeroCursorCounter = true, .laidOutMonitors = true}) {}
    // A second monitor of the given size to the right of the real screen.
    void AddRight(int width, int height) {
        layout_.push_back(MonitorArea{ScreenRect{ScreenWidth(), 0, ScreenWidth() + width, height}, false});
    }
};

struct LayoutCase {
    const char* name;
    std::vector<MonitorArea> others; // beside the real screen, which is the primary
    std::vector<ScreenRect> covers;  // sorted from the top left
};

class SaverCoverLayouts : public SaverCovers, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(SaverCoverLayouts, EachOtherMonitorGetsABlackBorderlessTopmostCoverOwnedByTheSaver) {
    layout_.insert(layout_.end(), GetParam().others.begin(), GetParam().others.end());
    ASSERT_TRUE(Show());
    const std::vector<HWND> covers = CoversOwnedBy(Saver().hwnd());

    ASSERT_EQ(SortedRects(covers), GetParam().covers) << GetParam().name;
    EXPECT_EQ(RectOf(Saver().hwnd()), RealScreen()) << "the saver window stays on the primary monitor";

    long long area = RealScreen().Area();
    for (HWND h : covers) {
        ExpectBorderlessTopmostWithoutTaskBarButton(h);
        EXPECT_EQ(GetClassLongPtrW(h, GCLP_HCURSOR), 0) << "no cursor of its own";

        const Pixels painted = CaptureWindowClient(h, 0x4080C0); // what it leaves unpainted shows blue
        ASSERT_EQ(painted.width, RectOf(h).right - RectOf(h).left);
        EXPECT_EQ(std::count(painted.rgb.begin(), painted.rgb.end(), 0u), static_cast<long>(painted.rgb.size()))
            << "black all over";
        area += RectOf(h).Area();
    }
    EXPECT_EQ(area, VirtualScreen(layout_).Area()) << "saver window and covers fill the virtual screen";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SaverCoverLayouts,
    ::testing::Values(
        // The corner below the smaller monitor lines up with it.
        LayoutCase{"smaller to the right", {{ScreenRect{1024, 0, 1824, 600}, false}}, {{1024, 0, 1824, 768}}},
        // The strip below the primary lines up with no monitor: a cover of its own.
        LayoutCase{"larger to the right",
                   {{ScreenRect{1024, 0, 2304, 1024}, false}},
                   {{1024, 0, 2304, 1024}, {0, 768, 1024, 1024}}},
        LayoutCase{"to the left", {{ScreenRect{-800, 100, 0, 700}, false}}, {{-800, 0, 0, 768}}},
        // A wide monitor above, and the corner below the right monitor lines up with that one.
        LayoutCase{"above and to the right",
                   {{ScreenRect{0, -600, 1824, 0}, false}, {ScreenRect{1024, 0, 1824, 600}, false}},
                   {{0, -600, 1824, 0}, {1024, 0, 1824, 768}}}));

TEST_F(SaverCovers, TheSaverWindowKeepsTheFocusAndTheCoversShowNoCursor) {
    AddRight(800, 600);
    ASSERT_TRUE(Show());
    const std::vector<HWND> covers = CoversOwnedBy(Saver().hwnd());
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_EQ(GetFocus(), Saver().hwnd());
    EXPECT_EQ(SendMessageW(covers[0], WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Saver().hwnd()),
                           MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE)
        << "a click on a cover does not take the focus from the saver window";
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(
        SendMessageW(covers[0], WM_SETCURSOR, reinterpret_cast<WPARAM>(covers[0]), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
        TRUE);
    EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(SaverCovers, OnASingleMonitorThereAreNone) {
    ASSERT_TRUE(Show());
    EXPECT_TRUE(CoversOwnedBy(Saver().hwnd()).empty());
    EXPECT_TRUE(Saver().Covers().Windows().empty());
    EXPECT_EQ(RectOf(Saver().hwnd()), RealScreen());
}

TEST(SaverSystemMonitors, ListsEveryMonitorWithThePrimaryAtTheOrigin) {
    const std::vector<MonitorArea> monitors = SystemMonitors();
    EXPECT_EQ(static_cast<int>(monitors.size()), GetSystemMetrics(SM_CMONITORS));
    ASSERT_NE(PrimaryMonitor(monitors), kNoMonitor);
    EXPECT_TRUE(monitors[PrimaryMonitor(monitors)].primary);
    EXPECT_EQ(monitors[PrimaryMonitor(monitors)].rect, RealScreen());
    EXPECT_EQ(VirtualScreen(monitors),
              (ScreenRect{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                          GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                          GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)}));
}

TEST_F(SaverCovers, UnloadingTheSaverTakesTheCoversAlong) {
    AddRight(800, 600);
    layout_.push_back(MonitorArea{ScreenRect{-640, 0, 0, 480}, false});
    ASSERT_TRUE(Show());
    const std::vector<HWND> covers = CoversOwnedBy(Saver().hwnd());
    ASSERT_EQ(covers.size(), 2u);
    Saver().Unload();
    for (HWND h : covers) {
        EXPECT_FALSE(IsWindow(h));
    }
    ASSERT_TRUE(Show());
    EXPECT_EQ(CoversOwnedBy(Saver().hwnd()).size(), 2u) << "loaded again, covered again";
    EXPECT_EQ(Saver().Covers().Windows().size(), 2u);
}

TEST_F(SaverCovers, DisplayChangeCoversAnew) {
    AddRight(800, 600);
    ASSERT_TRUE(Show());
    const std::vector<HWND> before = CoversOwnedBy(Saver().hwnd());
    ASSERT_EQ(SortedRects(before), (std::vector<ScreenRect>{{1024, 0, 1824, 768}}));

    // A third monitor comes, and the second one grows.
    layout_[1].rect = ScreenRect{1024, 0, 2304, 1024};
    layout_.push_back(MonitorArea{ScreenRect{-800, 0, 0, 600}, false});
    SendMessageW(Saver().hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(ScreenWidth(), ScreenHeight()));
    for (HWND h : before) {
        EXPECT_FALSE(IsWindow(h)) << "the old covers are gone";
    }
    EXPECT_EQ(SortedRects(CoversOwnedBy(Saver().hwnd())),
              (std::vector<ScreenRect>{{-800, 0, 0, 1024}, {1024, 0, 2304, 1024}, {0, 768, 1024, 1024}}));

    // The message reaches every top-level window, the covers too; they leave it to the saver window.
    const std::vector<HWND> now = CoversOwnedBy(Saver().hwnd());
    SendMessageW(now[0], WM_DISPLAYCHANGE, 32, MAKELPARAM(ScreenWidth(), ScreenHeight()));
    EXPECT_EQ(CoversOwnedBy(Saver().hwnd()), now);

    // Back to one monitor, through the message loop.
    layout_.resize(1);
    PostMessageW(Saver().hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(ScreenWidth(), ScreenHeight()));
    EXPECT_TRUE(PumpUntil([&] { return CoversOwnedBy(Saver().hwnd()).empty(); }, 1000));
    EXPECT_TRUE(Saver().IsLoaded());
}

TEST_F(SaverCovers, DisplayChangeFitsTheSaverWindowToThePrimaryAgain) {
    layout_ = {MonitorArea{ScreenRect{0, 0, 800, 600}, true}, MonitorArea{ScreenRect{800, 0, 1824, 768}, false}};
    ASSERT_TRUE(Show());
    layout_ = {MonitorArea{ScreenRect{0, 0, 640, 480}, true}, MonitorArea{ScreenRect{640, 0, 1664, 768}, false}};
    SendMessageW(Saver().hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(640, 480));
    EXPECT_EQ(RectOf(Saver().hwnd()), (ScreenRect{0, 0, 640, 480}));
    EXPECT_EQ(SortedRects(CoversOwnedBy(Saver().hwnd())),
              (std::vector<ScreenRect>{{640, 0, 1664, 768}, {0, 480, 640, 768}}));
}

class SaverKeyOverACover : public SaverCovers, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SaverKeyOverACover, EndsTheSaverAndRestoresTheCursor) {
    AddRight(800, 600);
    HideProgramCursor();
    ASSERT_TRUE(Show());
    const std::vector<HWND> covers = CoversOwnedBy(Saver().hwnd());
    ASSERT_EQ(covers.size(), 1u);
    const LPARAM lParam = KeyLParam(GetParam());
    SendMessageW(covers[0], GetParam().message, GetParam().key, lParam);
    EXPECT_FALSE(Saver().IsLoaded()) << GetParam().name;
    EXPECT_FALSE(IsWindow(covers[0]));
    EXPECT_EQ(CursorCounter(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, SaverKeyOverACover, ::testing::ValuesIn(kKeysThatEndTheSaver));

struct MouseCase {
    const char* name;
    ScreenRect other;         // the one other monitor
    std::vector<POINT> moves; // in the cover's client pixels
    bool ends;
};

class SaverMouseOverACover : public SaverCovers, public ::testing::WithParamInterface<MouseCase> {};

// Right after a park (the moves are sent before any other message is handled): the cover's first
// event is the first one recorded since.
TEST_P(SaverMouseOverACover, EndsTheSaverOnlyOnAJumpAfterTheFirstEventSinceAPark) {
    layout_.push_back(MonitorArea{GetParam().other, false});
    HideProgramCursor();
    ASSERT_TRUE(Show());
    const std::vector<HWND> covers = CoversOwnedBy(Saver().hwnd());
    ASSERT_EQ(covers.size(), 1u);
    Saver().CenterPicture();
    for (const POINT& p : GetParam().moves) {
        if (!Saver().IsLoaded()) {
            break;
        }
        SendMessageW(covers[0], WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    }
    EXPECT_EQ(!Saver().IsLoaded(), GetParam().ends) << GetParam().name;
    EXPECT_EQ(IsWindow(covers[0]) == FALSE, GetParam().ends) << "the cover goes with the saver";
    EXPECT_EQ(CursorCounter(), GetParam().ends ? 0 : -1);
}

constexpr ScreenRect kRight{1024, 0, 1824, 600};
constexpr ScreenRect kLeft{-800, 0, 0, 600};

INSTANTIATE_TEST_SUITE_P(
    Moves, SaverMouseOverACover,
    ::testing::Values(MouseCase{"first event only records", kRight, {{700, 500}}, false},
                      MouseCase{"3 pixels", kRight, {{100, 100}, {103, 97}}, false},
                      MouseCase{"4 pixels", kRight, {{100, 100}, {104, 100}}, true},
                      MouseCase{"from the cover's left column", kRight, {{0, 100}, {300, 400}}, true},
                      MouseCase{"first event on a left monitor only records", kLeft, {{700, 500}}, false},
                      MouseCase{"on a left monitor (negative screen pixels)", kLeft, {{700, 500}, {600, 500}}, true},
                      MouseCase{"jitter never ends it", kRight, {{50, 50}, {52, 51}, {51, 53}, {53, 54}}, false}));

TEST_F(SaverCovers, TheCoverJudgesInScreenPixelsAgainstTheRecordItSharesWithTheSaverWindow) {
    layout_.push_back(MonitorArea{kLeft, false});
    ASSERT_TRUE(Show());
    ASSERT_EQ(Saver().Covers().Windows().size(), 1u);
    const CoverWindow& cover = *Saver().Covers().Windows()[0];
    Saver().CenterPicture();
    SendMessageW(cover.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
    EXPECT_TRUE(Saver().MouseRule().RecordedSincePark());
    EXPECT_EQ(Saver().MouseRule().iLastX(), -500) << "screen pixels, left of the primary";
    EXPECT_EQ(Saver().MouseRule().iLastY(), 200);
    SendMessageW(Saver().hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(200, 100));
    EXPECT_TRUE(Saver().IsLoaded()) << "from a negative record the saver window's event only records";
    EXPECT_EQ(Saver().MouseRule().iLastX(), 200);
    SendMessageW(cover.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(700, 500));
    EXPECT_FALSE(Saver().IsLoaded()) << "from the primary back onto the cover, judged against the shared record";
}

// The saver window's and the covers' events, through the real message procedures, in one record.
struct DeskMove {
    bool overCover;
    POINT at; // client pixels of the window it is sent to
};
struct DeskCase {
    const char* name;
    std::vector<DeskMove> moves;
    bool parkBeforeLast; // the cursor parked (a picture centred) before the last move
    bool ends;
};

class SaverMouseAcrossTheDesk : public SaverCovers, public ::testing::WithParamInterface<DeskCase> {};

TEST_P(SaverMouseAcrossTheDesk, IsJudgedAgainstTheLastPositionSeenAnywhere) {
    AddRight(800, 600);
    HideProgramCursor();
    ASSERT_TRUE(Show());
    const std::vector<HWND> covers = CoversOwnedBy(Saver().hwnd());
    ASSERT_EQ(covers.size(), 1u);
    // From a park: whatever the system reported since the start is no record of the test's.
    Saver().CenterPicture();
    const std::vector<DeskMove>& moves = GetParam().moves;
    for (std::size_t i = 0; i < moves.size() && Saver().IsLoaded(); ++i) {
        if (GetParam().parkBeforeLast && i + 1 == moves.size()) {
            Saver().CenterPicture();
        }
        SendMessageW(moves[i].overCover ? covers[0] : Saver().hwnd(), WM_MOUSEMOVE, 0,
                     MAKELPARAM(moves[i].at.x, moves[i].at.y));
        if (i + 1 < moves.size()) {
            ASSERT_TRUE(Saver().IsLoaded()) << GetParam().name << ": move " << i << " ended it";
        }
    }
    EXPECT_EQ(!Saver().IsLoaded(), GetParam().ends) << GetParam().name;
    EXPECT_EQ(CursorCounter(), GetParam().ends ? 0 : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, SaverMouseAcrossTheDesk,
    ::testing::Values(DeskCase{"from the primary to the middle of the other monitor in one event",
                               {{false, {500, 400}}, {true, {400, 300}}},
                               false,
                               true},
                      DeskCase{"3 pixels across the border", {{false, {1022, 300}}, {true, {1, 300}}}, false, false},
                      DeskCase{"4 pixels across the border", {{false, {1022, 300}}, {true, {2, 300}}}, false, true},
                      DeskCase{"from the other monitor back onto the primary",
                               {{true, {400, 300}}, {false, {500, 400}}},
                               false,
                               true},
                      DeskCase{"after a park the cover's first event only records",
                               {{false, {500, 400}}, {true, {400, 300}}},
                               true,
                               false}));

TEST_F(SaverCovers, ClicksOverACoverDoNotEndIt) {
    AddRight(800, 600);
    ASSERT_TRUE(Show());
    HWND cover = CoversOwnedBy(Saver().hwnd()).at(0);
    Saver().CenterPicture();
    SendMessageW(cover, WM_MOUSEMOVE, 0, MAKELPARAM(200, 200));
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP}) {
        SendMessageW(cover, m, 0, MAKELPARAM(200, 200));
    }
    SendMessageW(cover, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    EXPECT_TRUE(Saver().IsLoaded());
    SendMessageW(cover, WM_CLOSE, 0, 0);
    EXPECT_FALSE(Saver().IsLoaded()) << "closed from outside, the saver ends as with its own window";
}

// The real pointer and the real keyboard: the real screen split into a primary left half and a
// second monitor on the right half, so that the cover lies on the X screen. The system routes the
// pointer's movement to whichever window is under it.
class SaverSplitScreen : public SaverCovers {
protected:
    void SetUp() override {
        SaverCovers::SetUp();
        const int half = ScreenWidth() / 2;
        layout_ = {MonitorArea{ScreenRect{0, 0, half, ScreenHeight()}, true},
                   MonitorArea{ScreenRect{half, 0, ScreenWidth(), ScreenHeight()}, false}};
    }
    // Shown maximised, the saver window takes the whole real screen; the display change fits it
    // to the left half, the primary monitor of this layout, and puts the cover up anew.
    void ShowOnTheLeftHalf() {
        ASSERT_TRUE(Show());
        SendMessageW(Saver().hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(ScreenWidth(), ScreenHeight()));
        PumpMessages(100);
        ASSERT_EQ(RectOf(Saver().hwnd()), layout_[0].rect);
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Saver().hwnd(); }, 2000));
    }
    HWND TheCover() {
        const std::vector<HWND> covers = CoversOwnedBy(Saver().hwnd());
        return covers.size() == 1 ? covers[0] : nullptr;
    }
};

TEST_F(SaverSplitScreen, BothHalvesAreBlackAndAPointerJumpOverTheCoverEndsTheSaver) {
    constexpr std::uint32_t kUnderneath = 0x4080C0;
    const RECT screen{0, 0, ScreenWidth(), ScreenHeight()};
    PaintScreen(screen, kUnderneath);
    HideProgramCursor();
    ShowOnTheLeftHalf();
    HWND cover = TheCover();
    ASSERT_NE(cover, nullptr);
    const auto black = [&] {
        const Pixels shot = CaptureScreen(screen);
        return std::count(shot.rgb.begin(), shot.rgb.end(), 0u) == static_cast<long>(shot.rgb.size());
    };
    EXPECT_TRUE(black()) << "black over the blue screen";
    // Painted over from outside, both paint themselves black again.
    PaintOverAndRedraw(Saver().hwnd(), kUnderneath);
    PaintOverAndRedraw(cover, kUnderneath);
    EXPECT_TRUE(PumpUntil(black, 2000)) << "black again after a repaint";

    // Onto the primary's right edge, then 3 pixels across the border onto the cover.
    const int half = ScreenWidth() / 2;
    SetCursorPos(half - 2, 300);
    ASSERT_TRUE(PumpUntil([&] { return Saver().MouseRule().iLastX() == half - 2; }, 2000))
        << "no move reached the saver";
    ASSERT_TRUE(Saver().IsLoaded()) << "the first move from the corner only records";
    const int x = half + 1;
    SetCursorPos(x, 300);
    ASSERT_TRUE(PumpUntil([&] { return Saver().MouseRule().iLastX() == x; }, 2000)) << "the move reached no window";
    EXPECT_EQ(WindowFromPoint(POINT{x, 300}), cover);
    EXPECT_TRUE(Saver().IsLoaded()) << "3 pixels across the border";
    SetCursorPos(x + 2, 302);
    EXPECT_TRUE(PumpUntil([&] { return Saver().MouseRule().iLastX() == x + 2; }, 2000))
        << "the move of 2 pixels reached the cover";
    EXPECT_TRUE(Saver().IsLoaded()) << "a move of 2 pixels";
    SetCursorPos(x + 40, 340);
    EXPECT_TRUE(PumpUntil([&] { return !Saver().IsLoaded(); }, 2000)) << "a jump of 38 pixels";
    EXPECT_FALSE(IsWindow(cover));
    EXPECT_EQ(CursorCounter(), 0);
}

// A warp of the real pointer from the primary to the middle of the other monitor arrives as one
// event over the cover; it ends the saver, judged against where the pointer was on the primary.
TEST_F(SaverSplitScreen, APointerJumpFromThePrimaryOntoTheCoverInOneEventEndsTheSaver) {
    HideProgramCursor();
    ShowOnTheLeftHalf();
    HWND cover = TheCover();
    ASSERT_NE(cover, nullptr);
    SetCursorPos(200, 200);
    ASSERT_TRUE(PumpUntil([&] { return Saver().MouseRule().iLastX() == 200; }, 2000)) << "no move reached the saver";
    ASSERT_TRUE(Saver().IsLoaded()) << "the first move from the corner only records";
    const int x = ScreenWidth() * 3 / 4;
    SetCursorPos(x, 400);
    EXPECT_TRUE(PumpUntil([&] { return !Saver().IsLoaded(); }, 2000)) << "a jump onto the cover left the saver up";
    EXPECT_FALSE(IsWindow(cover));
    EXPECT_EQ(CursorCounter(), 0);
}

// Losing the activation to one of its own windows never ends the saver: a real click on the cover
// (which never takes it) and the cover's own activation messages.
TEST_F(SaverSplitScreen, AClickOnTheCoverLeavesTheSaverUp) {
    ShowOnTheLeftHalf();
    HWND cover = TheCover();
    ASSERT_NE(cover, nullptr);
    const int half = ScreenWidth() / 2;
    SetCursorPos(half - 2, 300);
    PumpUntil([&] { return Saver().MouseRule().iLastX() == half - 2; }, 2000);
    SetCursorPos(half + 1, 300);
    ASSERT_TRUE(PumpUntil([&] { return Saver().MouseRule().iLastX() == half + 1; }, 2000));
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(SendInput(2, click, sizeof(INPUT)), 2u);
    PumpMessages(500);
    EXPECT_TRUE(Saver().IsLoaded()) << "the click on the cover ended the saver";
    SendMessageW(cover, WM_ACTIVATEAPP, FALSE, 0);
    SendMessageW(cover, WM_ACTIVATE, WA_INACTIVE, 0);
    PumpMessages(100);
    EXPECT_TRUE(Saver().IsLoaded());
}

// A real key press ends the saver whichever of its windows has the keyboard: the saver window
// (the pointer over the cover changes nothing) or the cover, when the system gave it the focus.
// Each case in a process of its own: the saver is shown once per process.
class SaverSplitScreenKey : public SaverSplitScreen, public ::testing::WithParamInterface<bool> {};

TEST_P(SaverSplitScreenKey, AKeyPressedWithThePointerOverTheCoverEndsTheSaver) {
    const bool coverFocused = GetParam();
    HideProgramCursor();
    ShowOnTheLeftHalf();
    HWND cover = TheCover();
    ASSERT_NE(cover, nullptr);
    // Across the border in steps of no more than 3 pixels, so the pointer is over the cover with
    // the saver still up.
    const int half = ScreenWidth() / 2;
    SetCursorPos(half - 2, 300);
    ASSERT_TRUE(PumpUntil([&] { return Saver().MouseRule().iLastX() == half - 2; }, 2000));
    SetCursorPos(half + 1, 300);
    ASSERT_TRUE(PumpUntil([&] { return Saver().MouseRule().iLastX() == half + 1; }, 2000))
        << "the pointer is over the cover";
    ASSERT_EQ(WindowFromPoint(POINT{half + 1, 300}), cover);
    ASSERT_TRUE(Saver().IsLoaded());
    if (coverFocused) {
        SetForegroundWindow(cover);
        SetFocus(cover);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == cover; }, 2000));
        ASSERT_TRUE(Saver().IsLoaded()) << "the focus moving to its own cover ended the saver";
    }
    INPUT key[2] = {};
    key[0].type = key[1].type = INPUT_KEYBOARD;
    key[0].ki.wVk = key[1].ki.wVk = 'K';
    key[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, key, sizeof(INPUT)), 2u);
    EXPECT_TRUE(PumpUntil([&] { return !Saver().IsLoaded(); }, 2000));
    EXPECT_EQ(CursorCounter(), 0);
}

INSTANTIATE_TEST_SUITE_P(Focus, SaverSplitScreenKey, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("CoverFocused") : std::string("SaverWindowFocused");
                         });

} // namespace
} // namespace velmorant
