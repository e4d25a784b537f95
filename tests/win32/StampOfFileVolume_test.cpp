// Whether a file's stamp vouches for it, as read from a real file: on a volume that keeps no change
// time (FAT, FAT32, exFAT, by the name the volume gives its file system) only once the file was
// written a whole step of FAT's clock before the read; on Wine's own volume, which keeps one,
// always. Wine's volumes are never FAT, so the volume's answer is patched where the program
// imports it.

#include "win32/fixtures/Win32TestSupport.h"
#include "pictures/decoding/StampOfFile.h"
#include "platform/Handles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <optional>
#include <string>

namespace velmorant {
namespace {

using namespace velmorant::testing;

// The volume's file system as the patched call names it; none: the call fails.
struct VolumeNamed {
    static inline const wchar_t* name = nullptr;
    static inline int calls = 0;
    static BOOL WINAPI Info(HANDLE, LPWSTR volumeName, DWORD volumeSize, LPDWORD serial, LPDWORD longestName,
                            LPDWORD flags, LPWSTR fileSystem, DWORD fileSystemSize) {
        ++calls;
        if (!name) {
            SetLastError(ERROR_INVALID_FUNCTION);
            return FALSE;
        }
        if (volumeName && volumeSize > 0) {
            volumeName[0] = L'\0';
        }
        for (LPDWORD out : {serial, longestName, flags}) {
            if (out) {
                *out = 0;
            }
        }
        if (!fileSystem || fileSystemSize <= std::wcslen(name)) {
            SetLastError(ERROR_BAD_LENGTH);
            return FALSE;
        }
        std::wcscpy(fileSystem, name);
        return TRUE;
    }
    explicit VolumeNamed(const wchar_t* fileSystem) {
        name = fileSystem;
        calls = 0;
    }
    ImportPatch patch{"kernel32.dll", "GetVolumeInformationByHandleW", reinterpret_cast<void*>(&Info)};
};

// Sets the file's last-write time this many seconds from now (negative: in the past).
void WrittenSecondsFromNow(const std::wstring& path, int seconds) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{};
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(seconds) * 10'000'000);
    FILETIME written{t.LowPart, t.HighPart};
    UniqueHandle f(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(f);
    ASSERT_TRUE(SetFileTime(f.get(), nullptr, nullptr, &written));
}

struct VolumeCase {
    const char* name;
    const wchar_t* fileSystem;
    // The file's last write against the read; 0: as just written.
    int writtenSeconds;
    bool vouches;
    // Only a file just written needs the volume's answer.
    bool volumeAsked;
};

const VolumeCase kVolumes[] = {
    {"FAT32, just written", L"FAT32", 0, false, true},
    {"FAT32, written 10 s before", L"FAT32", -10, true, false},
    {"FAT32, written 5 s after the read (a clock ahead)", L"FAT32", 5, false, true},
    {"exFAT, just written", L"exFAT", 0, false, true},
    {"FAT, written 10 s before", L"FAT", -10, true, false},
    {"NTFS, just written", L"NTFS", 0, true, true},
    {"a volume whose name cannot be read, just written", nullptr, 0, false, true},
    {"a volume whose name cannot be read, written 10 s before", nullptr, -10, true, false},
};

TEST(StampOfFileVolume, OnAVolumeWithoutAChangeTimeOnlyAFileWrittenAWholeStepBeforeTheReadIsVouchedFor) {
    for (const VolumeCase& c : kVolumes) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::wstring file = (dir / L"picture.bmp").wstring();
        WriteSolidBmp(file, 30, 20, 0x204060);
        if (c.writtenSeconds != 0) {
            WrittenSecondsFromNow(file, c.writtenSeconds);
        }
        VolumeNamed volume(c.fileSystem);
        ASSERT_NE(volume.patch.original(), nullptr) << "the program does not ask the volume";
        const std::optional<FileStamp> stamp = StampOfFile(file);
        ASSERT_TRUE(stamp);
        EXPECT_EQ(VolumeNamed::calls, c.volumeAsked ? 1 : 0);
        EXPECT_EQ(stamp->vouches, c.vouches);
    }
}

// Wine's own volume keeps a change time, as NTFS does: a file just written is vouched for, so no
// decode is added there.
TEST(StampOfFileVolume, OnWinesOwnVolumeAFileJustWrittenIsVouchedFor) {
    TempDir dir;
    const std::wstring file = (dir / L"picture.bmp").wstring();
    WriteSolidBmp(file, 30, 20, 0x204060);
    const std::optional<FileStamp> stamp = StampOfFile(file);
    ASSERT_TRUE(stamp);
    EXPECT_NE(stamp->changed, 0u);
    EXPECT_TRUE(stamp->vouches);
}

} // namespace
} // namespace velmorant
