#include "pictures/decoding/PictureWorker.h"

#include "platform/CriticalSection.h"
#include "platform/ScopeExit.h"
#include "platform/WakeEvent.h"

#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>
#include <new>
#include <vector>

namespace velmorant {

namespace {
std::atomic<int> decodesRunning{0};

// Every worker thread the process has started and not yet seen ended, for the exit guard: a
// thread counts until the system says it has ended, whatever it was doing.
struct WorkerThreads {
    CriticalSection lock;
    std::vector<UniqueHandle> threads;

    // Under the lock: lets go of the threads that have ended; true when one is left.
    bool PruneEnded() {
        std::erase_if(threads, [](const UniqueHandle& t) { return WaitForSingleObject(t.get(), 0) != WAIT_TIMEOUT; });
        return !threads.empty();
    }
};

WorkerThreads& Threads() {
    static WorkerThreads threads;
    return threads;
}
} // namespace

// A job and, once run, its result: the node is made when the job is queued and only moves between
// the lists after that, so the worker never needs memory to hand a result over.
struct PictureWorker::Job {
    LoadTicket ticket = 0;
    bool stampOnly = false;
    std::wstring path;
    PictureLoadOptions options;
    // Its owner waits for it (WaitResult): it runs at normal priority.
    bool waited = false;
    std::optional<FileStamp> stamp;
    // The file's folder opened for a watch (FolderWatch.h), when asked for.
    bool openFolder = false;
    UniqueHandle folder;
    std::optional<FolderIdentity> folderIdentity;
    std::optional<Picture> picture;
    // Without a picture: why, as the program's error number.
    std::int32_t error = static_cast<std::int32_t>(ErrorNumber::InvalidPicture);
};

// Everything the thread and the owner share; the thread holds it for as long as it runs, so the
// owner can go at any moment. Its lock and its two events are made with it and make no kernel
// object later (CriticalSection.h), so that the handles the process holds never change with the
// moments its two threads meet at the lock.
struct PictureWorker::Shared {
    CriticalSection lock;
    WakeEvent wake;
    // A job has finished (its result is kept or dropped); only the owner's thread waits for it.
    WakeEvent finished;
    std::list<Job> jobs;
    // The job being run (one at most); it stays here when the owner goes and is freed with this.
    std::list<Job> running;
    std::list<Job> results;
    bool dropRunning = false;
    // Read by the running decode between its stages (PictureLoadOptions::cancel): set when its
    // job is forgotten or the owner goes, so that the decode stops there and the next job starts.
    std::atomic<bool> cancelRunning{false};
    // The running decode runs below normal priority (it is a decode ahead nobody waits for).
    bool decodingBelowNormal = false;
    // The worker's thread, for WaitResult to raise a decode's priority; valid while it decodes
    // (the exit guard's handle closes only once the thread has ended).
    HANDLE thread = nullptr;
    bool stopping = false;
    HWND owner = nullptr;
    UINT message = 0;
    PictureDecoder decode;
    FileStampReader readStamp;
    FolderOpener openFolder;
    // What the owner has handed over to be let go here (LetGoLater), where closing or freeing it
    // holds up no window.
    struct Leftover {
        UniqueHandle handle;
        Picture picture;
    };
    std::vector<Leftover> toLetGo;

    // A stamp reader that throws is a stamp that cannot be read; an opener that throws opens no
    // folder.
    void ReadStamp(Job& job) noexcept {
        try {
            job.stamp = readStamp(job.path);
        } catch (...) {
            job.stamp.reset();
        }
        // Not for a job forgotten during the read: nobody will watch its folder.
        if (job.openFolder && openFolder && !cancelRunning) {
            try {
                job.folder = openFolder(job.path);
            } catch (...) {
                job.folder.reset();
            }
            job.folderIdentity = IdentityOf(job.folder.get());
        }
    }

    // Lets go of what was handed over, outside the lock.
    void LetGoOfLeftovers(std::unique_lock<CriticalSection>& guard) {
        if (toLetGo.empty()) {
            return;
        }
        std::vector<Leftover> leftovers;
        leftovers.swap(toLetGo);
        guard.unlock();
        leftovers.clear();
        guard.lock();
    }

    // A decode that throws (out of memory above all) is a failed load; only its number is kept.
    // Its priority is set by the caller, under the lock.
    void Decode(Job& job) noexcept {
        ++decodesRunning;
        const ScopeExit counted([] { --decodesRunning; });
        job.options.cancel = &cancelRunning;
        try {
            Expected<Picture> decoded = decode(job.path, job.options);
            if (decoded) {
                job.picture.emplace(std::move(decoded).value());
            } else {
                job.error = decoded.error().number;
            }
        } catch (const std::bad_alloc&) {
            job.error = static_cast<std::int32_t>(ErrorNumber::OutOfMemory);
        } catch (...) {
            job.error = static_cast<std::int32_t>(ErrorNumber::InvalidPicture);
        }
    }

