#include "saver/FolderWatches.h"

#include <utility>

namespace velmorant {

bool FolderWatches::BeforeDecode(LoadTicket ticket, const std::wstring& path) {
    Decode decode{FolderOf(path), std::nullopt, false};
    if (decode.folder.empty() || givesNone_.contains(decode.folder)) {
        decodes_.insert_or_assign(ticket, std::move(decode));
        return false;
    }
    if (auto watch = watches_.find(decode.folder); watch != watches_.end()) {
        decode.arming = watch->second.Arm();
        if (!decode.arming) {
            if (!watch->second.EverArmed()) {
                givesNone_.insert(decode.folder);
            }
            // Taken away: opened again by this decode, unless it never gave a notification.
            Drop(watch);
            decode.opensFolder = !givesNone_.contains(decode.folder);
        }
    } else {
        decode.opensFolder = true;
    }
    const bool opens = decode.opensFolder;
    decodes_.insert_or_assign(ticket, std::move(decode));
    return opens;
}

void FolderWatches::Decoded(LoadTicket ticket, UniqueHandle folder) {
    const auto decode = decodes_.find(ticket);
    if (decode == decodes_.end() || !decode->second.opensFolder) {
        if (folder) {
            close_(std::move(folder));
        }
        return;
    }
    decode->second.opensFolder = false;
    const std::wstring& name = decode->second.folder;
    if (!folder) {
        givesNone_.insert(name);
        return;
    }
    if (watches_.contains(name)) {
        // Another decode in the folder opened it first.
        close_(std::move(folder));
        return;
    }
    watches_.emplace(name, FolderWatch(std::move(folder)));
}

bool FolderWatches::Unchanged(LoadTicket ticket) const {
    const auto decode = decodes_.find(ticket);
    if (decode == decodes_.end() || !decode->second.arming) {
        return false;
    }
    const auto watch = watches_.find(decode->second.folder);
    return watch != watches_.end() && watch->second.QuietSince(*decode->second.arming);
}

void FolderWatches::Drop(std::map<std::wstring, FolderWatch>::iterator watch) {
    UniqueHandle folder = watch->second.TakeFolder();
    watches_.erase(watch);
    if (folder && close_) {
        close_(std::move(folder));
    }
}

void FolderWatches::CallOff() {
    while (!watches_.empty()) {
        Drop(watches_.begin());
    }
    decodes_.clear();
}

} // namespace velmorant
