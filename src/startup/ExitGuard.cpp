#include "startup/ExitGuard.h"

#include "pictures/decoding/PictureWorker.h"
#include "platform/FileDialog.h"

namespace velmorant {

bool ProgramExitGuard() {
    return PictureWorker::AnyWorkerRunning() || FileDialog::AnyShown();
}

} // namespace velmorant
