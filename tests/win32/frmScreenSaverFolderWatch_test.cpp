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
#include <atomic>
#include <thread>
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
    // A tick to the next slot (slot 2 after UpToSlotOne) and its picture up, then whether it
    // shows the colour.
    bool NextTickShows(std::uint32_t rgb) {
        TickUntilUp();
        RECT client{};
        GetClientRect(saver_->hwnd(), &client);
        return PumpUntil(
            [&] {
                seen_ = CaptureScreen(
                            RECT{client.right / 2, client.bottom / 2, client.right / 2 + 1, client.bottom / 2 + 1})
                            .at(0, 0);
                return seen_ == rgb;
            },
            2000);
    }
    // The colour the last NextTickShows saw.
    std::uint32_t Seen() const { return seen_; }
    HeldStampReader& Stamps() { return stamps_; }

private:
    std::uint32_t seen_ = 0;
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
    EXPECT_TRUE(s.saver.NextTickShows(0x00FF00));
    EXPECT_EQ(s.saver.Stamps().ReadsOf(s.saver.File(2)), 1) << "the tick read no stamp";
}

TEST(SaverFolderWatch, WithNoNotificationTheStampIsReadAtTheTick) {
    Session s({.heldStamps = true, .noFolderWatch = true});
    ASSERT_NO_FATAL_FAILURE(s.saver.UpToSlotOne());
    EXPECT_TRUE(s.saver.NextTickShows(0x00FF00));
    EXPECT_EQ(s.saver.Stamps().ReadsOf(s.saver.File(2)), 2) << "the tick read the stamp";
}

TEST(SaverFolderWatch, WithNoNotificationARewrittenFileStillShowsAnew) {
    Session s({.noFolderWatch = true});
    ASSERT_NO_FATAL_FAILURE(s.saver.UpToSlotOne());
    WriteSolidBmp(s.saver.File(2), WidthOf(2), HeightOf(2), 0xFF00FF);
    EXPECT_TRUE(s.saver.NextTickShows(0xFF00FF));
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
    EXPECT_TRUE(s.saver.NextTickShows(0x00FF00));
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
    EXPECT_TRUE(s.saver.NextTickShows(0xFF00FF)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Changes, SaverFolderChange,
                         ::testing::Values(FolderChange{"RewrittenWithItsDateKept", &Nothing, &RewriteKeepingTheDate},
                                           FolderChange{"ReplacedByAnother", &WriteTheOther, &ReplaceByTheOther},
                                           FolderChange{"AnotherRenamedToItsName", &WriteTheOther,
                                                        &RenameTheOtherToItsName}),
                         [](const ::testing::TestParamInfo<FolderChange>& p) { return std::string(p.param.name); });

// What the program asks of the system for its folders' watches: the notifications asked for and
// the threads they were asked on, the folders opened (a directory opened for a watch) and where
// they were closed.
struct WatchCalls {
    static inline std::mutex lock;
    static inline std::vector<DWORD> armedOn;
    static inline std::vector<HANDLE> folders;
    static inline std::vector<DWORD> foldersClosedOn;
    static inline decltype(&ReadDirectoryChangesW) arm = nullptr;
    static inline decltype(&CreateFileW) open = nullptr;
    static inline decltype(&CloseHandle) close = nullptr;

    static BOOL WINAPI Armed(HANDLE folder, void* buffer, DWORD length, BOOL subtree, DWORD filter, DWORD* bytes,
                             OVERLAPPED* overlapped, LPOVERLAPPED_COMPLETION_ROUTINE routine) {
        {
            std::lock_guard<std::mutex> guard(lock);
            armedOn.push_back(GetCurrentThreadId());
        }
        return arm(folder, buffer, length, subtree, filter, bytes, overlapped, routine);
    }
    static HANDLE WINAPI Opened(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                                DWORD disposition, DWORD flags, HANDLE tmpl) {
        HANDLE h = open(name, access, share, security, disposition, flags, tmpl);
        if (h != INVALID_HANDLE_VALUE && (flags & FILE_FLAG_BACKUP_SEMANTICS) && (access & FILE_LIST_DIRECTORY)) {
            std::lock_guard<std::mutex> guard(lock);
            folders.push_back(h);
        }
        return h;
    }
    static BOOL WINAPI Closed(HANDLE h) {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (std::find(folders.begin(), folders.end(), h) != folders.end()) {
                std::erase(folders, h);
                foldersClosedOn.push_back(GetCurrentThreadId());
            }
        }
        return close(h);
    }
    WatchCalls() {
        const std::lock_guard<std::mutex> guard(lock);
        armedOn.clear();
        folders.clear();
        foldersClosedOn.clear();
        arm = reinterpret_cast<decltype(arm)>(armPatch.original());
        open = reinterpret_cast<decltype(open)>(openPatch.original());
        close = reinterpret_cast<decltype(close)>(closePatch.original());
    }
    bool Patched() const { return arm && open && close; }
    template <class T> static T Get(const T& field) {
        const std::lock_guard<std::mutex> guard(lock);
        return field;
    }

    ImportPatch armPatch{"kernel32.dll", "ReadDirectoryChangesW", reinterpret_cast<void*>(&Armed)};
    ImportPatch openPatch{"kernel32.dll", "CreateFileW", reinterpret_cast<void*>(&Opened)};
    ImportPatch closePatch{"kernel32.dll", "CloseHandle", reinterpret_cast<void*>(&Closed)};
};

