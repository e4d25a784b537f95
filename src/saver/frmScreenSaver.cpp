#include "saver/frmScreenSaver.h"

#include "platform/Application.h"
#include "platform/Dpi.h"
#include "platform/PictureLoader.h"
#include "saver/Centring.h"
#include "saver/TimerInterval.h"
#include "settings/RegistrySettingsStore.h"
#include "startup/ProgramCursor.h"

#include <windowsx.h>

#include <utility>

namespace velmorant {

namespace {
constexpr int kPicture1Id = 100;
constexpr DWORD kStyle = WS_POPUP | WS_CLIPCHILDREN;
// No task-bar button, and above the task bar and every other window.
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

RECT PrimaryMonitorRect(const std::vector<MonitorArea>& monitors) {
    // The primary monitor: the one the window is maximised on.
    if (const std::size_t primary = PrimaryMonitor(monitors); primary != kNoMonitor) {
        const ScreenRect& r = monitors[primary].rect;
        return RECT{r.left, r.top, r.right, r.bottom};
    }
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}
} // namespace

frmScreenSaver::frmScreenSaver(SettingsStore& store, MonitorSource monitors)
    : store_(store), timer1_(kTimer1, kInitialTimerInterval, true), monitors_(std::move(monitors)) {}

frmScreenSaver& frmScreenSaver::Instance() {
    static frmScreenSaver instance(ProgramSettings());
    return instance;
}

Status frmScreenSaver::Load() {
    if (IsLoaded()) {
        return Ok();
    }
    if (!RegisterWindowClass(kClassName, 0, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), nullptr, nullptr,
                             LoadCursorW(nullptr, IDC_ARROW))) {
        return Failure::FromWin32(GetLastError(), L"The saver window class could not be registered");
    }
    const RECT screen = PrimaryMonitorRect(monitors_());
    // Form_Load runs inside, at WM_CREATE.
    if (!CreateBound(kExStyle, kClassName, kCaption, kStyle, screen.left, screen.top, screen.right - screen.left,
                     screen.bottom - screen.top, nullptr, nullptr)) {
        return Failure::FromWin32(GetLastError(), L"The saver window could not be created");
    }
    Application::FormLoaded(hwnd(), false);
    CoverMonitors(false);
    return Ok();
}

Status frmScreenSaver::Show() {
    if (auto loaded = Load(); !loaded) {
        return loaded;
    }
    ShowWindow(hwnd(), SW_SHOWMAXIMIZED);
    SetForegroundWindow(hwnd());
    SetFocus(hwnd());
    UpdateWindow(hwnd());
    return Ok();
}

void frmScreenSaver::Unload() {
    if (hwnd()) {
        DestroyWindow(hwnd());
    }
}

void frmScreenSaver::OnDestroyed() { picture1_.ClearPicture(); }

void frmScreenSaver::Form_Load() {
    slideshow_.iCounter1 = 0;

    std::wstring speedText;
    if (auto read = store_.GetSetting(kApplication, kSpeedSection, kSpeedKey, L"")) {
        speedText = *read;
    }
    if (auto interval = IntervalForSpeedText(speedText)) {
        // A negative number is refused; the timer keeps 100 ms.
        (void)timer1_.SetInterval(*interval);
    }

    picture1_.SetVisible(false);
    if (auto read = store_.GetSetting(kApplication, kPicturePathSection, Slot(1).key, L"")) {
        slideshow_.sSlotPath[1] = *read;
    }
    LoadIntoPicture1(slideshow_.sSlotPath[1]);
    CenterPicture();
    picture1_.SetVisible(false);
}

