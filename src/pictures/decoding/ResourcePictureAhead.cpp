#include "pictures/decoding/ResourcePictureAhead.h"

#include "pictures/decoding/ResourcePicture.h"

#include <new>

namespace velmorant {

ResourcePictureAhead::ResourcePictureAhead(HINSTANCE module, int resourceId)
    : module_(module), resourceId_(resourceId) {
    thread_ = UniqueHandle(CreateThread(nullptr, 0, &ThreadProc, this, 0, nullptr));
    if (!thread_) {
        Decode();
    }
}

ResourcePictureAhead::~ResourcePictureAhead() {
    Wait();
}

DWORD WINAPI ResourcePictureAhead::ThreadProc(void* parameter) {
    // The thread's own apartment, for the decoder factory the loader creates on it.
    ComApartment apartment;
    static_cast<ResourcePictureAhead*>(parameter)->Decode();
    return 0;
}

void ResourcePictureAhead::Decode() noexcept {
    // Never throws across the thread's edge: out of memory is a picture that failed to load.
    try {
        result_.emplace(LoadResourcePicture(module_, resourceId_));
    } catch (const std::bad_alloc&) {
        result_.reset();
        try {
            result_.emplace(Failure::Of(ErrorNumber::OutOfMemory));
        } catch (...) {
        }
    } catch (...) {
        result_.reset();
    }
}

void ResourcePictureAhead::Wait() {
    if (thread_) {
        WaitForSingleObject(thread_.get(), INFINITE);
        thread_.reset();
    }
}

std::optional<Expected<Picture>> ResourcePictureAhead::Take() {
    Wait();
    if (taken_) {
        return std::nullopt;
    }
    taken_ = true;
    return std::move(result_);
}

} // namespace velmorant
