// The picture worker on its own: jobs one at a time in the order given, its end (nothing decoded
// or announced after it, and never a wait for the thread), a thread that cannot start, a decode
// that runs out of memory or throws, and the exit guard's view of a thread that is still there.

#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/BitmapFrees.h"
#include "win32/fixtures/FailingAllocations.h"
#include "win32/fixtures/HandleCloses.h"
#include "win32/fixtures/HeldDecoder.h"
#include "win32/fixtures/HeldStampReader.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "pictures/decoding/FolderWatch.h"
#include "pictures/decoding/PictureWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <memory>
#include <stdexcept>
#include <vector>

namespace velmorant {
namespace {

using namespace velmorant::testing;

// Drives a PictureWorker from a test thread that owns a message window, and checks what comes back
// through TakeResult, the decoder and stamp fixtures, and the worker's static thread queries.
// Tests create bitmaps, queue numbered jobs, then pump messages while collecting results. Where
// timing matters, a fixture holds the worker inside one decode or stamp read, so that the next
// step happens at a known point; that hold must be confirmed before the test goes on. Window
// announcements are counted in a static shared by all tests.
constexpr UINT kReady = WM_APP + 7;

// The window the worker announces its results to; counts the announcements.
class Owner {
public:
    // Runs once per test, since the fixture holds an Owner. After the first time RegisterClassW
    // fails because the class already exists, which does no harm: the window is created from the
    // earlier registration. HWND_MESSAGE makes it a message-only window, never shown.
    Owner() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Velmorant.Test.WorkerOwner";
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    }
    ~Owner() { DestroyWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }
    static int Announced() { return announced_; }

private:
    // Runs on the test's thread, and for a posted message only while that thread pumps. A test
    // must therefore pump before it reads the count, or an announcement still in the queue goes
    // unseen.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kReady) {
            ++announced_;
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // Never reset, so it carries over from test to test in one process. A test that needs an exact
    // figure takes the value beforehand and compares with that.
    static inline std::atomic<int> announced_{0};
    HWND hwnd_ = nullptr;
};

class PictureWorkerTest : public ::testing::Test {
protected:
    // The tests give each file its own width, such as 30, 31 and 32, so that NaturalWidth tells
    // which file a picture came from.
    std::wstring File(const wchar_t* name, int width, int height) {
        const std::wstring path = (dir_ / name).wstring();
        WriteSolidBmp(path, width, height, 0x204060);
        return path;
    }
    // An empty decode selects the recording, holdable decoder. Stamp reads go through stamps_ in
    // either case, so they can be held and counted even when a test brings its own decoder.
    std::unique_ptr<PictureWorker> MakeWorker(PictureDecoder decode = {}) {
        return std::make_unique<PictureWorker>(owner_.hwnd(), kReady, decode ? std::move(decode) : decoder_.Decoder(),
                                               stamps_.Reader());
    }
    // Takes results until `count` have come (or 10 s have passed).
    std::vector<PictureResult> Results(PictureWorker& worker, std::size_t count) {
        std::vector<PictureResult> taken;
        PumpUntil(
            [&] {
                // Empties the worker on each round instead of taking one result per announcement,
                // because one announcement may stand for several results.
                while (auto r = worker.TakeResult()) {
                    taken.push_back(std::move(*r));
                }
                return taken.size() >= count;
            },
            10000);
        return taken;
    }
    // The process's worker threads have all ended.
    static bool NoWorkerLeft() {
        return PumpUntil([] { return !PictureWorker::AnyWorkerRunning(); }, 10000);
    }

