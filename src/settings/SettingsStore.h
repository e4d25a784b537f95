#pragma once
// The per-user store of the program's text settings (its application is kApplication, the only one
// it keeps) by section and key. A missing application, section or key is no failure: GetSetting
// returns the default passed. Portable interface; the
// registry implementation is RegistrySettingsStore.

#include "platform/Failure.h"

#include <string>
#include <string_view>

namespace velmorant {

inline constexpr std::wstring_view kApplication = L"Velmorant";
inline constexpr std::wstring_view kSpeedSection = L"ImageSpeed";
inline constexpr std::wstring_view kSpeedKey = L"Speed";
inline constexpr std::wstring_view kPicturePathSection = L"PicturePath";

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual Expected<std::wstring> GetSetting(std::wstring_view section, std::wstring_view key,
                                              std::wstring_view defaultText) = 0;
    // Stores the text, creating the application's key, section and key as needed. The empty text is stored
    // as an empty value; the key stays.
    virtual Status SaveSetting(std::wstring_view section, std::wstring_view key, std::wstring_view value) = 0;
};

} // namespace velmorant
