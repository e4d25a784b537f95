// A folder's watch on the thread that asks it: quiet until something in the folder changes, then
// fired at once, with no wait for any other thread; an arming that vouches only until it fires;
// folders that give no notification; and where a path's folder is.

#include "win32/fixtures/Win32TestSupport.h"
#include "pictures/decoding/FolderWatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace velmorant {
namespace {

using namespace velmorant::testing;

class FolderWatchTest : public ::testing::Test {
protected:
    void SetUp() override { WriteSolidBmp(File(), 20, 10, 0x102030); }
    std::wstring File(const wchar_t* name = L"a.bmp") const { return (dir_ / name).wstring(); }
    FolderWatch Watch() const { return FolderWatch(OpenFolderOf(File())); }

    TempDir dir_;
    TempDir elsewhere_;
};

void Rewrite(const std::wstring& file) {
    WriteSolidBmp(file, 20, 10, 0x405060);
}
void RewriteKeepingItsDate(const std::wstring& file) {
    FILETIME written{};
    {
        UniqueHandle f(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(GetFileTime(f.get(), nullptr, nullptr, &written));
    }
    Rewrite(file);
    UniqueHandle f(
        CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(SetFileTime(f.get(), nullptr, nullptr, &written));
}
void RenameAway(const std::wstring& file) {
    ASSERT_TRUE(MoveFileW(file.c_str(), (file + L".old").c_str()));
}
void Delete(const std::wstring& file) {
    ASSERT_TRUE(DeleteFileW(file.c_str()));
}
void AddAnother(const std::wstring& file) {
    WriteSolidBmp(file + L".new.bmp", 5, 5, 0);
}

struct Change {
    const char* name;
    void (*make)(const std::wstring& file);
};

class FolderWatchChange : public FolderWatchTest, public ::testing::WithParamInterface<Change> {};

TEST_P(FolderWatchChange, FiresTheWatchAtOnceOnTheThreadThatArmedIt) {
    FolderWatch watch = Watch();
    const std::optional<std::uint32_t> arming = watch.Arm();
    ASSERT_TRUE(arming);
    EXPECT_TRUE(watch.QuietSince(*arming));
    ASSERT_NO_FATAL_FAILURE(GetParam().make(File()));
    // Asked straight after, with no wait.
    EXPECT_FALSE(watch.QuietSince(*arming));
}

INSTANTIATE_TEST_SUITE_P(Changes, FolderWatchChange,
                         ::testing::Values(Change{"Rewritten", &Rewrite},
                                           Change{"RewrittenWithItsDateKept", &RewriteKeepingItsDate},
                                           Change{"RenamedAway", &RenameAway}, Change{"Deleted", &Delete},
                                           Change{"AnotherAdded", &AddAnother}),
                         [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

TEST_F(FolderWatchTest, ReadingItsFilesAndChangingAnotherFolderLeaveItQuiet) {
    FolderWatch watch = Watch();
    const std::optional<std::uint32_t> arming = watch.Arm();
    ASSERT_TRUE(arming);
    {
        UniqueHandle f(CreateFileW(File().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        char bytes[16];
        DWORD read = 0;
        ASSERT_TRUE(ReadFile(f.get(), bytes, sizeof bytes, &read, nullptr));
    }
    WriteSolidBmp(elsewhere_ / L"b.bmp", 5, 5, 0);
    PumpMessages(50);
    EXPECT_TRUE(watch.QuietSince(*arming));
}

TEST_F(FolderWatchTest, ArmingAgainAfterAChangeVouchesOnlyFromThenOn) {
    FolderWatch watch = Watch();
    const std::optional<std::uint32_t> first = watch.Arm();
    ASSERT_TRUE(first);
    EXPECT_EQ(watch.Arm(), first) << "still armed: the same arming";
    Rewrite(File());
    // One rewrite is several changes to the system (its size, its writes, its close): what the
    // first arming did not take fires the next at once, and an arming after that is quiet.
    std::optional<std::uint32_t> second;
    for (int i = 0; i < 5 && !(second && watch.QuietSince(*second)); ++i) {
        PumpMessages(20);
        second = watch.Arm();
    }
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_FALSE(watch.QuietSince(*first)) << "what was read under the fired arming stays unvouched";
    EXPECT_TRUE(watch.QuietSince(*second));
    Rewrite(File());
    EXPECT_FALSE(watch.QuietSince(*second));
}

// Armings are numbered across every watch of the process: one watch's arming never vouches under
// another's, as when a folder's watch is replaced by one on another folder at its path.
TEST_F(FolderWatchTest, AnArmingOfOneWatchNeverVouchesUnderAnother) {
    FolderWatch first = Watch();
    FolderWatch second{OpenFolderOf((elsewhere_ / L"b.bmp").wstring())};
    const std::optional<std::uint32_t> a = first.Arm();
    const std::optional<std::uint32_t> b = second.Arm();
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_NE(*a, *b);
    EXPECT_FALSE(second.QuietSince(*a));
    EXPECT_FALSE(first.QuietSince(*b));
}

TEST_F(FolderWatchTest, AFolderThatGivesNoNotificationIsNeverQuiet) {
    FolderWatch none{UniqueHandle()};
    EXPECT_FALSE(none.Arm());
    // A file's handle in a folder's place: the system refuses the notification.
    FolderWatch file{UniqueHandle(CreateFileW(File().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_FLAG_OVERLAPPED, nullptr))};
    EXPECT_FALSE(file.Arm());
    EXPECT_FALSE(file.EverArmed());
    EXPECT_FALSE(file.QuietSince(0));
}

TEST_F(FolderWatchTest, TakingTheFolderCallsOffTheWatch) {
    FolderWatch watch = Watch();
    const std::optional<std::uint32_t> arming = watch.Arm();
    ASSERT_TRUE(arming);
    EXPECT_TRUE(watch.EverArmed());
    UniqueHandle folder = watch.TakeFolder();
    EXPECT_TRUE(folder);
    EXPECT_FALSE(watch.QuietSince(*arming));
    EXPECT_FALSE(watch.Arm());
    // The folder handed over is still a folder that can be watched.
    FolderWatch again(std::move(folder));
    EXPECT_TRUE(again.Arm());
}

TEST_F(FolderWatchTest, OpenFolderOfOpensThePathsFolderOnly) {
    UniqueHandle folder = OpenFolderOf(File());
    ASSERT_TRUE(folder);
    BY_HANDLE_FILE_INFORMATION info{};
    ASSERT_TRUE(GetFileInformationByHandle(folder.get(), &info));
    EXPECT_TRUE(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(OpenFolderOf(L"a.jpg")) << "names no folder";
    EXPECT_FALSE(OpenFolderOf((dir_ / L"missing" / L"a.jpg").wstring()));
}

TEST(FolderOf, IsThePathUpToItsFileWithADrivesRootKept) {
    EXPECT_EQ(FolderOf(L"C:\\pictures\\a.jpg"), L"C:\\pictures");
    EXPECT_EQ(FolderOf(L"C:\\a.jpg"), L"C:\\");
    EXPECT_EQ(FolderOf(L"\\\\?\\C:\\a\\b.jpg"), L"\\\\?\\C:\\a");
    EXPECT_EQ(FolderOf(L"\\\\server\\share\\b.jpg"), L"\\\\server\\share");
    EXPECT_EQ(FolderOf(L"a.jpg"), L"");
}

} // namespace
} // namespace velmorant