    // Members are destroyed in reverse order, so the directory goes last, after the window and
    // both holdable fixtures. A worker local to a test body goes before all of them, but its
    // thread may not, which is why tests that drop a busy worker end with NoWorkerLeft.
    TempDir dir_;
    Owner owner_;
    HeldDecoder decoder_;
    HeldStampReader stamps_;
};

TEST_F(PictureWorkerTest, RunsJobsOneAtATimeInTheOrderGivenEachStampReadBeforeItsDecode) {
    const std::wstring a = File(L"a.bmp", 30, 20);
    const std::wstring b = File(L"b.bmp", 31, 21);
    const std::wstring c = File(L"c.bmp", 32, 22);
    const std::wstring missing = (dir_ / L"missing.bmp").wstring();
    decoder_.Hold(a);
    auto worker = MakeWorker();
    worker->Decode(1, a, {});
    // Without this wait the later jobs might be queued before the first has started, and the
    // checks below would prove nothing about jobs running side by side.
    ASSERT_TRUE(decoder_.WaitUntilHeld(5000));
    worker->Stamp(2, b);
    worker->Decode(3, c, {});
    worker->Decode(4, missing, {});
    worker->Stamp(5, missing);
    // Leaves time for a job wrongly started beside the held one to show itself in the records.
    PumpMessages(100);
    // A decode is recorded when it begins, not when it finishes, so the held file is already
    // listed.
    EXPECT_EQ(decoder_.Decodes(), std::vector<std::wstring>{a}) << "a job ran beside the held one";
    EXPECT_EQ(stamps_.ReadsOf(b), 0);
    decoder_.Release();

    const std::vector<PictureResult> results = Results(*worker, 5);
    ASSERT_EQ(results.size(), 5u);
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].ticket, i + 1) << "result " << i;
    }
    // The missing file is in the list: a stamp that cannot be read does not keep its decode from
    // being tried.
    EXPECT_EQ(decoder_.Decodes(), (std::vector<std::wstring>{a, c, missing})) << "stamp jobs decode nothing";
    struct Expect {
        bool stampOnly;
        std::optional<FileStamp> stamp;
        int width; // 0: no picture
    };
    // One row per ticket. Ticket 4, the missing file, is a decode with no stamp and width 0, so it
    // must have no picture; ticket 5 asks for the same file's stamp only, so its picture is not
    // looked at.
    const Expect expected[] = {{false, StampReadHere(a), 30},
                               {true, StampReadHere(b), 0},
                               {false, StampReadHere(c), 32},
                               {false, std::nullopt, 0},
                               {true, std::nullopt, 0}};
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(results[i].stampOnly, expected[i].stampOnly);
        EXPECT_EQ(results[i].stamp, expected[i].stamp);
        if (expected[i].width != 0) {
            ASSERT_TRUE(results[i].picture);
            EXPECT_EQ(results[i].picture->NaturalWidth(), expected[i].width);
        } else if (!expected[i].stampOnly) {
            EXPECT_FALSE(results[i].picture);
        }
    }
    EXPECT_GE(Owner::Announced(), 1);
}