    void Loop() noexcept {
        // The multithreaded apartment: this thread never pumps messages, which a single-threaded
        // apartment owes to every call and broadcast sent to it, and WIC's objects are
        // free-threaded, so they need no apartment of their own.
        // Entered at the first job, so that a worker made with its window (the setup dialog's)
        // starts no COM while that window is being made.
        std::optional<ComApartment> apartment;
        std::unique_lock<CriticalSection> guard(lock);
        // Whatever the way out, what was handed over is let go on this thread.
        const ScopeExit letGoAtEnd([&] {
            if (!guard.owns_lock()) {
                guard.lock();
            }
            LetGoOfLeftovers(guard);
        });
        for (;;) {
            wake.Wait(guard, [this] { return stopping || !jobs.empty() || !toLetGo.empty(); });
            // Before the next job: a picture let go makes room for the one it decodes.
            LetGoOfLeftovers(guard);
            if (stopping) {
                return;
            }
            if (jobs.empty()) {
                continue;
            }
            if (!apartment) {
                guard.unlock();
                apartment.emplace(COINIT_MULTITHREADED);
                guard.lock();
                if (stopping) {
                    return;
                }
            }
            running.splice(running.end(), jobs, jobs.begin());
            Job& job = running.front();
            dropRunning = false;
            cancelRunning = false;
            guard.unlock();
            ReadStamp(job);
            guard.lock();
            // No decode starts once the owner has gone, or for a job it has forgotten meanwhile.
            if (stopping) {
                return;
            }
            if (!job.stampOnly && !dropRunning) {
                // The window's thread comes first while a decode ahead runs (painting and input
                // never wait behind it), but only then: a stamp read is what a tick waits for, and
                // a job its owner waits for keeps that owner waiting, and on a busy machine a
                // thread of lower priority runs late.
                decodingBelowNormal = !job.waited;
                if (decodingBelowNormal) {
                    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
                }
                guard.unlock();
                Decode(job);
                guard.lock();
                if (decodingBelowNormal) {
                    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
                    decodingBelowNormal = false;
                }
            }
            if (stopping) {
                // No owner left to tell; the picture is freed as the thread ends.
                return;
            }
            if (dropRunning) {
                // Freed outside the lock, so that the owner never waits behind it.
                std::list<Job> dropped;
                dropped.splice(dropped.end(), running);
                guard.unlock();
                dropped.clear();
                guard.lock();
                finished.Wake();
                continue;
            }
            results.splice(results.end(), running);
            finished.Wake();
            if (owner) {
                PostMessageW(owner, message, 0, 0);
            }
        }
    }

