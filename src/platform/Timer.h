#pragma once
// A window timer with an interval in milliseconds, ticking once it has an owner; the owner gets
// WM_TIMER with the timer's id. Interval 0 means the timer never ticks.

#include "platform/Failure.h"

#include <windows.h>

#include <cstdint>

namespace velmorant {

class Timer {
public:
    Timer(UINT_PTR id, std::int32_t interval) : id_(id), interval_(interval) {}
    ~Timer() { Stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Starts ticking at the owner once it exists (or stops, for interval 0).
    void Attach(HWND owner);
    void Detach();

    std::int32_t Interval() const { return interval_; }
    // A negative interval is refused and the timer keeps the one it had.
    [[nodiscard]] Status SetInterval(std::int32_t interval);
    UINT_PTR Id() const { return id_; }
    // No ticks until Restart, without changing the interval.
    void Hold();
    // The interval counts again from now (and a hold ends).
    void Restart();
    // True while the system is going to send ticks.
    bool IsTicking() const { return ticking_; }

private:
    void Apply();
    void Stop();

    HWND owner_ = nullptr;
    UINT_PTR id_;
    std::int32_t interval_;
    bool ticking_ = false;
};

} // namespace velmorant
