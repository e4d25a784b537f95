#include "pictures/decoding/PictureWorker.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>

namespace velmorant {

namespace {
std::atomic<int> decodesRunning{0};

struct Job {
    LoadTicket ticket = 0;
    bool stampOnly = false;
    std::wstring path;
    PictureLoadOptions options;
};

std::uint64_t Join(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}
} // namespace

std::optional<FileStamp> StampOfFile(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    return FileStamp{Join(data.nFileSizeHigh, data.nFileSizeLow),
                     Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
}

// Everything the thread and the owner share; the thread holds it for as long as it runs, so the
// owner can go at any moment.
struct PictureWorker::Shared {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::deque<PictureResult> results;
    LoadTicket running = 0;
    bool dropRunning = false;
    bool stopping = false;
    HWND owner = nullptr;
    UINT message = 0;
    PictureDecoder decode;

    // Runs one job; never throws: a decode that throws (out of memory above all) is a failed load.
    PictureResult Run(const Job& job) noexcept {
        PictureResult result;
        result.ticket = job.ticket;
        result.stampOnly = job.stampOnly;
        try {
            result.stamp = StampOfFile(job.path);
            if (!job.stampOnly) {
                ++decodesRunning;
                struct Counted {
                    ~Counted() { --decodesRunning; }
                } counted;
                result.picture = decode(job.path, job.options);
            }
        } catch (const std::bad_alloc&) {
            result.picture = Failure::Of(ErrorNumber::OutOfMemory);
        } catch (...) {
            result.picture = Failure::Of(ErrorNumber::InvalidPicture);
        }
        return result;
    }

    void Loop() {
        // The worker's own COM apartment: the loader creates its decoder factory on this thread.
        ComApartment apartment(COINIT_MULTITHREADED);
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            wake.wait(guard, [this] { return stopping || !jobs.empty(); });
            if (stopping) {
                return;
            }
            Job job = std::move(jobs.front());
            jobs.pop_front();
            running = job.ticket;
            dropRunning = false;
            guard.unlock();
            PictureResult result = Run(job);
            guard.lock();
            running = 0;
            if (stopping) {
                // No owner left to tell; the picture is freed as the thread ends.
                return;
            }
            if (dropRunning) {
                continue;
            }
            try {
                results.push_back(std::move(result));
            } catch (const std::bad_alloc&) {
                // No room to keep it: tell the owner it failed rather than leave it waiting.
                result.picture = Failure::Of(ErrorNumber::OutOfMemory);
                try {
                    results.push_back(std::move(result));
                } catch (const std::bad_alloc&) {
                    continue;
                }
            }
            PostMessageW(owner, message, 0, 0);
        }
    }

    static DWORD WINAPI ThreadProc(void* parameter) {
        // The thread's own reference keeps the shared state alive after the owner has gone.
        std::unique_ptr<std::shared_ptr<Shared>> self(static_cast<std::shared_ptr<Shared>*>(parameter));
        (*self)->Loop();
        return 0;
    }
};

PictureWorker::PictureWorker(HWND owner, UINT message, PictureDecoder decode) : shared_(std::make_shared<Shared>()) {
    shared_->owner = owner;
    shared_->message = message;
    shared_->decode = decode ? std::move(decode) : PictureDecoder(LoadPicture);
    auto parameter = std::make_unique<std::shared_ptr<Shared>>(shared_);
    thread_ = UniqueHandle(CreateThread(nullptr, 0, &Shared::ThreadProc, parameter.get(), 0, nullptr));
    if (thread_) {
        parameter.release();
        // The window's thread comes first: painting and input never wait behind a decode.
        SetThreadPriority(thread_.get(), THREAD_PRIORITY_BELOW_NORMAL);
    }
}

PictureWorker::~PictureWorker() {
    std::deque<Job> jobs;
    std::deque<PictureResult> results;
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        shared_->stopping = true;
        shared_->owner = nullptr;
        jobs.swap(shared_->jobs);
        results.swap(shared_->results);
    }
    shared_->wake.notify_all();
    // The thread handle closes here; the thread itself ends on its own, after any decode it is in.
}

void PictureWorker::Decode(LoadTicket ticket, const std::wstring& path, PictureLoadOptions options) {
    if (!thread_) {
        PictureResult failed;
        failed.ticket = ticket;
        std::lock_guard<std::mutex> guard(shared_->lock);
        shared_->results.push_back(std::move(failed));
        PostMessageW(shared_->owner, shared_->message, 0, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        shared_->jobs.push_back(Job{ticket, false, path, std::move(options)});
    }
    shared_->wake.notify_one();
}

void PictureWorker::Stamp(LoadTicket ticket, const std::wstring& path) {
    if (!thread_) {
        PictureResult failed;
        failed.ticket = ticket;
        failed.stampOnly = true;
        std::lock_guard<std::mutex> guard(shared_->lock);
        shared_->results.push_back(std::move(failed));
        PostMessageW(shared_->owner, shared_->message, 0, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        shared_->jobs.push_back(Job{ticket, true, path, {}});
    }
    shared_->wake.notify_one();
}

void PictureWorker::Forget(LoadTicket ticket) {
    std::deque<PictureResult> dropped;
    std::lock_guard<std::mutex> guard(shared_->lock);
    std::erase_if(shared_->jobs, [ticket](const Job& j) { return j.ticket == ticket; });
    if (shared_->running == ticket) {
        shared_->dropRunning = true;
    }
    auto& results = shared_->results;
    for (auto it = results.begin(); it != results.end();) {
        if (it->ticket == ticket) {
            dropped.push_back(std::move(*it));
            it = results.erase(it);
        } else {
            ++it;
        }
    }
}

std::optional<PictureResult> PictureWorker::TakeResult() {
    std::lock_guard<std::mutex> guard(shared_->lock);
    if (shared_->results.empty()) {
        return std::nullopt;
    }
    PictureResult result = std::move(shared_->results.front());
    shared_->results.pop_front();
    return result;
}

bool PictureWorker::Busy() const {
    std::lock_guard<std::mutex> guard(shared_->lock);
    return shared_->running != 0 || !shared_->jobs.empty();
}

bool PictureWorker::AnyDecodeRunning() {
    return decodesRunning.load() > 0;
}

} // namespace velmorant
