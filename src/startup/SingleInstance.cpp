#include "startup/SingleInstance.h"

namespace velmorant {

SingleInstance::SingleInstance() : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\Velmorant.ScreenSaver.Instance")) {
    anotherCopy_ = GetLastError() == ERROR_ALREADY_EXISTS;
    if (!mutex_ && GetLastError() == ERROR_ACCESS_DENIED) {
        // A copy running under other rights created it; it exists all the same.
        anotherCopy_ = true;
    }
}

} // namespace velmorant
