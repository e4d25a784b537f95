// The saver's tick sparing the disk: a picture decoded ahead goes up without its stamp read again
// while its folder's change notification, armed with the decode's stamp read, has not fired; a
// file rewritten (also with its date kept), replaced or renamed in its folder fires it and shows
// anew; with no notification, or a stamp its file system does not keep fully, the stamp decides.

#include "win32/fixtures/HandleCloses.h"
#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "win32/fixtures/frmScreenSaverFixture.h"
#include "pictures/decoding/FolderWatch.h"
#include "pictures/decoding/StampOfFile.h"
#include "saver/frmScreenSaver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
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
    // Ticks showing these colours in turn, each after the picture before was up and the next one
    // decoded ahead; the last one's next decoded ahead too.
    void ShowInTurn(std::initializer_list<std::uint32_t> colours) {
        for (std::uint32_t colour : colours) {
            ASSERT_TRUE(PumpUntilAheadSettled());
            EXPECT_TRUE(NextTickShows(colour)) << std::hex << Seen();
        }
        ASSERT_TRUE(PumpUntilAheadSettled());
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
// the threads they were asked on, and the folders opened (a directory opened for a watch), whose
// closing `closes` sees.
struct WatchCalls {
    static inline std::mutex lock;
    static inline std::vector<DWORD> armedOn;
    static inline int foldersOpened = 0;
    static inline decltype(&ReadDirectoryChangesW) arm = nullptr;
    static inline decltype(&CreateFileW) open = nullptr;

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
            {
                std::lock_guard<std::mutex> guard(lock);
                ++foldersOpened;
            }
            HandleCloses::Watch(h);
        }
        return h;
    }
    WatchCalls() {
        const std::lock_guard<std::mutex> guard(lock);
        armedOn.clear();
        foldersOpened = 0;
        arm = reinterpret_cast<decltype(arm)>(armPatch.original());
        open = reinterpret_cast<decltype(open)>(openPatch.original());
    }
    bool Patched() const { return arm && open && closes.Patched(); }
    template <class T> static T Get(const T& field) {
        const std::lock_guard<std::mutex> guard(lock);
        return field;
    }

    ImportPatch armPatch{"kernel32.dll", "ReadDirectoryChangesW", reinterpret_cast<void*>(&Armed)};
    ImportPatch openPatch{"kernel32.dll", "CreateFileW", reinterpret_cast<void*>(&Opened)};
    HandleCloses closes;
};

// A watch asked for on the worker completes through the worker, which on a busy machine may not
// have run yet when the window asks: the window's thread asks for it itself, once for the whole
// show while the folder is quiet, and the folders, whose closing waits on the system, are closed
// by the worker.
TEST(SaverFolderWatch, AQuietFolderIsArmedOnceFromTheWindowsThreadAndClosedByTheWorker) {
    WatchCalls calls;
    ASSERT_TRUE(calls.Patched());
    {
        Session s({});
        // Slot 20 last: the walk goes round 1, 2, 20 without a tick over empty slots only.
        s.saver.Fill(20, 0x804020);
        ASSERT_NO_FATAL_FAILURE(s.saver.UpToSlotOne());
        ASSERT_NO_FATAL_FAILURE(s.saver.ShowInTurn({0x00FF00u, 0x804020u, 0x3080C0u, 0x00FF00u}));
        const std::vector<DWORD> armed = WatchCalls::Get(WatchCalls::armedOn);
        ASSERT_EQ(armed.size(), 1u) << "armed once while the folder stayed quiet";
        EXPECT_EQ(armed[0], GetCurrentThreadId()) << "on the window's thread";
    }
    // Every decode opens the folder to tell it is still the one watched; all are closed once the
    // show is over, and none on the window's thread.
    ASSERT_TRUE(PumpUntil([] { return HandleCloses::StillOpen() == 0; }, 5000)) << "a folder left open";
    EXPECT_GE(WatchCalls::Get(WatchCalls::foldersOpened), 5) << "opened by each decode";
    const std::vector<DWORD> closedOn = HandleCloses::ClosedOn();
    EXPECT_EQ(closedOn.size(), static_cast<std::size_t>(WatchCalls::Get(WatchCalls::foldersOpened)));
    for (DWORD thread : closedOn) {
        EXPECT_NE(thread, GetCurrentThreadId()) << "closed on the window's thread";
    }
}

