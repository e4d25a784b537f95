#include "saver/SlideshowPlayer.h"

#include "saver/Centring.h"

#include <mutex>
#include <utility>

namespace velmorant {

// Read by the worker at its first decode unless the window has handed colours by then; after a
// display change, the window's.
class SlideshowPlayer::Colours {
public:
    explicit Colours(PrimaryColourReader read) : read_(std::move(read)) {}

    // The colours, read now if nobody has yet.
    DisplayColour Get() {
        {
            const std::lock_guard<std::mutex> guard(lock_);
            if (known_) {
                return *known_;
            }
        }
        DisplayColour read = read_ ? read_() : DisplayColour();
        const std::lock_guard<std::mutex> guard(lock_);
        if (!known_) {
            known_ = std::move(read);
        }
        return *known_;
    }
    // These are the colours from now on; true when others had been taken before.
    bool Follow(DisplayColour colours) {
        const std::lock_guard<std::mutex> guard(lock_);
        const bool changed = known_ && !known_->SameAs(colours);
        known_ = std::move(colours);
        return changed;
    }

private:
    std::mutex lock_;
    PrimaryColourReader read_;
    std::optional<DisplayColour> known_;
};

SlideshowPlayer::SlideshowPlayer(SettingsStore& store, SlideshowView& view, UINT readyMessage, UINT_PTR aheadTimer,
                                 PictureDecoder decode, FileStampReader readStamp, FolderOpener openFolder,
                                 PrimaryColourReader readColours)
    : view_(view), readyMessage_(readyMessage), aheadTimer_(aheadTimer), decode_(std::move(decode)),
      readStamp_(std::move(readStamp)), openFolder_(std::move(openFolder)),
      readSlot_([&store](const PictureSlot& slot) { return store.GetSetting(kPicturePathSection, slot.key, L""); }),
      readColours_(std::move(readColours)), ahead_(*this),
      // A folder handle is closed on the worker; with none left, here.
      watches_([this](UniqueHandle folder) {
          if (loader_) {
              loader_->LetGoLater(std::move(folder));
          }
      }) {}

void SlideshowPlayer::Start(HWND window, SlideshowScreen screen) {
    window_ = window;
    screen_ = screen;
    ahead_ = PictureAhead(*this);
    colours_ = std::make_shared<Colours>(readColours_);
    running_ = true;
    walk_.iCounter1 = 0;
    if (auto read = readSlot_(Slot(1))) {
        walk_.sSlotPath[1] = *read;
    }
    ahead_.LoadAhead(walk_.sSlotPath[1]);
}

PictureLoadOptions SlideshowPlayer::KeepingWhatShowsOn(int clientWidth, int clientHeight) {
    PictureLoadOptions options;
    options.keepOnly = [clientWidth, clientHeight](int width, int height) {
        const PicturePosition at = CenteredPosition(width, height, clientWidth, clientHeight);
        const VisiblePart part = VisiblePartOf(at, width, height, clientWidth, clientHeight);
        return RECT{static_cast<LONG>(part.x), static_cast<LONG>(part.y), static_cast<LONG>(part.x + part.width),
                    static_cast<LONG>(part.y + part.height)};
    };
    return options;
}

void SlideshowPlayer::Stop() {
    if (window_) {
        KillTimer(window_, aheadTimer_);
    }
    aheadPending_ = false;
    // The folders' watches are called off here, their folders closed by the worker as it ends.
    watches_.CallOff();
    // Never waits: a decode still running finishes on its own and is dropped.
    running_ = false;
    loader_.reset();
}

void SlideshowPlayer::Forget() {
    colours_.reset();
    decoded_.clear();
    watches_.CallOff();
    madeFor_.clear();
    upMadeFor_.reset();
    previous_ = Picture{};
    window_ = nullptr;
}

void SlideshowPlayer::DisplayChanged(SlideshowScreen screen, DisplayColour colours, SIZE primary) {
    screen_ = screen;
    const bool coloursChanged = colours_ && colours_->Follow(std::move(colours));
    ScreenChanged(primary, coloursChanged);
}

void SlideshowPlayer::ScreenChanged(SIZE primary, bool coloursChanged) {
    const auto other = [primary](SIZE s) { return s.cx != primary.cx || s.cy != primary.cy; };
    bool stale = coloursChanged || (upMadeFor_ && other(*upMadeFor_));
    for (const auto& [ticket, size] : madeFor_) {
        stale = stale || other(size);
    }
    if (stale) {
        ahead_.DecodeAnew();
    } else {
        // The picture up keeps the part it was decoded for; at its next visit it is decoded afresh.
        ahead_.ScreenChanged();
    }
}

void SlideshowPlayer::Tick() {
    // The timer is held while a tick's picture loads; a tick that was already on its way waits
    // with it, so the walk never moves on past a picture that has not been up.
    if (Loading()) {
        return;
    }
    // The decode ahead that was waiting for the last put-up's paint starts first.
    if (aheadPending_) {
        StartAhead();
    }
    // The previous picture stays up until this one is ready (ShowPicture).
    if (auto path = WalkToNextPicture(walk_, readSlot_)) {
        ahead_.Want(*path);
    }
}

TicketedLoader* SlideshowPlayer::Loader() {
    // Made at the first job, not with the window: a thread started costs the way to the black
    // window, and an empty store needs none. None once the show has stopped.
    if (!loader_ && running_) {
        // Every decode takes the colours as they are known when it runs.
        loader_.emplace(
            window_, readyMessage_,
            [colours = colours_, decode = DecoderOrLoadPicture(decode_)](const std::wstring& path,
                                                                         const PictureLoadOptions& options) {
                PictureLoadOptions inColours = options;
                inColours.display = colours->Get().Target();
                return decode(path, inColours);
            },
            readStamp_, openFolder_);
    }
    return loader_ ? &*loader_ : nullptr;
}

void SlideshowPlayer::StartDecode(LoadTicket ticket, const std::wstring& path) {
    // No worker once the show has stopped for the error report.
    if (TicketedLoader* loader = Loader()) {
        // Only the part that shows, at the window's density (the colours come on the worker).
        PictureLoadOptions options = KeepingWhatShowsOn(screen_.size.cx, screen_.size.cy);
        options.dpi = screen_.dpi;
        madeFor_.insert_or_assign(ticket, screen_.size);
        // The folder's watch armed before the stamp read, on this thread, which asks it at the tick.
        const bool opensFolder = openFolder_ && watches_.BeforeDecode(ticket, path);
        loader->Decode(ticket, path, options, opensFolder ? PictureWorker::Folder::Open : PictureWorker::Folder::Leave);
    }
}

void SlideshowPlayer::StartStamp(LoadTicket ticket, const std::wstring& path) {
    if (TicketedLoader* loader = Loader()) {
        loader->Stamp(ticket, path);
    }
}

void SlideshowPlayer::Release(LoadTicket ticket) {
    if (auto held = decoded_.find(ticket); held != decoded_.end()) {
        LetGo(std::move(held->second));
        decoded_.erase(held);
    }
    watches_.Forget(ticket);
    madeFor_.erase(ticket);
    if (loader_) {
        loader_->Forget(ticket);
    }
}

void SlideshowPlayer::PutUp(std::optional<LoadTicket> ticket) {
    // Resume-next: a failed load (no ticket) keeps the picture Picture1 has and still centres and
    // shows it.
    auto it = ticket ? decoded_.find(*ticket) : decoded_.end();
    if (it == decoded_.end()) {
        view_.ShowPictureAgain();
        return;
    }
    // The new picture goes up as one change of Picture1; the old one is let go after the paint,
    // with the next decode ahead (StartAhead), not while the screen waits.
    Picture next = std::move(it->second);
    decoded_.erase(it);
    watches_.Forget(*ticket);
    if (auto size = madeFor_.find(*ticket); size != madeFor_.end()) {
        upMadeFor_ = size->second;
        madeFor_.erase(size);
    }
    LetGo(std::exchange(previous_, view_.ShowPicture(std::move(next))));
}

bool SlideshowPlayer::Unchanged(LoadTicket decoded) {
    return watches_.Unchanged(decoded);
}

void SlideshowPlayer::PictureIsUp() {
    aheadPending_ = true;
    // Timer messages come after the paint.
    if (!window_ || !SetTimer(window_, aheadTimer_, USER_TIMER_MINIMUM, nullptr)) {
        StartAhead();
    }
}

void SlideshowPlayer::StartAhead() {
    if (window_) {
        KillTimer(window_, aheadTimer_);
    }
    aheadPending_ = false;
    // The picture that was up before: freed on the worker before the next decode makes another.
    LetGo(std::exchange(previous_, Picture{}));
    ahead_.LoadAhead(NextFilledPath(walk_, readSlot_));
}

void SlideshowPlayer::LetGo(Picture picture) {
    // Without a worker (the show stopped), freed here.
    if (loader_) {
        loader_->LetGoLater(std::move(picture));
    }
}

void SlideshowPlayer::ResultsReady() {
    if (!loader_) {
        return;
    }
    loader_->TakeResults([this](PictureResult&& result) {
        if (result.stampOnly) {
            ahead_.Stamped(result.ticket, result.stamp);
            return;
        }
        watches_.Decoded(result.ticket, std::move(result.folder), result.folderIdentity);
        const bool loaded = result.picture.has_value();
        if (loaded) {
            decoded_.insert_or_assign(result.ticket, std::move(result.picture).value());
        }
        ahead_.Decoded(result.ticket, loaded, result.stamp);
    });
}

} // namespace velmorant
