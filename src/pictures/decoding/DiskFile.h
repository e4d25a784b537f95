#pragma once
// Which paths the loader opens, and how: files on disks and on network shares (\\server\share\...,
// also in the \\?\UNC\ form), in the \\?\ form that CreateFileW takes at any length. A URL, a device
// (\\.\, \\?\GLOBALROOT, CON, COM1, NUL), a pipe or mailslot, or a folder is no disk file: it is
// never opened, so nothing is downloaded and no device is waited on.

#include "platform/Failure.h"
#include "platform/Handles.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace velmorant {

// The largest file the loader reads; bigger ones fail at once.
inline constexpr unsigned long long kMaxPictureFileBytes = 256ull * 1024 * 1024;

// The full path in the form CreateFileW takes at any length; empty when the path names no disk
// file (a device, a pipe, a URL).
std::wstring DiskFilePath(const std::wstring& path);

// An opened disk file that is not empty and not over the loader's file cap.
struct OpenFile {
    UniqueHandle handle;
    std::uint64_t size = 0;
};

// Opened for reading, sharing everything, so that a file being rewritten is read, not locked.
// No disk file: error 53; empty or over the cap: error 481.
Expected<OpenFile> OpenDiskFile(const std::wstring& path);

} // namespace velmorant
