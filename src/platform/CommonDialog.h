#pragma once
// The file-open dialog as a handler sees it: four properties set before it is shown, a modal
// ShowOpen, and FileName holding the chosen file's full path afterwards. Portable; the Win32
// dialog is FileDialog.

#include "platform/Failure.h"

#include <cstdint>
#include <string>

namespace velmorant {

class CommonDialog {
public:
    virtual ~CommonDialog() = default;

    // Shows the open dialog and waits until it closes. A confirmed file's full path is put into
    // FileName and returned. A cancel is the failure DialogCancelled while CancelError is set,
    // and with CancelError clear it returns FileName as it stands. Any other failure leaves
    // FileName as it was.
    virtual Expected<std::wstring> ShowOpen() = 0;

    void SetFileName(std::wstring fileName) { fileName_ = std::move(fileName); }
    const std::wstring& FileName() const { return fileName_; }
    void SetCancelError(bool cancelError) { cancelError_ = cancelError; }
    bool CancelError() const { return cancelError_; }
    // "label|patterns|label|patterns...", patterns separated by ';' (see FileFilter.h).
    void SetFilter(std::wstring filter) { filter_ = std::move(filter); }
    const std::wstring& Filter() const { return filter_; }
    // The OFN_* flags of the Windows dialog.
    void SetFlags(std::int32_t flags) { flags_ = flags; }
    std::int32_t Flags() const { return flags_; }

private:
    std::wstring fileName_;
    bool cancelError_ = false;
    std::wstring filter_;
    std::int32_t flags_ = 0;
};

} // namespace velmorant
