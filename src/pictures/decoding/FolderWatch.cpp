#include "pictures/decoding/FolderWatch.h"

namespace velmorant {

namespace {
// The file itself rewritten (its size or last write, also with its date set back afterwards, which
// changes its attributes' times), replaced or renamed.
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_LAST_WRITE  //
                           | FILE_NOTIFY_CHANGE_SIZE      //
                           | FILE_NOTIFY_CHANGE_FILE_NAME //
                           | FILE_NOTIFY_CHANGE_ATTRIBUTES;
} // namespace

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash == 0) {
        return {};
    }
    std::wstring folder = path.substr(0, slash);
    // "C:" alone is the drive's current folder; its root is "C:\".
    if (folder.back() == L':') {
        folder += L'\\';
    }
    return folder;
}

FolderWatch FolderWatch::OnFolderOf(const std::wstring& path) {
    const std::wstring folder = FolderOf(path);
    if (folder.empty()) {
        return FolderWatch();
    }
    HANDLE notification = FindFirstChangeNotificationW(folder.c_str(), FALSE, kChanges);
    if (notification == INVALID_HANDLE_VALUE || notification == nullptr) {
        return FolderWatch();
    }
    return FolderWatch(notification);
}

bool FolderWatch::Quiet() const {
    return notification_ && WaitForSingleObject(notification_.get(), 0) == WAIT_TIMEOUT;
}

} // namespace velmorant
