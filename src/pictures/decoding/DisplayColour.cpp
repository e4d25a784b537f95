/*
 * Finds the colour profile file Windows names for a monitor, reads it whole and builds a
 * conversion target from it. Control runs from monitor to path, from path to bytes and from bytes
 * to target; a missing path or a failed read ends in the default sRGB object instead of an error.
 * The profile's bytes stay beside the target because two displays are compared by them.
 */
#include "pictures/decoding/DisplayColour.h"

#include "pictures/colour/DisplayProfile.h"
#include "pictures/colour/EmbeddedProfile.h"
#include "pictures/decoding/DiskFile.h"
#include "platform/Handles.h"

#include <new>

namespace velmorant {

DisplayColour::DisplayColour() : target_(DisplayTarget::Srgb()) {}

// profile_ is declared before target_, so it already holds the moved bytes when the target is
// built from it; the members must keep that order.
DisplayColour::DisplayColour(std::vector<std::uint8_t> profile)
    : profile_(std::move(profile)), target_(DisplayTarget::For(ReadDisplayProfile(profile_.data(), profile_.size()))) {
    // Without the bytes, two differing profiles that both amount to sRGB compare equal in SameAs.
    if (target_->IsSrgb()) {
        profile_.clear();
    }
}

std::wstring MonitorProfilePath(HMONITOR monitor) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info)) {
        return {};
    }
    UniqueMemoryDc dc(CreateDCW(L"DISPLAY", info.szDevice, nullptr, nullptr));
    if (!dc) {
        return {};
    }
    std::wstring path(MAX_PATH, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!GetICMProfileW(dc.get(), &size, path.data())) {
        // A longer name: the size it needs has been given.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size <= path.size() || size > 32768) {
            return {};
        }
        path.assign(size, L'\0');
        if (!GetICMProfileW(dc.get(), &size, path.data())) {
            return {};
        }
    }
    // The buffer may be longer than the name, so it is cut at the first null.
    path.resize(wcsnlen(path.c_str(), path.size()));
    return path;
}

DisplayColour DisplayColour::OfProfileFile(const std::wstring& path) {
    try {
        auto file = OpenDiskFile(path);
        if (!file || file->size > kMaxProfileBytes) {
            return DisplayColour();
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->size));
        DWORD read = 0;
        if (!ReadFile(file->handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
            read != bytes.size()) {
            return DisplayColour();
        }
        return DisplayColour(std::move(bytes));
    } catch (const std::bad_alloc&) {
        return DisplayColour();
    }
}

DisplayColour DisplayColour::OfMonitor(HMONITOR monitor) {
    const std::wstring path = MonitorProfilePath(monitor);
    return path.empty() ? DisplayColour() : OfProfileFile(path);
}

} // namespace velmorant
