/*
 * Numbers of two or four bytes are read through the virtual ReadAt and put together in the byte
 * order asked for, so a source supplies only ReadAt and Size. A failed read leaves the caller's
 * number untouched. The cached source refills its one block from the requested offset on a miss.
 */
#include "pictures/formats/ByteSource.h"

#include "pictures/formats/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace velmorant {

bool ByteSource::ReadLe16(std::uint64_t offset, std::uint16_t& out) {
    std::uint8_t b[2];
    if (!ReadAt(offset, b, 2)) {
        return false;
    }
    out = Le16(b);
    return true;
}

bool ByteSource::ReadLe32(std::uint64_t offset, std::uint32_t& out) {
    std::uint8_t b[4];
    if (!ReadAt(offset, b, 4)) {
        return false;
    }
    out = Le32(b);
    return true;
}

bool ByteSource::ReadBe16(std::uint64_t offset, std::uint16_t& out) {
    std::uint8_t b[2];
    if (!ReadAt(offset, b, 2)) {
        return false;
    }
    out = Be16(b);
    return true;
}

bool ByteSource::ReadBe32(std::uint64_t offset, std::uint32_t& out) {
    std::uint8_t b[4];
    if (!ReadAt(offset, b, 4)) {
        return false;
    }
    out = Be32(b);
    return true;
}

bool MemorySource::ReadAt(std::uint64_t offset, void* out, std::size_t count) {
    // Subtracting after the first test avoids offset + count, which could wrap for a huge offset.
    if (offset > size_ || size_ - offset < count) {
        return false;
    }
    if (count > 0) {
        std::memcpy(out, data_ + offset, count);
    }
    return true;
}

bool CachedSource::ReadAt(std::uint64_t offset, void* out, std::size_t count) {
    if (count > block_.size()) {
        return inner_.ReadAt(offset, out, count);
    }
    // With a block of 50 bytes at 100, 4 bytes at 148 miss: 50 - 48 leaves 2, so the block is
    // refilled from 148.
    const bool cached =
        offset >= blockStart_ && offset - blockStart_ <= blockLength_ && blockLength_ - (offset - blockStart_) >= count;
    if (!cached) {
        const std::uint64_t size = inner_.Size();
        if (offset > size || size - offset < count) {
            return false;
        }
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(block_.size(), size - offset));
        if (!inner_.ReadAt(offset, block_.data(), length)) {
            // The failed read may have overwritten part of the block, so its old contents must no
            // longer count as cached.
            blockLength_ = 0;
            return false;
        }
        blockStart_ = offset;
        blockLength_ = length;
    }
    if (count > 0) {
        std::memcpy(out, block_.data() + (offset - blockStart_), count);
    }
    return true;
}

} // namespace velmorant
