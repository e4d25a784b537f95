#include "win32/fixtures/Win32TestSupport.h"
#include "settings/PictureSlot.h"
#include "settings/RegistrySettingsStore.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

using namespace velmorant::testing;

class RegistryStore : public ::testing::Test {
protected:
    // Deleting before as well as after keeps values left by a broken-off run out of the first
    // test.
    void SetUp() override { DeleteProgramSettings(); }
    void TearDown() override { DeleteProgramSettings(); }
    RegistrySettingsStore store;
};

TEST_F(RegistryStore, MissingApplicationSectionOrKeyReturnsTheDefault) {
    auto missing = store.GetSetting(kSpeedSection, kSpeedKey, L"fallback");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(*missing, L"fallback");

    ASSERT_TRUE(store.SaveSetting(kSpeedSection, L"Other", L"x").has_value());
    EXPECT_EQ(*store.GetSetting(kSpeedSection, kSpeedKey, L"fallback"), L"fallback");
    EXPECT_EQ(*store.GetSetting(kPicturePathSection, L"PictureOne", L"d"), L"d");
    // Reading changes nothing: the key is still missing.
    EXPECT_FALSE(ReadRegistryValue(std::wstring(kSpeedSection), std::wstring(kSpeedKey)).exists);
}

TEST_F(RegistryStore, PresentAndEmptyReadsEmptyNotTheDefault) {
    ASSERT_TRUE(store.SaveSetting(kPicturePathSection, L"PictureSeven", L"").has_value());
    const RegistryValue raw = ReadRegistryValue(std::wstring(kPicturePathSection), L"PictureSeven");
    EXPECT_TRUE(raw.exists) << "saving the empty text keeps the key";
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(*store.GetSetting(kPicturePathSection, L"PictureSeven", L"default"), L"");
}

TEST_F(RegistryStore, SavesRegSzAtTheClassicSettingsLocation) {
    ASSERT_TRUE(store.SaveSetting(kSpeedSection, kSpeedKey, L"2500").has_value());
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\VB and VBA Program Settings\\Velmorant\\ImageSpeed", 0,
                            KEY_QUERY_VALUE, &k),
              ERROR_SUCCESS);
    wchar_t data[32] = {};
    DWORD size = sizeof(data);
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(k, L"Speed", nullptr, &type, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(data, L"2500");
    EXPECT_EQ(size, 5 * sizeof(wchar_t)) << "stored with its terminating NUL";
}

TEST_F(RegistryStore, RoundTripsTextsAndReplacesEarlierValues) {
    const std::wstring paths[] = {
        L"C:\\pictures\\a.bmp",
        L"C:\\\x0444\x043E\x0442\x043E\\\x65E5\x672C\x8A9E.jpg", // Cyrillic and Japanese
        L"C:\\" + std::wstring(400, L'x') + L"\\long.gif",       // longer than MAX_PATH
    };
    for (const auto& path : paths) {
        ASSERT_TRUE(store.SaveSetting(kPicturePathSection, L"PictureTwo", path).has_value());
        EXPECT_EQ(*store.GetSetting(kPicturePathSection, L"PictureTwo", L""), path);
    }
}

TEST_F(RegistryStore, EveryKeyIsTheSlotWordNeverDigits) {
    for (const PictureSlot& slot : kPictureSlots) {
        ASSERT_TRUE(store.SaveSetting(kPicturePathSection, slot.key, slot.caption).has_value());
    }
    EXPECT_EQ(ReadRegistryValue(std::wstring(kPicturePathSection), L"PictureSeventeen").text, L"17");
    EXPECT_FALSE(ReadRegistryValue(std::wstring(kPicturePathSection), L"Picture17").exists);
    EXPECT_FALSE(ReadRegistryValue(std::wstring(kPicturePathSection), L"Picture1").exists);
}