TEST_F(PictureWorkerTest, EndingNeverWaitsAndNothingIsDecodedOrAnnouncedAfterIt) {
    const std::wstring a = File(L"a.bmp", 30, 20);
    const std::wstring b = File(L"b.bmp", 31, 21);
    decoder_.Hold(a);
    auto worker = MakeWorker();
    worker->Decode(1, a, {});
    ASSERT_TRUE(decoder_.WaitUntilHeld(5000));
    worker->Decode(2, b, {});
    worker->Stamp(3, b);
    // Were the destructor to wait for the held decode, it would return only when this lets it go.
    struct Watchdog {
        HeldDecoder* decoder;
        // Manual reset and initially unset: once signalled it stays so, even if the watchdog
        // thread reaches its wait only afterwards.
        UniqueHandle ended{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        // Written on the watchdog's thread and read on the test's.
        std::atomic<bool> letGo{false};
        static DWORD WINAPI Run(void* p) {
            auto* self = static_cast<Watchdog*>(p);
            // A timeout means the destructor is still blocked after 5 s. Releasing the decode then
            // turns a hang into a failed expectation.
            if (WaitForSingleObject(self->ended.get(), 5000) == WAIT_TIMEOUT) {
                self->letGo = true;
                self->decoder->Release();
            }
            return 0;
        }
    } watchdog{&decoder_};
    UniqueHandle watching(CreateThread(nullptr, 0, &Watchdog::Run, &watchdog, 0, nullptr));
    // Taken while the first decode is still held, so this worker has finished no job yet and any
    // later rise would come from after its end.
    const int announcedBefore = Owner::Announced();
    worker.reset();
    SetEvent(watchdog.ended.get());
    // The watchdog lives on this stack frame and its thread uses it through a pointer, so that
    // thread must be over before letGo is judged and the frame is left.
    WaitForSingleObject(watching.get(), INFINITE);
    EXPECT_FALSE(watchdog.letGo) << "the end waited for the decode";
    EXPECT_TRUE(PictureWorker::AnyWorkerRunning()) << "the thread is still in its decode";
    decoder_.Release();
    EXPECT_TRUE(NoWorkerLeft());
    // Dispatches whatever the ending thread might have posted; without it a wrong announcement
    // would sit uncounted in the queue.
    PumpMessages(100);
    EXPECT_EQ(decoder_.Decodes(), std::vector<std::wstring>{a}) << "a queued job ran after the end";
    EXPECT_EQ(stamps_.ReadsOf(b), 0);
    EXPECT_EQ(Owner::Announced(), announcedBefore) << "announced to an owner that had gone";
}

TEST_F(PictureWorkerTest, AThreadThatCannotStartFailsEveryJobAtOnceWithoutDecoding) {
    const std::wstring a = File(L"a.bmp", 30, 20);
    std::unique_ptr<PictureWorker> worker;
    {
        // Replaces CreateThread with a stub that returns null and sets an error. The unary plus
        // turns the captureless lambda into a plain function pointer, which the cast needs.
        ImportPatch noThreads("kernel32.dll", "CreateThread",
                              reinterpret_cast<void*>(+[](LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, void*,
                                                          DWORD, LPDWORD) -> HANDLE {
                                  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                                  return nullptr;
                              }));
        // Shows that the import was really found. Otherwise the worker would get a real thread and
        // the test would examine the wrong case.
        ASSERT_NE(noThreads.original(), nullptr);
        // Built inside the block because the thread is asked for during construction; the jobs
        // themselves are given after the patch's scope has closed.
        worker = MakeWorker();
    }
    EXPECT_FALSE(worker->Started());
    EXPECT_FALSE(PictureWorker::AnyWorkerRunning());
    worker->Decode(1, a, {});
    worker->Stamp(2, a);
    // Even without a thread each job gets its result, in order and with its own ticket and kind,
    // so a caller waiting for an answer is not left waiting.
    const std::vector<PictureResult> results = Results(*worker, 2);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].ticket, 1u);
    EXPECT_FALSE(results[0].stampOnly);
    EXPECT_FALSE(results[0].picture);
    EXPECT_EQ(results[1].ticket, 2u);
    EXPECT_TRUE(results[1].stampOnly);
    EXPECT_FALSE(results[1].stamp);
    EXPECT_TRUE(decoder_.Decodes().empty());
    EXPECT_EQ(stamps_.ReadsOf(a), 0);
}

struct ThrowCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    void (*raise)();
    ErrorNumber number;
};

class PictureWorkerThrows : public PictureWorkerTest, public ::testing::WithParamInterface<ThrowCase> {};

// Out of memory comes with every further allocation on the worker failing as well, so that a
// handler that needed memory for its failure would end the process instead.
TEST_P(PictureWorkerThrows, ADecodeThatThrowsIsAFailedLoadAndTheWorkerGoesOn) {
    const std::wstring a = File(L"a.bmp", 30, 20);
    const std::wstring b = File(L"b.bmp", 31, 21);
    const ThrowCase c = GetParam();
    // Throws for the first file and loads any other for real, so one worker meets both a failing
    // and a working decode. It runs on the worker's thread, which is therefore the thread whose
    // allocations the first case makes fail.
    auto worker = MakeWorker([c, a](const std::wstring& path, const PictureLoadOptions& options) -> Expected<Picture> {
        if (path == a) {
            c.raise();
        }
        return LoadPicture(path, options);
    });
    worker->Decode(1, a, {});
    std::vector<PictureResult> results = Results(*worker, 1);
    // Must come after the failed result has arrived and before the second job, which needs memory
    // to load its picture. It is called in all cases, though only the first one starts the
    // failures.
    FailingAllocations::Stop();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_FALSE(results[0].picture);
    EXPECT_EQ(results[0].picture.error().number, static_cast<std::int32_t>(c.number));
    EXPECT_EQ(results[0].picture.error().description, DescriptionOf(c.number));
    EXPECT_EQ(results[0].stamp, StampReadHere(a)) << "the stamp read before the decode is kept";
    worker->Decode(2, b, {});
    results = Results(*worker, 1);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].picture) << "the worker did not go on";
    // Width 31 belongs to the second file, so this is a fresh picture and not something left from
    // the failed job.
    EXPECT_EQ(results[0].picture->NaturalWidth(), 31);
}

