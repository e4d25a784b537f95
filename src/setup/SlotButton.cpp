#include "setup/SlotButton.h"

#include "setup/SetupRule.h"

namespace velmorant {

namespace {
// Under the setup rule a failing step is skipped and the handler goes on.
void SkipOnFailure(const Status&) {}
} // namespace

void ChooseSlotPicture(const PictureSlot& slot, SlotButtonHost& host) {
    if (auto read = host.ReadSlotPath(slot, host.sChosenPath(slot))) {
        host.sStoredPath(slot) = std::move(read).value();
    }

    CommonDialog& dialog = host.CommonDialog1();
    dialog.SetFileName(host.sStoredPath(slot));
    dialog.SetCancelError(true);
    dialog.SetFilter(std::wstring(kPictureFilter));
    dialog.SetFlags(kPictureDialogFlags);
    if (auto shown = dialog.ShowOpen(); !shown && EndsHandler(shown.error())) {
        return;
    }

    // What the dialog holds now: the chosen file, or after another failure whatever it held.
    const std::wstring fileName = dialog.FileName();
    SkipOnFailure(host.LoadPreview(fileName));
    SkipOnFailure(host.SetCaptionBold(slot, !fileName.empty()));
    host.sChosenPath(slot) = fileName;
    SkipOnFailure(host.SaveSlotPath(slot, host.sChosenPath(slot)));
}

void ClearAllSlots(SlotButtonHost& host) {
    for (const PictureSlot& slot : kPictureSlots) {
        host.sChosenPath(slot).clear();
        RaiseOnFailure(host.SaveSlotPath(slot, host.sChosenPath(slot)));
        RaiseOnFailure(host.SetCaptionBold(slot, false));
    }
}

} // namespace velmorant
