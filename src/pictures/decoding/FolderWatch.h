#pragma once
// A change notification on the folder of a picture file (a write, a size, a name or an attribute
// changed in it), armed on the worker just before the file's stamp is read. While it has not fired,
// nothing in the folder has changed since that read, so the stamp still holds and need not be read
// again; once fired, or where the folder gives none (a volume or share without notifications), the
// stamp is read again to judge.

#include "platform/Handles.h"

#include <windows.h>

#include <functional>
#include <string>

namespace velmorant {

class FolderWatch {
public:
    // None: never vouches.
    FolderWatch() = default;

    // Armed on the folder the path names its file in; none when the folder gives no notification.
    static FolderWatch OnFolderOf(const std::wstring& path);

    // Armed and not fired, asked without waiting.
    bool Quiet() const;

private:
    explicit FolderWatch(HANDLE notification) : notification_(notification) {}

    UniqueChangeNotification notification_;
};

// How a worker arms a watch for a path: FolderWatch::OnFolderOf, or a stand-in in tests.
using FolderWatcher = std::function<FolderWatch(const std::wstring& path)>;

// The folder a path names its file in, as FindFirstChangeNotificationW takes it ("C:\" for a file
// at a drive's root); empty for a path that names no folder.
std::wstring FolderOf(const std::wstring& path);

} // namespace velmorant
