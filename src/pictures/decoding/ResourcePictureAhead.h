#pragma once
// A picture built into the program, decoded on a picture worker (PictureWorker.h) while the caller
// goes on (creating its window and controls): the first Take waits for it and hands it over. The
// worker's thread has its own COM apartment, so the decoder's libraries load there and not on the
// caller's way to its window. Taken or not, the destructor waits for the decode, which is short
// and bounded; the worker's thread then ends on its own, seen by the exit guard like every other.

#include "platform/Failure.h"
#include "pictures/Picture.h"
#include "pictures/decoding/PictureWorker.h"

#include <windows.h>

#include <optional>

namespace velmorant {

class ResourcePictureAhead {
public:
    // Starts decoding the RCDATA resource `resourceId` of `module`. When no worker thread can be
    // started, the decode runs here and now.
    ResourcePictureAhead(HINSTANCE module, int resourceId);
    ~ResourcePictureAhead();
    ResourcePictureAhead(const ResourcePictureAhead&) = delete;
    ResourcePictureAhead& operator=(const ResourcePictureAhead&) = delete;

    // The decoded picture, waiting for it if need be; once only: later calls give nothing.
    std::optional<Expected<Picture>> Take();

private:
    PictureWorker worker_;
    // Decoded on the caller's thread, when the worker could not start.
    std::optional<Expected<Picture>> here_;
    bool taken_ = false;
};

} // namespace velmorant
