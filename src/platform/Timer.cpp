#include "platform/Timer.h"

namespace velmorant {

void Timer::Attach(HWND owner) {
    owner_ = owner;
    Apply();
}

void Timer::Detach() {
    // KillTimer needs the owner's handle, so the stop comes before the handle is cleared.
    Stop();
    owner_ = nullptr;
}

Status Timer::SetInterval(std::int32_t interval) {
    if (interval < 0) {
        return Failure::Of(ErrorNumber::InvalidPropertyValue);
    }
    interval_ = interval;
    Apply();
    return Ok();
}

void Timer::Hold() {
    Stop();
}

void Timer::Restart() {
    Apply();
}

void Timer::Apply() {
    if (!owner_) {
        return;
    }
    if (interval_ == 0) {
        Stop();
        return;
    }
    // SetTimer with the same id replaces the running timer and restarts its count.
    ticking_ = SetTimer(owner_, id_, static_cast<UINT>(interval_), nullptr) != 0;
}

void Timer::Stop() {
    if (owner_ && ticking_) {
        KillTimer(owner_, id_);
    }
    ticking_ = false;
}

} // namespace velmorant