// Three kinds of throw: std::bad_alloc must be reported as OutOfMemory, while a std::runtime_error
// and a bare int 42 both become InvalidPicture. The int matches no handler for std::exception, so
// it passes only if the worker catches everything.
INSTANTIATE_TEST_SUITE_P(Decode, PictureWorkerThrows,
                         ::testing::Values(ThrowCase{"out of memory, and no memory after it",
                                                     [] {
                                                         // Comes before the throw, so that memory is already
                                                         // refused when the worker's handler starts.
                                                         FailingAllocations::OnThisThread();
                                                         throw std::bad_alloc();
                                                     },
                                                     ErrorNumber::OutOfMemory},
                                           ThrowCase{"a plain exception", [] { throw std::runtime_error("decoder"); },
                                                     ErrorNumber::InvalidPicture},
                                           ThrowCase{"not an exception at all", [] { throw 42; },
                                                     ErrorNumber::InvalidPicture}));

TEST_F(PictureWorkerTest, AJobForgottenWhileItsStampIsReadIsNeverDecodedNorAnnounced) {
    const std::wstring a = File(L"a.bmp", 30, 20);
    const std::wstring b = File(L"b.bmp", 31, 21);
    stamps_.Hold(a);
    // Nor is its folder opened for it.
    auto opened = std::make_shared<std::vector<std::wstring>>();
    auto openedLock = std::make_shared<std::mutex>();
    PictureWorker worker(owner_.hwnd(), kReady, decoder_.Decoder(), stamps_.Reader(),
                         [opened, openedLock](const std::wstring& path) {
                             const std::lock_guard<std::mutex> guard(*openedLock);
                             opened->push_back(path);
                             return OpenFolderOf(path);
                         });
    worker.Decode(1, a, {}, PictureWorker::Wait::Ahead, PictureWorker::Folder::Open);
    ASSERT_TRUE(stamps_.WaitUntilHeld(5000));
    worker.Forget(1);
    stamps_.Release();
    worker.Decode(2, b, {}, PictureWorker::Wait::Ahead, PictureWorker::Folder::Open);
    const std::vector<PictureResult> results = Results(worker, 1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ticket, 2u);
    EXPECT_EQ(decoder_.Decodes(), std::vector<std::wstring>{b});
    EXPECT_FALSE(worker.TakeResult());
    const std::lock_guard<std::mutex> guard(*openedLock);
    EXPECT_EQ(*opened, std::vector<std::wstring>{b}) << "a folder opened for a job nobody wanted";
}

// A job still waiting behind another is dropped by its Forget: neither its stamp nor its picture is
// read, nothing of it is announced, and the jobs around it run as given.
TEST_F(PictureWorkerTest, AQueuedJobForgottenIsNeverStampedDecodedNorAnnounced) {
    const std::wstring a = File(L"a.bmp", 30, 20);
    const std::wstring b = File(L"b.bmp", 31, 21);
    const std::wstring c = File(L"c.bmp", 32, 22);
    decoder_.Hold(a);
    auto worker = MakeWorker();
    worker->Decode(1, a, {});
    ASSERT_TRUE(decoder_.WaitUntilHeld(5000));
    worker->Decode(2, b, {});
    worker->Decode(3, c, {});
    worker->Forget(2);
    decoder_.Release();
    std::vector<PictureResult> results = Results(*worker, 2);
    // Results stops at two, which tickets 1 and 2 would also satisfy if the forgotten job had run.
    // Pumping and draining once more brings in a late third result, and the size check then fails.
    PumpMessages(100);
    while (auto r = worker->TakeResult()) {
        results.push_back(std::move(*r));
    }
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].ticket, 1u);
    EXPECT_EQ(results[1].ticket, 3u);
    EXPECT_EQ(decoder_.Decodes(), (std::vector<std::wstring>{a, c}));
    EXPECT_EQ(stamps_.ReadsOf(b), 0);
}

