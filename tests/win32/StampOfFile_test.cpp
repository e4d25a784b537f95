// The stamp that tells a rewritten picture file from the one decoded, read as the loader opens the
// file: a path longer than MAX_PATH where the system takes such paths only in their \\?\ form, a
// rewrite that sets the date back, a file replaced by another of the same size and date, and a
// link pointed at another file or whose target is rewritten.

#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "pictures/decoding/StampOfFile.h"
#include "platform/Handles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace velmorant {
namespace {

using namespace velmorant::testing;

bool StartsWithLongForm(const wchar_t* path) {
    return path != nullptr && std::wcsncmp(path, L"\\\\?\\", 4) == 0;
}

bool TooLongForThePlainForm(const wchar_t* path) {
    return path != nullptr && !StartsWithLongForm(path) && std::wcslen(path) >= MAX_PATH;
}

// Windows without the long-path setting: a plain path of MAX_PATH or more is refused, only the
// \\?\ form reaches the file (Wine takes both).
struct PlainPathsCapped {
    static inline decltype(&GetFileAttributesExW) getAttributes = nullptr;
    static inline decltype(&CreateFileW) createFile = nullptr;
    // Patched only where the program imports it.
    static BOOL WINAPI Attributes(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID data) {
        if (TooLongForThePlainForm(path)) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return FALSE;
        }
        return getAttributes(path, level, data);
    }
    static HANDLE WINAPI Create(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE templateFile) {
        if (TooLongForThePlainForm(path)) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return INVALID_HANDLE_VALUE;
        }
        return createFile(path, access, share, security, disposition, flags, templateFile);
    }
    PlainPathsCapped() {
        getAttributes = reinterpret_cast<decltype(&GetFileAttributesExW)>(attributes.original());
        createFile = reinterpret_cast<decltype(&CreateFileW)>(create.original());
    }
    ImportPatch attributes{"kernel32.dll", "GetFileAttributesExW", reinterpret_cast<void*>(&Attributes)};
    ImportPatch create{"kernel32.dll", "CreateFileW", reinterpret_cast<void*>(&Create)};
};

