// The saver's tick sparing the disk: a picture decoded ahead goes up without its stamp read again
// while its folder's change notification, armed with the decode's stamp read, has not fired; a
// file rewritten (also with its date kept), replaced or renamed in its folder fires it and shows
// anew; with no notification, or a stamp its file system does not keep fully, the stamp decides.

#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "win32/fixtures/frmScreenSaverFixture.h"
#include "pictures/decoding/FolderWatch.h"
#include "pictures/decoding/StampOfFile.h"
#include "saver/frmScreenSaver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>
#include <memory>
#include <string>

namespace velmorant {
namespace {

using namespace velmorant::testing;

class FolderWatchSaver : public SaverSession {
public:
    explicit FolderWatchSaver(SaverOptions options) : SaverSession(options) {}

    std::wstring File(int slot) const { return (dir_ / (L"slot" + std::to_wstring(slot) + L".bmp")).wstring(); }
    std::wstring Other(const wchar_t* name) const { return (dir_ / name).wstring(); }
    void Fill(int slot, std::uint32_t rgb) {
        WriteSolidBmp(File(slot), WidthOf(slot), HeightOf(slot), rgb);
        StorePath(slot, File(slot));
    }
    // Slot 1 up, slot 2 decoded ahead.
    void UpToSlotOne() {
        Fill(1, 0x3080C0);
        Fill(2, 0x00FF00);
        ASSERT_TRUE(Launch());
        ASSERT_TRUE(PumpUntilAheadSettled());
        Tick();
        ASSERT_NE(saver_->AheadPath(), nullptr);
        ASSERT_EQ(*saver_->AheadPath(), File(2));
        ASSERT_TRUE(saver_->AheadDone());
    }
    // A tick to slot 2 and its picture up, then whether it shows the colour.
    bool SlotTwoShows(std::uint32_t rgb) {
        TickUntilUp();
        RECT client{};
        GetClientRect(saver_->hwnd(), &client);
        return PumpUntil(
            [&] {
                return CaptureScreen(
                           RECT{client.right / 2, client.bottom / 2, client.right / 2 + 1, client.bottom / 2 + 1})
                           .at(0, 0) == rgb;
            },
            2000);
    }
    HeldStampReader& Stamps() { return stamps_; }
};

struct Session {
    explicit Session(SaverOptions options) : saver(options) { saver.Begin(); }
    ~Session() { saver.Finish(); }
    FolderWatchSaver saver;
};

TEST(SaverFolderWatch, APictureAheadWhoseFolderHasNotChangedGoesUpWithoutAStampRead) {
    Session s({.heldStamps = true});
    ASSERT_NO_FATAL_FAILURE(s.saver.UpToSlotOne());
    EXPECT_EQ(s.saver.Stamps().ReadsOf(s.saver.File(2)), 1) << "read once, for its decode ahead";
    EXPECT_TRUE(s.saver.SlotTwoShows(0x00FF00));
    EXPECT_EQ(s.saver.Stamps().ReadsOf(s.saver.File(2)), 1) << "the tick read no stamp";
}

TEST(SaverFolderWatch, WithNoNotificationTheStampIsReadAtTheTick) {
    Session s({.heldStamps = true, .noFolderWatch = true});
    ASSERT_NO_FATAL_FAILURE(s.saver.UpToSlotOne());
    EXPECT_TRUE(s.saver.SlotTwoShows(0x00FF00));
    EXPECT_EQ(s.saver.Stamps().ReadsOf(s.saver.File(2)), 2) << "the tick read the stamp";
}

TEST(SaverFolderWatch, WithNoNotificationARewrittenFileStillShowsAnew) {
    Session s({.noFolderWatch = true});
    ASSERT_NO_FATAL_FAILURE(s.saver.UpToSlotOne());
    WriteSolidBmp(s.saver.File(2), WidthOf(2), HeightOf(2), 0xFF00FF);
    EXPECT_TRUE(s.saver.SlotTwoShows(0xFF00FF));
}

TEST(SaverFolderWatch, AStampWithoutAChangeTimeIsReadAgainAtTheTick) {
    // A volume that keeps no change time (FAT, exFAT): its stamps are judged at every visit.
    struct Reads {
        std::mutex lock;
        std::vector<std::wstring> paths;
        int Of(const std::wstring& path) {
            std::lock_guard<std::mutex> guard(lock);
            return static_cast<int>(std::count(paths.begin(), paths.end(), path));
        }
    };
    auto reads = std::make_shared<Reads>();
    SaverOptions options;
    options.readStamp = [reads](const std::wstring& path) {
        {
            std::lock_guard<std::mutex> guard(reads->lock);
            reads->paths.push_back(path);
        }
        std::optional<FileStamp> stamp = StampOfFile(path);
        if (stamp) {
            stamp->changed = 0;
        }
        return stamp;
    };
    Session s(options);
    ASSERT_NO_FATAL_FAILURE(s.saver.UpToSlotOne());
    EXPECT_EQ(reads->Of(s.saver.File(2)), 1);
    EXPECT_TRUE(s.saver.SlotTwoShows(0x00FF00));
    EXPECT_EQ(reads->Of(s.saver.File(2)), 2) << "the tick read the stamp";
}

// A change to the file between its decode ahead and its visit, made in its folder; what it needs
// is made before the decode ahead (and its watch), so that the change alone comes after.
struct FolderChange {
    const char* name;
    void (*prepare)(FolderWatchSaver& saver);
    void (*make)(FolderWatchSaver& saver);
};

void Nothing(FolderWatchSaver&) {}

void RewriteKeepingTheDate(FolderWatchSaver& saver) {
    const std::wstring file = saver.File(2);
    FILETIME written{};
    {
        UniqueHandle f(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(GetFileTime(f.get(), nullptr, nullptr, &written));
    }
    WriteSolidBmp(file, WidthOf(2), HeightOf(2), 0xFF00FF);
    UniqueHandle f(
        CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(SetFileTime(f.get(), nullptr, nullptr, &written));
}

void WriteTheOther(FolderWatchSaver& saver) {
    WriteSolidBmp(saver.Other(L"other.bmp"), WidthOf(2), HeightOf(2), 0xFF00FF);
}

void ReplaceByTheOther(FolderWatchSaver& saver) {
    ASSERT_TRUE(MoveFileExW(saver.Other(L"other.bmp").c_str(), saver.File(2).c_str(), MOVEFILE_REPLACE_EXISTING));
}

void RenameTheOtherToItsName(FolderWatchSaver& saver) {
    ASSERT_TRUE(MoveFileW(saver.File(2).c_str(), saver.Other(L"old.bmp").c_str()));
    ASSERT_TRUE(MoveFileW(saver.Other(L"other.bmp").c_str(), saver.File(2).c_str()));
}

class SaverFolderChange : public ::testing::TestWithParam<FolderChange> {};

TEST_P(SaverFolderChange, TheFileShowsAnewAtItsNextVisit) {
    Session s({});
    ASSERT_NO_FATAL_FAILURE(GetParam().prepare(s.saver));
    ASSERT_NO_FATAL_FAILURE(s.saver.UpToSlotOne());
    ASSERT_NO_FATAL_FAILURE(GetParam().make(s.saver));
    EXPECT_TRUE(s.saver.SlotTwoShows(0xFF00FF)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Changes, SaverFolderChange,
                         ::testing::Values(FolderChange{"RewrittenWithItsDateKept", &Nothing, &RewriteKeepingTheDate},
                                           FolderChange{"ReplacedByAnother", &WriteTheOther, &ReplaceByTheOther},
                                           FolderChange{"AnotherRenamedToItsName", &WriteTheOther,
                                                        &RenameTheOtherToItsName}),
                         [](const ::testing::TestParamInfo<FolderChange>& p) { return std::string(p.param.name); });

// Closing a change notification costs the window's thread a round trip to the system (under Wine,
// up to tens of milliseconds): the watch of the picture put up is let go after its paint, with the
// picture before it, never within the tick.
struct CloseWatch {
    static inline std::atomic<int> closes{0};
    static inline decltype(&FindCloseChangeNotification) original = nullptr;
    static BOOL WINAPI Closed(HANDLE h) {
        ++closes;
        return original(h);
    }
    CloseWatch() {
        closes = 0;
        original = reinterpret_cast<decltype(&FindCloseChangeNotification)>(patch.original());
    }
    ImportPatch patch{"kernel32.dll", "FindCloseChangeNotification", reinterpret_cast<void*>(&Closed)};
};

TEST(SaverFolderWatch, TheWatchOfThePictureUpIsLetGoAfterItsPaintNotInTheTick) {
    Session s({});
    ASSERT_NO_FATAL_FAILURE(s.saver.UpToSlotOne());
    CloseWatch watch;
    ASSERT_NE(watch.patch.original(), nullptr);
    s.saver.SendTick();
    ASSERT_FALSE(s.saver.Saver().LoadInFlight()) << "up within the tick, its folder quiet";
    EXPECT_EQ(CloseWatch::closes.load(), 0);
    ASSERT_TRUE(s.saver.PumpUntilAheadSettled());
    EXPECT_EQ(CloseWatch::closes.load(), 1) << "let go with the picture before it";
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
