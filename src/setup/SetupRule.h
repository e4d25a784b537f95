#pragma once
// The failure rule of the setup window's load and slot buttons: a cancelled file dialog (error
// 32755) ends the handler quietly; any other failure skips the failing step and the handler goes
// on. Portable.

#include "platform/Failure.h"

namespace velmorant {

// True when the failure ends the handler; false when only the failing step is skipped.
inline bool EndsHandler(const Failure& failure) {
    return failure.Is(ErrorNumber::DialogCancelled);
}

} // namespace velmorant
