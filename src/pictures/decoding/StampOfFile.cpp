#include "pictures/decoding/StampOfFile.h"

#include "pictures/decoding/DiskFile.h"
#include "pictures/StampTrust.h"
#include "platform/Handles.h"

#include <windows.h>

#include <atomic>
#include <cstddef>

namespace velmorant {

namespace {
std::uint64_t Join(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// The kinds of the last volumes asked, by serial number (a volume keeps its file system): asking
// costs as much again as the rest of the read. Each entry is the serial, the kind and a mark that it
// is filled, in one word, so that the workers share them without a lock; a race asks twice.
constexpr std::size_t kKnownVolumes = 4;
std::atomic<std::uint64_t> knownVolumes[kKnownVolumes];
std::atomic<std::size_t> nextKnown{0};
constexpr std::uint64_t kFilled = 1ull << 40;

std::uint64_t Entry(DWORD serial, VolumeKind kind) {
    return kFilled | (static_cast<std::uint64_t>(kind) << 32) | serial;
}

VolumeKind KindOfVolume(HANDLE file, DWORD serial) {
    for (const std::atomic<std::uint64_t>& known : knownVolumes) {
        const std::uint64_t entry = known.load();
        if ((entry & kFilled) != 0 && static_cast<DWORD>(entry) == serial) {
            return static_cast<VolumeKind>((entry >> 32) & 0xFF);
        }
    }
    // A name that cannot be read leaves the volume unknown, and is asked again next time.
    wchar_t fileSystem[MAX_PATH + 1] = {};
    if (!GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, nullptr, fileSystem, MAX_PATH + 1)) {
        return VolumeKind::Unknown;
    }
    const VolumeKind kind = VolumeKindOf(fileSystem);
    if (kind != VolumeKind::Unknown) {
        knownVolumes[nextKnown++ % kKnownVolumes].store(Entry(serial, kind));
    }
    return kind;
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
    // change time on none: the volume's kind is needed only in between.
    stamp.vouches = StampVouches(VolumeKind::NoChangeTime, stamp.changed, stamp.lastWrite, readAt);
    if (!stamp.vouches && stamp.changed != 0) {
        stamp.vouches =
            StampVouches(KindOfVolume(file.get(), info.dwVolumeSerialNumber), stamp.changed, stamp.lastWrite, readAt);
    }
    return stamp;
}

} // namespace velmorant
