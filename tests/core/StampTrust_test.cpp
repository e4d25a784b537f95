#include "pictures/StampTrust.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace velmorant {
namespace {

struct KindCase {
    const wchar_t* name;
    VolumeKind kind;
};

const KindCase kKinds[] = {
    {L"NTFS", VolumeKind::KeepsChangeTime},   {L"ReFS", VolumeKind::KeepsChangeTime},
    {L"CDFS", VolumeKind::KeepsChangeTime},   {L"FAT", VolumeKind::NoChangeTime},
    {L"FAT12", VolumeKind::NoChangeTime},     {L"FAT16", VolumeKind::NoChangeTime},
    {L"FAT32", VolumeKind::NoChangeTime},     {L"exFAT", VolumeKind::NoChangeTime},
    {L"EXFAT", VolumeKind::NoChangeTime},     {L"fat32", VolumeKind::NoChangeTime},
    {L"FAT32X", VolumeKind::KeepsChangeTime}, {L"", VolumeKind::Unknown},
};

TEST(StampTrust, TheVolumeKindComesFromItsFileSystemsName) {
    for (const KindCase& c : kKinds) {
        EXPECT_EQ(VolumeKindOf(c.name), c.kind) << std::wstring(c.name).size();
    }
}

// File times in 100-ns units around one moment of reading.
constexpr std::uint64_t kSecond = 10'000'000;
constexpr std::uint64_t kRead = 133'000'000'000'000'000;

struct VouchCase {
    const char* name;
    VolumeKind volume;
    std::uint64_t changed;
    std::uint64_t lastWrite;
    bool vouches;
};

// Each condition of the rule, taken out alone, turns one of these.
const VouchCase kVouches[] = {
    {"a change time kept, the file just written", VolumeKind::KeepsChangeTime, kRead, kRead, true},
    {"a change time kept, the file written long ago", VolumeKind::KeepsChangeTime, kRead - 99 * kSecond,
     kRead - 99 * kSecond, true},
    {"a change time of 0 on a volume that should keep one, just written", VolumeKind::KeepsChangeTime, 0,
     kRead - kSecond, false},
    {"a change time of 0 on a volume that should keep one, written long ago", VolumeKind::KeepsChangeTime, 0,
     kRead - 99 * kSecond, true},
    {"FAT with a change time all the same, just written", VolumeKind::NoChangeTime, kRead, kRead - kSecond, false},
    {"FAT, written 1.9 s before the read", VolumeKind::NoChangeTime, 0, kRead - 19 * kSecond / 10, false},
    {"FAT, written one whole step before the read", VolumeKind::NoChangeTime, 0, kRead - 2 * kSecond, true},
    {"FAT, written long ago", VolumeKind::NoChangeTime, kRead, kRead - 99 * kSecond, true},
    {"FAT, written after the read (a clock ahead)", VolumeKind::NoChangeTime, 0, kRead + kSecond, false},
    {"FAT, no last-write time", VolumeKind::NoChangeTime, 0, 0, false},
    {"an unknown volume, just written", VolumeKind::Unknown, kRead, kRead - kSecond, false},
    {"an unknown volume, written long ago", VolumeKind::Unknown, kRead, kRead - 99 * kSecond, true},
};

TEST(StampTrust, AStampVouchesWithAChangeTimeKeptOrAWriteAWholeClockStepBeforeTheRead) {
    for (const VouchCase& c : kVouches) {
        EXPECT_EQ(StampVouches(c.volume, c.changed, c.lastWrite, kRead), c.vouches) << c.name;
    }
}

} // namespace
} // namespace velmorant
