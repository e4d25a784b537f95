#include "saver/SlideshowPlayer.h"

#include <utility>

namespace velmorant {

SaverPictures::SaverPictures(SaverPicturesHost& host, UINT readyMessage, UINT_PTR aheadTimer, PictureDecoder decode,
                             FileStampReader readStamp)
    : host_(host), readyMessage_(readyMessage), aheadTimer_(aheadTimer), decode_(std::move(decode)),
      readStamp_(std::move(readStamp)), ahead_(*this) {}

void SaverPictures::Start(HWND window) {
    window_ = window;
    ahead_ = PictureAhead(*this);
    loader_.emplace(window, readyMessage_, decode_, readStamp_);
}

void SaverPictures::Stop() {
    if (window_) {
        KillTimer(window_, aheadTimer_);
    }
    aheadPending_ = false;
    // Never waits: a decode still running finishes on its own and is dropped.
    loader_.reset();
}

void SaverPictures::Forget() {
    decoded_.clear();
    madeFor_.clear();
    upMadeFor_.reset();
    previous_ = Picture{};
    window_ = nullptr;
}

void SaverPictures::DisplayChanged(SIZE primary, bool coloursChanged) {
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

void SaverPictures::BeforeTick() {
    if (aheadPending_) {
        StartAhead();
    }
}

void SaverPictures::StartDecode(LoadTicket ticket, const std::wstring& path) {
    // No worker once the show has stopped for the error report.
    if (loader_) {
        const SIZE window = host_.WindowSize();
        madeFor_.insert_or_assign(ticket, window);
        loader_->Decode(ticket, path, host_.LoadOptionsFor(window));
    }
}

void SaverPictures::StartStamp(LoadTicket ticket, const std::wstring& path) {
    if (loader_) {
        loader_->Stamp(ticket, path);
    }
}

void SaverPictures::Release(LoadTicket ticket) {
    decoded_.erase(ticket);
    madeFor_.erase(ticket);
    if (loader_) {
        loader_->Forget(ticket);
    }
}

void SaverPictures::PutUp(std::optional<LoadTicket> ticket) {
    // Resume-next: a failed load (no ticket) keeps the picture Picture1 has and still centres and
    // shows it.
    auto it = ticket ? decoded_.find(*ticket) : decoded_.end();
    if (it == decoded_.end()) {
        host_.ShowPictureAgain();
        return;
    }
    // The new picture goes up as one change of Picture1; the old one is let go after the paint,
    // with the next decode ahead (StartAhead), not while the screen waits.
    Picture next = std::move(it->second);
    decoded_.erase(it);
    if (auto size = madeFor_.find(*ticket); size != madeFor_.end()) {
        upMadeFor_ = size->second;
        madeFor_.erase(size);
    }
    previous_ = host_.ShowPicture(std::move(next));
}

void SaverPictures::PictureIsUp() {
    aheadPending_ = true;
    // Timer messages come after the paint.
    if (!window_ || !SetTimer(window_, aheadTimer_, USER_TIMER_MINIMUM, nullptr)) {
        StartAhead();
    }
}

void SaverPictures::StartAhead() {
    if (window_) {
        KillTimer(window_, aheadTimer_);
    }
    aheadPending_ = false;
    // The picture that was up before: freed before the next decode makes another.
    previous_ = Picture{};
    ahead_.LoadAhead(host_.NextPath());
}

void SaverPictures::ResultsReady() {
    if (!loader_) {
        return;
    }
    loader_->TakeResults([this](PictureResult&& result) {
        if (result.stampOnly) {
            ahead_.Stamped(result.ticket, result.stamp);
            return;
        }
        const bool loaded = result.picture.has_value();
        if (loaded) {
            decoded_.insert_or_assign(result.ticket, std::move(result.picture).value());
        }
        ahead_.Decoded(result.ticket, loaded, result.stamp);
    });
}

} // namespace velmorant
