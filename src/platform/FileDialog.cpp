#include "platform/FileDialog.h"

#include "platform/FileFilter.h"
#include "platform/Handles.h"

#include <commdlg.h>
#include <cderr.h>

#include <algorithm>
#include <atomic>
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

namespace {
std::atomic<bool> anyShown{false};

// The dialog's library is loaded at the first dialog and not at start-up: it brings the shell
// with it, which would slow every start of the program for a dialog most starts never open.
struct DialogLibrary {
    UniqueModule module;
    decltype(&GetOpenFileNameW) getOpenFileName = nullptr;
    decltype(&CommDlgExtendedError) extendedError = nullptr;
};

// Null when the library or its functions cannot be had.
const DialogLibrary* Library() {
    // The shell that the dialog brings wants its thread in a single-threaded apartment; the
    // program starts none before, so that its windows appear without waiting for COM. Both are
    // kept for the life of the process.
    static const ComApartment apartment;
    static const DialogLibrary library = [] {
        DialogLibrary l;
        l.module.reset(LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
        if (l.module) {
            l.getOpenFileName = reinterpret_cast<decltype(&GetOpenFileNameW)>(
                reinterpret_cast<void*>(GetProcAddress(l.module.get(), "GetOpenFileNameW")));
            l.extendedError = reinterpret_cast<decltype(&CommDlgExtendedError)>(
                reinterpret_cast<void*>(GetProcAddress(l.module.get(), "CommDlgExtendedError")));
        }
        return l;
    }();
    return library.getOpenFileName && library.extendedError ? &library : nullptr;
}
} // namespace

Expected<std::wstring> FileDialog::ShowOpen() {
    // The preset name and room for the longest path; a longer preset gets a buffer to match.
    const std::wstring& preset = FileName();
    if (preset.find(L'\0') != std::wstring::npos) {
        return CommonDialogFailure(FNERR_INVALIDFILENAME);
    }
    std::vector<wchar_t> buffer(std::max<std::size_t>(kFileNameBufferChars, preset.size() + 1), L'\0');
    std::copy(preset.begin(), preset.end(), buffer.begin());

    const DialogLibrary* library = Library();
    if (!library) {
        return CommonDialogFailure(CDERR_INITIALIZATION);
    }
    const std::wstring filter = FilterForOpenFileName(ParseFileFilter(Filter()));

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner_;
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.Flags = static_cast<DWORD>(Flags()) | OFN_EXPLORER;

    // Before it starts: its threads may start with it.
    anyShown = true;
    if (library->getOpenFileName(&ofn)) {
        SetFileName(std::wstring(buffer.data()));
        return FileName();
    }
    const DWORD code = library->extendedError();
    if (code == 0 && !CancelError()) {
        return FileName();
    }
    return CommonDialogFailure(code);
}

bool FileDialog::AnyShown() {
    return anyShown;
}

} // namespace velmorant
