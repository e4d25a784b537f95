#pragma once
// The ticket that names a picture load on its way between the user-interface thread and a worker.
// Portable.

#include <cstdint>

namespace velmorant {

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
