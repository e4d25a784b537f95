#include "setup/SetupControlSet.h"

#include "platform/Dpi.h"
#include "platform/Twips.h"

#include <commctrl.h>

namespace velmorant {

namespace {

// Which of the three frames a frame control is.
int FrameIndex(SetupControlId id) {
    // The result indexes frames_; -1 makes Create fail instead of reaching outside the array.
    switch (id) {
    case SetupControlId::Frame1:
        return 0;
    case SetupControlId::Frame2:
        return 1;
    case SetupControlId::Frame3:
        return 2;
    default:
        return -1;
    }
}

} // namespace

int SetupControlSet::WindowIdOf(SetupControlId id) {
    // Command1 is row 4, so its window id is 1004.
    return kFirstControlId + static_cast<int>(IndexOf(id));
}

HWND SetupControlSet::Control(SetupControlId id) const {
    // Count, which is no control, is past the end and gives null.
    return IndexOf(id) < kSetupControlCount ? controls_[IndexOf(id)] : nullptr;
}

bool SetupControlSet::Create(HWND form, int dpi) {
    MakeFonts(dpi);
    for (const SetupControl& c : SetupControls()) {
        const int id = WindowIdOf(c.id);
        const SetupControl* container = c.container.empty() ? nullptr : FindSetupControl(c.container);
        HWND parent = c.container.empty() ? form : container ? Control(container->id) : nullptr;
        if (!parent) {
            return false;
        }
        // Each control made at its place and size for the window's density: nothing moves it again
        // before the window shows.
        const ControlRect r = ToPixels(c, dpi);
        const RECT place{r.left, r.top, r.left + r.width, r.top + r.height};
        const std::wstring caption(c.caption);
        auto* menuId = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
        // A system control of the table at its place, with its window id.
        auto make = [&](DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style) {
            return CreateWindowExW(exStyle, className, text, style, r.left, r.top, r.width, r.height, parent, menuId,
                                   ModuleInstance(), nullptr);
        };
        HWND h = nullptr;
        switch (c.kind) {
        case ControlKind::Panel:
            h = make(WS_EX_STATICEDGE, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
            break;
        case ControlKind::Label:
            h = make(0, L"STATIC", caption.c_str(),
                     WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_NOPREFIX |
                         (c.align == TextAlign::Right ? SS_RIGHT : SS_LEFT));
            break;
        case ControlKind::PushButton:
            h = make(0, L"BUTTON", caption.c_str(),
                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_PUSHBUTTON);
            break;
        case ControlKind::Slider:
            h = make(0, TRACKBAR_CLASSW, L"",
                     // NOLINTNEXTLINE(misc-redundant-expression): TBS_HORZ and TBS_BOTTOM are 0, named for the reader
                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS);
            if (h) {
                SendMessageW(h, TBM_SETRANGEMIN, FALSE, kSliderMin);
                SendMessageW(h, TBM_SETRANGEMAX, FALSE, kSliderMax);
                SendMessageW(h, TBM_SETLINESIZE, 0, 100);
                SendMessageW(h, TBM_SETPAGESIZE, 0, 500);
                SendMessageW(h, TBM_SETTICFREQ, 500, 0);
                SendMessageW(h, TBM_SETPOS, TRUE, kSliderInitial);
            }
            break;
        case ControlKind::Frame: {
            const int f = FrameIndex(c.id);
            if (f < 0 || !frames_[static_cast<std::size_t>(f)].Create(parent, id, caption, place)) {
                return false;
            }
            h = frames_[static_cast<std::size_t>(f)].hwnd();
            break;
        }
        case ControlKind::Image: {
            const bool preview = c.id == SetupControlId::Image1;
            ImageControl& image = preview ? image1_ : image2_;
            if (!image.Create(parent, id, place, /*bordered=*/preview, !c.hidden)) {
                return false;
            }
            h = image.hwnd();
            break;
        }
        }
        if (!h) {
            return false;
        }
        controls_[IndexOf(c.id)] = h;
        // Not drawn yet, so nothing to redraw.
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c, false)), FALSE);
    }
    // The panels are the middle layer: behind every frame and button, in front of the tiles.
    for (SetupControlId panel : {SetupControlId::Label5, SetupControlId::Label4, SetupControlId::Label3}) {
        SetWindowPos(Control(panel), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return true;
}

void SetupControlSet::MakeFonts(int dpi) {
    LOGFONTW arial{};
    // A negative height asks for the character height without internal leading: 9 points are 12
    // pixels at 96 dpi, hence -12.
    arial.lfHeight = -PointsToPixels(kArial9Points, dpi);
    arial.lfWeight = FW_NORMAL;
    arial.lfCharSet = DEFAULT_CHARSET;
    arial.lfOutPrecision = OUT_TT_PRECIS;
    arial.lfQuality = CLEARTYPE_QUALITY;
    arial.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    lstrcpynW(arial.lfFaceName, L"Arial", LF_FACESIZE);
    arial9_.reset(CreateFontIndirectW(&arial));

    LOGFONTW dialog = DefaultDialogFont(dpi);
    // The weight is set for both fonts, so that a filled slot stands out whatever weight the
    // default dialog font has.
    dialog.lfWeight = FW_NORMAL;
    dialogFont_.reset(CreateFontIndirectW(&dialog));
    dialog.lfWeight = FW_BOLD;
    dialogBold_.reset(CreateFontIndirectW(&dialog));
}

HFONT SetupControlSet::FontFor(const SetupControl& control, bool bold) const {
    // Bold has no effect on an Arial 9 control; the slot buttons use the default font.
    if (control.font == ControlFont::Arial9) {
        return arial9_.get();
    }
    return bold ? dialogBold_.get() : dialogFont_.get();
}

void SetupControlSet::LayOut(int dpi) {
    MakeFonts(dpi);
    for (const SetupControl& c : SetupControls()) {
        HWND h = Control(c.id);
        if (!h) {
            continue;
        }
        const ControlRect r = ToPixels(c, dpi);
        // Positions are relative to the container, so contents move along with their frame.
        // SWP_NOZORDER keeps the panels at the back.
        SetWindowPos(h, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
        const int slot = SlotOfButtonId(c.id);
        // Slot 0 means the control is no slot button, and element 0 of bold_ is not consulted.
        const bool bold = slot != 0 && bold_[static_cast<std::size_t>(slot)];
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c, bold)), TRUE);
    }
}

bool SetupControlSet::SetBold(int slot, bool bold) {
    // slot must be 1 to 20, as the id is plain arithmetic: 0 would name Frame1.
    const SetupControlId id = SlotButtonId(slot);
    HWND button = Control(id);
    if (!button) {
        return false;
    }
    // Recorded so that LayOut can choose the bold font again after a density change.
    bold_[static_cast<std::size_t>(slot)] = bold;
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(GetSetupControl(id), bold)), TRUE);
    return true;
}

// Destroys no window. It must run after the controls are gone, because they draw with the fonts
// released here.
void SetupControlSet::Forget() {
    controls_.fill(nullptr);
    bold_.fill(false);
    image1_.ClearPicture();
    image2_.ClearPicture();
    arial9_.reset();
    dialogFont_.reset();
    dialogBold_.reset();
}

} // namespace velmorant
