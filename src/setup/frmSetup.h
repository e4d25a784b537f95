#pragma once
// The setup dialog.

#include "platform/Failure.h"
#include "platform/Window.h"
#include "settings/SettingsStore.h"

namespace velmorant {

class frmSetup final : public Window {
public:
    explicit frmSetup(SettingsStore& store) : store_(store) {}
    static frmSetup& Instance();
    [[nodiscard]] Status Show();

private:
    SettingsStore& store_;
};

} // namespace velmorant
