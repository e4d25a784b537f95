#include "platform/FileDialog.h"

#include "platform/FileFilter.h"

#include <commdlg.h>
#include <cderr.h>

#include <algorithm>
#include <vector>

namespace velmorant {

Failure CommonDialogFailure(DWORD code) {
    if (code == 0) {
        return Failure::Of(ErrorNumber::DialogCancelled);
    }
    const auto number = static_cast<std::int32_t>(32767 - static_cast<std::int64_t>(code));
    switch (code) {
    case FNERR_BUFFERTOOSMALL:
        return Failure{number, L"The file name buffer is too small for the selected file name"};
    case FNERR_INVALIDFILENAME:
        return Failure{number, L"Invalid file name"};
    case FNERR_SUBCLASSFAILURE:
        return Failure{number, L"Not enough memory to subclass the list box"};
    case CDERR_MEMALLOCFAILURE:
    case CDERR_MEMLOCKFAILURE:
        return Failure{number, L"Not enough memory for the dialog"};
    default:
        return Failure{number, L"The common dialog function failed during initialization"};
    }
}

Expected<std::wstring> FileDialog::ShowOpen() {
    // The preset name and room for the longest path; a longer preset gets a buffer to match.
    const std::wstring& preset = FileName();
    if (preset.find(L'\0') != std::wstring::npos) {
        return CommonDialogFailure(FNERR_INVALIDFILENAME);
    }
    std::vector<wchar_t> buffer(std::max<std::size_t>(kFileNameBufferChars, preset.size() + 1), L'\0');
    std::copy(preset.begin(), preset.end(), buffer.begin());

    const std::wstring filter = FilterForOpenFileName(ParseFileFilter(Filter()));

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner_;
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.Flags = static_cast<DWORD>(Flags()) | OFN_EXPLORER;

    if (GetOpenFileNameW(&ofn)) {
        SetFileName(std::wstring(buffer.data()));
        return FileName();
    }
    const DWORD code = CommDlgExtendedError();
    if (code == 0 && !CancelError()) {
        return FileName();
    }
    return CommonDialogFailure(code);
}

} // namespace velmorant
