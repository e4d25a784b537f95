#pragma once
// When pictures are decoded, and which decoded picture goes up. The decoding itself runs
// elsewhere (the saver's worker thread); this class only decides, on the user-interface thread:
//
// - while a picture is up, the next one is decoded ahead (LoadAhead);
// - at a tick the walk asks for a path (Want). If the picture decoded ahead is for that path and
//   the file still has the stamp it had when it was decoded (FileStamp: its size, times and
//   identity), it goes up at once. Whether it still has is known without reading the stamp again
//   when the host vouches for the file (nothing in its folder changed since the stamp was read) and
//   the stamp is one a file system keeps fully (it has a change time); else the stamp is read; otherwise the path is
//   decoded now and goes up when ready. A failed load puts the previous picture up again;
// - the picture up is not decoded again: when the path next in the walk is the file the picture
//   up was decoded from, nothing is decoded ahead, and at its tick the stamp decides: unchanged,
//   the picture up goes up again as it is (centred, shown, the cursor parked); rewritten
//   or gone, the file is decoded afresh;
// - the ticks are held from the moment a load is wanted until a picture is up, and the interval
//   starts again then, so every picture gets its whole interval; a picture that goes up within its
//   tick has the interval that the tick began (the timer is neither held nor set again);
// - a result that nobody waits for any more (an old path, a replaced ahead picture) is released.
// Portable: the host starts the decodes and file-stamp reads (in the order asked, reporting in that
// order) and puts the pictures up.

#include "pictures/FileStamp.h"
#include "pictures/LoadTicket.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorant {

class PictureAheadHost {
public:
    virtual ~PictureAheadHost() = default;
    // Decode the file (its stamp read just before) and report through Decoded.
    virtual void StartDecode(LoadTicket ticket, const std::wstring& path) = 0;
    // Read the file's stamp and report through Stamped.
    virtual void StartStamp(LoadTicket ticket, const std::wstring& path) = 0;
    // Nobody wants this ticket's picture any more: drop it if it is there, skip it if not yet.
    virtual void Release(LoadTicket ticket) = 0;
    // Put this ticket's decoded picture in Picture1 (none: it keeps what it has, after a failed
    // load or when that is the picture wanted), centred and shown, and park the cursor.
    virtual void PutUp(std::optional<LoadTicket> ticket) = 0;
    // Nothing in the folder of this decode's file has changed since its stamp was read (false when
    // that cannot be told), asked without waiting.
    virtual bool Unchanged(LoadTicket decoded) = 0;
    // Stop the ticks / start the interval again from now.
    virtual void HoldTimer() = 0;
    virtual void RestartTimer() = 0;
    // A picture has just gone up: time to decode the next one ahead (the host calls LoadAhead).
    virtual void PictureIsUp() = 0;
};

class PictureAhead {
public:
    explicit PictureAhead(PictureAheadHost& host) : host_(&host) {}

    // Decode this path ahead of its tick; it replaces any earlier picture decoded ahead. The
    // empty path decodes nothing.
    void LoadAhead(const std::wstring& path);
    // The walk puts this path up.
    void Want(const std::wstring& path);

    // Results, as the host receives them, in the order the host was asked for them (a worker runs
    // its jobs one at a time): a stamp read asked for over the picture decoded ahead reports after
    // that decode, so Stamped finds it finished. `stamp` is the file's before the decode, or none
    // when it could not be read.
    void Decoded(LoadTicket ticket, bool loaded, std::optional<FileStamp> stamp);
    void Stamped(LoadTicket ticket, std::optional<FileStamp> stamp);
    // The screen's size or colours have changed: what was decoded (or is being decoded) for the old one is
    // decoded anew: the picture a tick waits for; else the picture up, at once, to go up again when
    // ready (the ticks held until then); else the picture ahead, or the picture up's own file when
    // the walk comes round to it next.
    void DecodeAnew();
    // The screen the picture up was decoded for has changed: its file is decoded afresh at its
    // next visit, however unchanged.
    void ScreenChanged() { up_.reset(); }

    // A picture is wanted and not yet up: ticks are held until it is.
    bool Loading() const { return wanted_.has_value(); }
    // The picture decoded ahead is there and decoded (or failed).
    bool AheadDone() const { return ahead_ && ahead_->phase != AheadPhase::Decoding; }
    const std::wstring* AheadPath() const { return ahead_ ? &ahead_->path : nullptr; }

private:
    enum class AheadPhase { Decoding, Ready, Failed };
    struct Ahead {
        LoadTicket ticket;
        std::wstring path;
        AheadPhase phase;
        std::optional<FileStamp> stamp;
    };
    // The file the picture up was decoded from, and its stamp just before that decode.
    struct Shown {
        std::wstring path;
        std::optional<FileStamp> stamp;
    };
    enum class WantedPhase { Stamping, Decoding };
    struct Wanted {
        LoadTicket ticket;
        std::wstring path;
        WantedPhase phase;
    };

    void DropAhead();
    void DecodeWanted(const std::wstring& path);
    // Up; the interval starts again from now unless the picture goes up within its tick.
    void Up(std::optional<LoadTicket> ticket, bool withinTick = false);
    // The picture up is this path's, decoded when the file's stamp could be read and vouched for it.
    bool IsUp(const std::wstring& path) const;

    // A pointer, so that a new PictureAhead can be assigned over an old one.
    PictureAheadHost* host_;
    TicketCounter tickets_;
    std::optional<Ahead> ahead_;
    std::optional<Wanted> wanted_;
    std::optional<Shown> up_;
    // The next path, when it was the picture up's and so decoded nothing ahead.
    std::wstring sparedAhead_;
};

} // namespace velmorant
