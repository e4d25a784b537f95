#pragma once
// The settings store in the per-user registry, where the classic per-user settings functions of
// Windows programs keep theirs, one REG_SZ value per key under
//   HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Velmorant\<section>
//
// Reading other value types: REG_EXPAND_SZ reads with its environment variables expanded,
// REG_DWORD and REG_QWORD read as their unsigned decimal text (what regedit shows), REG_MULTI_SZ
// as its first string. Any other type reads as if the key were missing. A section's key, once
// read, stays open for later reads (each of which still reads the value as it is then).

#include "settings/SettingsStore.h"

#include "platform/Handles.h"

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velmorant {

inline constexpr const wchar_t* kSettingsRoot = L"Software\\VB and VBA Program Settings";

class RegistrySettingsStore final : public SettingsStore {
public:
    explicit RegistrySettingsStore(HKEY root = HKEY_CURRENT_USER, std::wstring base = kSettingsRoot);

    Expected<std::wstring> GetSetting(std::wstring_view section, std::wstring_view key,
                                      std::wstring_view defaultText) override;
    Status SaveSetting(std::wstring_view section, std::wstring_view key, std::wstring_view value) override;

    std::wstring KeyPath(std::wstring_view section) const;

private:
    // The value's type and bytes, through the section's key kept open; ERROR_FILE_NOT_FOUND for a
    // missing section or value.
    LSTATUS ReadValue(std::wstring_view section, const std::wstring& name, DWORD& type, std::vector<BYTE>& data);

    HKEY root_;
    std::wstring base_;
    // The sections read so far, their keys open.
    std::map<std::wstring, UniqueKey, std::less<>> openSections_;
};

} // namespace velmorant
