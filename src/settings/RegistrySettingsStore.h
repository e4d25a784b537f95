#pragma once
// The settings store in the per-user registry, where the classic per-user settings functions of
// Windows programs keep theirs, one REG_SZ value per key under
//   HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Velmorant\<section>
//
// Reading other value types: REG_EXPAND_SZ reads with its environment variables expanded,
// REG_DWORD and REG_QWORD read as their unsigned decimal text (what regedit shows), REG_MULTI_SZ
// as its first string. Any other type reads as if the key were missing.

#include "settings/SettingsStore.h"

#include <windows.h>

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
    HKEY root_;
    std::wstring base_;
};

} // namespace velmorant
