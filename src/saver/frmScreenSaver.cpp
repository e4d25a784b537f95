#include "saver/frmScreenSaver.h"

#include "pictures/decoding/PictureLoader.h"
#include "platform/ProgramCursor.h"
#include "saver/SaverMessages.h"
#include "saver/Centring.h"
#include "saver/TimerInterval.h"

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

frmScreenSaver::frmScreenSaver(SettingsStore& store, MonitorSource monitors, PictureDecoder decode,
                               FileStampReader readStamp, DisplayColourSource colours, FolderOpener openFolder)
    : store_(store), timer1_(kTimer1, kInitialTimerInterval), monitors_(std::move(monitors)),
      primaryColours_([colours = std::move(colours)] {
          // The primary monitor has the screen's origin at its top-left corner.
          return colours ? colours(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)) : DisplayColour();
      }),
      player_(store, *this, kPictureReady, kAheadTimer, std::move(decode), std::move(readStamp), std::move(openFolder),
              primaryColours_) {}

SIZE frmScreenSaver::ClientSize() const {
    RECT client{};
    GetClientRect(hwnd(), &client);
    return SIZE{client.right, client.bottom};
}

SlideshowScreen frmScreenSaver::Screen() const {
    return SlideshowScreen{ClientSize(), Dpi()};
}

Status frmScreenSaver::Load() {
    if (IsLoaded()) {
        return Ok();
    }
    const RECT screen = PrimaryMonitorRect(monitors_());
    // Form_Load runs inside, at WM_CREATE.
    if (auto created =
            CreateForm(FormClass{kClassName, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), nullptr, nullptr,
                                 LoadCursorW(nullptr, IDC_ARROW)},
                       FormPlace{kExStyle, kStyle, kCaption, screen}, /*wantsDialogKeys=*/false, L"saver window");
        !created) {
        return created;
    }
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
    player_.Shown(Screen());
    return Ok();
}

void frmScreenSaver::OnDestroyed() {
    player_.Forget();
    picture1_.ClearPicture();
}

void frmScreenSaver::OnDpiChanged(const RECT&) {
    player_.DensityChanged(Dpi());
}

void frmScreenSaver::Form_Load() {
    std::wstring speedText;
    if (auto read = store_.GetSetting(kSpeedSection, kSpeedKey, L"")) {
        speedText = *read;
    }
    if (auto interval = IntervalForSpeedText(speedText)) {
        // A negative number is refused; the timer keeps 100 ms.
        (void)timer1_.SetInterval(*interval);
    }

    picture1_.SetVisible(false);
    // Picture1 stays empty and hidden until the first tick.
    player_.Start(hwnd(), Screen());
    CenterPicture();
}

PicturePosition frmScreenSaver::CentredOnWindow(int width, int height) const {
    const SIZE client = ClientSize();
    return CenteredPosition(width, height, client.cx, client.cy);
}

void frmScreenSaver::PlacePicture() {
    const PicturePosition at = CentredOnWindow(picture1_.Width(), picture1_.Height());
    picture1_.Move(at.left, at.top);
}

void frmScreenSaver::ParkPointer() {
    SetCursorPos(0, 0);
    mouse_.Parked();
}

void frmScreenSaver::CenterPicture() {
    PlacePicture();
    ParkPointer();
}

void frmScreenSaver::EndSaver() {
    Unload();
    RestoreProgramCursor();
}

void frmScreenSaver::Form_KeyDown() {
    EndSaver();
}

void frmScreenSaver::Form_MouseMove(float x, float y) {
    if (mouse_.Moved(x, y)) {
        EndSaver();
    }
}

void frmScreenSaver::Cover_MouseMove(float x, float y) {
    if (stopped_) {
        return;
    }
    if (mouse_.MovedOverCover(x, y)) {
        EndSaver();
    }
}

void frmScreenSaver::Form_ActivateApp(bool active) {
    // Another program's window has taken the foreground: the saver ends as on a key press, so that
    // no key meant to wake the screen goes into a window hidden under it. Its covers never take the
    // activation, and before the saver was ever active (its start) losing it means nothing. Judged
    // once this message is over: the saver's own unload deactivates it too, and then the window is
    // gone before the posted message could come.
    if (active) {
        everActive_ = true;
    } else if (everActive_) {
        PostMessageW(hwnd(), kForegroundLost, 0, 0);
    }
}

void frmScreenSaver::Form_ForegroundLost() {
    HWND foreground = GetForegroundWindow();
    if (!foreground || GetWindowThreadProcessId(foreground, nullptr) != GetCurrentThreadId()) {
        EndSaver();
    }
}

