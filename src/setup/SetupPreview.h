#pragma once
// The setup window's pictures: the preview (Image1), decoded on a thread of its own and converted
// for the colours of the monitor the window is on, and the background tile (Image2), decoded ahead
// while the window comes up. Only the latest preview asked for is shown; earlier ones are dropped.

#include "pictures/decoding/DisplayColour.h"
#include "pictures/decoding/PictureWorker.h"
#include "pictures/decoding/ResourcePictureAhead.h"
#include "pictures/decoding/TicketedLoader.h"
#include "platform/Failure.h"
#include "setup/ImageControl.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

namespace velmorant {

class SetupPreview {
public:
    // `decode` stands in for the picture loader (tests hold a decode with it); `colours` gives the
    // colours of a monitor.
    SetupPreview(ImageControl& image1, ImageControl& image2, PictureDecoder decode, DisplayColourSource colours);

    // At every load of the window: the tile is decoded once more, the colours read again.
    void WindowLoading();
    // From the window's WM_CREATE to its WM_DESTROY: `window` gets `readyMessage` when a preview
    // is ready and hands it to TakePreviews. Stop never waits for a decode in flight: it ends on
    // its own and is dropped.
    void Start(HWND window, UINT readyMessage);
    void Stop();

    // Loads the file into the preview, stretched for a window of this density; the empty path
    // empties the preview, and a failed load leaves it showing what it showed. The step is done
    // when the decode has started: the preview shows when the picture is ready.
    [[nodiscard]] Status Load(const std::wstring& path, int dpi);
    void TakePreviews();
    // A preview is being decoded; it shows when ready.
    bool Loading() const { return wanted_ != 0; }
    // The displays have changed: the colours are read again at the next preview.
    void DisplayChanged() { monitor_ = nullptr; }

    // The tile decodes on a thread of its own from the moment the window is shown until the first
    // paint: started earlier, its start of COM and the codecs held up the creation of the window
    // and its controls. A paint before the window was shown decodes it there and then. Once per
    // load.
    void StartTile();
    // The first paint takes the tile decoded ahead into Image2.
    void TakeTile();
    // The window has gone: a tile decode still running is waited for (it is short).
    void ForgetTile() { tileAhead_.reset(); }

private:
    // The colours of the monitor the window is on, read at the first preview and again when the
    // window is on another monitor or the displays have changed (monitor_ forgotten).
    void FollowMonitorColours();

    ImageControl& image1_;
    ImageControl& image2_;
    PictureDecoder decode_;
    DisplayColourSource colours_;
    HWND window_ = nullptr;
    // The monitor the window is on and its colours, which the preview is converted for (none:
    // not read yet, or the displays have changed since).
    HMONITOR monitor_ = nullptr;
    DisplayColour display_;
    std::optional<TicketedLoader> loader_;
    LoadTicket wanted_ = 0;
    std::unique_ptr<ResourcePictureAhead> tileAhead_;
    bool tileStarted_ = false;
};

} // namespace velmorant
