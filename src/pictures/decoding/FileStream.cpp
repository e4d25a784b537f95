/*
 * Gives random access to an open file of known size, both as a checked read at an offset and as a
 * read-only COM stream for decoders. Both go through one helper that passes the offset with each
 * call, so neither relies on the handle's own file pointer. The stream keeps its own position and
 * one block read ahead. The handle is borrowed: nothing here closes it, and a cloned stream uses
 * the same one.
 */
#include "pictures/decoding/FileStream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace velmorant {

namespace {

// Reads at offset through an OVERLAPPED position; returns the bytes read.
DWORD ReadFileAt(HANDLE file, std::uint64_t offset, void* out, DWORD count, bool& ok) {
    // The 64-bit offset is split in two halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // With an OVERLAPPED position, a read at the end of the file fails with ERROR_HANDLE_EOF; that
    // counts as a good read of no bytes, so callers can tell the end from a fault.
    ok = ReadFile(file, out, count, &got, &at) != FALSE || GetLastError() == ERROR_HANDLE_EOF;
    return got;
}

class FileStream final : public IStream {
public:
    FileStream(HANDLE file, std::uint64_t size)
        : file_(file), size_(size), block_(std::make_unique<BYTE[]>(kBlockBytes)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            // The destructor is private, so the stream must live on the heap and goes away only
            // here, with its last reference.
            delete this;
        }
        return left;
    }

    // Decoders read a kilobyte at a time; each read of the file is a system call (under Wine a
    // slow one), so reads are served from a block read ahead.
    HRESULT STDMETHODCALLTYPE Read(void* out, ULONG count, ULONG* read) override {
        ULONG done = 0;
        auto* bytes = static_cast<BYTE*>(out);
        HRESULT result = S_OK;
        while (done < count && position_ < size_) {
            // Each pass either copies from the block or fetches more. With an empty block, a read
            // of 1024 bytes at 0 in a large file first fills the block with 262144 bytes, then
            // copies 1024 on the next pass; the following 255 reads of that size need no system
            // call.
            if (position_ >= blockStart_ && position_ - blockStart_ < blockLength_) {
                const auto at = static_cast<std::size_t>(position_ - blockStart_);
                const auto n = static_cast<ULONG>(std::min<std::uint64_t>(blockLength_ - at, count - done));
                std::memcpy(bytes + done, block_.get() + at, n);
                done += n;
                position_ += n;
                continue;
            }
            // A remainder of at least a whole block goes straight into the caller's buffer, at
            // most 16 MiB a call, which saves a copy. The block keeps its old contents, still
            // valid for their own offsets.
            const bool direct = count - done >= kBlockBytes;
            const DWORD want =
                direct ? static_cast<DWORD>(std::min<std::uint64_t>({count - done, size_ - position_, 1u << 24}))
                       : static_cast<DWORD>(std::min<std::uint64_t>(kBlockBytes, size_ - position_));
            bool ok = false;
            const DWORD got = ReadFileAt(file_, position_, direct ? bytes + done : block_.get(), want, ok);
            if (!ok) {
                result = STG_E_READFAULT;
                break;
            }
            // Nothing came although size_ promises more, as when the file has shrunk since it was
            // opened. Stopping here keeps the loop from running for ever; the caller gets S_FALSE
            // and the shorter count.
            if (got == 0) {
                break;
            }
            if (direct) {
                done += got;
                position_ += got;
            } else {
                // position_ stays put: the next pass finds it inside the new block and copies from
                // there. A short read is fine, since blockLength_ records what really came.
                blockStart_ = position_;
                blockLength_ = got;
            }
        }
        if (read) {
            *read = done;
        }
        // The bytes delivered before the fault have been counted in *read and position_ has moved
        // past them.
        if (FAILED(result)) {
            return result;
        }
        return done == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG* written) override {
        if (written) {
            *written = 0;
        }
        return STG_E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
        long long base = 0;
        switch (origin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = static_cast<long long>(position_);
            break;
        case STREAM_SEEK_END:
            base = static_cast<long long>(size_);
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        // From the end of a 1000-byte file, a move of -100 gives 900. A target past the end is
        // accepted, and Read then returns S_FALSE with no bytes. The block is kept, as Read checks
        // whether it covers the new position.
        const long long target = base + move.QuadPart;
        if (target < 0) {
            return STG_E_INVALIDFUNCTION;
        }
        position_ = static_cast<std::uint64_t>(target);
        if (now) {
            now->QuadPart = position_;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        if (!stat) {
            return STG_E_INVALIDPOINTER;
        }
        *stat = STATSTG{};
        // The name stays null whatever flag is passed, so the caller has no string to free.
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = size_;
        stat->grfMode = STGM_READ;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream** out) override {
        if (!out) {
            return E_POINTER;
        }
        FileStream* copy = nullptr;
        try {
            copy = new FileStream(file_, size_);
        } catch (const std::bad_alloc&) {
            *out = nullptr;
            return E_OUTOFMEMORY;
        }
        // The copy starts where this stream stands, then moves independently, with its own block
        // and a reference count of 1.
        copy->position_ = position_;
        *out = copy;
        return S_OK;
    }

private:
    ~FileStream() = default;

    static constexpr std::size_t kBlockBytes = 256 * 1024;

    HANDLE file_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    std::unique_ptr<BYTE[]> block_;
    std::uint64_t blockStart_ = 0;
    std::size_t blockLength_ = 0;
    std::atomic<ULONG> references_{1};
};

} // namespace

bool FileSource::ReadAt(std::uint64_t offset, void* out, std::size_t count) {
    // Subtracting after the first test avoids the overflow that offset + count could have. With
    // size 100, offset 90 and count 20, only 10 bytes remain, so the read is refused before the
    // file is touched.
    if (offset > size_ || size_ - offset < count) {
        return false;
    }
    auto* bytes = static_cast<BYTE*>(out);
    std::size_t done = 0;
    while (done < count) {
        // Slices of at most 16 MiB keep the count within a DWORD. On failure, earlier slices may
        // already have been written to out.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 24));
        bool ok = false;
        const DWORD got = ReadFileAt(file_, offset + done, bytes + done, want, ok);
        if (!ok || got == 0) {
            return false;
        }
        done += got;
    }
    return true;
}

IStream* NewFileStream(HANDLE file, std::uint64_t size) {
    return new FileStream(file, size);
}

} // namespace velmorant