// A watch asked for on the worker completes through the worker, which on a busy machine may not
// have run yet when the window asks: the window's thread asks for it itself, once for the whole
// show while the folder is quiet, and the folder, whose closing waits on the system, is closed by
// the worker.
TEST(SaverFolderWatch, AQuietFolderIsWatchedOnceFromTheWindowsThreadAndClosedByTheWorker) {
    WatchCalls calls;
    ASSERT_TRUE(calls.Patched());
    {
        Session s({});
        // Slot 20 last: the walk goes round 1, 2, 20 without a tick over empty slots only.
        s.saver.Fill(20, 0x804020);
        ASSERT_NO_FATAL_FAILURE(s.saver.UpToSlotOne());
        for (std::uint32_t colour : {0x00FF00u, 0x804020u, 0x3080C0u, 0x00FF00u}) {
            ASSERT_TRUE(s.saver.PumpUntilAheadSettled());
            EXPECT_TRUE(s.saver.NextTickShows(colour)) << std::hex << s.saver.Seen();
        }
        const std::vector<DWORD> armed = WatchCalls::Get(WatchCalls::armedOn);
        ASSERT_EQ(armed.size(), 1u) << "armed once while the folder stayed quiet";
        EXPECT_EQ(armed[0], GetCurrentThreadId()) << "on the window's thread";
        EXPECT_EQ(WatchCalls::Get(WatchCalls::folders).size(), 1u) << "the folder opened once";
        EXPECT_TRUE(WatchCalls::Get(WatchCalls::foldersClosedOn).empty());
    }
    ASSERT_TRUE(PumpUntil([] { return !WatchCalls::Get(WatchCalls::foldersClosedOn).empty(); }, 5000));
    const std::vector<DWORD> closedOn = WatchCalls::Get(WatchCalls::foldersClosedOn);
    ASSERT_EQ(closedOn.size(), 1u);
    EXPECT_NE(closedOn[0], GetCurrentThreadId()) << "closed by the worker";
}

// Every processor kept busy by threads of this process, for as long as it lives.
class BusyProcessors {
public:
    BusyProcessors() {
        for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~BusyProcessors() {
        stop_ = true;
        for (std::thread& t : threads_) {
            t.join();
        }
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// The change made just before the tick, while the worker may wait for a processor: its
// notification must have reached the window by the tick all the same.
TEST(SaverFolderWatch, AFileRewrittenJustBeforeItsTickShowsAnewWhileEveryProcessorIsBusy) {
    Session s({});
    // Slots 1 and 20: the walk goes 1, 20, 1, 20.
    s.saver.Fill(1, 0x3080C0);
    s.saver.Fill(20, 0x00FF00);
    ASSERT_TRUE(s.saver.Launch());
    ASSERT_TRUE(s.saver.PumpUntilAheadSettled());
    s.saver.Tick();
    BusyProcessors busy;
    int shownLate = 0;
    for (int round = 0; round < 12; ++round) {
        // Slot 1 is up and slot 20 decoded ahead.
        const std::uint32_t colour = round % 2 ? 0xFF00FF : 0x0000FF;
        WriteSolidBmp(s.saver.File(20), WidthOf(20), HeightOf(20), colour);
        shownLate += s.saver.NextTickShows(colour) ? 0 : 1;
        s.saver.TickUntilUp();
        ASSERT_TRUE(s.saver.PumpUntilAheadSettled());
    }
    EXPECT_EQ(shownLate, 0) << "of 12 rewrites, shown a visit late";
}

} // namespace
} // namespace velmorant