// Decodes give way to the window's thread; stamp reads, which a tick waits for, do not.
TEST_F(PictureWorkerTest, DecodesRunBelowNormalPriorityAndStampReadsAtNormal) {
    const std::wstring a = File(L"a.bmp", 30, 20);
    // Both vectors are filled on the worker's thread without a lock and read here only after all
    // three results have been taken. They are declared before the worker, so they outlive the
    // object whose callbacks refer to them.
    std::vector<int> decodePriorities;
    std::vector<int> stampPriorities;
    PictureWorker worker(
        owner_.hwnd(), kReady,
        [&](const std::wstring& path, const PictureLoadOptions& options) {
            decodePriorities.push_back(GetThreadPriority(GetCurrentThread()));
            return LoadPicture(path, options);
        },
        [&](const std::wstring& path) {
            stampPriorities.push_back(GetThreadPriority(GetCurrentThread()));
            return StampOfFile(path);
        });
    // Stamp, decode, stamp gives three stamp reads and one decode, since a decode job reads its
    // own stamp first. The last read shows that normal priority is restored after a decode.
    worker.Stamp(1, a);
    worker.Decode(2, a, {});
    worker.Stamp(3, a);
    ASSERT_EQ(Results(worker, 3).size(), 3u);
    EXPECT_EQ(decodePriorities, std::vector<int>{THREAD_PRIORITY_BELOW_NORMAL});
    EXPECT_EQ(stampPriorities,
              (std::vector<int>{THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_NORMAL}))
        << "the stamp before a decode, and the one after it";
}

// A decode that stands in for a long one: it goes through its stages one by one, each a few
// milliseconds long, and looks between two of them whether it is still wanted, as the loader does.
struct StagedDecode {
    static constexpr int kStages = 200; // about 3 s in all
    std::atomic<int> stagesDone{0};
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};
    PictureDecoder Decoder(const std::wstring& staged) {
        return [this, staged](const std::wstring& path, const PictureLoadOptions& options) -> Expected<Picture> {
            if (path == staged) {
                started = true;
                for (int stage = 0; stage < kStages; ++stage) {
                    if (options.Cancelled()) {
                        sawCancel = true;
                        return Failure::Of(ErrorNumber::InvalidPicture);
                    }
                    Sleep(15);
                    ++stagesDone;
                }
            }
            return LoadPicture(path, options);
        };
    }
};

// A running decode that is forgotten stops at its next stage, and the next job starts then, not
// when the forgotten decode would have ended; its result is never announced.
TEST_F(PictureWorkerTest, AForgottenDecodeStopsAtItsNextStageAndTheNextJobStartsAtOnce) {
    const std::wstring a = File(L"a.bmp", 30, 20);
    const std::wstring b = File(L"b.bmp", 31, 21);
    StagedDecode staged;
    auto worker = MakeWorker(staged.Decoder(a));
    worker->Decode(1, a, {});
    ASSERT_TRUE(PumpUntil([&] { return staged.stagesDone >= 3; }, 5000));
    const ULONGLONG forgotten = GetTickCount64();
    worker->Forget(1);
    worker->Decode(2, b, {});
    const std::vector<PictureResult> results = Results(*worker, 1);
    const ULONGLONG waited = GetTickCount64() - forgotten;
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ticket, 2u);
    ASSERT_TRUE(results[0].picture);
    EXPECT_EQ(results[0].picture->NaturalWidth(), 31);
    EXPECT_TRUE(staged.sawCancel) << "the forgotten decode was never told";
    EXPECT_LT(staged.stagesDone, StagedDecode::kStages / 2) << "it ran on after it was forgotten";
    EXPECT_LT(waited, 1000u) << "the next job waited for the forgotten decode";
    PumpMessages(50);
    EXPECT_FALSE(worker->TakeResult());
}

