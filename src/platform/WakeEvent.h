#pragma once
// What one thread waits for under a CriticalSection, as a condition variable would be used: an
// auto-reset event made up front, so that waiting never makes a kernel object (see
// CriticalSection.h). One thread waits on it at a time; a wake that comes while nobody waits is
// kept for the next wait, so none is lost between letting go of the lock and waiting.

#include "platform/CriticalSection.h"
#include "platform/Handles.h"

#include <windows.h>

#include <mutex>

namespace velmorant {

class WakeEvent {
public:
    WakeEvent() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

    // False when the event could not be made; nothing may wait on it then.
    bool Made() const { return static_cast<bool>(event_); }

    // Waits, with the lock let go meanwhile, until `ready` holds.
    template <class Predicate> void Wait(std::unique_lock<CriticalSection>& guard, Predicate ready) {
        while (!ready()) {
            guard.unlock();
            WaitForSingleObject(event_.get(), INFINITE);
            guard.lock();
        }
    }
    void Wake() noexcept { SetEvent(event_.get()); }

private:
    UniqueHandle event_;
};

} // namespace velmorant