std::uint64_t Join(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

FILETIME LastWriteOf(const std::wstring& path) {
    UniqueHandle f(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
    FILETIME written{};
    EXPECT_TRUE(GetFileTime(f.get(), nullptr, nullptr, &written));
    return written;
}

void SetLastWrite(const std::wstring& path, const FILETIME& written) {
    UniqueHandle f(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(f);
    ASSERT_TRUE(SetFileTime(f.get(), nullptr, nullptr, &written));
}

// Same size, other bytes, and the old date set back, as a tag editor does.
void RewriteKeepingTheDate(const std::wstring& path) {
    const FILETIME before = LastWriteOf(path);
    WriteTextFile(path, "the later bytes, same count!");
    SetLastWrite(path, before);
}

// The file's index on its volume, 0 when it cannot be opened.
std::uint64_t IndexOf(const std::wstring& path) {
    UniqueHandle f(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION identity{};
    if (!f || !GetFileInformationByHandle(f.get(), &identity)) {
        return 0;
    }
    return Join(identity.nFileIndexHigh, identity.nFileIndexLow);
}

// A link of the Unix file system is taken for the file it leads to, which the folder's removal
// would go into: the link goes first.
struct LinkRemoved {
    std::wstring path;
    ~LinkRemoved() { DeleteFileW(path.c_str()); }
};

// A symbolic link to `target`, made anew: under Wine a link of the Unix file system (Wine's own
// CreateSymbolicLinkW makes none), on Windows one of its own.
bool PointLink(const std::wstring& link, const std::wstring& target) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) {
        DeleteFileW(link.c_str());
        return CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
    }
    auto unixText = [&](const std::wstring& p) {
        char* name = unixName(p.c_str());
        std::wstring text = name ? std::wstring(name, name + std::strlen(name)) : std::wstring();
        HeapFree(GetProcessHeap(), 0, name);
        return text;
    };
    std::wstring command = L"/bin/ln -sfn \"" + unixText(target) + L"\" \"" + unixText(link) + L"\"";
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        return false;
    }
    if (pi.hProcess) {
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    // A program of the Unix side comes with no handle to wait on: the link is made once it leads
    // to the target.
    const std::uint64_t wanted = IndexOf(target);
    for (int i = 0; i < 500; ++i) {
        if (IndexOf(link) == wanted) {
            return true;
        }
        Sleep(10);
    }
    return false;
}

TEST(StampOfFile, APathLongerThanMaxPathIsReadThroughTheFormTheLoaderOpens) {
    TempDir dir;
    std::filesystem::path folder = dir.path();
    while (folder.wstring().size() < MAX_PATH + 40) {
        folder /= std::wstring(40, L'f');
    }
    std::filesystem::create_directories(L"\\\\?\\" + folder.wstring());
    const std::wstring file = (folder / L"long.bmp").wstring();
    WriteSolidBmp(L"\\\\?\\" + file, 30, 20, 0x204060);
    ASSERT_GT(file.size(), static_cast<std::size_t>(MAX_PATH));
    const FileStamp expected = StampReadHere(file);

    PlainPathsCapped capped;
    ASSERT_NE(PlainPathsCapped::createFile, nullptr);
    EXPECT_EQ(StampOfFile(file), expected);
}

TEST(StampOfFile, AnUnchangedFileReadsTheSameStampAndAMissingOneNone) {
    TempDir dir;
    const std::wstring file = (dir / L"a.bmp").wstring();
    WriteSolidBmp(file, 30, 20, 0x204060);
    const std::optional<FileStamp> first = StampOfFile(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, StampReadHere(file));
    Sleep(30);
    EXPECT_EQ(StampOfFile(file), first);
    EXPECT_FALSE(StampOfFile((dir / L"missing.bmp").wstring()));
    EXPECT_FALSE(StampOfFile(dir.path().wstring())) << "a folder";
    EXPECT_FALSE(StampOfFile(L"NUL")) << "a device";
}

// Each change leaves the size and the last-write time as they were, so only the change time or the
// file's identity can tell it.
struct ChangeCase {
    const char* name;
    // Changes what `path` (a link to target.txt when `viaLink`) reads as.
    std::function<void(const std::wstring& dir, const std::wstring& path)> change;
    bool viaLink;
};

const ChangeCase kChanges[] = {
    {"rewritten with its date set back",
     [](const std::wstring&, const std::wstring& path) { RewriteKeepingTheDate(path); }, false},
    {"replaced by another file of the same size and date",
     [](const std::wstring& dir, const std::wstring& path) {
         const std::wstring other = dir + L"\\other.txt";
         WriteTextFile(other, "the first bytes, same count!");
         SetLastWrite(other, LastWriteOf(path));
         ASSERT_TRUE(MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
     },
     false},
    {"a link pointed at another file of the same size and date",
     [](const std::wstring& dir, const std::wstring& path) {
         const std::wstring other = dir + L"\\other.txt";
         WriteTextFile(other, "the first bytes, same count!");
         SetLastWrite(other, LastWriteOf(dir + L"\\target.txt"));
         ASSERT_TRUE(PointLink(path, other));
     },
     true},
    {"a link whose target is rewritten with its date set back",
     [](const std::wstring& dir, const std::wstring&) { RewriteKeepingTheDate(dir + L"\\target.txt"); }, true},
};

TEST(StampOfFile, AChangeThatKeepsTheSizeAndDateIsSeen) {
    for (const ChangeCase& c : kChanges) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::wstring folder = dir.path().wstring();
        const std::wstring target = folder + L"\\target.txt";
        WriteTextFile(target, "the first bytes, same count!");
        std::wstring path = target;
        LinkRemoved linkRemoved{folder + L"\\link.txt"};
        if (c.viaLink) {
            path = folder + L"\\link.txt";
            if (!PointLink(path, target)) {
                GTEST_SKIP() << "no symbolic link could be made here";
            }
        }
        const std::optional<FileStamp> before = StampOfFile(path);
        ASSERT_TRUE(before);
        // The clock of the file system's times moves in steps of a few milliseconds.
        Sleep(30);
        c.change(folder, path);
        const std::optional<FileStamp> after = StampOfFile(path);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->size, before->size) << "the case must keep the size";
        EXPECT_EQ(after->lastWrite, before->lastWrite) << "the case must keep the date";
        EXPECT_NE(*after, *before);
        EXPECT_EQ(*after, StampReadHere(path));
    }
}

// The file's identity is the stamp's, read from the file a link leads to: two files alike in size
// and every time (which a link re-pointed between copies can be) are still told apart by it.
// Whether two files share their change time depends on the file system's clock, so the identity
// is checked against the file's own rather than through such a pair.
TEST(StampOfFile, TheFilesIdentityIsReadFromTheFileALinkLeadsTo) {
    TempDir dir;
    const std::wstring folder = dir.path().wstring();
    const std::wstring first = folder + L"\\first.txt";
    const std::wstring second = folder + L"\\second.txt";
    const std::wstring link = folder + L"\\link.txt";
    LinkRemoved linkRemoved{link};
    WriteTextFile(first, "the first bytes, same count!");
    WriteTextFile(second, "the later bytes, same count!");
    const FileStamp ownFirst = StampReadHere(first);
    const FileStamp ownSecond = StampReadHere(second);
    ASSERT_NE(ownFirst.index, ownSecond.index) << "the file system gives two files one identity";
    if (!PointLink(link, first)) {
        GTEST_SKIP() << "no symbolic link could be made here";
    }
    const std::optional<FileStamp> viaFirst = StampOfFile(link);
    ASSERT_TRUE(PointLink(link, second));
    const std::optional<FileStamp> viaSecond = StampOfFile(link);
    ASSERT_TRUE(viaFirst);
    ASSERT_TRUE(viaSecond);
    EXPECT_EQ(viaFirst->index, ownFirst.index);
    EXPECT_EQ(viaFirst->volume, ownFirst.volume);
    EXPECT_EQ(viaSecond->index, ownSecond.index);
    EXPECT_EQ(viaSecond->volume, ownSecond.volume);
    EXPECT_NE(*viaSecond, *viaFirst);
}

} // namespace
} // namespace velmorant
