#pragma once
// What a picture load is known by on its way between the user-interface thread and a worker: the
// ticket that names it and the stamp that tells a rewritten file from the one decoded. Portable.

#include <cstdint>

namespace velmorant {

// What tells a rewritten file from the one decoded: its size and last-write time.
struct FileStamp {
    std::uint64_t size = 0;
    std::uint64_t lastWrite = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Names one decode or stamp read; never 0.
using LoadTicket = std::uint32_t;

// Hands out the tickets of one owner, each new until the counter wraps, and never 0.
class TicketCounter {
public:
    LoadTicket Next() {
        if (++last_ == 0) {
            ++last_;
        }
        return last_;
    }

private:
    LoadTicket last_ = 0;
};

} // namespace velmorant
