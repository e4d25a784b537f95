// Entry point of the Win32 tests: the same toolkit start-up as the program (COM, common controls).

#include "platform/Handles.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

int wmain(int argc, wchar_t** argv) {
    velmorant::ComApartment com;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