// The folder renamed away and another made at its path: the old watch never sees the new folder's
// changes, so it vouches for nothing there from the next decode on, and a file rewritten in the
// new folder shows anew.
TEST(SaverFolderWatch, AFolderMadeAnewAtItsPathIsWatchedAnew) {
    Session s({});
    const std::wstring folder = s.saver.Other(L"pictures");
    const auto file = [&](int slot) { return folder + L"\\slot" + std::to_wstring(slot) + L".bmp"; };
    const auto fill = [&](std::uint32_t first, std::uint32_t last) {
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        WriteSolidBmp(file(1), WidthOf(1), HeightOf(1), first);
        WriteSolidBmp(file(20), WidthOf(20), HeightOf(20), last);
    };
    ASSERT_NO_FATAL_FAILURE(fill(0x3080C0, 0x00FF00));
    // Slots 1 and 20: the walk goes 1, 20, 1, 20.
    s.saver.StorePath(1, file(1));
    s.saver.StorePath(20, file(20));
    ASSERT_TRUE(s.saver.Launch());
    ASSERT_TRUE(s.saver.PumpUntilAheadSettled());
    s.saver.Tick();
    s.saver.Tick();
    ASSERT_TRUE(MoveFileW(folder.c_str(), (folder + L".old").c_str()));
    ASSERT_NO_FATAL_FAILURE(fill(0xFF0000, 0xFFFF00));
    // Slot 1, decoded ahead before the rename, then slot 20 decoded ahead from the new folder.
    s.saver.Tick();
    WriteSolidBmp(file(20), WidthOf(20), HeightOf(20), 0xFF00FF);
    EXPECT_TRUE(s.saver.NextTickShows(0xFF00FF)) << std::hex << s.saver.Seen();
}

// A folder that cannot be opened (or told apart from another) for its watch is not tried again in
// the show: every visit has its stamp read, as where the folder gives no notifications, and the
// folders that can be are opened at every decode.
TEST(SaverFolderWatch, AFolderThatCannotBeOpenedIsTriedOnceInTheShow) {
    struct Opens {
        std::atomic<int> count{0};
        std::atomic<bool> opens{false};
    };
    auto opens = std::make_shared<Opens>();
    SaverOptions options;
    options.heldStamps = true;
    options.openFolder = [opens](const std::wstring& path) {
        ++opens->count;
        return opens->opens ? OpenFolderOf(path) : UniqueHandle();
    };
    for (const bool opening : {false, true}) {
        SCOPED_TRACE(opening ? "the folder opens" : "the folder does not open");
        opens->count = 0;
        opens->opens = opening;
        Session s(options);
        s.saver.Fill(20, 0x804020);
        ASSERT_NO_FATAL_FAILURE(s.saver.UpToSlotOne());
        ASSERT_NO_FATAL_FAILURE(s.saver.ShowInTurn({0x00FF00u, 0x804020u, 0x3080C0u}));
        // Decodes: slot 1 at the start, then 2, 20, 1 and 2 again, each ahead.
        EXPECT_EQ(opens->count.load(), opening ? 5 : 1);
        // Slot 2 decoded ahead twice, and its visit between: its stamp read at the tick too unless
        // watched.
        EXPECT_EQ(s.saver.Stamps().ReadsOf(s.saver.File(2)), opening ? 2 : 3);
    }
}

// The notification refused for a folder handle, as a volume or share without notifications does,
// or one whose folder was taken away: `refusing` is the handle refused until it is closed (its
// number may then name another), `all` refuses every one.
struct RefusedArming {
    static inline std::atomic<HANDLE> first{nullptr};
    static inline std::atomic<HANDLE> refusing{nullptr};
    static inline std::atomic<bool> all{false};
    static inline decltype(&ReadDirectoryChangesW) original = nullptr;
    static inline decltype(&CloseHandle) close = nullptr;
    static BOOL WINAPI Armed(HANDLE folder, void* buffer, DWORD length, BOOL subtree, DWORD filter, DWORD* bytes,
                             OVERLAPPED* overlapped, LPOVERLAPPED_COMPLETION_ROUTINE routine) {
        HANDLE expected = nullptr;
        first.compare_exchange_strong(expected, folder);
        if (all || folder == refusing.load()) {
            SetLastError(ERROR_INVALID_FUNCTION);
            return FALSE;
        }
        return original(folder, buffer, length, subtree, filter, bytes, overlapped, routine);
    }
    static BOOL WINAPI Closed(HANDLE h) {
        HANDLE expected = h;
        refusing.compare_exchange_strong(expected, nullptr);
        return close(h);
    }
    RefusedArming() {
        first = nullptr;
        refusing = nullptr;
        all = false;
        original = reinterpret_cast<decltype(original)>(patch.original());
        close = reinterpret_cast<decltype(close)>(closePatch.original());
    }
    bool Patched() const { return original && close; }
    ImportPatch patch{"kernel32.dll", "ReadDirectoryChangesW", reinterpret_cast<void*>(&Armed)};
    ImportPatch closePatch{"kernel32.dll", "CloseHandle", reinterpret_cast<void*>(&Closed)};
};

