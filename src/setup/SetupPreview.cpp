#include "setup/SetupPreview.h"

#include "pictures/decoding/StretchedPicture.h"
#include "platform/Window.h"
#include "resource.h"

#include <utility>

namespace velmorant {

SetupPreview::SetupPreview(ImageControl& image1, ImageControl& image2, PictureDecoder decode,
                           DisplayColourSource colours)
    : image1_(image1), image2_(image2), decode_(std::move(decode)), colours_(std::move(colours)) {}

void SetupPreview::WindowLoading() {
    tileStarted_ = false;
    monitor_ = nullptr;
}

void SetupPreview::Start(HWND window, UINT readyMessage) {
    window_ = window;
    loader_.emplace(
        window, readyMessage,
        [decode = DecoderOrLoadPicture(decode_)](const std::wstring& path, const PictureLoadOptions& options) {
            return FinishStretched(decode(path, options), options);
        });
}

void SetupPreview::Stop() {
    loader_.reset();
    wanted_ = 0;
}

void SetupPreview::FollowMonitorColours() {
    HMONITOR monitor = MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST);
    if (monitor == monitor_) {
        return;
    }
    monitor_ = monitor;
    display_ = colours_ ? colours_(monitor) : DisplayColour();
}

Status SetupPreview::Load(const std::wstring& path, int dpi) {
    // Whatever was on its way is no longer wanted.
    if (wanted_ != 0) {
        loader_->Forget(wanted_);
        wanted_ = 0;
    }
    if (path.empty()) {
        image1_.ClearPicture();
        return Ok();
    }
    if (!loader_) {
        return Failure::Of(ErrorNumber::InvalidPicture);
    }
    RECT client{};
    GetClientRect(image1_.hwnd(), &client);
    FollowMonitorColours();
    PictureLoadOptions options = StretchedOptions(SIZE{client.right, client.bottom}, dpi);
    options.display = display_.Target();
    // What the preview shows behind a picture, under what a metafile leaves undrawn.
    options.background = GetSysColor(COLOR_BTNFACE);
    wanted_ = loader_->Decode(path, std::move(options));
    return Ok();
}

void SetupPreview::TakePreviews() {
    if (!loader_) {
        return;
    }
    loader_->TakeResults([this](PictureResult&& result) {
        if (result.ticket != wanted_) {
            return; // an earlier choice's picture
        }
        wanted_ = 0;
        if (result.picture) {
            image1_.SetPicture(std::move(result.picture).value());
        }
    });
}

void SetupPreview::StartTile() {
    if (!tileStarted_) {
        tileStarted_ = true;
        tileAhead_ = std::make_unique<ResourcePictureAhead>(ModuleInstance(), IDR_TILE);
    }
}

void SetupPreview::TakeTile() {
    // Decoded once, ahead; a paint only draws it. A tile that failed leaves the background plain.
    StartTile();
    if (!tileAhead_) {
        return;
    }
    if (auto tile = tileAhead_->Take(); tile && *tile) {
        image2_.SetPicture(std::move(*tile).value());
    }
    tileAhead_.reset();
}

} // namespace velmorant
