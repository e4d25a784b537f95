#pragma once
// The registry store as a test sees it: every read's key and every write ("key=value") is
// recorded in order, and a test can make the calls it picks fail.

#include "platform/Failure.h"
#include "settings/RegistrySettingsStore.h"
#include "settings/SettingsStore.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::testing {

class ObservedStore final : public SettingsStore {
public:
    // The failure a call returns instead of reaching the registry, or none.
    using FailureRule = std::function<std::optional<Failure>(std::wstring_view section, std::wstring_view key)>;
    FailureRule failGet;
    FailureRule failSave;
    std::vector<std::wstring> reads;
    std::vector<std::wstring> saves;

    int ReadCount() const { return static_cast<int>(reads.size()); }
    int WriteCount() const { return static_cast<int>(saves.size()); }

    Expected<std::wstring> GetSetting(std::wstring_view application, std::wstring_view section, std::wstring_view key,
                                      std::wstring_view defaultText) override {
        reads.emplace_back(key);
        if (failGet) {
            if (auto failure = failGet(section, key)) {
                return *failure;
            }
        }
        return registry_.GetSetting(application, section, key, defaultText);
    }
    Status SaveSetting(std::wstring_view application, std::wstring_view section, std::wstring_view key,
                       std::wstring_view value) override {
        saves.push_back(std::wstring(key) + L"=" + std::wstring(value));
        if (failSave) {
            if (auto failure = failSave(section, key)) {
                return *failure;
            }
        }
        return registry_.SaveSetting(application, section, key, value);
    }

private:
    RegistrySettingsStore registry_;
};

} // namespace velmorant::testing
