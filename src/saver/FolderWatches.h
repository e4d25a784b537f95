#pragma once
// The watches on the folders of the pictures a show decodes (FolderWatch.h): one for each folder,
// kept while the show runs, on the window's thread. Before a decode is queued its folder's watch
// is armed (if something changed since it last was), and the decode is vouched for by that arming
// for as long as it has not fired: the decode's stamp is read after it. Every decode also opens
// its folder on the worker, after its stamp read: a folder not seen yet is watched from the next
// decode on, and when the path now names another folder than the one watched (that one renamed or
// deleted, another made in its place, whose changes the old watch never sees) or none, the watch
// is let go and the decode vouched for by nothing. A folder that never opens or gives no
// notifications is never vouched for in this show.

#include "pictures/LoadTicket.h"
#include "pictures/decoding/FolderWatch.h"
#include "platform/Handles.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace velmorant {

class FolderWatches {
public:
    // Where folder handles go to be closed (the worker: a watched folder's closing waits on the
    // system).
    using Closer = std::function<void(UniqueHandle)>;
    explicit FolderWatches(Closer close) : close_(std::move(close)) {}
    ~FolderWatches() { CallOff(); }
    FolderWatches(const FolderWatches&) = delete;
    FolderWatches& operator=(const FolderWatches&) = delete;

    // Just before the decode of `path` under `ticket` is queued: its folder's watch armed. True
    // when the decode is to open the folder (not known to give none).
    bool BeforeDecode(LoadTicket ticket, const std::wstring& path);
    // The decode's result has come, with its folder opened when it was asked to (none: it could
    // not be) and which folder that is.
    void Decoded(LoadTicket ticket, UniqueHandle folder, std::optional<FolderIdentity> identity);
    // Nothing has changed in the folder of this decode's file since the arming its stamp read
    // came after; asked without waiting.
    bool Unchanged(LoadTicket ticket) const;
    // The decode is up or let go.
    void Forget(LoadTicket ticket) { decodes_.erase(ticket); }
    // The show is over: every watch is called off and its folder handed to the closer.
    void CallOff();

private:
    struct Decode {
        std::wstring folder;
        std::optional<std::uint32_t> arming;
        bool opensFolder = false;
    };
    struct Watched {
        FolderWatch watch;
        FolderIdentity identity;
    };
    void Drop(std::map<std::wstring, Watched>::iterator watch);
    void Close(UniqueHandle folder);

    Closer close_;
    std::map<std::wstring, Watched> watches_;
    // Folders that could not be opened or never gave a notification.
    std::set<std::wstring> givesNone_;
    std::map<LoadTicket, Decode> decodes_;
};

} // namespace velmorant