void frmScreenSaver::LoadIntoPicture1(const std::wstring& path) {
    if (path.empty()) {
        picture1_.ClearPicture();
        return;
    }
    RECT client{};
    GetClientRect(hwnd(), &client);
    PictureLoadOptions options;
    options.dpi = DpiForWindow(hwnd());
    options.keepOnly = [client](int width, int height) {
        const PicturePosition at = CenteredPosition(height, width, client.bottom, client.right);
        const VisiblePart part = VisiblePartOf(at, width, height, client.right, client.bottom);
        return RECT{static_cast<LONG>(part.x), static_cast<LONG>(part.y), static_cast<LONG>(part.x + part.width),
                    static_cast<LONG>(part.y + part.height)};
    };
    if (auto picture = LoadPicture(path, options)) {
        picture1_.SetPicture(std::move(picture).value());
    }
}

void frmScreenSaver::CenterPicture() {
    RECT client{};
    GetClientRect(hwnd(), &client);
    const PicturePosition at = CenteredPosition(picture1_.Height(), picture1_.Width(), client.bottom, client.right);
    picture1_.Move(at.left, at.top);
    SetCursorPos(0, 0);
}

void frmScreenSaver::EndSaver() {
    Unload();
    RestoreMouseCursor();
}

void frmScreenSaver::Form_KeyDown(WORD, WORD) { EndSaver(); }

void frmScreenSaver::Form_MouseMove(WORD, WORD, float x, float y) {
    if (mouse_.Moved(x, y)) {
        EndSaver();
    }
}

void frmScreenSaver::Timer1_Timer() { velmorant::Timer1_Timer(slideshow_, *this); }

void frmScreenSaver::CoverMonitors(bool fitWindow) {
    const std::vector<MonitorArea> monitors = monitors_();
    if (fitWindow) {
        const RECT screen = PrimaryMonitorRect(monitors);
        SetWindowPos(hwnd(), HWND_TOPMOST, screen.left, screen.top, screen.right - screen.left,
                     screen.bottom - screen.top, SWP_NOACTIVATE);
    }
    covers_.CoverAnew(hwnd(), CoverLayout(monitors), [this] { EndSaver(); });
}

Expected<std::wstring> frmScreenSaver::ReadSlotPath(const PictureSlot& slot) {
    return store_.GetSetting(kApplication, kPicturePathSection, slot.key, L"");
}

void frmScreenSaver::PutPictureUp(const PictureSlot&, const std::wstring& path) {
    picture1_.SetVisible(false);
    LoadIntoPicture1(path);
    CenterPicture();
    picture1_.SetVisible(true);
}

LRESULT frmScreenSaver::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        timer1_.Attach(hwnd());
        if (!picture1_.Create(hwnd(), kPicture1Id)) {
            return -1;
        }
        Form_Load();
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        WORD shift = 0;
        if (GetKeyState(VK_SHIFT) < 0) {
            shift |= 1;
        }
        if (GetKeyState(VK_CONTROL) < 0) {
            shift |= 2;
        }
        if (GetKeyState(VK_MENU) < 0) {
            shift |= 4;
        }
        Form_KeyDown(static_cast<WORD>(wParam), shift);
        return 0;
    }
    case WM_MOUSEMOVE:
        Form_MouseMove(static_cast<WORD>(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)), 0,
                       static_cast<float>(GET_X_LPARAM(lParam)), static_cast<float>(GET_Y_LPARAM(lParam)));
        return 0;
    case WM_TIMER:
        if (wParam == kTimer1) {
            Timer1_Timer();
        }
        return 0;
    case WM_DISPLAYCHANGE:
        // A monitor added, removed or rearranged: the primary one again, and covers anew.
        CoverMonitors(true);
        return 0;
    case WM_SYSCOMMAND:
        // Another start of the screen saver while this one runs changes nothing.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE) {
            return 0;
        }
        return DefaultHandling(message, wParam, lParam);
    case WM_DESTROY:
        timer1_.Detach();
        Application::FormUnloaded(hwnd());
        return 0;
    case WM_CLOSE:
        // Closed from outside (the system ending the saver): end as a key press would.
        EndSaver();
        return 0;
    default:
        return DefaultHandling(message, wParam, lParam);
    }
}

} // namespace velmorant
