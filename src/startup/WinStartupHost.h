#pragma once
// Start-up on Windows: the process facilities that Main relies on, and the one place that builds
// the program: the settings store and the two windows, each made when first shown and living as
// long as the host (for the whole of wWinMain).

#include "settings/RegistrySettingsStore.h"
#include "startup/Main.h"
#include "startup/SingleInstance.h"

#include <memory>

namespace velmorant {

class frmScreenSaver;
class frmSetup;

class WinStartupHost final : public StartupHost {
public:
    WinStartupHost();
    ~WinStartupHost() override;
    WinStartupHost(const WinStartupHost&) = delete;
    WinStartupHost& operator=(const WinStartupHost&) = delete;

    bool AnotherCopyRuns() override { return instance_.AnotherCopyRuns(); }
    void EndProcessAtOnce() override;
    std::wstring ArgumentText() override;
    void HideMouseCursor() override;
    void ShowScreenSaver() override;
    void ShowSetup() override;

private:
    SingleInstance instance_;
    // The per-user registry store, which both windows read and write.
    RegistrySettingsStore store_;
    std::unique_ptr<frmScreenSaver> screenSaver_;
    std::unique_ptr<frmSetup> setup_;
};

} // namespace velmorant
