#pragma once
// The stamp that tells a rewritten file from the one decoded. Portable.

#include <cstdint>

namespace velmorant {

// What tells a rewritten file from the one decoded: its size, its last-write time, its change time
// (which moves also when a tool writes the file and sets its date back) and which file it is (the
// volume's serial number and the file's index there, which change when the file is replaced or a
// link is pointed at another one). One that does not vouch (StampTrust.h: a file just written on a
// volume that keeps no change time) tells nothing: its file counts as changed.
struct FileStamp {
    std::uint64_t size = 0;
    std::uint64_t lastWrite = 0;
    std::uint64_t changed = 0;
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
    bool vouches = true;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

} // namespace velmorant
