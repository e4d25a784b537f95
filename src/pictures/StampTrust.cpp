#include "pictures/StampTrust.h"

#include <array>

namespace velmorant {

namespace {
// File system names are ASCII.
wchar_t Upper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) {
            return false;
        }
    }
    return true;
}
} // namespace

VolumeKind VolumeKindOf(std::wstring_view fileSystemName) {
    if (fileSystemName.empty()) {
        return VolumeKind::Unknown;
    }
    static constexpr std::array<std::wstring_view, 5> kNoChangeTime{L"FAT", L"FAT12", L"FAT16", L"FAT32", L"exFAT"};
    for (const std::wstring_view name : kNoChangeTime) {
        if (SameName(fileSystemName, name)) {
            return VolumeKind::NoChangeTime;
        }
    }
    return VolumeKind::KeepsChangeTime;
}

bool StampVouches(VolumeKind volume, std::uint64_t changed, std::uint64_t lastWrite, std::uint64_t readAt) {
    if (volume == VolumeKind::KeepsChangeTime && changed != 0) {
        return true;
    }
    // Only the last-write time can tell a rewrite, and only one in a later step of its clock.
    return lastWrite != 0 && readAt >= lastWrite && readAt - lastWrite >= kWriteClockStep;
}

} // namespace velmorant
