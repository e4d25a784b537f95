#pragma once
// A picture worker (PictureWorker.h) with the tickets that name its jobs, as a window uses it:
// the window asks for a load or a stamp and gets the job's ticket, and when the worker's message
// arrives it takes every result that has come, in job order. Made at WM_CREATE, let go at
// WM_DESTROY; letting go never waits (see PictureWorker).

#include "pictures/FileStamp.h"
#include "pictures/LoadTicket.h"
#include "pictures/decoding/PictureWorker.h"

#include <windows.h>

#include <string>

namespace velmorant {

class TicketedLoader {
public:
    // Results are announced by posting `message` to `owner`.
    TicketedLoader(HWND owner, UINT message, PictureDecoder decode, FileStampReader readStamp = {},
                   FolderOpener openFolder = {})
        : worker_(owner, message, std::move(decode), std::move(readStamp), std::move(openFolder)) {}

    LoadTicket NextTicket() { return tickets_.Next(); }

    // Reads the file's stamp, then decodes it: under a new ticket, or one the caller hands out
    // itself (PictureAhead's TicketCounter).
    LoadTicket Decode(const std::wstring& path, PictureLoadOptions options) {
        const LoadTicket ticket = NextTicket();
        worker_.Decode(ticket, path, std::move(options));
        return ticket;
    }
    void Decode(LoadTicket ticket, const std::wstring& path, PictureLoadOptions options,
                PictureWorker::Folder folder = PictureWorker::Folder::Leave) {
        worker_.Decode(ticket, path, std::move(options), PictureWorker::Wait::Ahead, folder);
    }
    void Stamp(LoadTicket ticket, const std::wstring& path) { worker_.Stamp(ticket, path); }
    // Let go on the worker (see PictureWorker::LetGoLater).
    void LetGoLater(UniqueHandle handle) { worker_.LetGoLater(std::move(handle)); }
    void LetGoLater(Picture picture) { worker_.LetGoLater(std::move(picture)); }
    // Not wanted any more (see PictureWorker::Forget).
    void Forget(LoadTicket ticket) { worker_.Forget(ticket); }

    // Hands every result that has arrived to `take`, in the order the jobs were given.
    template <class Take> void TakeResults(Take&& take) {
        while (std::optional<PictureResult> result = worker_.TakeResult()) {
            take(std::move(*result));
        }
    }

private:
    PictureWorker worker_;
    TicketCounter tickets_;
};

} // namespace velmorant
