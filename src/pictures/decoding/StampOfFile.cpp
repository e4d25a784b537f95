/*
 * Turns a path into a disk path, opens the file it names just to query it, and packs size, times,
 * volume serial and file index into one stamp. A failure at any step gives no stamp, not a partly
 * filled one.
 */
#include "pictures/decoding/StampOfFile.h"

#include "pictures/decoding/DiskFile.h"
#include "platform/Handles.h"

#include <windows.h>

namespace velmorant {

namespace {
// Widened before the shift, as shifting a 32-bit value by 32 is undefined; high 1 and low 5 give
// 4294967301.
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
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    // Two queries, because only the basic information carries the change time.
    if (!GetFileInformationByHandle(file.get(), &info) ||
        !GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof(basic))) {
        return std::nullopt;
    }
    return FileStamp{Join(info.nFileSizeHigh, info.nFileSizeLow),
                     static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart),
                     static_cast<std::uint64_t>(basic.ChangeTime.QuadPart), info.dwVolumeSerialNumber,
                     Join(info.nFileIndexHigh, info.nFileIndexLow)};
}

} // namespace velmorant
