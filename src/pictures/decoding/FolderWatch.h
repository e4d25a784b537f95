#pragma once
// A change notification on the folder of picture files (a write, a size, a name or an attribute
// changed in it), asked for and asked about on one thread: the window's. The completion of a
// notification reaches the system's handle only through the thread that asked for it (Windows
// completes it in that thread's context, Wine through a call back to it), so a watch asked for on
// the worker could still look quiet to the window a moment after a change, while the worker waits
// for the processor; on the thread that asks, every change that finished before the question has
// fired it. The folder is opened elsewhere (OpenFolderOf, on the worker), where a slow volume or a
// share that does not answer holds up nobody, and asking for a notification on it never waits.
//
// One watch serves every file of its folder for as long as the folder is shown: armed once, it
// stays armed until something in the folder changes; each arming has a number no other arming of
// the process has, and a file whose stamp was read after an arming is vouched for by it while it
// has not fired.

#include "platform/Handles.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmorant {

class FolderWatch {
public:
    // On a folder handle from OpenFolderOf; nothing is asked for until Arm.
    explicit FolderWatch(UniqueHandle folder);
    // Whatever is still asked for is called off; the folder handle is closed here unless it was
    // taken (TakeFolder) to be closed elsewhere: a folder watched once costs its closing thread a
    // round trip to the system (under Wine, milliseconds).
    ~FolderWatch();
    FolderWatch(FolderWatch&&) noexcept;
    FolderWatch& operator=(FolderWatch&&) noexcept;

    // Asks for the notification unless one asked for is still waiting; gives the arming's number,
    // or none when the folder gives no notification (a volume or share without them, a folder gone).
    std::optional<std::uint32_t> Arm();
    // Nothing has changed in the folder since this arming: it is the one asked for, and it has not
    // fired. Asked without waiting.
    bool QuietSince(std::uint32_t arming) const;
    // Has armed at least once: a folder that cannot be armed afterwards was taken away (deleted,
    // renamed, its share gone), where one that never could gives no notifications at all.
    bool EverArmed() const { return arming_ != 0; }

    // Calls off whatever is asked for and hands the folder over, to be closed on another thread.
    UniqueHandle TakeFolder();

    // What the system writes as the notification completes (FolderWatch.cpp).
    struct Request;

private:
    void CallOff();

    UniqueHandle folder_;
    // Lives until the system has finished with it (the notification completed or called off).
    std::unique_ptr<Request> request_;
    // The last arming's number (0: never armed), unique in the process.
    std::uint32_t arming_ = 0;
    bool waiting_ = false;
};

// Opens the folder that the path names its file in for FolderWatch (any thread; it may wait on
// the volume or share); none when the path names no folder or it cannot be opened.
UniqueHandle OpenFolderOf(const std::wstring& path);

// Which folder a handle has open: its volume's serial number and its index there. A path names
// another folder than the one watched once the watched one was renamed or deleted and another
// made in its place.
struct FolderIdentity {
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};
// None when the system cannot tell.
std::optional<FolderIdentity> IdentityOf(HANDLE folder);

// How a worker opens a picture's folder: OpenFolderOf, or a stand-in in tests.
using FolderOpener = std::function<UniqueHandle(const std::wstring& path)>;

// The folder a path names its file in ("C:\" for a file at a drive's root); empty for a path that
// names no folder.
std::wstring FolderOf(const std::wstring& path);

} // namespace velmorant