    static DWORD WINAPI ThreadProc(void* parameter) {
        // The thread's own reference keeps the shared state alive after the owner has gone.
        std::unique_ptr<std::shared_ptr<Shared>> self(static_cast<std::shared_ptr<Shared>*>(parameter));
        (*self)->Loop();
        return 0;
    }
};

PictureDecoder DecoderOrLoadPicture(PictureDecoder decode) {
    return decode ? std::move(decode) : PictureDecoder(LoadPicture);
}

PictureWorker::PictureWorker(HWND owner, UINT message, PictureDecoder decode, FileStampReader readStamp,
                             FolderOpener openFolder)
    : shared_(std::make_shared<Shared>()) {
    shared_->owner = owner;
    shared_->message = message;
    shared_->decode = DecoderOrLoadPicture(std::move(decode));
    shared_->readStamp = readStamp ? std::move(readStamp) : FileStampReader(StampOfFile);
    shared_->openFolder = std::move(openFolder);
    if (!shared_->wake.Made() || !shared_->finished.Made()) {
        return; // nothing to wait on: no thread, every job fails at once
    }
    auto parameter = std::make_unique<std::shared_ptr<Shared>>(shared_);
    WorkerThreads& threads = Threads();
    std::lock_guard<CriticalSection> guard(threads.lock);
    threads.PruneEnded();
    // The room first: no thread runs that the exit guard cannot see.
    threads.threads.emplace_back();
    UniqueHandle thread(CreateThread(nullptr, 0, &Shared::ThreadProc, parameter.get(), 0, nullptr));
    if (!thread) {
        threads.threads.pop_back();
        return;
    }
    static_cast<void>(parameter.release()); // the thread's from here on
    // Before any job is queued, so read by WaitResult only.
    shared_->thread = thread.get();
    threads.threads.back() = std::move(thread);
    started_ = true;
}

PictureWorker::~PictureWorker() {
    std::list<Job> jobs;
    std::list<Job> results;
    {
        std::lock_guard<CriticalSection> guard(shared_->lock);
        shared_->stopping = true;
        shared_->cancelRunning = true;
        shared_->owner = nullptr;
        jobs.swap(shared_->jobs);
        results.swap(shared_->results);
    }
    shared_->wake.Wake();
    // The thread ends on its own, after any stamp read or decode it is in.
}

void PictureWorker::Queue(Job job) {
    // The node is made here, where running out of memory can still be reported.
    std::list<Job> node;
    node.push_back(std::move(job));
    {
        std::lock_guard<CriticalSection> guard(shared_->lock);
        if (started_) {
            shared_->jobs.splice(shared_->jobs.end(), node);
        } else {
            shared_->results.splice(shared_->results.end(), node);
            if (shared_->owner) {
                PostMessageW(shared_->owner, shared_->message, 0, 0);
            }
            return;
        }
    }
    shared_->wake.Wake();
}

void PictureWorker::Decode(LoadTicket ticket, const std::wstring& path, PictureLoadOptions options, Wait wait,
                           Folder folder) {
    Job job;
    job.ticket = ticket;
    job.openFolder = folder == Folder::Open;
    job.waited = wait == Wait::Waited;
    job.path = path;
    job.options = std::move(options);
    Queue(std::move(job));
}

void PictureWorker::Stamp(LoadTicket ticket, const std::wstring& path) {
    Job job;
    job.ticket = ticket;
    job.stampOnly = true;
    job.path = path;
    Queue(std::move(job));
}

void PictureWorker::LetGoLater(UniqueHandle handle, Picture picture) {
    if (!started_) {
        return; // no thread: let go here
    }
    {
        std::lock_guard<CriticalSection> guard(shared_->lock);
        shared_->toLetGo.push_back(Shared::Leftover{std::move(handle), std::move(picture)});
    }
    shared_->wake.Wake();
}

void PictureWorker::LetGoLater(UniqueHandle handle) {
    if (handle) {
        LetGoLater(std::move(handle), Picture{});
    }
}

void PictureWorker::LetGoLater(Picture picture) {
    if (picture.Bitmap()) {
        LetGoLater(UniqueHandle(), std::move(picture));
    }
}

void PictureWorker::Forget(LoadTicket ticket) {
    std::list<Job> dropped;
    bool handedOver = false;
    {
        std::lock_guard<CriticalSection> guard(shared_->lock);
        auto forgotten = [ticket](const Job& j) { return j.ticket == ticket; };
        for (std::list<Job>* list : {&shared_->jobs, &shared_->results}) {
            for (auto it = list->begin(); it != list->end();) {
                const auto next = std::next(it);
                if (forgotten(*it)) {
                    dropped.splice(dropped.end(), *list, it);
                }
                it = next;
            }
        }
        if (!shared_->running.empty() && forgotten(shared_->running.front())) {
            shared_->dropRunning = true;
            shared_->cancelRunning = true;
        }
        // A result already there is let go on the worker, as what is handed over (LetGoLater).
        for (Job& job : dropped) {
            if (started_ && (job.picture || job.folder)) {
                shared_->toLetGo.push_back(
                    Shared::Leftover{std::move(job.folder), job.picture ? std::move(*job.picture) : Picture{}});
                handedOver = true;
            }
        }
    }
    if (handedOver) {
        shared_->wake.Wake();
    }
}

std::optional<PictureResult> PictureWorker::TakeResult() {
    std::list<Job> taken;
    {
        std::lock_guard<CriticalSection> guard(shared_->lock);
        if (shared_->results.empty()) {
            return std::nullopt;
        }
        taken.splice(taken.end(), shared_->results, shared_->results.begin());
    }
    return ResultOf(taken.front());
}

std::optional<PictureResult> PictureWorker::WaitResult() {
    std::list<Job> taken;
    {
        std::unique_lock<CriticalSection> guard(shared_->lock);
        // Every job is now one its owner waits for: none keeps it waiting below normal priority.
        for (Job& job : shared_->jobs) {
            job.waited = true;
        }
        for (Job& job : shared_->running) {
            job.waited = true;
        }
        if (shared_->decodingBelowNormal) {
            SetThreadPriority(shared_->thread, THREAD_PRIORITY_NORMAL);
            shared_->decodingBelowNormal = false;
        }
        shared_->finished.Wait(
            guard, [this] { return !shared_->results.empty() || (shared_->jobs.empty() && shared_->running.empty()); });
        if (shared_->results.empty()) {
            return std::nullopt;
        }
        taken.splice(taken.end(), shared_->results, shared_->results.begin());
    }
    return ResultOf(taken.front());
}

PictureResult PictureWorker::ResultOf(Job& job) {
    PictureResult result;
    result.ticket = job.ticket;
    result.stampOnly = job.stampOnly;
    result.stamp = job.stamp;
    result.folder = std::move(job.folder);
    result.folderIdentity = job.folderIdentity;
    if (job.picture) {
        result.picture = std::move(*job.picture);
    } else {
        result.picture = Failure{job.error, DescriptionOf(static_cast<ErrorNumber>(job.error))};
    }
    return result;
}

bool PictureWorker::AnyDecodeRunning() {
    return decodesRunning.load() > 0;
}

bool PictureWorker::AnyWorkerRunning() {
    WorkerThreads& threads = Threads();
    std::lock_guard<CriticalSection> guard(threads.lock);
    return threads.PruneEnded();
}

} // namespace velmorant
