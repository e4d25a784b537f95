#include "saver/FolderWatches.h"

#include <utility>

namespace velmorant {

bool FolderWatches::BeforeDecode(LoadTicket ticket, const std::wstring& path) {
    Decode decode{FolderOf(path), std::nullopt, false};
    if (decode.folder.empty()) {
        decodes_.insert_or_assign(ticket, std::move(decode));
        return false;
    }
    if (auto watched = watches_.find(decode.folder); watched != watches_.end()) {
        decode.arming = watched->second.watch.Arm();
        if (!decode.arming) {
            if (!watched->second.watch.EverArmed()) {
                givesNone_.insert(decode.folder);
            }
            // Taken away, or never giving any.
            Drop(watched);
        }
    }
    decode.opensFolder = !givesNone_.contains(decode.folder);
    const bool opens = decode.opensFolder;
    decodes_.insert_or_assign(ticket, std::move(decode));
    return opens;
}

void FolderWatches::Decoded(LoadTicket ticket, UniqueHandle folder, std::optional<FolderIdentity> identity) {
    const auto decode = decodes_.find(ticket);
    if (decode == decodes_.end() || !decode->second.opensFolder) {
        Close(std::move(folder));
        return;
    }
    decode->second.opensFolder = false;
    const std::wstring& name = decode->second.folder;
    auto watched = watches_.find(name);
    if (!folder || !identity) {
        // The folder is gone or cannot be told apart: what was watched vouches for nothing there
        // (its armings go with it).
        if (watched != watches_.end()) {
            Drop(watched);
        } else {
            givesNone_.insert(name);
        }
        Close(std::move(folder));
        return;
    }
    if (watched != watches_.end()) {
        if (watched->second.identity == *identity) {
            Close(std::move(folder));
            return;
        }
        // Another folder at that path than the one watched, whose changes were never watched: the
        // old watch goes, and its armings with it.
        Drop(watched);
    }
    watches_.emplace(name, Watched{FolderWatch(std::move(folder)), *identity});
}

bool FolderWatches::Unchanged(LoadTicket ticket) const {
    const auto decode = decodes_.find(ticket);
    if (decode == decodes_.end() || !decode->second.arming) {
        return false;
    }
    const auto watched = watches_.find(decode->second.folder);
    return watched != watches_.end() && watched->second.watch.QuietSince(*decode->second.arming);
}

void FolderWatches::Close(UniqueHandle folder) {
    if (folder && close_) {
        close_(std::move(folder));
    }
}

void FolderWatches::Drop(std::map<std::wstring, Watched>::iterator watched) {
    UniqueHandle folder = watched->second.watch.TakeFolder();
    watches_.erase(watched);
    Close(std::move(folder));
}

void FolderWatches::CallOff() {
    while (!watches_.empty()) {
        Drop(watches_.begin());
    }
    decodes_.clear();
}

} // namespace velmorant
