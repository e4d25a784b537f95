#include "setup/frmSetup.h"

#include "platform/AppTitle.h"
#include "platform/Dpi.h"
#include "platform/SystemLibraries.h"
#include "platform/Twips.h"
#include "resource.h"
#include "settings/SpeedText.h"
#include "setup/SetupRule.h"
#include "setup/DcTileSurface.h"
#include "setup/TileForm.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

namespace velmorant {

namespace {
// Fixed single border, system menu and close box; no minimise, maximise or sizing.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
HICON LoadIconAt(int width, int height) {
    return static_cast<HICON>(
        LoadImageW(ModuleInstance(), MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
}

} // namespace

frmSetup::frmSetup(SettingsStore& store, PictureDecoder decode, DisplayColourSource colours)
    : store_(store), preview_(controls_.Image1(), controls_.Image2(), std::move(decode), std::move(colours)) {
    // Drawn off screen and copied in one go, so the tiles never flicker over the background.
    PaintsItself(Painting::BackBuffered);
}

std::size_t frmSetup::SlotIndex(int slot) {
    if (slot < 1 || slot > kSlotCount) {
        throw UnhandledError(ErrorNumber::SubscriptOutOfRange);
    }
    return static_cast<std::size_t>(slot);
}

int frmSetup::ControlId(std::wstring_view name) {
    const SetupControl* row = FindSetupControl(name);
    return row ? SetupControlSet::WindowIdOf(row->id) : 0;
}

HWND frmSetup::Control(std::wstring_view name) const {
    const SetupControl* row = FindSetupControl(name);
    return row ? Control(row->id) : nullptr;
}

HWND frmSetup::Control(SetupControlId id) const {
    return controls_.Control(id);
}

Status frmSetup::Load(int dpi) {
    if (IsLoaded()) {
        return Ok();
    }
    // Each size loaded on its own (a shared load may hand back the other size) and kept for the
    // life of the process, as long as the class that uses them.
    static const UniqueIcon icon(LoadIconAt(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
    static const UniqueIcon smallIcon(LoadIconAt(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)));

    // Only this window has common controls (its slider), so the saver never loads comctl32.
    static const bool commonControlsStarted = StartCommonControls(ICC_STANDARD_CLASSES | ICC_BAR_CLASSES);
    static_cast<void>(commonControlsStarted);

    FixDpi(dpi);
    preview_.WindowLoading();
    sChosenPath_.fill(std::wstring{});
    sStoredPath_.fill(std::wstring{});
    lastFocus_ = nullptr;

    // A first place from the density where the window will stand; WM_CREATE corrects it for the
    // density the window really has.
    const int sys = SystemDpi();
    const POINT corner{TwipsToPixels(kSetupClientLeft, sys), TwipsToPixels(kSetupClientTop, sys)};
    const int firstDpi = dpi > 0 ? dpi : DpiForPoint(corner);
    const RECT client{TwipsToPixels(kSetupClientLeft, firstDpi), TwipsToPixels(kSetupClientTop, firstDpi),
                      TwipsToPixels(kSetupClientLeft + kSetupClientWidth, firstDpi),
                      TwipsToPixels(kSetupClientTop + kSetupClientHeight, firstDpi)};
    const RECT outer = WindowRectForClient(client, kStyle, kExStyle, firstDpi);
    // Controls and Form_Load come at WM_CREATE, before the window is visible.
    auto created = CreateForm(FormClass{kClassName, GetSysColorBrush(COLOR_BTNFACE), icon.get(), smallIcon.get(),
                                        LoadCursorW(nullptr, IDC_ARROW)},
                              FormPlace{kExStyle, kStyle, kAppTitle, outer}, /*wantsDialogKeys=*/true, L"setup window");
    return created;
}

Status frmSetup::Show(int dpi) {
    if (auto loaded = Load(dpi); !loaded) {
        return loaded;
    }
    ShowWindow(hwnd(), SW_SHOWNORMAL);
    // The tile decodes while the window comes up; the first paint takes it.
    preview_.StartTile();
    SetForegroundWindow(hwnd());
    FocusRemembered();
    UpdateWindow(hwnd());
    return Ok();
}

void frmSetup::OnDestroyed() {
    preview_.ForgetTile();
    controls_.Forget();
    lastFocus_ = nullptr;
}

void frmSetup::PlaceWindow(const RECT* suggested) {
    const int width = TwipsToPixels(kSetupClientWidth, Dpi());
    const int height = TwipsToPixels(kSetupClientHeight, Dpi());
    // The frame around the client area as the system really draws it, whatever its metrics.
    RECT outer{};
    RECT inner{};
    GetWindowRect(hwnd(), &outer);
    GetClientRect(hwnd(), &inner);
    POINT origin{0, 0};
    ClientToScreen(hwnd(), &origin);
    const int leftEdge = origin.x - outer.left;
    const int topEdge = origin.y - outer.top;
    const int extraW = (outer.right - outer.left) - inner.right;
    const int extraH = (outer.bottom - outer.top) - inner.bottom;
    int x = TwipsToPixels(kSetupClientLeft, Dpi()) - leftEdge;
    int y = TwipsToPixels(kSetupClientTop, Dpi()) - topEdge;
    if (suggested) {
        x = suggested->left;
        y = suggested->top;
    }
    SetWindowPos(hwnd(), nullptr, x, y, width + extraW, height + extraH, SWP_NOZORDER | SWP_NOACTIVATE);
    // A caption that wraps to two lines changes the frame: measure once more.
    GetClientRect(hwnd(), &inner);
    if (inner.right != width || inner.bottom != height) {
        GetWindowRect(hwnd(), &outer);
        SetWindowPos(hwnd(), nullptr, 0, 0, (outer.right - outer.left) + width - inner.right,
                     (outer.bottom - outer.top) + height - inner.bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
}

void frmSetup::OnDpiChanged(const RECT& suggested) {
    controls_.LayOut(Dpi());
    PlaceWindow(&suggested);
    InvalidateRect(hwnd(), nullptr, TRUE);
}

Status frmSetup::SetSlotBold(int slot, bool bold) {
    if (!controls_.SetBold(static_cast<int>(SlotIndex(slot)), bold)) {
        return Failure::Of(ErrorNumber::InvalidPropertyValue);
    }
    return Ok();
}

std::int32_t frmSetup::SliderPosition() const {
    HWND slider = Control(SetupControlId::Slider1);
    return slider ? static_cast<std::int32_t>(SendMessageW(slider, TBM_GETPOS, 0, 0)) : kSliderInitial;
}

void frmSetup::SetSliderPosition(std::int32_t position) {
    if (HWND slider = Control(SetupControlId::Slider1)) {
        SendMessageW(slider, TBM_SETPOS, TRUE, std::clamp(position, kSliderMin, kSliderMax));
    }
}

void frmSetup::FocusRemembered() {
    HWND target = lastFocus_ && IsWindow(lastFocus_) && IsChild(hwnd(), lastFocus_) ? lastFocus_
                                                                                    : Control(SetupControlId::Command1);
    if (target) {
        SetFocus(target);
    }
}

// ---- handlers --------------------------------------------------------------------------------

void frmSetup::Form_Load() {
    // Setup rule: a failing step is skipped; a dialog cancel would end the load.
    auto speed = store_.GetSetting(kSpeedSection, kSpeedKey, L"");
    if (!speed) {
        if (EndsHandler(speed.error())) {
            return;
        }
    } else if (!speed->empty()) {
        if (auto value = ConvertSpeedText(*speed)) {
            SetSliderPosition(*value);
        } else if (EndsHandler(value.error())) {
            return;
        }
    }

    for (const PictureSlot& slot : kPictureSlots) {
        const auto n = static_cast<std::size_t>(slot.number);
        if (auto path = store_.GetSetting(kPicturePathSection, slot.key, sChosenPath_[n])) {
            sStoredPath_[n] = *path;
        } else if (EndsHandler(path.error())) {
            return;
        }
        if (auto set = SetSlotBold(slot.number, !sStoredPath_[n].empty()); !set && EndsHandler(set.error())) {
            return;
        }
    }
}

void frmSetup::Form_Paint(HDC dc) {
    RECT client{};
    GetClientRect(hwnd(), &client);
    // The background colour under the tiles, for any part they might not reach.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    DcTileSurface surface(dc, client.right, client.bottom, Dpi());
    ImageCarrier carrier(controls_.Image2(), GetSetupControl(SetupControlId::Image2));
    TileForm(surface, carrier, 0);
}

void frmSetup::cmdOK_Click() {
    // No failure rule: a failing write is an unhandled error and the window stays.
    const std::int32_t position = SliderPosition();
    RaiseOnFailure(store_.SaveSetting(kSpeedSection, kSpeedKey, FormatSpeedText(position)));
    Unload();
}

void frmSetup::cmdCancel_Click() {
    Unload();
}

void frmSetup::Command_Click(int slot) {
    const PictureSlot& button = Slot(slot);
    const std::size_t n = SlotIndex(slot);
    // An absent key falls back to this opening's earlier choice.
    SlotPictureChoice choice = ChooseSlotPicture(store_.GetSetting(kPicturePathSection, button.key, sChosenPath_[n]),
                                                 sStoredPath_[n], CommonDialog1());
    sStoredPath_[n] = std::move(choice.sStoredPath);
    if (!choice.fileName) {
        return;
    }
    // Setup rule: a failing step is skipped and the handler goes on.
    const std::wstring& fileName = *choice.fileName;
    (void)preview_.Load(fileName, Dpi());
    (void)SetSlotBold(slot, !fileName.empty());
    sChosenPath_[n] = fileName;
    (void)SaveSlotPath(button, fileName);
}

void frmSetup::cmdClear_Click() {
    ClearAllSlots(*this);
}

void frmSetup::ClearChosenPath(const PictureSlot& slot) {
    sChosenPath_.at(SlotIndex(slot.number)).clear();
}

Status frmSetup::SaveSlotPath(const PictureSlot& slot, std::wstring_view path) {
    return store_.SaveSetting(kPicturePathSection, slot.key, path);
}

CommonDialog& frmSetup::CommonDialog1() {
    // Modal to this window: it takes no input while the dialog is open.
    commonDialog1_.SetOwner(hwnd());
    return commonDialog1_;
}

void frmSetup::OnCommand(int id, int code, HWND control) {
    if (code != BN_CLICKED) {
        return;
    }
    if (id == IDOK && !control) {
        // Enter with no default button: it presses the focused button, and only that one.
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd(), focus) &&
            (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_UNDEFPUSHBUTTON | DLGC_DEFPUSHBUTTON))) {
            SendMessageW(focus, BM_CLICK, 0, 0);
        }
        return;
    }
    if (id == IDCANCEL) {
        return; // Esc: there is no cancel button
    }
    constexpr int kFirstControlId = SetupControlSet::kFirstControlId;
    if (id < kFirstControlId || static_cast<std::size_t>(id - kFirstControlId) >= kSetupControlCount) {
        return;
    }
    const auto which = static_cast<SetupControlId>(id - kFirstControlId);
    if (Control(which) != control) {
        return;
    }
    switch (which) {
    case SetupControlId::cmdOK:
        cmdOK_Click();
        break;
    case SetupControlId::cmdCancel:
        cmdCancel_Click();
        break;
    case SetupControlId::cmdClear:
        cmdClear_Click();
        break;
    default:
        if (const int slot = SlotOfButtonId(which); slot != 0) {
            Command_Click(slot);
        }
        break;
    }
}

LRESULT frmSetup::OnColour(HDC dc, HWND control) {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    if (control == Control(SetupControlId::Label1) || control == Control(SetupControlId::Label2)) {
        SetBkMode(dc, TRANSPARENT);
    }
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT frmSetup::FormMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        // The fonts and the controls made once, for the density the form base has found.
        if (!controls_.Create(hwnd(), Dpi())) {
            return -1;
        }
        PlaceWindow(nullptr);
        preview_.Start(hwnd(), kPreviewReady);
        Form_Load();
        return 0;
    }
    case kPreviewReady:
        preview_.TakePreviews();
        return 0;
    case WM_DISPLAYCHANGE:
        preview_.DisplayChanged();
        return DefaultHandling(message, wParam, lParam);
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return OnColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_HSCROLL:
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(hwnd(), focus)) {
                lastFocus_ = focus;
            }
        } else {
            FocusRemembered();
        }
        return 0;
    case WM_SETFOCUS:
        FocusRemembered();
        return 0;
    case WM_CLOSE:
        // The close box and the system menu close as Cancel does.
        cmdCancel_Click();
        return 0;
    case WM_DESTROY:
        preview_.Stop();
        return 0;
    default:
        return DefaultHandling(message, wParam, lParam);
    }
}

} // namespace velmorant
