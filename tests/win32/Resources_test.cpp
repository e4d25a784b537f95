// The program file's own resources, read from the built velmorant.scr (VELMORANT_SCR, set by the
// test run) or, without it, from this test program, which carries the same resources.

#include "platform/Handles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace velmorant {
namespace {

struct ModuleAsData {
    HMODULE module = nullptr;
    bool owned = false;
    ModuleAsData() {
        wchar_t path[MAX_PATH] = {};
        if (GetEnvironmentVariableW(L"VELMORANT_SCR", path, MAX_PATH) > 0) {
            // The environment holds a Unix path; Wine maps it through its Z: drive.
            std::wstring p = std::wstring(L"Z:") + path;
            for (auto& c : p) {
                c = c == L'/' ? L'\\' : c;
            }
            module = LoadLibraryExW(p.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
            owned = module != nullptr;
            // Named but not there: the checks must not quietly read this test program instead.
            if (!module) {
                ADD_FAILURE() << "VELMORANT_SCR names a file that does not load: " << std::string(p.begin(), p.end())
                              << " (error " << GetLastError() << ")";
            }
            return;
        }
        if (!module) {
            module = GetModuleHandleW(nullptr);
        }
    }
    ~ModuleAsData() {
        if (owned) {
            FreeLibrary(module);
        }
    }
    std::string Manifest() const {
        HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
        if (!r) {
            return {};
        }
        HGLOBAL g = LoadResource(module, r);
        return std::string(static_cast<const char*>(LockResource(g)), SizeofResource(module, r));
    }
};

TEST(Resources, StringOneIsTheNameTheScreenSaverListShows) {
    ModuleAsData m;
    wchar_t text[64] = {};
    ASSERT_GT(LoadStringW(m.module, 1, text, 64), 0);
    EXPECT_STREQ(text, L"Lorrimane");
}

TEST(Resources, ManifestAsksForCommonControlsSixPerMonitorDpiAndNoElevation) {
    const std::string manifest = ModuleAsData().Manifest();
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("PerMonitorV2, PerMonitor"), std::string::npos);
    EXPECT_NE(manifest.find("true/pm"), std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
}

TEST(Resources, VersionResourceNamesTheProgramFile) {
    ModuleAsData m;
    HRSRC r = FindResourceW(m.module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16)); // RT_VERSION
    ASSERT_NE(r, nullptr);
    HGLOBAL g = LoadResource(m.module, r);
    const auto* data = static_cast<const wchar_t*>(LockResource(g));
    const std::wstring block(data, SizeofResource(m.module, r) / sizeof(wchar_t));
    EXPECT_NE(block.find(L"velmorant.scr"), std::wstring::npos);
    EXPECT_NE(block.find(L"Lorrimane"), std::wstring::npos);
}

// The manifest takes effect: the comctl32 in use is the side-by-side common controls 6. (Wine's
// copy reports version 5 from DllGetVersion, so the test looks at where it was loaded from.)
TEST(Resources, CommonControlsSixAreActive) {
    HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(comctl, path, MAX_PATH);
    std::wstring lower(path);
    CharLowerW(lower.data());
    EXPECT_NE(lower.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."), std::wstring::npos) << lower;
}

} // namespace
} // namespace velmorant