// A folder that opens but never gives a notification is opened by the first decode only: the
// arming refused, it is never tried again in the show, and every visit has its stamp read.
TEST(SaverFolderWatch, AFolderThatGivesNoNotificationIsOpenedOnceInTheShow) {
    RefusedArming refused;
    ASSERT_TRUE(refused.Patched());
    RefusedArming::all = true;
    auto opens = std::make_shared<std::atomic<int>>(0);
    SaverOptions options;
    options.heldStamps = true;
    options.openFolder = [opens](const std::wstring& path) {
        ++*opens;
        return OpenFolderOf(path);
    };
    Session s(options);
    s.saver.Fill(20, 0x804020);
    ASSERT_NO_FATAL_FAILURE(s.saver.UpToSlotOne());
    ASSERT_NO_FATAL_FAILURE(s.saver.ShowInTurn({0x00FF00u, 0x804020u, 0x3080C0u}));
    EXPECT_EQ(opens->load(), 1) << "opened again after its notification was refused";
    EXPECT_EQ(s.saver.Stamps().ReadsOf(s.saver.File(2)), 3) << "a visit spared its stamp read";
}

// A watched folder whose notification is refused from some moment on (taken away, its share gone
// and back) is let go, opened again by the next decode, and watched anew from the one after.
TEST(SaverFolderWatch, AWatchThatCanNoLongerBeArmedIsOpenedAnew) {
    RefusedArming refused;
    ASSERT_TRUE(refused.Patched());
    Session s({.heldStamps = true});
    s.saver.Fill(20, 0x804020);
    ASSERT_NO_FATAL_FAILURE(s.saver.UpToSlotOne());
    ASSERT_NE(RefusedArming::first.load(), nullptr) << "slot 2's decode ahead armed the watch";
    RefusedArming::refusing = RefusedArming::first.load();
    // Something else changes in the folder: the watch fires and must be armed again.
    WriteSolidBmp(s.saver.Other(L"another.bmp"), 10, 10, 0);
    EXPECT_TRUE(s.saver.NextTickShows(0x00FF00)); // slot 2; slot 20 decoded ahead, the arming refused
    ASSERT_TRUE(s.saver.PumpUntilAheadSettled());
    EXPECT_TRUE(s.saver.NextTickShows(0x804020)); // slot 20; slot 1 decoded ahead under a new watch
    ASSERT_TRUE(s.saver.PumpUntilAheadSettled());
    EXPECT_TRUE(s.saver.NextTickShows(0x3080C0)); // slot 1
    // Slot 1: its first decode and the read at its first tick (its folder not watched yet), its
    // decode ahead, and no read at this tick.
    EXPECT_EQ(s.saver.Stamps().ReadsOf(s.saver.File(1)), 3) << "the folder was not watched anew";
}

// A decode whose folder cannot be opened (or told apart) is vouched for by no watch, even a quiet
// one: it may be another folder now. The watch goes, and the next decode that can open the folder
// watches it anew.
TEST(SaverFolderWatch, ADecodeThatCannotOpenItsFolderIsVouchedForByNoWatch) {
    auto opening = std::make_shared<std::atomic<bool>>(true);
    SaverOptions options;
    options.heldStamps = true;
    options.openFolder = [opening](const std::wstring& path) { return *opening ? OpenFolderOf(path) : UniqueHandle(); };
    Session s(options);
    s.saver.Fill(20, 0x804020);
    ASSERT_NO_FATAL_FAILURE(s.saver.UpToSlotOne());
    *opening = false;
    EXPECT_TRUE(s.saver.NextTickShows(0x00FF00)); // slot 2, watched; slot 20 decoded ahead, unopened
    ASSERT_TRUE(s.saver.PumpUntilAheadSettled());
    *opening = true;
    EXPECT_TRUE(s.saver.NextTickShows(0x804020)); // slot 20; slot 1 decoded ahead, opened again
    EXPECT_EQ(s.saver.Stamps().ReadsOf(s.saver.File(20)), 2) << "slot 20 went up unread";
    ASSERT_TRUE(s.saver.PumpUntilAheadSettled());
    EXPECT_TRUE(s.saver.NextTickShows(0x3080C0)); // slot 1; slot 2 decoded ahead, armed anew
    ASSERT_TRUE(s.saver.PumpUntilAheadSettled());
    EXPECT_TRUE(s.saver.NextTickShows(0x00FF00)); // slot 2
    // Slot 2: its decode ahead twice, its first visit unread, and this one unread again.
    EXPECT_EQ(s.saver.Stamps().ReadsOf(s.saver.File(2)), 2) << "the folder was not watched anew";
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
