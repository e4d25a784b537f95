#include "setup/SlotButton.h"

#include "setup/SetupRule.h"

#include <utility>

namespace velmorant {

SlotPictureChoice ChooseSlotPicture(Expected<std::wstring> read, std::wstring sStoredPath, CommonDialog& dialog) {
    SlotPictureChoice choice{read ? std::move(read).value() : std::move(sStoredPath), std::nullopt};
    dialog.SetFileName(choice.sStoredPath);
    dialog.SetCancelError(true);
    dialog.SetFilter(std::wstring(kPictureFilter));
    dialog.SetFlags(kPictureDialogFlags);
    if (auto shown = dialog.ShowOpen(); !shown && EndsHandler(shown.error())) {
        return choice;
    }
    choice.fileName = dialog.FileName();
    return choice;
}

void ClearAllSlots(ClearHost& host) {
    for (const PictureSlot& slot : kPictureSlots) {
        host.ClearChosenPath(slot);
        RaiseOnFailure(host.SaveSlotPath(slot, L""));
        RaiseOnFailure(host.SetSlotBold(slot.number, false));
    }
}

} // namespace velmorant
