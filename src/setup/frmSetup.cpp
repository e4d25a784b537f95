#include "setup/frmSetup.h"

#include "settings/RegistrySettingsStore.h"

namespace velmorant {

frmSetup& frmSetup::Instance() {
    static frmSetup instance(ProgramSettings());
    return instance;
}

Status frmSetup::Show() { return Failure{0, L"The setup window is not built yet"}; }

} // namespace velmorant
