#pragma once
// A picture built into the program, decoded on a thread of its own while the caller goes on
// (creating its window and controls): the first Take waits for it and hands it over. The thread
// has its own COM apartment (multithreaded, as the picture worker's), so the decoder's libraries
// load there and not on the caller's way to its window. Taken or not, the destructor waits for the decode, which is
// short and bounded: no thread outlives the object.

#include "platform/Failure.h"
#include "platform/Handles.h"
#include "pictures/Picture.h"

#include <windows.h>

#include <cstdint>
#include <optional>

namespace velmorant {

class ResourcePictureAhead {
public:
    // Starts decoding the RCDATA resource `resourceId` of `module`. When no thread can be started,
    // the decode runs here and now.
    ResourcePictureAhead(HINSTANCE module, int resourceId);
    ~ResourcePictureAhead();
    ResourcePictureAhead(const ResourcePictureAhead&) = delete;
    ResourcePictureAhead& operator=(const ResourcePictureAhead&) = delete;

    // The decoded picture, waiting for it if need be; once only: later calls give nothing.
    std::optional<Expected<Picture>> Take();

private:
    static DWORD WINAPI ThreadProc(void* parameter);
    void Decode() noexcept;
    void Wait();

    // A decode that threw something else than out of memory: no result at all.
    static constexpr std::int32_t kNoResult = 0;

    HINSTANCE module_;
    int resourceId_;
    // The decoded picture, or the number of the failure that prevented it.
    std::optional<Picture> picture_;
    std::int32_t error_ = kNoResult;
    bool taken_ = false;
    UniqueHandle thread_;
};

} // namespace velmorant
