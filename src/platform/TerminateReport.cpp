#include "platform/TerminateReport.h"

#include "platform/ErrorReport.h"
#include "platform/ProcessEnd.h"

#include <exception>
#include <new>

namespace velmorant {

void InstallTerminateReport() {
    std::set_terminate(&ReportTermination);
}

void ReportTermination() noexcept {
    // Held here, the exception lives as long as the report reads its failure.
    const std::exception_ptr current = std::current_exception();
    const Failure* failure = &InternalErrorFailure();
    if (current) {
        try {
            std::rethrow_exception(current);
        } catch (const UnhandledError& e) {
            failure = &e.failure();
        } catch (const std::bad_alloc&) {
            failure = &OutOfMemoryFailure();
        } catch (...) {
        }
    }
    ReportUnhandledError(*failure);
    // Only a test's recorder returns: the process cannot go on from here either way.
    EndProcess(ExitCodeFor(*failure));
}

} // namespace velmorant
