#pragma once
// The Windows file-open dialog (GetOpenFileNameW, Explorer style), modal to its owner window.
// The filter text becomes the system's double-NUL list, the flags are the OFN_* flags given plus
// OFN_EXPLORER, and the name buffer takes the longest path Windows allows.
//
// Failure numbers: a cancel is DialogCancelled (32755) while CancelError is set; any other
// failure of the dialog, CommDlgExtendedError() = e, is 32767 - e (so FNERR_BUFFERTOOSMALL,
// 0x3003, is 20476), the numbering of the classic common-dialog component.

#include "platform/CommonDialog.h"

#include <windows.h>

namespace velmorant {

// Characters of the longest path Windows takes (\\?\ paths), with its terminating NUL.
inline constexpr DWORD kFileNameBufferChars = 32768;

class FileDialog final : public CommonDialog {
public:
    explicit FileDialog(HWND owner = nullptr) : owner_(owner) {}
    void SetOwner(HWND owner) { owner_ = owner; }

    Expected<std::wstring> ShowOpen() override;

    // True once any file dialog has been shown in this process. On Windows the dialog is the
    // shell's, whose threads (thumbnails through WIC) can outlive it; the exit guard counts them
    // (ProcessEnd.h), so that the process's end does not tear libraries down under them.
    static bool AnyShown();

private:
    HWND owner_;
};

// The failure for CommDlgExtendedError() = code (code 0: the cancel).
Failure CommonDialogFailure(DWORD code);

} // namespace velmorant
