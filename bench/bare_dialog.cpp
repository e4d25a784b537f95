// bare_dialog: the second yardstick of start_bench for "/c". Built like velmorant.scr (same
// toolchain, static, the same manifest and resources) and, like bare_window, with nothing of the
// program's own code in it, but with the setup dialog's controls: the captioned window of the
// setup dialog's size and place holding one plain system control (static, button, group box,
// trackbar) for each of the dialog's controls, at its place and size, with the common controls
// started first. What velmorant.scr takes beyond this is its own doing; what this takes beyond
// bare_window is the cost of that many windows. It goes on WM_CLOSE.

#include "BareWindow.h"

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <string>

namespace {
// The system class and style standing in for each kind of the dialog's controls.
struct Stand {
    const wchar_t* className;
    DWORD exStyle;
    DWORD style;
};

Stand StandFor(const velmorant::SetupControl& c) {
    using velmorant::ControlKind;
    constexpr DWORD kChild = WS_CHILD | WS_CLIPSIBLINGS;
    const DWORD visible = c.hidden ? 0 : WS_VISIBLE;
    switch (c.kind) {
    case ControlKind::Panel:
        return {L"STATIC", WS_EX_STATICEDGE, kChild | visible};
    case ControlKind::Label:
        return {L"STATIC", 0, kChild | visible | SS_NOPREFIX};
    case ControlKind::PushButton:
        return {L"BUTTON", 0, kChild | visible | WS_TABSTOP | BS_PUSHBUTTON};
    case ControlKind::Slider:
        return {TRACKBAR_CLASSW, 0, kChild | visible | WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS};
    case ControlKind::Frame:
        return {L"BUTTON", WS_EX_CONTROLPARENT, kChild | visible | WS_CLIPCHILDREN | BS_GROUPBOX};
    case ControlKind::Image:
        return {L"STATIC", 0,
                kChild | visible | WS_DISABLED | (c.id == velmorant::SetupControlId::Image1 ? WS_BORDER : 0)};
    }
    return {L"STATIC", 0, kChild | visible};
}
} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    using namespace velmorant::bench;
    constexpr const wchar_t* kClass = L"Velmorant.BareDialog";
    RegisterBareClass(instance, kClass, GetSysColorBrush(COLOR_BTNFACE));
    const int dpi = ScreenDpi();
    HWND hwnd = CreateSetupSizedWindow(instance, kClass, L"Velmorant bare dialog",
                                       WS_CAPTION | WS_SYSMENU | WS_BORDER | WS_CLIPCHILDREN, dpi);
    if (!hwnd) {
        return 1;
    }
    // Containers come before what they hold in the table.
    std::array<HWND, velmorant::kSetupControlCount> made{};
    for (const velmorant::SetupControl& c : velmorant::SetupControls()) {
        HWND parent = hwnd;
        if (!c.container.empty()) {
            for (const velmorant::SetupControl& other : velmorant::SetupControls()) {
                if (other.name == c.container) {
                    parent = made[velmorant::IndexOf(other.id)];
                }
            }
        }
        const velmorant::ControlRect p = velmorant::ToPixels(c, dpi);
        const Stand stand = StandFor(c);
        const std::wstring caption(c.caption);
        made[velmorant::IndexOf(c.id)] =
            CreateWindowExW(stand.exStyle, stand.className, caption.c_str(), stand.style, p.left, p.top, p.width,
                            p.height, parent, nullptr, instance, nullptr);
    }
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    return RunMessages();
}