// The owner's going tells a running decode to stop as well, so that the thread ends soon.
TEST_F(PictureWorkerTest, ARunningDecodeStopsAtItsNextStageWhenTheOwnerGoes) {
    ASSERT_TRUE(NoWorkerLeft());
    const std::wstring a = File(L"a.bmp", 30, 20);
    StagedDecode staged;
    auto worker = MakeWorker(staged.Decoder(a));
    worker->Decode(1, a, {});
    ASSERT_TRUE(PumpUntil([&] { return staged.stagesDone >= 3; }, 5000));
    worker.reset();
    EXPECT_TRUE(PumpUntil([] { return !PictureWorker::AnyWorkerRunning(); }, 1500)) << "the thread ran on";
    EXPECT_TRUE(staged.sawCancel);
    EXPECT_LT(staged.stagesDone, StagedDecode::kStages / 2);
}

// A job its owner waits for runs at normal priority: one queued as waited for, and one already
// decoding ahead (below normal) once the owner waits for it.
TEST_F(PictureWorkerTest, AJobWaitedForDecodesAtNormalPriorityAndOnlyDecodesAheadBelowIt) {
    const std::wstring a = File(L"a.bmp", 30, 20);
    std::vector<int> priorities;
    PictureWorker worker(owner_.hwnd(), kReady, [&](const std::wstring& path, const PictureLoadOptions& options) {
        priorities.push_back(GetThreadPriority(GetCurrentThread()));
        return LoadPicture(path, options);
    });
    worker.Decode(1, a, {});
    worker.Decode(2, a, {}, PictureWorker::Wait::Waited);
    worker.Decode(3, a, {}, PictureWorker::Wait::Ahead);
    ASSERT_EQ(Results(worker, 3).size(), 3u);
    EXPECT_EQ(priorities,
              (std::vector<int>{THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_BELOW_NORMAL}));
}

TEST_F(PictureWorkerTest, WaitingForADecodeAheadRaisesItToNormalPriority) {
    const std::wstring a = File(L"a.bmp", 30, 20);
    const std::wstring b = File(L"b.bmp", 31, 21);
    std::atomic<bool> entered{false};
    std::atomic<int> first{0};
    std::atomic<int> seen{0};
    std::vector<int> later;
    PictureWorker worker(nullptr, 0, [&](const std::wstring& path, const PictureLoadOptions& options) {
        if (path == a) {
            first = GetThreadPriority(GetCurrentThread());
            entered = true;
            // Until someone raises this thread, or 5 s.
            for (int i = 0; i < 500 && GetThreadPriority(GetCurrentThread()) != THREAD_PRIORITY_NORMAL; ++i) {
                Sleep(10);
            }
            seen = GetThreadPriority(GetCurrentThread());
        } else {
            later.push_back(GetThreadPriority(GetCurrentThread()));
        }
        return LoadPicture(path, options);
    });
    worker.Decode(1, a, {});
    worker.Decode(2, b, {});
    ASSERT_TRUE(PumpUntil([&] { return entered.load(); }, 5000));
    const ULONGLONG start = GetTickCount64();
    auto result = worker.WaitResult();
    const ULONGLONG waited = GetTickCount64() - start;
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ticket, 1u);
    EXPECT_EQ(first, THREAD_PRIORITY_BELOW_NORMAL) << "a decode ahead before anyone waits";
    EXPECT_EQ(seen, THREAD_PRIORITY_NORMAL) << "the decode waited for stayed below normal";
    EXPECT_LT(waited, 3000u);
    ASSERT_TRUE(worker.WaitResult());
    EXPECT_EQ(later, std::vector<int>{THREAD_PRIORITY_NORMAL}) << "the job queued behind it is waited for too";
}

// Kernel handles the process holds, counted as the saver's tests count them.
std::size_t KernelHandles() {
    return MeasureProcessResources().kernelHandles;
}

