#include "pictures/decoding/FolderWatch.h"

#include "platform/CriticalSection.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace velmorant {

namespace {
// The file itself rewritten (its size or last write, also with its date set back afterwards, which
// changes its attributes' times), replaced or renamed.
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_LAST_WRITE  //
                           | FILE_NOTIFY_CHANGE_SIZE      //
                           | FILE_NOTIFY_CHANGE_FILE_NAME //
                           | FILE_NOTIFY_CHANGE_ATTRIBUTES;
} // namespace

// What the system writes when the notification completes: it must outlive the request, also one
// called off, until its event says the system is done with it.
struct FolderWatch::Request {
    OVERLAPPED overlapped{};
    UniqueHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // What changed, which nobody reads: small, so that a change overflows it and the notification
    // completes without the names.
    alignas(DWORD) unsigned char changes[64]{};

    bool Finished() const { return WaitForSingleObject(done.get(), 0) != WAIT_TIMEOUT; }
};

namespace {
// Requests called off that the system had not finished with yet, freed once it has.
struct CalledOff {
    CriticalSection lock;
    std::vector<std::unique_ptr<FolderWatch::Request>>* requests = nullptr;
};
} // namespace

FolderWatch::FolderWatch(UniqueHandle folder) : folder_(std::move(folder)), request_(std::make_unique<Request>()) {
    if (!request_->done) {
        request_.reset();
    }
}

FolderWatch::FolderWatch(FolderWatch&&) noexcept = default;

FolderWatch& FolderWatch::operator=(FolderWatch&& other) noexcept {
    if (this != &other) {
        CallOff();
        folder_ = std::move(other.folder_);
        request_ = std::move(other.request_);
        arming_ = std::exchange(other.arming_, 0);
        waiting_ = std::exchange(other.waiting_, false);
    }
    return *this;
}

FolderWatch::~FolderWatch() {
    CallOff();
}

std::optional<std::uint32_t> FolderWatch::Arm() {
    if (!folder_ || !request_) {
        return std::nullopt;
    }
    if (waiting_) {
        if (!request_->Finished()) {
            return arming_;
        }
        waiting_ = false;
    }
    ResetEvent(request_->done.get());
    request_->overlapped = OVERLAPPED{};
    request_->overlapped.hEvent = request_->done.get();
    if (!ReadDirectoryChangesW(folder_.get(), request_->changes, sizeof request_->changes, FALSE, kChanges, nullptr,
                               &request_->overlapped, nullptr)) {
        return std::nullopt;
    }
    waiting_ = true;
    // Numbered across every watch of the process, so that an arming of one never vouches under
    // another's.
    static std::atomic<std::uint32_t> armings{0};
    arming_ = ++armings;
    return arming_;
}

bool FolderWatch::QuietSince(std::uint32_t arming) const {
    return waiting_ && arming == arming_ && !request_->Finished();
}

UniqueHandle FolderWatch::TakeFolder() {
    CallOff();
    return std::move(folder_);
}

namespace {
CalledOff& CalledOffRequests() {
    static CalledOff calledOff;
    return calledOff;
}
} // namespace

void FolderWatch::CallOff() {
    if (!request_) {
        return;
    }
    if (waiting_ && !request_->Finished()) {
        CancelIoEx(folder_.get(), &request_->overlapped);
    }
    waiting_ = false;
    CalledOff& calledOff = CalledOffRequests();
    const std::lock_guard<CriticalSection> guard(calledOff.lock);
    if (!calledOff.requests) {
        // Kept for the process's life: a request may still be the system's as the process ends.
        calledOff.requests = new std::vector<std::unique_ptr<Request>>();
    }
    std::erase_if(*calledOff.requests, [](const std::unique_ptr<Request>& r) { return r->Finished(); });
    if (!request_->Finished()) {
        // The cancel completes through this thread's next wait.
        calledOff.requests->push_back(std::move(request_));
    }
    request_.reset();
}

UniqueHandle OpenFolderOf(const std::wstring& path) {
    const std::wstring folder = FolderOf(path);
    if (folder.empty()) {
        return UniqueHandle();
    }
    return UniqueHandle(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
}

std::optional<FolderIdentity> IdentityOf(HANDLE folder) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!folder || !GetFileInformationByHandle(folder, &info)) {
        return std::nullopt;
    }
    return FolderIdentity{info.dwVolumeSerialNumber,
                          (std::uint64_t{info.nFileIndexHigh} << 32) | std::uint64_t{info.nFileIndexLow}};
}

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash == 0) {
        return {};
    }
    std::wstring folder = path.substr(0, slash);
    // "C:" alone is the drive's current folder; its root is "C:\".
    if (folder.back() == L':') {
        folder += L'\\';
    }
    return folder;
}

} // namespace velmorant
