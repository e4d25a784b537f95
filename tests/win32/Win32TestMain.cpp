// Entry point of the Win32 tests: the same toolkit start-up as the program (COM, common controls).

#include "platform/Handles.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

int wmain(int argc, wchar_t** argv) {
    // A display density that a killed test left in the prefix is read by every program started
    // after it; removed here for the ones after this (a copy started for a density keeps it).
    if (GetEnvironmentVariableW(L"VELMORANT_DENSITY_CHILD", nullptr, 0) == 0) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels");
    }
    velmorant::ComApartment com;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
