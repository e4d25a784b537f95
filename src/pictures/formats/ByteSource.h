#pragma once
// Bytes of a picture file read at any offset, whether the file is in memory or on a disk, so that
// the checks of its header and blocks never need the whole file at once. Portable.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmorant {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Exactly count bytes from offset; false when fewer are there or the read fails.
    virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t count) = 0;

    bool ReadByte(std::uint64_t offset, std::uint8_t& out) { return ReadAt(offset, &out, 1); }
    bool ReadLe16(std::uint64_t offset, std::uint16_t& out);
    bool ReadLe32(std::uint64_t offset, std::uint32_t& out);
    bool ReadBe16(std::uint64_t offset, std::uint16_t& out);
    bool ReadBe32(std::uint64_t offset, std::uint32_t& out);
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit MemorySource(const std::vector<std::uint8_t>& bytes) : data_(bytes.data()), size_(bytes.size()) {}
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t count) override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// Keeps a block of another source, for walks that read a file a few bytes at a time.
class CachedSource final : public ByteSource {
public:
    explicit CachedSource(ByteSource& inner, std::size_t blockSize = std::size_t{64} * 1024)
        : inner_(inner), block_(blockSize) {}
    std::uint64_t Size() const override { return inner_.Size(); }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t count) override;

private:
    ByteSource& inner_;
    std::vector<std::uint8_t> block_;
    std::uint64_t blockStart_ = 0;
    std::size_t blockLength_ = 0;
};

} // namespace velmorant
