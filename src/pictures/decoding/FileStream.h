#pragma once
// An opened disk file read two ways without copying it: as a ByteSource for the header checks and
// as a read-only IStream for the decoders. Both read at explicit offsets, so neither disturbs the
// other. A read error (a share that went away) is a failed read, never an exception, as it would
// be through a mapping of the file.

#include "pictures/formats/ByteSource.h"

#include <objidl.h>
#include <windows.h>

namespace velmorant {

class FileSource final : public ByteSource {
public:
    FileSource(HANDLE file, std::uint64_t size) : file_(file), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t count) override;

private:
    HANDLE file_;
    std::uint64_t size_;
};

// A new stream over the file (reference count 1); the handle must outlive it. Throws
// std::bad_alloc when there is no memory for it.
IStream* NewFileStream(HANDLE file, std::uint64_t size);

} // namespace velmorant
