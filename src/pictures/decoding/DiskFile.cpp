#include "pictures/decoding/DiskFile.h"

#include <cwchar>
#include <cwctype>

namespace velmorant {

namespace {

bool StartsWith(const std::wstring& s, const wchar_t* prefix) {
    return s.rfind(prefix, 0) == 0;
}

bool SameText(const std::wstring& a, const wchar_t* b) {
    const std::size_t n = std::wcslen(b);
    if (a.size() != n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) {
            return false;
        }
    }
    return true;
}

std::wstring FullPath(const std::wstring& p) {
    const DWORD needed = GetFullPathNameW(p.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return {};
    }
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(p.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) {
        return {};
    }
    full.resize(written);
    return full;
}

// A share path, \\server\share\..., in the form CreateFileW takes at any length; empty when it
// names a device (\\.\, \\?\), a pipe or mailslot, or no file on a share.
std::wstring SharePath(const std::wstring& p) {
    const std::size_t serverEnd = p.find(L'\\', 2);
    if (serverEnd == std::wstring::npos) {
        return {};
    }
    const std::wstring server = p.substr(2, serverEnd - 2);
    const std::size_t shareEnd = p.find(L'\\', serverEnd + 1);
    if (shareEnd == std::wstring::npos || shareEnd + 1 == p.size()) {
        return {};
    }
    const std::wstring share = p.substr(serverEnd + 1, shareEnd - serverEnd - 1);
    if (server.empty() || server == L"." || server == L"?" || share.empty() || SameText(share, L"pipe") ||
        SameText(share, L"mailslot")) {
        return {};
    }
    const std::wstring full = FullPath(p);
    // Still on the same share once ".." is resolved, and no stream or drive syntax inside.
    const std::wstring root = L"\\\\" + server + L"\\" + share + L"\\";
    if (full.size() <= root.size() || !SameText(full.substr(0, root.size()), root.c_str()) ||
        full.find(L':') != std::wstring::npos) {
        return {};
    }
    return L"\\\\?\\UNC\\" + full.substr(2);
}

} // namespace

std::wstring DiskFilePath(const std::wstring& path) {
    if (path.empty() || path.find(L'\0') != std::wstring::npos) {
        return {};
    }
    std::wstring p = path;
    for (auto& c : p) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    if (StartsWith(p, L"\\\\?\\") || StartsWith(p, L"\\\\.\\") || StartsWith(p, L"\\??\\")) {
        if (SameText(p.substr(0, 8), L"\\\\?\\UNC\\")) {
            return SharePath(L"\\\\" + p.substr(8));
        }
        // Only a drive path may follow: \\?\GLOBALROOT, \\?\Volume{...} and \\.\ are devices.
        p = p.substr(4);
        if (p.size() < 3 || !std::iswalpha(p[0]) || p[1] != L':' || p[2] != L'\\' || StartsWith(path, L"\\\\.\\")) {
            return {};
        }
    }
    if (StartsWith(p, L"\\\\")) {
        return SharePath(p);
    }
    const std::wstring full = FullPath(p);
    // A drive-letter path and nothing else: GetFullPathName turns device names (NUL, CON, COM1)
    // into \\.\ paths, and a URL never gets a drive letter of its own.
    if (full.size() < 3 || full[1] != L':' || full[2] != L'\\' || full.find(L':', 2) != std::wstring::npos) {
        return {};
    }
    return L"\\\\?\\" + full;
}

Expected<OpenFile> OpenDiskFile(const std::wstring& path) {
    const std::wstring disk = DiskFilePath(path);
    if (disk.empty()) {
        return Failure::Of(ErrorNumber::FileNotFound);
    }
    OpenFile file;
    file.handle =
        UniqueHandle(CreateFileW(disk.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.handle) {
        return Failure::Of(ErrorNumber::FileNotFound);
    }
    if (GetFileType(file.handle.get()) != FILE_TYPE_DISK) {
        return Failure::Of(ErrorNumber::FileNotFound);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.handle.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Failure::Of(ErrorNumber::FileNotFound);
    }
    file.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (file.size == 0 || file.size > kMaxPictureFileBytes) {
        return Failure::Of(ErrorNumber::InvalidPicture);
    }
    return file;
}

} // namespace velmorant
