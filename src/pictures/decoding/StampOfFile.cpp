#include "pictures/decoding/StampOfFile.h"

#include "pictures/decoding/DiskFile.h"
#include "pictures/decoding/StampTrust.h"
#include "platform/Handles.h"

#include <windows.h>

namespace velmorant {

namespace {
std::uint64_t Join(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}
} // namespace

std::optional<FileStamp> StampOfFile(const std::wstring& path) {
    const std::wstring disk = DiskFilePath(path);
    if (disk.empty()) {
        return std::nullopt;
    }
    // Attributes only, sharing everything: a file being written, or open without sharing its
    // reading, still has its stamp read.
    const UniqueHandle file(CreateFileW(disk.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return std::nullopt;
    }
    // The clock before the file is asked: a write after this moment is one the stamp may not show.
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandle(file.get(), &info) ||
        !GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof(basic))) {
        return std::nullopt;
    }
    FileStamp stamp{Join(info.nFileSizeHigh, info.nFileSizeLow),
                    static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart),
                    static_cast<std::uint64_t>(basic.ChangeTime.QuadPart), info.dwVolumeSerialNumber,
                    Join(info.nFileIndexHigh, info.nFileIndexLow)};
    const std::uint64_t readAt = Join(now.dwHighDateTime, now.dwLowDateTime);
    // A file written a whole clock step before the read is vouched for on any volume, and one with no
    // change time on none: the volume, whose answer costs as much again as the rest of the read, is
    // asked only when its kind decides. A name that cannot be read leaves it unknown.
    stamp.vouches = StampVouches(VolumeKind::NoChangeTime, stamp.changed, stamp.lastWrite, readAt);
    if (!stamp.vouches && stamp.changed != 0) {
        wchar_t fileSystem[MAX_PATH + 1] = {};
        if (!GetVolumeInformationByHandleW(file.get(), nullptr, 0, nullptr, nullptr, nullptr, fileSystem,
                                           MAX_PATH + 1)) {
            fileSystem[0] = L'\0';
        }
        stamp.vouches = StampVouches(VolumeKindOf(fileSystem), stamp.changed, stamp.lastWrite, readAt);
    }
    return stamp;
}

} // namespace velmorant
