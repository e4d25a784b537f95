#include "saver/frmScreenSaver.h"

#include "pictures/decoding/PictureLoader.h"
#include "platform/ProgramCursor.h"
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
                               FileStampReader readStamp, DisplayColourSource colours)
    : store_(store), timer1_(kTimer1, kInitialTimerInterval, true), monitors_(std::move(monitors)),
      colours_(std::move(colours)),
      pictures_(*this, kPictureReady, kAheadTimer, std::move(decode), std::move(readStamp)) {}

bool frmScreenSaver::FollowPrimaryColours() {
    // The primary monitor has the screen's origin at its top-left corner.
    DisplayColour colours =
        colours_ ? colours_(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)) : DisplayColour();
    if (colours.SameAs(display_)) {
        return false;
    }
    display_ = std::move(colours);
    return true;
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
    // Read once the screen is black, not on the way to it: on a display of its own colours slot
    // 1's decode, started for sRGB at the load, is made anew for them.
    if (FollowPrimaryColours()) {
        pictures_.DisplayChanged(WindowSize(), true);
    }
    return Ok();
}

void frmScreenSaver::OnDestroyed() {
    pictures_.Forget();
    // A window loaded again decodes for sRGB until its colours are read.
    display_ = DisplayColour();
    picture1_.ClearPicture();
}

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
    // Slot 1 decodes ahead on the worker while the black window shows; the first tick puts it up
    // if the file is unchanged by then. Picture1 stays empty and hidden until that tick.
    pictures_.LoadAhead(slideshow_.sSlotPath[1]);
    CenterPicture();
    picture1_.SetVisible(false);
}

PictureLoadOptions frmScreenSaver::KeepingWhatShowsOn(int clientWidth, int clientHeight) {
    PictureLoadOptions options;
    options.keepOnly = [clientWidth, clientHeight](int width, int height) {
        const PicturePosition at = CenteredPosition(width, height, clientWidth, clientHeight);
        const VisiblePart part = VisiblePartOf(at, width, height, clientWidth, clientHeight);
        return RECT{static_cast<LONG>(part.x), static_cast<LONG>(part.y), static_cast<LONG>(part.x + part.width),
                    static_cast<LONG>(part.y + part.height)};
    };
    return options;
}

PictureLoadOptions frmScreenSaver::LoadOptionsFor(SIZE window) const {
    PictureLoadOptions options = KeepingWhatShowsOn(window.cx, window.cy);
    options.dpi = Dpi();
    options.display = display_.Target();
    return options;
}

SIZE frmScreenSaver::WindowSize() const {
    RECT client{};
    GetClientRect(hwnd(), &client);
    return SIZE{client.right, client.bottom};
}

PicturePosition frmScreenSaver::CentredOnWindow(int width, int height) const {
    RECT client{};
    GetClientRect(hwnd(), &client);
    return CenteredPosition(width, height, client.right, client.bottom);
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
    pictures_.DisplayChanged(SIZE{primary.right - primary.left, primary.bottom - primary.top}, FollowPrimaryColours());
}

void frmScreenSaver::StopForReport() {
    stopped_ = true;
    timer1_.Detach();
    pictures_.Stop();
}

void frmScreenSaver::Timer1_Timer() {
    // The timer is held while a tick's picture loads; a tick that was already on its way waits
    // with it, so the walk never moves on past a picture that has not been up.
    if (LoadInFlight()) {
        return;
    }
    pictures_.BeforeTick();
    WalkToNextPicture(slideshow_, *this);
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

Expected<std::wstring> frmScreenSaver::ReadSlotPath(const PictureSlot& slot) {
    return store_.GetSetting(kApplication, kPicturePathSection, slot.key, L"");
}

void frmScreenSaver::PutPictureUp(const PictureSlot&, const std::wstring& path) {
    // The previous picture stays up until this one is ready (ShowPicture).
    pictures_.Want(path);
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

std::wstring frmScreenSaver::NextPath() {
    return NextFilledPath(slideshow_, [this](const PictureSlot& slot) { return ReadSlotPath(slot); });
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
    switch (message) {
    case WM_CREATE:
        timer1_.Attach(hwnd());
        if (!picture1_.Create(hwnd(), kPicture1Id)) {
            return -1;
        }
        pictures_.Start(hwnd());
        Form_Load();
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Every key ends the saver; neither the key nor the modifier state is examined.
        Form_KeyDown();
        return 0;
    case WM_MOUSEMOVE: {
        // Screen pixels, as the covers report theirs (the window lies at the screen's origin).
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd(), &at);
        Form_MouseMove(static_cast<float>(at.x), static_cast<float>(at.y));
        return 0;
    }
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
            pictures_.AheadTimer();
        }
        return 0;
    case WM_DISPLAYCHANGE:
        Form_DisplayChange();
        return 0;
    case WM_SYSCOMMAND:
        // Another start of the screen saver while this one runs changes nothing.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE) {
            return 0;
        }
        return DefaultHandling(message, wParam, lParam);
    case kPictureReady:
        pictures_.ResultsReady();
        return 0;
    case WM_DESTROY:
        timer1_.Detach();
        pictures_.Stop();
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
