#include "saver/frmScreenSaver.h"

#include "platform/Dpi.h"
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
                               FileStampReader readStamp)
    : store_(store), timer1_(kTimer1, kInitialTimerInterval, true), monitors_(std::move(monitors)),
      decode_(std::move(decode)), readStamp_(std::move(readStamp)) {}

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
    return Ok();
}

void frmScreenSaver::OnDestroyed() {
    decoded_.clear();
    previous_ = Picture{};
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
    ahead_->LoadAhead(slideshow_.sSlotPath[1]);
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

PictureLoadOptions frmScreenSaver::SaverLoadOptions() const {
    RECT client{};
    GetClientRect(hwnd(), &client);
    PictureLoadOptions options = KeepingWhatShowsOn(client.right, client.bottom);
    options.dpi = DpiForWindow(hwnd());
    return options;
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

void frmScreenSaver::Form_KeyDown(WORD, WORD) {
    EndSaver();
}

void frmScreenSaver::Form_MouseMove(WORD, WORD, float x, float y) {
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
    // up is centred on the new screen at once, and what was decoded for the old screen's size is
    // decoded anew for the new one.
    RECT before{};
    GetClientRect(hwnd(), &before);
    CoverMonitors(true);
    RECT after{};
    GetClientRect(hwnd(), &after);
    PlacePicture();
    if (!ahead_) {
        return;
    }
    if (after.right != before.right || after.bottom != before.bottom) {
        ahead_->DecodeAnew();
    } else {
        // The picture up keeps the part it was decoded for; at its next visit it is decoded afresh.
        ahead_->ScreenChanged();
    }
}

void frmScreenSaver::StopForReport() {
    stopped_ = true;
    timer1_.Detach();
    KillTimer(hwnd(), kAheadTimer);
    aheadPending_ = false;
    // Queued decodes are dropped and none starts; one running finishes on its own and is dropped.
    worker_.reset();
}

void frmScreenSaver::Timer1_Timer() {
    // The timer is held while a tick's picture loads; a tick that was already on its way waits
    // with it, so the walk never moves on past a picture that has not been up.
    if (LoadInFlight()) {
        return;
    }
    if (aheadPending_) {
        StartAhead();
    }
    WalkToNextPicture(slideshow_, *this);
}

void frmScreenSaver::CoverMonitors(bool fitWindow) {
    const std::vector<MonitorArea> monitors = monitors_();
    if (fitWindow) {
        const RECT screen = PrimaryMonitorRect(monitors);
        SetWindowPos(hwnd(), HWND_TOPMOST, screen.left, screen.top, screen.right - screen.left,
                     screen.bottom - screen.top, SWP_NOACTIVATE);
    }
    covers_.CoverAnew(hwnd(), CoverLayout(monitors), [this](float x, float y) { Cover_MouseMove(x, y); });
}

Expected<std::wstring> frmScreenSaver::ReadSlotPath(const PictureSlot& slot) {
    return store_.GetSetting(kApplication, kPicturePathSection, slot.key, L"");
}

void frmScreenSaver::PutPictureUp(const PictureSlot&, const std::wstring& path) {
    // The previous picture stays up until this one is ready (PutUp). No picture machinery when its
    // making at WM_CREATE raised the error that stopped the show.
    if (ahead_) {
        ahead_->Want(path);
    }
}

void frmScreenSaver::StartDecode(LoadTicket ticket, const std::wstring& path) {
    // No worker once the show has stopped for the error report.
    if (worker_) {
        worker_->Decode(ticket, path, SaverLoadOptions());
    }
}

void frmScreenSaver::StartStamp(LoadTicket ticket, const std::wstring& path) {
    if (worker_) {
        worker_->Stamp(ticket, path);
    }
}

void frmScreenSaver::Release(LoadTicket ticket) {
    decoded_.erase(ticket);
    if (worker_) {
        worker_->Forget(ticket);
    }
}

void frmScreenSaver::PutUp(std::optional<LoadTicket> ticket) {
    // Resume-next: a failed load (no ticket) keeps the picture Picture1 has and still centres and
    // shows it.
    auto it = ticket ? decoded_.find(*ticket) : decoded_.end();
    if (it == decoded_.end()) {
        CenterPicture();
        picture1_.SetVisible(true);
        return;
    }
    // The new picture goes in, centred and shown, as one change of Picture1; the old one is let go
    // after the paint, with the next decode ahead (StartAhead), not while the screen waits.
    Picture next = std::move(it->second);
    decoded_.erase(it);
    const PicturePosition at = CentredOnWindow(next.NaturalWidth(), next.NaturalHeight());
    previous_ = picture1_.ShowPicture(std::move(next), at.left, at.top);
    ParkPointer();
}

void frmScreenSaver::HoldTimer() {
    timer1_.Hold();
}

void frmScreenSaver::RestartTimer() {
    timer1_.Restart();
}

void frmScreenSaver::PictureIsUp() {
    aheadPending_ = true;
    if (!SetTimer(hwnd(), kAheadTimer, USER_TIMER_MINIMUM, nullptr)) {
        StartAhead();
    }
}

void frmScreenSaver::StartAhead() {
    KillTimer(hwnd(), kAheadTimer);
    aheadPending_ = false;
    // The picture that was up before: freed before the next decode makes another.
    previous_ = Picture{};
    if (ahead_) {
        ahead_->LoadAhead(NextFilledPath(slideshow_, [this](const PictureSlot& slot) { return ReadSlotPath(slot); }));
    }
}

void frmScreenSaver::TakeResults() {
    while (worker_ && ahead_) {
        std::optional<PictureResult> result = worker_->TakeResult();
        if (!result) {
            return;
        }
        if (result->stampOnly) {
            ahead_->Stamped(result->ticket, result->stamp);
            continue;
        }
        const bool loaded = result->picture.has_value();
        if (loaded) {
            decoded_.insert_or_assign(result->ticket, std::move(result->picture).value());
        }
        ahead_->Decoded(result->ticket, loaded, result->stamp);
    }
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
        worker_ = std::make_unique<PictureWorker>(hwnd(), kPictureReady, decode_, readStamp_);
        ahead_.emplace(static_cast<PictureAheadHost&>(*this));
        Form_Load();
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Every key ends the saver; neither the key nor the modifier state is examined.
        Form_KeyDown(static_cast<WORD>(wParam), 0);
        return 0;
    case WM_MOUSEMOVE: {
        // Screen pixels, as the covers report theirs (the window lies at the screen's origin).
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd(), &at);
        Form_MouseMove(static_cast<WORD>(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)), 0, static_cast<float>(at.x),
                       static_cast<float>(at.y));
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
            StartAhead();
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
        TakeResults();
        return 0;
    case WM_DESTROY:
        timer1_.Detach();
        KillTimer(hwnd(), kAheadTimer);
        aheadPending_ = false;
        // Never waits: a decode still running finishes on its own and is dropped.
        ahead_.reset();
        worker_.reset();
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
