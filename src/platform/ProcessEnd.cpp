#include "platform/ProcessEnd.h"

#include <atomic>

namespace velmorant {

namespace {
std::atomic<ExitGuard>& Guard() {
    static std::atomic<ExitGuard> guard{nullptr};
    return guard;
}
} // namespace

void SetExitGuard(ExitGuard guard) {
    Guard().store(guard);
}

void EndProcess(UINT exitCode) {
    if (const ExitGuard guard = Guard().load(); guard && guard()) {
        // Nothing is left that the system does not free itself.
        TerminateProcess(GetCurrentProcess(), exitCode);
    }
    ExitProcess(exitCode);
}

} // namespace velmorant
