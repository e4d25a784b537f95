// The program's exit guard and the file dialog: once the setup has shown a file dialog (for real,
// through a slot button, cancelled), the process ends the way it ends with workers running, at
// once, however long ago the dialog closed: on Windows the shell's dialog leaves threads of its
// own that can outlive it (Wine's starts none, so the guard cannot look for them).

#include "win32/fixtures/FileDialogDriver.h"
#include "win32/fixtures/Win32TestSupport.h"

#include "pictures/decoding/PictureWorker.h"
#include "platform/FileDialog.h"
#include "settings/PictureSlot.h"
#include "settings/RegistrySettingsStore.h"
#include "setup/frmSetup.h"
#include "startup/ExitGuard.h"

#include <gtest/gtest.h>

namespace velmorant::testing {
namespace {

TEST(SetupExitGuard, AfterTheSetupHasShownAFileDialogTheProcessEndsAtOnce) {
    DeleteProgramSettings();
    RegistrySettingsStore store;
    {
        frmSetup form(store);
        ASSERT_TRUE(form.Show(96));
        PumpMessages(100);
        form.Unload();
    }
    // The setup's own workers gone, nothing holds the ordinary way out.
    ASSERT_TRUE(PumpUntil([] { return !PictureWorker::AnyWorkerRunning(); }, 10000));
    EXPECT_FALSE(FileDialog::AnyShown());
    EXPECT_FALSE(ProgramExitGuard()) << "no dialog, no worker";

    {
        frmSetup form(store);
        ASSERT_TRUE(form.Show(96));
        PumpMessages(100);
        FileDialogDriver driver(PressCancel());
        SendMessageW(form.Control(Slot(7).button), BM_CLICK, 0, 0);
        ASSERT_TRUE(driver.Finish().found) << "no file dialog";
        form.Unload();
    }
    ASSERT_TRUE(PumpUntil([] { return !PictureWorker::AnyWorkerRunning(); }, 10000));
    PumpMessages(200);
    EXPECT_TRUE(FileDialog::AnyShown());
    EXPECT_TRUE(ProgramExitGuard()) << "the process would end through the library teardown";
    DeleteProgramSettings();
}

} // namespace
} // namespace velmorant::testing
