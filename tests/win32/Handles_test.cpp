// The owning wrappers hand out out-parameter slots and release what they hold exactly once.
#include "platform/Handles.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

constexpr const wchar_t* kScratchKey = L"Software\\Velmorant Tests\\Handles";

// The subkey count is not used; the query is a probe, since it succeeds on a live key handle and
// fails on a closed one.
bool KeyIsOpen(HKEY key) {
    DWORD subkeys = 0;
    return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS;
}

TEST(Handles, OutParamPutsTheWrittenHandleIntoItsOwner) {
    UniqueKey key;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, kScratchKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, OutParam(key), nullptr),
        ERROR_SUCCESS);
    ASSERT_TRUE(key);
    EXPECT_TRUE(KeyIsOpen(key.get()));

    // Filling it again releases the key it held first.
    UniqueKey second;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kScratchKey, 0, KEY_READ, OutParam(second)), ERROR_SUCCESS);
    // A bare copy of the value, which owns nothing, so the closed key can still be asked about
    // after its owner has moved on.
    const HKEY first = second.get();
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kScratchKey, 0, KEY_READ, OutParam(second)), ERROR_SUCCESS);
    EXPECT_NE(second.get(), first);
    EXPECT_FALSE(KeyIsOpen(first));
    EXPECT_TRUE(KeyIsOpen(second.get()));

    // Gives back this handle before the delete. The one in second is still open, so Windows marks
    // the key as deleted and removes it when that handle closes too.
    key.reset();
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, kScratchKey), ERROR_SUCCESS);
}

TEST(Handles, OutParamLeavesTheOwnerEmptyWhenTheCallFails) {
    UniqueKey key;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, kScratchKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, OutParam(key), nullptr),
        ERROR_SUCCESS);
    const HKEY held = key.get();
    // The owner goes in full and the call fails, so the key it held must be closed although no new
    // one replaces it.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Velmorant Tests\\No such key", 0, KEY_READ, OutParam(key)),
              ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key);
    EXPECT_FALSE(KeyIsOpen(held));
    RegDeleteKeyW(HKEY_CURRENT_USER, kScratchKey);
}

TEST(Handles, AModuleIsFreedWithItsOwner) {
    // A system library that nothing else of the program loads.
    constexpr const wchar_t* kLibrary = L"dciman32.dll";
    // Must hold at the start, or the last check would see a load made by somebody else.
    ASSERT_EQ(GetModuleHandleW(kLibrary), nullptr);
    {
        const UniqueModule module(LoadLibraryExW(kLibrary, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
        ASSERT_TRUE(module);
        // GetModuleHandleW adds no reference, so asking does not keep the library loaded past the
        // block.
        EXPECT_EQ(GetModuleHandleW(kLibrary), module.get());
    }
    EXPECT_EQ(GetModuleHandleW(kLibrary), nullptr);
}

} // namespace
} // namespace velmorant
