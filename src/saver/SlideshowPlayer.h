#pragma once
// The saver's pictures: read and decoded on a worker thread, one ahead of its tick, and handed to
// the window when they are to go up (PictureAhead.h decides which and when). It owns the worker,
// the decoded pictures that have arrived, the picture up and the one before it until the new one
// has painted, and the timer that starts the next decode ahead after that paint. The window only
// shows what it is told to, so its input is handled at once whatever decodes.

#include "pictures/Picture.h"
#include "pictures/decoding/PictureLoader.h"
#include "pictures/decoding/PictureWorker.h"
#include "pictures/decoding/TicketedLoader.h"
#include "saver/PictureAhead.h"

#include <windows.h>

#include <map>
#include <optional>
#include <string>

namespace velmorant {

// What the saver window does for its pictures.
class SaverPicturesHost {
public:
    virtual ~SaverPicturesHost() = default;
    // Put this picture up in Picture1, centred, shown, the cursor parked; gives back the picture
    // that was up.
    [[nodiscard]] virtual Picture ShowPicture(Picture picture) = 0;
    // Keep the picture Picture1 has (after a failed load, or when it is the picture wanted),
    // centred, shown, the cursor parked.
    virtual void ShowPictureAgain() = 0;
    // Stop the ticks / start the interval again from now.
    virtual void HoldTicks() = 0;
    virtual void RestartTicks() = 0;
    // The size of the window's client area.
    virtual SIZE WindowSize() const = 0;
    // How the worker decodes for a window of this size: only the part that shows, at its density.
    virtual PictureLoadOptions LoadOptionsFor(SIZE window) const = 0;
    // The path the walk puts up next, as the store reads now.
    virtual std::wstring NextPath() = 0;
};

class SaverPictures final : private PictureAheadHost {
public:
    // `window` gets `readyMessage` when results are ready and the timer `aheadTimer`, which the
    // window hands back to ResultsReady and AheadTimer. decode and readStamp: as PictureWorker's.
    SaverPictures(SaverPicturesHost& host, UINT readyMessage, UINT_PTR aheadTimer, PictureDecoder decode,
                  FileStampReader readStamp);

    // From the window's WM_CREATE to its WM_DESTROY. Stop also holds everything for the report of
    // an unhandled error: queued decodes are dropped and none starts; one running finishes on its
    // own and is dropped.
    void Start(HWND window);
    void Stop();
    // After the window has gone: every picture it held is let go.
    void Forget();

    // Decode this path ahead of its tick.
    void LoadAhead(const std::wstring& path) { ahead_.LoadAhead(path); }
    // The walk puts this path up.
    void Want(const std::wstring& path) { ahead_.Want(path); }
    // The window's message and timer.
    void ResultsReady();
    void AheadTimer() { StartAhead(); }
    // A tick is due: the decode ahead that was waiting for the last put-up's paint starts first.
    void BeforeTick();
    // The monitors have changed and the window now covers a primary monitor of this size: when
    // the pictures up and ahead were decoded for another size or other colours, they are decoded
    // anew (the picture up at once); otherwise only the picture up is decoded afresh at its next
    // visit.
    void DisplayChanged(SIZE primary, bool coloursChanged);

    bool Loading() const { return ahead_.Loading(); }
    const std::wstring* AheadPath() const { return ahead_.AheadPath(); }
    bool AheadDone() const { return ahead_.AheadDone(); }
    // Nothing left to do: no picture is wanted, and the next decode ahead has been started (after
    // the last put-up was painted) and has finished, or there is none.
    bool AheadSettled() const { return !Loading() && !aheadPending_ && (!AheadPath() || AheadDone()); }

private:
    void StartAhead();

    void StartDecode(LoadTicket ticket, const std::wstring& path) override;
    void StartStamp(LoadTicket ticket, const std::wstring& path) override;
    void Release(LoadTicket ticket) override;
    void PutUp(std::optional<LoadTicket> ticket) override;
    void HoldTimer() override { host_.HoldTicks(); }
    void RestartTimer() override { host_.RestartTicks(); }
    void PictureIsUp() override;

    SaverPicturesHost& host_;
    UINT readyMessage_;
    UINT_PTR aheadTimer_;
    PictureDecoder decode_;
    FileStampReader readStamp_;
    HWND window_ = nullptr;
    PictureAhead ahead_;
    std::optional<TicketedLoader> loader_;
    // Decoded pictures that have arrived and are not up yet (at most the one ahead).
    std::map<LoadTicket, Picture> decoded_;
    // The window size each decode asked for was made for, until its picture goes up or is let go,
    // and the size of the picture up.
    std::map<LoadTicket, SIZE> madeFor_;
    std::optional<SIZE> upMadeFor_;
    // The picture that was up before the last put-up, until that put-up has painted.
    Picture previous_;
    bool aheadPending_ = false;
};

} // namespace velmorant
