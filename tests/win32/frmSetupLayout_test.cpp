// The setup window as built: its properties, every control's place and every caption inside its
// control at 96, 120, 144, 192 and 240 dpi, fonts, the slider's settings and the pixels it shows.

#include "win32/fixtures/frmSetupFixture.h"

#include "platform/AppTitle.h"
#include "platform/Dpi.h"
#include "platform/Handles.h"
#include "pictures/decoding/ResourcePicture.h"
#include "resource.h"
#include "settings/PictureSlot.h"
#include "setup/SetupLayout.h"

#include <algorithm>

namespace velmorant::testing {
namespace {

// Twips to pixels written out on its own: to the nearest pixel, halves up.
int Px(int twips, int dpi) {
    return (twips * dpi + 720) / 1440;
}

class SetupAtDpi : public SetupWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(SetupAtDpi, ClientAreaHasItsSizeAndPlace) {
    const int dpi = GetParam();
    Open(dpi);
    EXPECT_EQ(form_.Dpi(), dpi);
    RECT client{};
    GetClientRect(form_.hwnd(), &client);
    EXPECT_EQ(client.right, Px(4992, dpi));
    // No window is taller than the system's largest tracking size (about the screen's height): at
    // 250 % the dialog is taller than a 1024 x 768 screen allows, on Windows as under Wine, and is cut
    // to the screen at the bottom of its client area.
    const auto style = static_cast<DWORD>(GetWindowLongW(form_.hwnd(), GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(form_.hwnd(), GWL_EXSTYLE));
    const RECT full = WindowRectForClient(RECT{0, 0, Px(4992, dpi), Px(4632, dpi)}, style, exStyle, dpi);
    if (full.bottom - full.top <= GetSystemMetrics(SM_CYMAXTRACK) - 40) {
        EXPECT_EQ(client.bottom, Px(4632, dpi));
    } else {
        RECT outer{};
        GetWindowRect(form_.hwnd(), &outer);
        EXPECT_LT(client.bottom, Px(4632, dpi));
        EXPECT_GE(outer.bottom - outer.top, GetSystemMetrics(SM_CYSCREEN));
    }
    if (dpi <= 192) {
        EXPECT_EQ(client.bottom, Px(4632, dpi)) << "the dialog fits the screen up to 200 %";
    }
    if (dpi == 120) {
        EXPECT_EQ(client.right, 416);
        EXPECT_EQ(client.bottom, 386);
    }
    POINT corner{0, 0};
    ClientToScreen(form_.hwnd(), &corner);
    EXPECT_EQ(corner.x, Px(1956, dpi));
    EXPECT_EQ(corner.y, Px(1584, dpi));
}

TEST_P(SetupAtDpi, EveryControlSitsOnItsPlaceInItsContainer) {
    const int dpi = GetParam();
    Open(dpi);
    for (const SetupControl& c : SetupControls()) {
        SCOPED_TRACE(Narrow(c.name));
        HWND h = Ctl(c.name);
        ASSERT_NE(h, nullptr);
        HWND container = c.container.empty() ? form_.hwnd() : Ctl(c.container);
        EXPECT_EQ(GetParent(h), container);
        const RECT r = RectInParent(h);
        EXPECT_EQ(r.left, Px(c.left, dpi));
        EXPECT_EQ(r.top, Px(c.top, dpi));
        EXPECT_EQ(r.right - r.left, Px(c.width, dpi));
        EXPECT_EQ(r.bottom - r.top, Px(c.height, dpi));
        EXPECT_EQ(IsWindowVisible(h) != FALSE, c.name != L"Image2");
        const int id = GetDlgCtrlID(h);
        EXPECT_NE(id, IDOK);
        EXPECT_NE(id, IDCANCEL);
        EXPECT_EQ(id, frmSetup::ControlId(c.name));
    }
}

TEST_P(SetupAtDpi, FontsAreArialNineOrTheDialogFontForTheDensity) {
    const int dpi = GetParam();
    Open(dpi);
    const LOGFONTW dialog = DefaultDialogFont(dpi);
    for (const SetupControl& c : SetupControls()) {
        // Panels, images and the slider show no text.
        if (c.kind == ControlKind::Panel || c.kind == ControlKind::Image || c.kind == ControlKind::Slider) {
            continue;
        }
        SCOPED_TRACE(Narrow(c.name));
        const LOGFONTW lf = FontOf(Ctl(c.name));
        if (c.font == ControlFont::Arial9) {
            EXPECT_STREQ(lf.lfFaceName, L"Arial");
            EXPECT_EQ(lf.lfHeight, -((9 * dpi + 36) / 72));
        } else {
            EXPECT_STREQ(lf.lfFaceName, dialog.lfFaceName);
            EXPECT_EQ(lf.lfHeight, dialog.lfHeight);
        }
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
        EXPECT_FALSE(lf.lfItalic);
        EXPECT_FALSE(lf.lfUnderline);
        EXPECT_FALSE(lf.lfStrikeOut);
    }
    // The frames draw their captions in their font: a frame without one would not.
    EXPECT_NE(SendMessageW(Ctl(L"Frame1"), WM_GETFONT, 0, 0), 0);
}

TEST_P(SetupAtDpi, EveryCaptionFitsInsideItsControl) {
    const int dpi = GetParam();
    OpenOnScreen(dpi);
    ASSERT_TRUE(form_.SetSlotBold(20, true)); // the widest caption, bold
    WindowDc dc(form_.hwnd());
    for (const SetupControl& c : SetupControls()) {
        if (c.caption.empty()) {
            continue;
        }
        SCOPED_TRACE(Narrow(c.name));
        HWND h = Ctl(c.name);
        SelectedObject font(dc.get(), reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)));
        const std::wstring text = TextOf(h);
        RECT extent{0, 0, 0, 0};
        DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent, DT_CALCRECT | DT_SINGLELINE);
        RECT client{};
        GetClientRect(h, &client);
        // A button draws its caption inside its edge and focus rectangle; a frame's caption starts a
        // few pixels in from its left end; a label may use its whole width.
        const int inset = c.kind == ControlKind::Label ? 0 : (4 * dpi + 48) / 96;
        EXPECT_LE(extent.right, client.right - 2 * inset) << Narrow(text);
        // The letters down to the baseline (the labels' words have no descenders) stand inside.
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc.get(), &tm));
        EXPECT_LE(c.kind == ControlKind::Label ? tm.tmAscent : extent.bottom, client.bottom) << Narrow(text);
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, SetupAtDpi, ::testing::Values(96, 120, 144, 192, 240));

