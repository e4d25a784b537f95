#pragma once
// What a slot button and Clear do. A slot button reads its slot from the store, opens the file
// dialog on it, and with a file chosen previews it, marks the button bold and saves the path at
// once. It runs under the setup rule: a cancelled dialog ends it with nothing changed, any other
// failing step is skipped. Clear empties all twenty slots and has no rule: a failing write is an
// unhandled error and the slots before it stay cleared. Portable: the slot button is given the
// store's answer and the dialog and hands back what it decided, which the setup window carries
// out; Clear works through the window as its host.

#include "platform/CommonDialog.h"
#include "platform/Failure.h"
#include "settings/PictureSlot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorant {

// The one entry of the slot buttons' file dialog.
inline constexpr std::wstring_view kPictureFilter =
    L"Images (*.bmp; *.gif; *.ico; *.jpg; *.wmf)|*.bmp; *.gif; *.ico; *.jpg; *.wmf";
// OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST.
inline constexpr std::int32_t kPictureDialogFlags = 6148;

// What a slot button decided.
struct SlotPictureChoice {
    // The slot's stored text: what the store read, or the text it had when the read failed.
    std::wstring sStoredPath;
    // The file name the dialog holds after it (the chosen file, or after another failure than a
    // cancel whatever it held), to be previewed (the empty name empties the preview), to mark the
    // caption bold when not empty, to become the slot's chosen text and to be saved, in that
    // order, each failing step skipped. None: the dialog was cancelled and the handler ends.
    std::optional<std::wstring> fileName;
};

// What a slot button does (the setup window's Command_Click): `read` is the slot's stored path as
// the store answered (the slot's chosen text when the key is absent), `sStoredPath` the slot's
// stored text before, `dialog` the window's file dialog.
SlotPictureChoice ChooseSlotPicture(Expected<std::wstring> read, std::wstring sStoredPath, CommonDialog& dialog);

class ClearHost {
public:
    virtual ~ClearHost() = default;
    virtual void ClearChosenPath(const PictureSlot& slot) = 0;
    virtual Status SaveSlotPath(const PictureSlot& slot, std::wstring_view path) = 0;
    // The bold attribute of slot button `slot`'s caption.
    virtual Status SetSlotBold(int slot, bool bold) = 0;
};

// What Clear does (the setup window's cmdClear_Click).
void ClearAllSlots(ClearHost& host);

} // namespace velmorant
