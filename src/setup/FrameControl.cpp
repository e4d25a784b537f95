/*
 * Draws a captioned, etched box and relays messages of the controls inside it. Paint works from
 * two things the window holds: the font handed over by WM_SETFONT and the window text.
 * HandleMessage updates them and invalidates the window so that Paint runs again, and it passes a
 * fixed group of child messages up to the parent.
 */
#include "setup/FrameControl.h"

#include "platform/Dpi.h"
#include "platform/Handles.h"

#include <vector>

namespace velmorant {

bool FrameControl::Create(HWND parent, int id, const std::wstring& caption, const RECT& place) {
    if (!RegisterWindowClass(kClassName, CS_HREDRAW | CS_VREDRAW, GetSysColorBrush(COLOR_BTNFACE), nullptr, nullptr,
                             LoadCursorW(nullptr, IDC_ARROW))) {
        return false;
    }
    // WS_CLIPCHILDREN keeps the background fill in Paint off the controls standing in the frame.
    return CreateBound(WS_EX_CONTROLPARENT, kClassName, caption.c_str(),
                       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, place.left, place.top,
                       place.right - place.left, place.bottom - place.top, parent,
                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

void FrameControl::Paint(HDC dc) {
    RECT client{};
    GetClientRect(hwnd(), &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));

    // Selected before the measuring, since tm describes whichever font the DC holds.
    SelectedObject font(dc, font_);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // The box's top edge runs through the middle of the caption.
    RECT box = client;
    // A caption 15 pixels high puts the edge at 7.
    box.top = tm.tmHeight / 2;
    DrawEdge(dc, &box, EDGE_ETCHED, BF_RECT);

    const int length = GetWindowTextLengthW(hwnd());
    if (length <= 0) {
        return;
    }
    // One element more than the text, for the terminating null that GetWindowTextW counts in its
    // limit.
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
    GetWindowTextW(hwnd(), text.data(), length + 1);
    const int dpi = DpiForWindow(hwnd());
    RECT captionRect{MulDiv(6, dpi, 96), 0, client.right - MulDiv(6, dpi, 96), tm.tmHeight};
    // The opaque background wipes out the edge behind the caption, so the text has to be drawn
    // after DrawEdge.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd()) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    // A blank either side keeps the edge away from the letters.
    const std::wstring padded = L" " + std::wstring(text.data()) + L" ";
    DrawTextW(dc, padded.c_str(), static_cast<int>(padded.size()), &captionRect,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

LRESULT FrameControl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) {
            InvalidateRect(hwnd(), nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_SETTEXT: {
        // The default handling stores the new text first; Paint reads it back from the window.
        const LRESULT r = DefaultHandling(message, wParam, lParam);
        InvalidateRect(hwnd(), nullptr, TRUE);
        return r;
    }
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORDLG:
    case WM_DRAWITEM:
        if (HWND parent = GetParent(hwnd())) {
            // The parent's result goes back unchanged, because a colour request is answered with a
            // brush.
            return SendMessageW(parent, message, wParam, lParam);
        }
        return DefaultHandling(message, wParam, lParam);
    default:
        return PaintedWindow::HandleMessage(message, wParam, lParam);
    }
}

} // namespace velmorant