// A process reads the display's density when it starts, so a copy of this test program is started
// on a display set to a known density (LogPixels), and the copy opens the window with none given.
constexpr const wchar_t* kDensityChild = L"VELMORANT_DENSITY_CHILD";

struct DisplayDensity {
    int dpi;
    int clientWidth; // 4992 twips
};

class SetupDisplayDensity : public SetupWindowTest, public ::testing::WithParamInterface<DisplayDensity> {};

TEST_P(SetupDisplayDensity, DensityFollowsTheDisplayWhenNoneIsGiven) {
    if (GetEnvironmentVariableW(kDensityChild, nullptr, 0) > 0) {
        ASSERT_TRUE(form_.Show());
        PumpMessages(50);
        EXPECT_EQ(form_.Dpi(), GetParam().dpi);
        RECT client{};
        GetClientRect(form_.hwnd(), &client);
        EXPECT_EQ(client.right, GetParam().clientWidth);
        return;
    }
    // Removed again however the test ends (a density left behind by a killed test is removed
    // when the next test program starts).
    struct RemoveDensity {
        ~RemoveDensity() { RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels"); }
    } removeDensity;
    const DWORD dpi = static_cast<DWORD>(GetParam().dpi);
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi, sizeof(dpi)),
              ERROR_SUCCESS);

    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(self->test_suite_name()) + "." + self->name();
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring commandLine =
        L"\"" + std::wstring(program) + L"\" --gtest_filter=" + std::wstring(name.begin(), name.end());
    SetEnvironmentVariableW(kDensityChild, L"1");
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(kDensityChild, nullptr);
    ASSERT_TRUE(started);
    UniqueHandle process(pi.hProcess);
    UniqueHandle thread(pi.hThread);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0) << "the copy did not end";
    DWORD exitCode = 1;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u) << "the copy at " << dpi << " dpi failed (its output is above)";
}

