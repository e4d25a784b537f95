#pragma once
// A lock over a critical section, BasicLockable (std::lock_guard and std::unique_lock take it).
// It holds no kernel object at any time, which is why the picture worker uses it: the threads
// library of this toolchain gives std::mutex an event the first time two threads meet at it, and
// Wine gives each thread that first blocks on a slim reader/writer lock an event of its own, so
// with either the process's handle count would change with the moments its threads meet.

#include <windows.h>

namespace velmorant {

class CriticalSection {
public:
    CriticalSection() noexcept { InitializeCriticalSection(&section_); }
    ~CriticalSection() { DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void lock() noexcept { EnterCriticalSection(&section_); }
    void unlock() noexcept { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_{};
};

} // namespace velmorant
