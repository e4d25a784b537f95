#include "startup/Main.h"

#include "startup/CommandLine.h"

namespace velmorant {

void Main(StartupHost& host) {
    if (host.AnotherCopyRuns()) {
        host.EndProcessAtOnce();
        return;
    }
    if (HasSwitch(host.ArgumentText(), kSaverSwitch)) {
        // Hidden before the saver window exists, so it never flashes over the black screen.
        host.HideMouseCursor();
        host.ShowScreenSaver();
        return;
    }
    if (HasSwitch(host.ArgumentText(), kSetupSwitch)) {
        host.ShowSetup();
    }
}

} // namespace velmorant
