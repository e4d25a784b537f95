#include "setup/ImageControl.h"

#include "platform/Handles.h"

namespace velmorant {

bool ImageControl::Create(HWND parent, int id, const RECT& place, bool bordered, bool visible) {
    // No background brush is registered, so Paint has to cover the client area itself.
    if (!RegisterWindowClass(kClassName, CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr,
                             LoadCursorW(nullptr, IDC_ARROW))) {
        return false;
    }
    // Being disabled, the window lets mouse input go to its parent.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_DISABLED;
    if (bordered) {
        style |= WS_BORDER;
    }
    if (visible) {
        style |= WS_VISIBLE;
    }
    return CreateBound(0, kClassName, L"", style, place.left, place.top, place.right - place.left,
                       place.bottom - place.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

void ImageControl::Paint(HDC dc) {
    RECT client{};
    GetClientRect(hwnd(), &client);
    if (picture_.IsEmpty()) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    picture_.Draw(dc, client);
}

} // namespace velmorant
