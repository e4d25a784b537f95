#pragma once
// Start-up on Windows: the process facilities that Main relies on.

#include "startup/Main.h"
#include "startup/SingleInstance.h"

namespace velmorant {

class WinStartupHost final : public StartupHost {
public:
    bool AnotherCopyRuns() override { return instance_.AnotherCopyRuns(); }
    void EndProcessAtOnce() override;
    std::wstring ArgumentText() override;
    void HideMouseCursor() override;
    void ShowScreenSaver() override;
    void ShowSetup() override;

private:
    SingleInstance instance_;
};

} // namespace velmorant
