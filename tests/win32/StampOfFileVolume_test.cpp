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

// The volume's file system as the patched call names it (none: the call fails), on a volume of its
// own serial number: the program remembers each volume's kind by its serial.
struct VolumeNamed {
    static inline const wchar_t* name = nullptr;
    static inline int calls = 0;
    static inline DWORD serial = 0;
    static inline decltype(&GetFileInformationByHandle) fileInformation = nullptr;
    static BOOL WINAPI Information(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info) {
        const BOOL read = fileInformation(file, info);
        if (read) {
            info->dwVolumeSerialNumber = serial;
        }
        return read;
    }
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
    VolumeNamed(const wchar_t* fileSystem, DWORD volumeSerial) {
        name = fileSystem;
        calls = 0;
        serial = volumeSerial;
        fileInformation = reinterpret_cast<decltype(&GetFileInformationByHandle)>(identity.original());
    }
    ImportPatch patch{"kernel32.dll", "GetVolumeInformationByHandleW", reinterpret_cast<void*>(&Info)};
    ImportPatch identity{"kernel32.dll", "GetFileInformationByHandle", reinterpret_cast<void*>(&Information)};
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

// A file of the given age, written anew.
std::wstring WrittenFile(const TempDir& dir, int writtenSeconds) {
    const std::wstring file = (dir / L"picture.bmp").wstring();
    WriteSolidBmp(file, 30, 20, 0x204060);
    if (writtenSeconds != 0) {
        WrittenSecondsFromNow(file, writtenSeconds);
    }
    return file;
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
    DWORD serial = 0x5EED0000;
    for (const VolumeCase& c : kVolumes) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::wstring file = WrittenFile(dir, c.writtenSeconds);
        VolumeNamed volume(c.fileSystem, ++serial);
        ASSERT_NE(volume.patch.original(), nullptr) << "the program does not ask the volume";
        ASSERT_NE(VolumeNamed::fileInformation, nullptr);
        const std::optional<FileStamp> stamp = StampOfFile(file);
        ASSERT_TRUE(stamp);
        EXPECT_EQ(VolumeNamed::calls, c.volumeAsked ? 1 : 0);
        EXPECT_EQ(stamp->vouches, c.vouches);
    }
}

// A volume's kind is asked once: it keeps its file system. One whose name could not be read is asked
// again.
TEST(StampOfFileVolume, AVolumesKindIsAskedOnceAndAnUnreadableOneAgain) {
    TempDir dir;
    {
        VolumeNamed volume(L"exFAT", 0x5EED1000);
        for (int read = 0; read < 3; ++read) {
            const std::optional<FileStamp> stamp = StampOfFile(WrittenFile(dir, 0));
            ASSERT_TRUE(stamp);
            EXPECT_FALSE(stamp->vouches) << read;
        }
        EXPECT_EQ(VolumeNamed::calls, 1);
    }
    {
        VolumeNamed volume(nullptr, 0x5EED2000);
        for (int read = 0; read < 3; ++read) {
            const std::optional<FileStamp> stamp = StampOfFile(WrittenFile(dir, 0));
            ASSERT_TRUE(stamp);
            EXPECT_FALSE(stamp->vouches) << read;
        }
        EXPECT_EQ(VolumeNamed::calls, 3);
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