// A picture handed over is freed on the worker before the decode queued after it starts, so that
// the two are never held at once.
TEST_F(PictureWorkerTest, APictureLetGoIsFreedOnTheWorkerBeforeTheNextDecode) {
    BitmapFrees frees;
    ASSERT_TRUE(frees.Patched());
    const std::wstring a = File(L"a.bmp", 30, 20);
    const std::wstring b = File(L"b.bmp", 31, 21);
    auto worker = MakeWorker();
    worker->Decode(1, a, {});
    std::vector<PictureResult> results = Results(*worker, 1);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].picture);
    Picture picture = std::move(results[0].picture).value();
    BitmapFrees::Watch(picture.Bitmap());
    decoder_.Hold(b);
    worker->LetGoLater(std::move(picture));
    worker->Decode(2, b, {});
    ASSERT_TRUE(decoder_.WaitUntilHeld(5000));
    const std::vector<DWORD> freedOn = BitmapFrees::FreedOn();
    ASSERT_EQ(freedOn.size(), 1u) << "still held as the next decode started";
    EXPECT_NE(freedOn[0], GetCurrentThreadId()) << "freed on the owner's thread";
    decoder_.Release();
}

// A result that has come but is forgotten before its owner takes it is freed on the worker too.
TEST_F(PictureWorkerTest, AResultForgottenBeforeItIsTakenIsFreedOnTheWorker) {
    BitmapFrees frees;
    ASSERT_TRUE(frees.Patched());
    const std::wstring a = File(L"a.bmp", 30, 20);
    auto worker = MakeWorker();
    const int announced = Owner::Announced();
    worker->Decode(1, a, {});
    ASSERT_TRUE(PumpUntil([&] { return Owner::Announced() > announced; }, 10000)) << "no result came";
    worker->Forget(1);
    EXPECT_FALSE(worker->TakeResult()) << "a forgotten result was handed over";
    ASSERT_TRUE(PumpUntil([] { return !BitmapFrees::FreedOn().empty(); }, 5000)) << "the picture was never freed";
    for (DWORD thread : BitmapFrees::FreedOn()) {
        EXPECT_NE(thread, GetCurrentThreadId()) << "freed on the owner's thread";
    }
}

// A decode that asks for its file's folder gets it opened on the worker, after the stamp read (the
// window arms its watch on it, FolderWatch.h); one that does not, or whose opener fails or throws,
// gets none and its picture all the same.
TEST_F(PictureWorkerTest, AFolderAskedForIsOpenedOnTheWorkerAfterTheStampRead) {
    const std::wstring a = File(L"a.bmp", 30, 20);
    struct Opens {
        std::mutex lock;
        std::vector<DWORD> threads;
        std::vector<int> readsBefore;
    };
    auto opens = std::make_shared<Opens>();
    enum class Opener { Opens, Fails, Throws };
    for (Opener kind : {Opener::Opens, Opener::Fails, Opener::Throws}) {
        SCOPED_TRACE(static_cast<int>(kind));
        HeldStampReader stamps;
        PictureWorker worker(owner_.hwnd(), kReady, decoder_.Decoder(), stamps.Reader(),
                             [opens, kind, &stamps](const std::wstring& path) {
                                 {
                                     std::lock_guard<std::mutex> guard(opens->lock);
                                     opens->threads.push_back(GetCurrentThreadId());
                                     opens->readsBefore.push_back(stamps.ReadsOf(path));
                                 }
                                 if (kind == Opener::Throws) {
                                     throw std::runtime_error("no folder");
                                 }
                                 return kind == Opener::Opens ? OpenFolderOf(path) : UniqueHandle();
                             });
        worker.Decode(1, a, {}, PictureWorker::Wait::Ahead, PictureWorker::Folder::Open);
        worker.Decode(2, a, {});
        const std::vector<PictureResult> results = Results(worker, 2);
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(static_cast<bool>(results[0].folder), kind == Opener::Opens);
        EXPECT_TRUE(results[0].picture);
        EXPECT_FALSE(results[1].folder) << "not asked for";
        std::lock_guard<std::mutex> guard(opens->lock);
        ASSERT_EQ(opens->threads.size(), 1u) << "opened for the decode that asked only";
        EXPECT_NE(opens->threads[0], GetCurrentThreadId());
        EXPECT_EQ(opens->readsBefore[0], 1) << "after its stamp read";
        opens->threads.clear();
        opens->readsBefore.clear();
    }
}

// Where what is handed over is let go: on the worker's thread, before its next job, and as it ends
// for what it still had.
// A handle to hand over, watched.
UniqueHandle WatchedHandle() {
    HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HandleCloses::Watch(h);
    return UniqueHandle(h);
}

