#pragma once
// Drives the real file-open dialog. The dialog runs its own modal loop on the thread that opened
// it, so the driver works from a second thread: it waits for the dialog window (class "#32770")
// of the test's thread, reads its controls, types a name and presses its buttons with messages.
// Every press is posted, never sent, so that a message box the dialog opens cannot block it.

#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace velmorant::testing {

// Control ids of the Explorer-style open dialog.
inline constexpr int kFilterCombo = 0x470;   // cmb1, the file types
inline constexpr int kFileNameEdit = 0x480;  // edt1
inline constexpr int kFileNameCombo = 0x47C; // cmb13, holding the name's edit in newer dialogs

// A visible "#32770" window of the thread other than `except`, or null.
HWND FindDialogOfThread(DWORD threadId, HWND except = nullptr);
HWND WaitForDialogOfThread(DWORD threadId, DWORD timeoutMilliseconds, HWND except = nullptr);
bool WaitUntilGone(HWND window, DWORD timeoutMilliseconds);

std::wstring WindowText(HWND window);
// The edit that holds the file name.
HWND FileNameField(HWND dialog);
std::wstring DialogFileName(HWND dialog);
std::vector<std::wstring> FilterEntries(HWND dialog);
// The names the file list shows.
std::vector<std::wstring> ListedFiles(HWND dialog);
// Waits until the shell has filled the dialog, which it does after the window shows: the name
// field, the file types and the file list, whose count has stopped changing.
bool WaitUntilFilled(HWND dialog, DWORD timeoutMilliseconds);
void TypeFileName(HWND dialog, const std::wstring& name);
void PressDialogButton(HWND dialog, int id);

// What the driver saw of the dialog before it acted.
struct DialogSeen {
    bool found = false;
    HWND dialog = nullptr;
    HWND owner = nullptr;
    bool ownerEnabled = true;
    std::wstring fileName;
    std::vector<std::wstring> filters;
    bool stillOpenAfterAction = false;
};

class FileDialogDriver {
public:
    // Watches the calling thread for its dialog; once it is up, records what it shows and runs
    // `act` on the driver's thread. A dialog still open a few seconds after that is cancelled, so
    // that a failing test never hangs.
    explicit FileDialogDriver(std::function<void(HWND dialog, DialogSeen& seen)> act,
                              DWORD timeoutMilliseconds = 15000);
    ~FileDialogDriver();
    FileDialogDriver(const FileDialogDriver&) = delete;
    FileDialogDriver& operator=(const FileDialogDriver&) = delete;

    // Waits for the driver to finish and returns what it saw.
    const DialogSeen& Finish();

private:
    DialogSeen seen_;
    std::thread thread_;
};

// Ready-made actions.
std::function<void(HWND, DialogSeen&)> ChooseFile(std::wstring path);
std::function<void(HWND, DialogSeen&)> PressCancel();
std::function<void(HWND, DialogSeen&)> CloseDialog();

} // namespace velmorant::testing
