#include "pictures/decoding/ResourcePictureAhead.h"

#include "pictures/decoding/ResourcePicture.h"

#include <new>

namespace velmorant {

ResourcePictureAhead::ResourcePictureAhead(HINSTANCE module, int resourceId)
    : module_(module), resourceId_(resourceId) {
    thread_ = UniqueHandle(CreateThread(nullptr, 0, &ThreadProc, this, 0, nullptr));
    if (!thread_) {
        // The caller's thread may have no apartment yet: one for this decode alone.
        ComApartment apartment;
        Decode();
    }
}

ResourcePictureAhead::~ResourcePictureAhead() {
    Wait();
}

DWORD WINAPI ResourcePictureAhead::ThreadProc(void* parameter) {
    // The thread's own apartment, for the decoder factory the loader creates on it: the
    // multithreaded one, as on the picture worker, since this thread never pumps messages (which a
    // single-threaded apartment owes to every call sent to it) and WIC's objects are free-threaded.
    ComApartment apartment(COINIT_MULTITHREADED);
    static_cast<ResourcePictureAhead*>(parameter)->Decode();
    return 0;
}

void ResourcePictureAhead::Decode() noexcept {
    // Never throws across the thread's edge, and allocates nothing in a handler: out of memory is
    // a picture that failed to load, kept as its number until Take makes the failure.
    try {
        Expected<Picture> decoded = LoadResourcePicture(module_, resourceId_);
        if (decoded) {
            picture_.emplace(std::move(decoded).value());
        } else {
            error_ = decoded.error().number;
        }
    } catch (const std::bad_alloc&) {
        picture_.reset();
        error_ = static_cast<std::int32_t>(ErrorNumber::OutOfMemory);
    } catch (...) {
        picture_.reset();
        error_ = kNoResult;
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
    if (picture_) {
        return Expected<Picture>(std::move(*picture_));
    }
    if (error_ == kNoResult) {
        return std::nullopt;
    }
    return Expected<Picture>(Failure{error_, DescriptionOf(static_cast<ErrorNumber>(error_))});
}

} // namespace velmorant