TEST_F(PictureWorkerTest, HandlesHandedOverAreClosedOnTheWorkerAlsoAsItEnds) {
    HandleCloses closes;
    ASSERT_TRUE(closes.Patched());
    const std::wstring a = File(L"a.bmp", 30, 20);
    auto worker = MakeWorker();
    worker->LetGoLater(WatchedHandle());
    ASSERT_TRUE(PumpUntil([] { return HandleCloses::ClosedOn().size() == 1; }, 5000)) << "closed between jobs";
    decoder_.Hold(a);
    worker->Decode(1, a, {});
    ASSERT_TRUE(decoder_.WaitUntilHeld(5000));
    worker->LetGoLater(WatchedHandle());
    worker.reset();
    PumpMessages(50);
    EXPECT_EQ(HandleCloses::ClosedOn().size(), 1u) << "closed before the decode it waits behind had ended";
    decoder_.Release();
    EXPECT_TRUE(NoWorkerLeft());
    const std::vector<DWORD> closedOn = HandleCloses::ClosedOn();
    ASSERT_EQ(closedOn.size(), 2u) << "closed as the worker ended";
    for (DWORD thread : closedOn) {
        EXPECT_NE(thread, GetCurrentThreadId());
    }
}

// The worker's two threads meeting at its lock thousands of times leave the process's handles as
// they were: the lock holds no kernel object, so the count never depends on when they met.
TEST_F(PictureWorkerTest, ItsThreadsMeetingAtItsLockAddNoHandle) {
    const std::wstring a = File(L"a.bmp", 30, 20);
    PictureWorker worker(owner_.hwnd(), kReady, decoder_.Decoder(),
                         [](const std::wstring&) { return std::optional<FileStamp>{}; });
    worker.Stamp(1, a);
    ASSERT_EQ(Results(worker, 1).size(), 1u);
    PumpMessages(20);
    const std::size_t before = KernelHandles();
    constexpr int kJobs = 3000;
    for (int i = 0; i < kJobs; ++i) {
        worker.Stamp(static_cast<LoadTicket>(i + 2), a);
    }
    // Taken as fast as they come, so that this thread and the worker's keep meeting at the lock.
    int taken = 0;
    const ULONGLONG start = GetTickCount64();
    while (taken < kJobs && GetTickCount64() - start < 20000) {
        while (worker.TakeResult()) {
            ++taken;
        }
        worker.Forget(0);
    }
    ASSERT_EQ(taken, kJobs);
    PumpMessages(20);
    EXPECT_EQ(KernelHandles(), before);
}

// The exit guard counts a worker from its start to its thread's end: also while it only reads a
// stamp, and after its owner has gone; and a decode that was waiting for that stamp never starts.
TEST_F(PictureWorkerTest, TheExitGuardSeesAStampReadAndNoDecodeStartsOnceTheOwnerHasGone) {
    // The running check covers the whole process, so a thread left by an earlier test would make
    // the expectations below pass for the wrong reason.
    ASSERT_TRUE(NoWorkerLeft());
    const std::wstring a = File(L"a.bmp", 30, 20);
    stamps_.Hold(a);
    auto worker = MakeWorker();
    EXPECT_TRUE(PictureWorker::AnyWorkerRunning()) << "an idle worker";
    worker->Decode(1, a, {});
    ASSERT_TRUE(stamps_.WaitUntilHeld(5000));
    EXPECT_FALSE(PictureWorker::AnyDecodeRunning()) << "only the stamp is being read";
    EXPECT_TRUE(PictureWorker::AnyWorkerRunning()) << "the guard missed the stamp read";
    // Dropped while the stamp read is still held, so that on release the thread finds its owner
    // gone with the decode still ahead of it.
    worker.reset();
    EXPECT_TRUE(PictureWorker::AnyWorkerRunning()) << "the guard missed the thread of a worker that has gone";
    stamps_.Release();
    EXPECT_TRUE(NoWorkerLeft());
    EXPECT_TRUE(decoder_.Decodes().empty()) << "a decode started after the end";
}

} // namespace
} // namespace velmorant