void frmScreenSaver::Form_DisplayChange() {
    // A monitor added, removed or rearranged: the primary one again, and covers anew. The picture
    // up is centred on the new screen at once. Whether what was decoded for the old screen is
    // decoded anew is judged by the primary monitor's size against the size the pictures were made
    // for, not by the window's (Windows may have re-fitted the maximised window before this came),
    // and by its colour profile.
    const RECT primary = CoverMonitors(true);
    PlacePicture();
    player_.DisplayChanged(Screen(), primaryColours_(),
                           SIZE{primary.right - primary.left, primary.bottom - primary.top});
}

void frmScreenSaver::StopForReport() {
    stopped_ = true;
    timer1_.Detach();
    player_.Stop();
}

void frmScreenSaver::Timer1_Timer() {
    player_.Tick();
}

RECT frmScreenSaver::CoverMonitors(bool fitWindow) {
    const std::vector<MonitorArea> monitors = monitors_();
    const RECT screen = PrimaryMonitorRect(monitors);
    if (fitWindow) {
        SetWindowPos(hwnd(), HWND_TOPMOST, screen.left, screen.top, screen.right - screen.left,
                     screen.bottom - screen.top, SWP_NOACTIVATE);
    }
    covers_.CoverAnew(hwnd(), CoverLayout(monitors), [this](float x, float y) { Cover_MouseMove(x, y); });
    return screen;
}

Picture frmScreenSaver::ShowPicture(Picture picture) {
    // The new picture, its size, its centred place and the showing are one change of Picture1.
    const PicturePosition at = CentredOnWindow(picture.NaturalWidth(), picture.NaturalHeight());
    Picture previous = picture1_.ShowPicture(std::move(picture), at.left, at.top);
    ParkPointer();
    return previous;
}

void frmScreenSaver::ShowPictureAgain() {
    CenterPicture();
    picture1_.SetVisible(true);
}

LRESULT frmScreenSaver::FormMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (stopped_) {
        switch (message) {
        case WM_TIMER:
        case kPictureReady:
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_MOUSEMOVE:
        case WM_ACTIVATEAPP:
        case kForegroundLost:
        case WM_DISPLAYCHANGE:
            // The error report is up: nothing goes up or moves, and the box stays until it is
            // dismissed (an end of the saver would end the box's loop with it).
            return 0;
        default:
            break;
        }
    }
    switch (SaverMessageOf(message, wParam)) {
    case SaverMessage::Key:
        Form_KeyDown();
        return 0;
    case SaverMessage::Close:
        // Closed from outside (the system ending the saver).
        EndSaver();
        return 0;
    case SaverMessage::ScreenSave:
        return 0;
    case SaverMessage::Other:
        break;
    }
    switch (message) {
    case WM_CREATE:
        timer1_.Attach(hwnd());
        if (!picture1_.Create(hwnd(), kPicture1Id)) {
            return -1;
        }
        Form_Load();
        return 0;
    case WM_MOUSEMOVE: {
        // Screen pixels, as the covers report theirs (the window lies at the screen's origin).
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd(), &at);
        Form_MouseMove(static_cast<float>(at.x), static_cast<float>(at.y));
        return 0;
    }
    case WM_SETCURSOR:
        // The cursor is hidden while the saver runs: it is given no shape (every park's mouse
        // move would set one, a call to the system each time).
        return TRUE;
    case WM_ACTIVATE:
        // Active itself (not only its application: a test or another window of the process may
        // have been active before).
        if (LOWORD(wParam) != WA_INACTIVE) {
            Form_ActivateApp(true);
        }
        return DefaultHandling(message, wParam, lParam);
    case WM_ACTIVATEAPP:
        Form_ActivateApp(wParam != FALSE);
        return 0;
    case kForegroundLost:
        Form_ForegroundLost();
        return 0;
    case WM_TIMER:
        if (wParam == kTimer1) {
            Timer1_Timer();
        } else if (wParam == kAheadTimer) {
            player_.AheadTimer();
        }
        return 0;
    case WM_DISPLAYCHANGE:
        Form_DisplayChange();
        return 0;
    case WM_SIZE:
        // Decodes are made for the client area as it is when they start.
        player_.Resized(ClientSize());
        return DefaultHandling(message, wParam, lParam);
    case kPictureReady:
        player_.ResultsReady();
        return 0;
    case WM_DESTROY:
        timer1_.Detach();
        player_.Stop();
        return 0;
    default:
        return DefaultHandling(message, wParam, lParam);
    }
}

} // namespace velmorant
