#pragma once
// What a slot button and Clear do. A slot button reads its slot from the store, opens the file
// dialog on it, and with a file chosen previews it, marks the button bold and saves the path at
// once. It runs under the setup rule: a cancelled dialog ends it with nothing changed, any other
// failing step is skipped. Clear empties all twenty slots and has no rule: a failing write is an
// unhandled error and the slots before it stay cleared. Portable: the setup window is the host.

#include "platform/CommonDialog.h"
#include "platform/Failure.h"
#include "settings/PictureSlot.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmorant {

// The one entry of the slot buttons' file dialog.
inline constexpr std::wstring_view kPictureFilter =
    L"Images (*.bmp; *.gif; *.ico; *.jpg; *.wmf)|*.bmp; *.gif; *.ico; *.jpg; *.wmf";
// OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST.
inline constexpr std::int32_t kPictureDialogFlags = 6148;

class SlotButtonHost {
public:
    virtual ~SlotButtonHost() = default;
    // The window's per-slot texts.
    virtual std::wstring& sChosenPath(const PictureSlot& slot) = 0;
    virtual std::wstring& sStoredPath(const PictureSlot& slot) = 0;
    // The slot's stored path, or the fallback when the key is absent.
    virtual Expected<std::wstring> ReadSlotPath(const PictureSlot& slot, std::wstring_view fallback) = 0;
    virtual Status SaveSlotPath(const PictureSlot& slot, std::wstring_view path) = 0;
    virtual CommonDialog& CommonDialog1() = 0;
    // Loads the file into the preview, stretched; the empty path empties the preview, and a failed
    // load leaves it showing what it showed.
    virtual Status LoadPreview(const std::wstring& path) = 0;
    virtual Status SetCaptionBold(const PictureSlot& slot, bool bold) = 0;
};

// What a slot button does (the setup window's Command_Click) and what Clear does (its cmdClear_Click).
void ChooseSlotPicture(const PictureSlot& slot, SlotButtonHost& host);
void ClearAllSlots(SlotButtonHost& host);

} // namespace velmorant
