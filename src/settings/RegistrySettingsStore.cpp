#include "settings/RegistrySettingsStore.h"

#include "platform/DecimalText.h"
#include "platform/Handles.h"

#include <vector>

namespace velmorant {

namespace {
Failure StoreFailure(LSTATUS code) {
    UniqueLocalMemory<wchar_t> text;
    {
        wchar_t* buffer = nullptr;
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
        // text takes over the buffer FormatMessageW allocated; when that call fails, buffer is
        // still null and the fixed text below is used.
        text.reset(buffer);
    }
    std::wstring description = text ? text.get() : L"Registry access failed";
    while (!description.empty() && (description.back() == L'\n' || description.back() == L'\r')) {
        description.pop_back();
    }
    return Failure::FromWin32(static_cast<std::uint32_t>(code), description);
}

// Text from a REG_SZ-like buffer, which need not end in a NUL.
std::wstring TextOf(const std::vector<BYTE>& data) {
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    // Cutting at the first NUL drops the terminator, and of a REG_MULTI_SZ holding a, NUL, b it
    // leaves a.
    if (const auto nul = text.find(L'\0'); nul != std::wstring::npos) {
        text.resize(nul);
    }
    return text;
}

// Asks for the size, then expands; if either call fails or the result has outgrown the buffer in
// between, the text comes back unexpanded.
std::wstring Expanded(const std::wstring& text) {
    const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (needed == 0) {
        return text;
    }
    std::wstring out(needed, L'\0');
    const DWORD written = ExpandEnvironmentStringsW(text.c_str(), out.data(), needed);
    if (written == 0 || written > needed) {
        return text;
    }
    // written counts the terminating NUL: for abc it is 4, cut back to 3 characters.
    out.resize(written - 1);
    return out;
}
} // namespace

RegistrySettingsStore::RegistrySettingsStore(HKEY root, std::wstring base) : root_(root), base_(std::move(base)) {}

std::wstring RegistrySettingsStore::KeyPath(std::wstring_view section) const {
    std::wstring path = base_;
    path += L'\\';
    path += kApplication;
    path += L'\\';
    path += section;
    return path;
}

LSTATUS RegistrySettingsStore::ReadValue(std::wstring_view section, const std::wstring& name, DWORD& type,
                                         std::vector<BYTE>& data) {
    // The section's key stays open for the reads after (a slot is read at every tick); a key
    // deleted since, and perhaps made anew, is opened again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto open = openSections_.find(section);
        if (open == openSections_.end()) {
            UniqueKey sectionKey;
            const LSTATUS rc = RegOpenKeyExW(root_, KeyPath(section).c_str(), 0, KEY_QUERY_VALUE, OutParam(sectionKey));
            if (rc != ERROR_SUCCESS) {
                return rc;
            }
            open = openSections_.emplace(std::wstring(section), std::move(sectionKey)).first;
        }
        for (;;) {
            DWORD size = static_cast<DWORD>(data.size());
            const LSTATUS rc = RegQueryValueExW(open->second.get(), name.c_str(), nullptr, &type, data.data(), &size);
            if (rc == ERROR_MORE_DATA) {
                data.resize(size + sizeof(wchar_t));
                continue;
            }
            if (rc == ERROR_KEY_DELETED) {
                openSections_.erase(open);
                break;
            }
            if (rc == ERROR_SUCCESS) {
                data.resize(size);
            }
            return rc;
        }
    }
    return ERROR_KEY_DELETED;
}

Expected<std::wstring> RegistrySettingsStore::GetSetting(std::wstring_view section, std::wstring_view key,
                                                         std::wstring_view defaultText) {
    const std::wstring name(key);
    std::vector<BYTE> data(256);
    DWORD type = 0;
    const LSTATUS rc = ReadValue(section, name, type, data);
    if (rc == ERROR_FILE_NOT_FOUND) {
        return std::wstring(defaultText);
    }
    if (rc != ERROR_SUCCESS) {
        return StoreFailure(rc);
    }

    switch (type) {
    case REG_SZ:
    case REG_MULTI_SZ:
        return TextOf(data);
    case REG_EXPAND_SZ:
        return Expanded(TextOf(data));
    case REG_DWORD:
        if (data.size() >= sizeof(DWORD)) {
            DWORD v = 0;
            memcpy(&v, data.data(), sizeof(v));
            return UnsignedDecimalText(v);
        }
        break;
    case REG_QWORD:
        if (data.size() >= sizeof(ULONGLONG)) {
            ULONGLONG v = 0;
            memcpy(&v, data.data(), sizeof(v));
            return UnsignedDecimalText(v);
        }
        break;
    default:
        break;
    }
    return std::wstring(defaultText);
}

Status RegistrySettingsStore::SaveSetting(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    UniqueKey sectionKey;
    LSTATUS rc = RegCreateKeyExW(root_, KeyPath(section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                 nullptr, OutParam(sectionKey), nullptr);
    if (rc != ERROR_SUCCESS) {
        return StoreFailure(rc);
    }
    const std::wstring name(key);
    const std::wstring text(value);
    rc = RegSetValueExW(sectionKey.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1) * DWORD{sizeof(wchar_t)});
    if (rc != ERROR_SUCCESS) {
        return StoreFailure(rc);
    }
    return Ok();
}

} // namespace velmorant
