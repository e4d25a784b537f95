#pragma once
// The saver's slideshow: the walk over the slots (Timer1_Timer's tick), the slot reads from the
// store, and the pictures read and decoded on a worker thread, one ahead of its tick
// (PictureAhead.h decides which and when). It owns the worker, the decoded pictures that have
// arrived, the picture up and the one before it until the new one has painted, and the timer that
// starts the next decode ahead after that paint. The window hands it the screen the pictures are
// decoded for as values; the only way back is the view of the picture surface, which shows what it
// is told to, so the window's input is handled at once whatever decodes.

#include "pictures/Picture.h"
#include "pictures/decoding/DisplayColour.h"
#include "pictures/decoding/PictureLoader.h"
#include "pictures/decoding/PictureWorker.h"
#include "pictures/decoding/TicketedLoader.h"
#include "saver/FolderWatches.h"
#include "saver/PictureAhead.h"
#include "saver/SlideshowWalk.h"
#include "settings/SettingsStore.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace velmorant {

// The picture surface as the player sees it: Picture1 and the ticks of its timer.
class SlideshowView {
public:
    virtual ~SlideshowView() = default;
    // Put this picture up in Picture1, centred, shown, the cursor parked; gives back the picture
    // that was up.
    [[nodiscard]] virtual Picture ShowPicture(Picture picture) = 0;
    // Keep the picture Picture1 has (after a failed load, or when it is the picture wanted),
    // centred, shown, the cursor parked.
    virtual void ShowPictureAgain() = 0;
    // Stop the ticks / start the interval again from now.
    virtual void HoldTicks() = 0;
    virtual void RestartTicks() = 0;
};

// The screen the pictures are decoded for: the window's client area and its density.
struct SlideshowScreen {
    SIZE size{};
    int dpi = 96;
};

// The primary monitor's colours, read anew (on whichever thread asks).
using PrimaryColourReader = std::function<DisplayColour()>;

class SlideshowPlayer final : private PictureAheadHost {
public:
    // `window` (given at Start) gets `readyMessage` when results are ready and the timer
    // `aheadTimer`, which the window hands back to ResultsReady and AheadTimer. decode, readStamp
    // and openFolder: as PictureWorker's. readColours: the display's colours, which the worker
    // reads before its first decode.
    SlideshowPlayer(SettingsStore& store, SlideshowView& view, UINT readyMessage, UINT_PTR aheadTimer,
                    PictureDecoder decode, FileStampReader readStamp, FolderOpener openFolder,
                    PrimaryColourReader readColours);

    // At the window's WM_CREATE: the walk starts again at slot 1, and slot 1 decodes ahead on the
    // worker while the black window shows; the first tick puts it up if the file is unchanged by
    // then. The display's colours are read on the worker as the first step of its first decode,
    // where the read cannot hold up the black window, so that slot 1 is decoded once, in them.
    void Start(HWND window, SlideshowScreen screen);
    // From the window's WM_DESTROY. Stop also holds everything for the report of an unhandled
    // error: queued decodes are dropped and none starts; one running finishes on its own and is
    // dropped.
    void Stop();
    // After the window has gone: every picture it held is let go, and the colours are read again
    // at the next Start.
    void Forget();

    // The window has shown on this screen (maximised, its client area may have changed).
    void Shown(SlideshowScreen screen) { screen_ = screen; }
    // The monitors have changed and the window now covers a primary monitor of size `primary`:
    // when the pictures up and ahead were decoded for another size or other colours, they are
    // decoded anew (the picture up at once); otherwise only the picture up is decoded afresh at
    // its next visit.
    // `colours` are the primary monitor's, read anew.
    void DisplayChanged(SlideshowScreen screen, DisplayColour colours, SIZE primary);
    // The window's density or client area has changed: later decodes are made for it.
    void DensityChanged(int dpi) { screen_.dpi = dpi; }
    void Resized(SIZE size) { screen_.size = size; }

    // Timer1's tick: one step of the walk, its picture put up as PictureAhead decides.
    void Tick();
    // The window's message and timer.
    void ResultsReady();
    void AheadTimer() { StartAhead(); }

    // Load options that keep only the part of a picture that shows centred on a client area of
    // this size (the density left as it is).
    static PictureLoadOptions KeepingWhatShowsOn(int clientWidth, int clientHeight);

    std::int16_t iCounter1() const { return walk_.iCounter1; }
    const std::wstring& sSlotPath(int slot) const { return walk_.sSlotPath.at(static_cast<std::size_t>(slot)); }
    bool Loading() const { return ahead_.Loading(); }
    const std::wstring* AheadPath() const { return ahead_.AheadPath(); }
    bool AheadDone() const { return ahead_.AheadDone(); }
    // Decoded pictures held that are not up (at most the one ahead).
    std::size_t DecodedHeld() const { return decoded_.size(); }
    // Nothing left to do: no picture is wanted, and the next decode ahead has been started (after
    // the last put-up was painted) and has finished, or there is none.
    bool AheadSettled() const { return !Loading() && !aheadPending_ && (!AheadPath() || AheadDone()); }

private:
    // What changed on the screen is decoded anew (or at its next visit).
    void ScreenChanged(SIZE primary, bool coloursChanged);
    void StartAhead();
    TicketedLoader* Loader();
    // Freed on the worker: a screenful costs the window's thread a millisecond.
    void LetGo(Picture picture);

    void StartDecode(LoadTicket ticket, const std::wstring& path) override;
    void StartStamp(LoadTicket ticket, const std::wstring& path) override;
    void Release(LoadTicket ticket) override;
    void PutUp(std::optional<LoadTicket> ticket) override;
    bool Unchanged(LoadTicket decoded) override;
    void HoldTimer() override { view_.HoldTicks(); }
    void RestartTimer() override { view_.RestartTicks(); }
    void PictureIsUp() override;

    SlideshowView& view_;
    UINT readyMessage_;
    UINT_PTR aheadTimer_;
    PictureDecoder decode_;
    FileStampReader readStamp_;
    FolderOpener openFolder_;
    // The slot reads from the store.
    SlotPathReader readSlot_;
    HWND window_ = nullptr;
    SlideshowState walk_;
    SlideshowScreen screen_;
    PrimaryColourReader readColours_;
    // The display's colours as the decodes take them, shared with the worker.
    class Colours;
    std::shared_ptr<Colours> colours_;
    PictureAhead ahead_;
    std::optional<TicketedLoader> loader_;
    // Between Start and Stop: a job may make the worker.
    bool running_ = false;
    // Decoded pictures that have arrived and are not up yet (at most the one ahead).
    std::map<LoadTicket, Picture> decoded_;
    // The watches on the folders of the files decoded, armed before the decodes' stamp reads.
    FolderWatches watches_;
    // The window size each decode asked for was made for, until its picture goes up or is let go,
    // and the size of the picture up.
    std::map<LoadTicket, SIZE> madeFor_;
    std::optional<SIZE> upMadeFor_;
    // The picture that was up before the last put-up, until that put-up has painted.
    Picture previous_;
    bool aheadPending_ = false;
};

} // namespace velmorant