// What a value typed in by hand with another type reads as.
TEST_F(RegistryStore, OtherValueTypesReadAsAUserWouldExpect) {
    const DWORD dword = 2500;
    WriteRegistryValue(std::wstring(kSpeedSection), L"Dword", REG_DWORD, &dword, sizeof(dword));
    EXPECT_EQ(*store.GetSetting(kSpeedSection, L"Dword", L"d"), L"2500");

    const DWORD big = 0xFFFFFFFF;
    WriteRegistryValue(std::wstring(kSpeedSection), L"BigDword", REG_DWORD, &big, sizeof(big));
    EXPECT_EQ(*store.GetSetting(kSpeedSection, L"BigDword", L"d"), L"4294967295");

    const ULONGLONG qword = 7000;
    WriteRegistryValue(std::wstring(kSpeedSection), L"Qword", REG_QWORD, &qword, sizeof(qword));
    EXPECT_EQ(*store.GetSetting(kSpeedSection, L"Qword", L"d"), L"7000");

    SetEnvironmentVariableW(L"VELMORANT_TEST_DIR", L"C:\\pics");
    const std::wstring expand = L"%VELMORANT_TEST_DIR%\\a.bmp";
    WriteRegistryValue(std::wstring(kPicturePathSection), L"PictureOne", REG_EXPAND_SZ, expand.c_str(),
                       static_cast<DWORD>((expand.size() + 1) * sizeof(wchar_t)));
    EXPECT_EQ(*store.GetSetting(kPicturePathSection, L"PictureOne", L""), L"C:\\pics\\a.bmp");

    const wchar_t multi[] = L"first\0second\0";
    WriteRegistryValue(std::wstring(kPicturePathSection), L"PictureTwo", REG_MULTI_SZ, multi, sizeof(multi));
    EXPECT_EQ(*store.GetSetting(kPicturePathSection, L"PictureTwo", L""), L"first");

    const BYTE binary[] = {1, 2, 3};
    WriteRegistryValue(std::wstring(kPicturePathSection), L"PictureThree", REG_BINARY, binary, sizeof(binary));
    EXPECT_EQ(*store.GetSetting(kPicturePathSection, L"PictureThree", L"default"), L"default");
}

TEST_F(RegistryStore, TextWithoutTerminatingNulReadsWhole) {
    const wchar_t raw[] = {L'8', L'0', L'0'};
    WriteRegistryValue(std::wstring(kSpeedSection), std::wstring(kSpeedKey), REG_SZ, raw, sizeof(raw));
    EXPECT_EQ(*store.GetSetting(kSpeedSection, kSpeedKey, L""), L"800");
}

TEST_F(RegistryStore, LongValuesReadCompletely) {
    const std::wstring longText(5000, L'p');
    ASSERT_TRUE(store.SaveSetting(kPicturePathSection, L"PictureTen", longText).has_value());
    EXPECT_EQ(*store.GetSetting(kPicturePathSection, L"PictureTen", L""), longText);
}

// Its key kept open between reads, the store still reads every value as the registry has it then:
// written by another program, deleted with its whole section, made anew.
TEST_F(RegistryStore, EveryReadReadsTheValueAsItIsThenAlsoAfterItsSectionWasDeletedAndMadeAnew) {
    const std::wstring section(kPicturePathSection);
    ASSERT_TRUE(store.SaveSetting(kPicturePathSection, L"PictureOne", L"a").has_value());
    EXPECT_EQ(*store.GetSetting(kPicturePathSection, L"PictureOne", L"-"), L"a");
    WriteRegistryString(section, L"PictureOne", L"b");
    EXPECT_EQ(*store.GetSetting(kPicturePathSection, L"PictureOne", L"-"), L"b");
    DeleteProgramSettings();
    auto gone = store.GetSetting(kPicturePathSection, L"PictureOne", L"-");
    ASSERT_TRUE(gone.has_value()) << "a deleted section reads as missing";
    EXPECT_EQ(*gone, L"-");
    WriteRegistryString(section, L"PictureOne", L"c");
    auto anew = store.GetSetting(kPicturePathSection, L"PictureOne", L"-");
    ASSERT_TRUE(anew.has_value());
    EXPECT_EQ(*anew, L"c");
    // Deleted while the store held it open, and made anew before the next read.
    DeleteProgramSettings();
    WriteRegistryString(section, L"PictureOne", L"d");
    auto again = store.GetSetting(kPicturePathSection, L"PictureOne", L"-");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, L"d");
}

TEST(RegistryStoreFailure, FailedOperationsReportAFailureNotTheDefault) {
    // A root that is no open key makes every operation fail.
    RegistrySettingsStore broken(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234)));
    auto read = broken.GetSetting(kSpeedSection, kSpeedKey, L"default");
    EXPECT_FALSE(read.has_value());
    EXPECT_FALSE(broken.SaveSetting(kSpeedSection, kSpeedKey, L"1").has_value());
}

} // namespace
} // namespace velmorant
