#include "saver/PictureAhead.h"

namespace velmorant {

namespace {
// The file is still the one decoded: both stamps read and alike, and the one read for the decode
// able to vouch for it (one that cannot never equals one that can).
bool Unchanged(const std::optional<FileStamp>& decoded, const std::optional<FileStamp>& now) {
    return decoded && now && decoded->vouches && *decoded == *now;
}
} // namespace

void PictureAhead::DropAhead() {
    if (ahead_) {
        host_->Release(ahead_->ticket);
        ahead_.reset();
    }
}

namespace {
// A volume that keeps no change time (FAT, exFAT) gives stamps a rewrite can leave equal: such a
// stamp, and any that cannot vouch for its file, is judged afresh at every visit, whatever the
// folder says.
bool KeptFully(const FileStamp& stamp) {
    return stamp.changed != 0 && stamp.vouches;
}
} // namespace

bool PictureAhead::IsUp(const std::wstring& path) const {
    // A stamp that cannot vouch spares nothing: the file is decoded ahead like any other.
    return up_ && up_->stamp && up_->stamp->vouches && up_->path == path;
}

void PictureAhead::LoadAhead(const std::wstring& path) {
    DropAhead();
    sparedAhead_.clear();
    if (path.empty()) {
        return;
    }
    // The picture up is the file's already, unless its stamp says otherwise at the visit.
    if (IsUp(path)) {
        sparedAhead_ = path;
        return;
    }
    const LoadTicket ticket = tickets_.Next();
    ahead_ = Ahead{ticket, path, AheadPhase::Decoding, std::nullopt};
    host_->StartDecode(ticket, path);
}

void PictureAhead::DecodeWanted(const std::wstring& path) {
    const LoadTicket ticket = tickets_.Next();
    wanted_ = Wanted{ticket, path, WantedPhase::Decoding};
    host_->StartDecode(ticket, path);
}

void PictureAhead::Want(const std::wstring& path) {
    sparedAhead_.clear();
    if (wanted_) {
        // The previous tick's picture is not up yet: it is no longer wanted.
        host_->Release(wanted_->ticket);
        wanted_.reset();
    }
    if (ahead_ && ahead_->path == path && ahead_->phase == AheadPhase::Ready && ahead_->stamp &&
        KeptFully(*ahead_->stamp) && host_->Unchanged(ahead_->ticket)) {
        // Decoded for this very path, and its file is still the one decoded: up at once, within
        // the tick, whose interval is already counting (nothing to hold or restart).
        const LoadTicket shown = ahead_->ticket;
        up_ = Shown{std::move(ahead_->path), ahead_->stamp};
        ahead_.reset();
        Up(shown, /*withinTick=*/true);
        return;
    }
    host_->HoldTimer();
    if (ahead_ && ahead_->path == path && ahead_->phase != AheadPhase::Failed) {
        // Decoded (or decoding) for this very path: whether it still is this file, the stamp says.
        const LoadTicket ticket = tickets_.Next();
        wanted_ = Wanted{ticket, path, WantedPhase::Stamping};
        host_->StartStamp(ticket, path);
        return;
    }
    DropAhead();
    if (IsUp(path)) {
        // The picture up is this path's: whether the file is still the one decoded, the stamp says.
        const LoadTicket ticket = tickets_.Next();
        wanted_ = Wanted{ticket, path, WantedPhase::Stamping};
        host_->StartStamp(ticket, path);
        return;
    }
    // Another path, or a failure that is not remembered: this visit loads afresh.
    DecodeWanted(path);
}

void PictureAhead::Up(std::optional<LoadTicket> ticket, bool withinTick) {
    wanted_.reset();
    host_->PutUp(ticket);
    if (!withinTick) {
        host_->RestartTimer();
    }
    host_->PictureIsUp();
}

void PictureAhead::Stamped(LoadTicket ticket, std::optional<FileStamp> stamp) {
    if (!wanted_ || wanted_->ticket != ticket || wanted_->phase != WantedPhase::Stamping) {
        return;
    }
    if (ahead_ && ahead_->path == wanted_->path && ahead_->phase == AheadPhase::Ready &&
        Unchanged(ahead_->stamp, stamp)) {
        const LoadTicket shown = ahead_->ticket;
        up_ = Shown{std::move(ahead_->path), ahead_->stamp};
        ahead_.reset();
        Up(shown);
        return;
    }
    if (IsUp(wanted_->path) && Unchanged(up_->stamp, stamp)) {
        // Unchanged since the picture up was decoded from it: up again as it is.
        Up(std::nullopt);
        return;
    }
    // Rewritten, gone, or not decoded after all: the file is loaded again.
    const std::wstring path = wanted_->path;
    DropAhead();
    DecodeWanted(path);
}

void PictureAhead::Decoded(LoadTicket ticket, bool loaded, std::optional<FileStamp> stamp) {
    if (ahead_ && ahead_->ticket == ticket && ahead_->phase == AheadPhase::Decoding) {
        ahead_->phase = loaded ? AheadPhase::Ready : AheadPhase::Failed;
        ahead_->stamp = stamp;
        if (!loaded) {
            host_->Release(ticket);
        }
        return;
    }
    if (wanted_ && wanted_->ticket == ticket && wanted_->phase == WantedPhase::Decoding) {
        if (loaded) {
            up_ = Shown{wanted_->path, stamp};
            Up(ticket);
        } else {
            host_->Release(ticket);
            Up(std::nullopt);
        }
        return;
    }
    // For a path nobody shows any more.
    host_->Release(ticket);
}

void PictureAhead::DecodeAnew() {
    // The picture up was cut for the old screen too.
    const std::optional<Shown> up = std::move(up_);
    up_.reset();
    if (wanted_) {
        // Waiting for its stamp (over the picture ahead) or for its decode: either way it decodes
        // now. Ticks stay held until it is up.
        const std::wstring path = wanted_->path;
        host_->Release(wanted_->ticket);
        wanted_.reset();
        DropAhead();
        DecodeWanted(path);
        return;
    }
    if (up) {
        // Decoded anew at once and put up again when ready, as a tick's picture would be (the ticks
        // held until then); the next picture is decoded ahead after that, for the new size too.
        DropAhead();
        sparedAhead_.clear();
        host_->HoldTimer();
        DecodeWanted(up->path);
        return;
    }
    if (ahead_) {
        const std::wstring path = ahead_->path;
        LoadAhead(path);
    } else if (!sparedAhead_.empty()) {
        // The next visit is the picture up's own file, which was spared its decode ahead.
        const std::wstring path = sparedAhead_;
        LoadAhead(path);
    }
}

} // namespace velmorant
