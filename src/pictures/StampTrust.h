#pragma once
// Whether a file's stamp (FileStamp.h) can vouch that a later rewrite changes it. NTFS, ReFS and SMB
// keep a change time, which moves at every write, also one that sets the date back. FAT, FAT32 and
// exFAT keep none, and FAT's write time moves in steps of 2 seconds: a same-size rewrite within the
// step of the stamp's last write leaves the stamp as it was. So on such a volume a stamp vouches
// only once its file was last written a whole step before the stamp was read; later writes then
// land in a later step. Portable.

#include <cstdint>
#include <string_view>

namespace velmorant {

enum class VolumeKind {
    KeepsChangeTime,
    NoChangeTime, // FAT, FAT32, exFAT
    Unknown,      // its file system's name could not be read
};

// From the file system's name as the volume gives it (GetVolumeInformationByHandleW).
VolumeKind VolumeKindOf(std::wstring_view fileSystemName);

// One step of the coarsest write clock, FAT's, in file-time units (100 ns).
inline constexpr std::uint64_t kWriteClockStep = 20'000'000;

// Times in file-time units; `readAt` is the clock when the stamp was read (before the file was
// asked). A change time of 0 is one the volume does not keep; a last-write time of 0 or one after
// the read cannot tell anything.
bool StampVouches(VolumeKind volume, std::uint64_t changed, std::uint64_t lastWrite, std::uint64_t readAt);

} // namespace velmorant