INSTANTIATE_TEST_SUITE_P(Densities, SetupDisplayDensity,
                         ::testing::Values(DisplayDensity{96, 333}, DisplayDensity{120, 416}, DisplayDensity{144, 499},
                                           DisplayDensity{192, 666}, DisplayDensity{240, 832}));

TEST_F(SetupWindowTest, ArialNineIsTheFaceTheSystemDrawsWith) {
    Open(120);
    WindowDc dc(form_.hwnd());
    SelectedObject font(dc.get(), reinterpret_cast<HFONT>(SendMessageW(Ctl(L"cmdOK"), WM_GETFONT, 0, 0)));
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc.get(), &tm));
    // 9 points at 120 dpi: 15 pixels of character height.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 15);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
}

TEST_F(SetupWindowTest, WindowHasCaptionCloseBoxAndNoSizing) {
    Open(120);
    EXPECT_EQ(TextOf(form_.hwnd()), std::wstring(kAppTitle));
    EXPECT_EQ(TextOf(form_.hwnd()), L"Lorrimane");
    const LONG style = GetWindowLongW(form_.hwnd(), GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_CLIPCHILDREN);
    EXPECT_EQ(GetParent(form_.hwnd()), nullptr);
    EXPECT_EQ(GetWindow(form_.hwnd(), GW_OWNER), nullptr);
    HMENU menu = GetSystemMenu(form_.hwnd(), FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(SetupWindowTest, WindowCarriesTheProgramIcon) {
    Open(120);
    auto small = reinterpret_cast<HICON>(GetClassLongPtrW(form_.hwnd(), GCLP_HICONSM));
    auto big = reinterpret_cast<HICON>(GetClassLongPtrW(form_.hwnd(), GCLP_HICON));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(small, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 16);
    if (info.hbmColor) {
        DeleteObject(info.hbmColor);
    }
    DeleteObject(info.hbmMask);

    // The small icon shows the program's picture: its top-left inner pixel is the olive frame.
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 16, 16};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(mem, 0, 0, small, 16, 16, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(GetPixel(mem, 1, 1), RGB(128, 128, 0));
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 255, 255)); // transparent corner
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

TEST_F(SetupWindowTest, SlotButtonsAreCaptionedWithTheirNumbers) {
    Open(120);
    for (const PictureSlot& slot : kPictureSlots) {
        HWND b = Ctl(slot.button);
        EXPECT_EQ(TextOf(b), std::wstring(slot.caption));
        const LONG style = GetWindowLongW(b, GWL_STYLE);
        EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);
        EXPECT_TRUE(style & WS_TABSTOP);
    }
    EXPECT_EQ(TextOf(Ctl(L"cmdOK")), L"&OK");
    EXPECT_EQ(TextOf(Ctl(L"cmdCancel")), L"&Cancel");
    EXPECT_EQ(TextOf(Ctl(L"cmdClear")), L"Clea&r");
    EXPECT_EQ(TextOf(Ctl(L"Frame1")), L"Select Image");
    EXPECT_EQ(TextOf(Ctl(L"Frame2")), L"Selected Image");
    EXPECT_EQ(TextOf(Ctl(L"Frame3")), L"Image Change Speed");
    EXPECT_EQ(TextOf(Ctl(L"Label1")), L"Faster");
    EXPECT_EQ(TextOf(Ctl(L"Label2")), L"Slower");
    EXPECT_EQ(GetWindowLongW(Ctl(L"Label1"), GWL_STYLE) & SS_TYPEMASK, SS_LEFT);
    EXPECT_EQ(GetWindowLongW(Ctl(L"Label2"), GWL_STYLE) & SS_TYPEMASK, SS_RIGHT);
    // No button is the default one.
    for (const wchar_t* name : {L"cmdOK", L"cmdCancel", L"cmdClear"}) {
        EXPECT_EQ(GetWindowLongW(Ctl(name), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    }
    EXPECT_EQ(Ctl(L"NoSuchControl"), nullptr);
}

TEST_F(SetupWindowTest, SliderHasItsRangeStepsAndTicks) {
    Open(120);
    HWND s = Ctl(L"Slider1");
    EXPECT_EQ(SendMessageW(s, TBM_GETRANGEMIN, 0, 0), 500);
    EXPECT_EQ(SendMessageW(s, TBM_GETRANGEMAX, 0, 0), 30500);
    EXPECT_EQ(SendMessageW(s, TBM_GETLINESIZE, 0, 0), 100);
    EXPECT_EQ(SendMessageW(s, TBM_GETPAGESIZE, 0, 0), 500);
    EXPECT_EQ(SendMessageW(s, TBM_GETNUMTICS, 0, 0), 61);
    EXPECT_EQ(SendMessageW(s, TBM_GETPOS, 0, 0), 500);
    const LONG style = GetWindowLongW(s, GWL_STYLE);
    EXPECT_FALSE(style & TBS_VERT);
    EXPECT_TRUE(style & TBS_AUTOTICKS);
    // Ticks below the track only (TBS_BOTTOM is the absence of TBS_TOP).
    EXPECT_FALSE(style & TBS_TOP);
    EXPECT_FALSE(style & TBS_BOTH);
    EXPECT_FALSE(style & TBS_NOTICKS);
    EXPECT_TRUE(style & WS_TABSTOP);
}

TEST_F(SetupWindowTest, PanelsLieBehindTheFramesAndHaveABorder) {
    Open(120);
    for (const wchar_t* panel : {L"Label3", L"Label4", L"Label5"}) {
        SCOPED_TRACE(Narrow(panel));
        HWND p = Ctl(panel);
        EXPECT_TRUE(GetWindowLongW(p, GWL_STYLE) & WS_CLIPSIBLINGS);
        EXPECT_TRUE(GetWindowLongW(p, GWL_EXSTYLE) & WS_EX_STATICEDGE);
        EXPECT_EQ(TextOf(p), L"");
        // Every frame and bottom button is in front of (before, in z-order) every panel.
        for (const wchar_t* front : {L"Frame1", L"Frame2", L"Frame3", L"cmdOK", L"cmdCancel", L"cmdClear"}) {
            bool frontFound = false;
            for (HWND w = GetWindow(form_.hwnd(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
                if (w == Ctl(front)) {
                    frontFound = true;
                }
                if (w == p) {
                    EXPECT_TRUE(frontFound) << Narrow(front) << " is behind the panel";
                    break;
                }
            }
        }
    }
    // Frames are control parents, so the dialog keys walk into them.
    EXPECT_TRUE(GetWindowLongW(Ctl(L"Frame1"), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    EXPECT_TRUE(GetWindowLongW(Ctl(L"Frame3"), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    EXPECT_TRUE(GetWindowLongW(Ctl(L"Image1"), GWL_STYLE) & WS_BORDER);
}

} // namespace
} // namespace velmorant::testing

namespace velmorant::testing {
namespace {

TEST_F(SetupWindowTest, NewDensityLaysEverythingOutAgain) {
    ASSERT_TRUE(form_.Show());
    PumpMessages(50);
    ASSERT_TRUE(form_.SetSlotBold(4, true));
    RECT suggested{200, 150, 800, 700};
    SendMessageW(form_.hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    PumpMessages(50);
    EXPECT_EQ(form_.Dpi(), 144);
    RECT client{};
    GetClientRect(form_.hwnd(), &client);
    EXPECT_EQ(client.right, 499);
    EXPECT_EQ(client.bottom, 463);
    RECT outer{};
    GetWindowRect(form_.hwnd(), &outer);
    EXPECT_EQ(outer.left, 200);
    EXPECT_EQ(outer.top, 150);
    for (const SetupControl& c : SetupControls()) {
        SCOPED_TRACE(Narrow(c.name));
        const RECT r = RectInParent(Ctl(c.name));
        EXPECT_EQ(r.left, Px(c.left, 144));
        EXPECT_EQ(r.top, Px(c.top, 144));
        EXPECT_EQ(r.right - r.left, Px(c.width, 144));
        EXPECT_EQ(r.bottom - r.top, Px(c.height, 144));
    }
    EXPECT_EQ(FontOf(Ctl(L"cmdOK")).lfHeight, -18);
    EXPECT_EQ(FontOf(Ctl(L"Command4")).lfWeight, FW_BOLD);
    EXPECT_EQ(FontOf(Ctl(L"Command4")).lfHeight, DefaultDialogFont(144).lfHeight);
    EXPECT_EQ(FontOf(Ctl(L"Command5")).lfWeight, FW_NORMAL);
}

} // namespace
} // namespace velmorant::testing
