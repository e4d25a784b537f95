#include "pictures/decoding/ResourcePictureAhead.h"

#include "pictures/decoding/ResourcePicture.h"

#include <new>

namespace velmorant {

namespace {
constexpr LoadTicket kTicket = 1;

// The worker's decode of the resource; the "path" it is handed names nothing.
PictureDecoder ResourceDecoder(HINSTANCE module, int resourceId) {
    return [module, resourceId](const std::wstring&, const PictureLoadOptions&) {
        return LoadResourcePicture(module, resourceId);
    };
}

// A resource has no file whose stamp could change.
std::optional<FileStamp> NoStamp(const std::wstring&) {
    return std::nullopt;
}
} // namespace

ResourcePictureAhead::ResourcePictureAhead(HINSTANCE module, int resourceId)
    : worker_(nullptr, 0, ResourceDecoder(module, resourceId), &NoStamp) {
    if (worker_.Started()) {
        // The first paint and the window's end wait for it: never below normal priority.
        worker_.Decode(kTicket, std::wstring{}, PictureLoadOptions{}, PictureWorker::Wait::Waited);
        return;
    }
    // The caller's thread may have no apartment yet: one for this decode alone.
    ComApartment apartment;
    try {
        here_.emplace(LoadResourcePicture(module, resourceId));
    } catch (const std::bad_alloc&) {
        here_.emplace(Failure::Of(ErrorNumber::OutOfMemory));
    } catch (...) {
        here_.reset();
    }
}

ResourcePictureAhead::~ResourcePictureAhead() {
    if (!taken_) {
        (void)worker_.WaitResult();
    }
}

std::optional<Expected<Picture>> ResourcePictureAhead::Take() {
    if (taken_) {
        return std::nullopt;
    }
    taken_ = true;
    if (here_) {
        return std::move(here_);
    }
    std::optional<PictureResult> result = worker_.WaitResult();
    if (!result) {
        return std::nullopt;
    }
    return std::move(result->picture);
}

} // namespace velmorant
