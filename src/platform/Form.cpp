#include "platform/Form.h"

#include "platform/Application.h"
#include "platform/Handles.h"

#include <string>

namespace velmorant {

void Form::Unload() {
    if (hwnd()) {
        DestroyWindow(hwnd());
    }
}

Status Form::CreateForm(const FormClass& windowClass, const FormPlace& place, bool wantsDialogKeys,
                        const wchar_t* what) {
    if (!RegisterWindowClass(windowClass.name, 0, windowClass.background, windowClass.icon, windowClass.smallIcon,
                             windowClass.cursor)) {
        return Failure::FromWin32(GetLastError(), L"The " + std::wstring(what) + L" class could not be registered");
    }
    wantsDialogKeys_ = wantsDialogKeys;
    const RECT& r = place.outer;
    if (!CreateBound(place.exStyle, windowClass.name, place.title, place.style, r.left, r.top, r.right - r.left,
                     r.bottom - r.top, nullptr, nullptr)) {
        return Failure::FromWin32(GetLastError(), L"The " + std::wstring(what) + L" could not be created");
    }
    Application::FormCreated(hwnd());
    return Ok();
}

void Form::OnPaint() {
    PaintDc paint(hwnd());
    RECT client{};
    GetClientRect(hwnd(), &client);
    UniqueMemoryDc memory(CreateCompatibleDC(paint.get()));
    UniqueBitmap buffer(CreateCompatibleBitmap(paint.get(), client.right, client.bottom));
    if (!memory || !buffer) {
        PaintForm(paint.get());
        return;
    }
    SelectedObject selected(memory.get(), buffer.get());
    PaintForm(memory.get());
    const RECT& dirty = paint.dirty();
    BitBlt(paint.get(), dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, memory.get(),
           dirty.left, dirty.top, SRCCOPY);
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        Application::FormLoaded(hwnd(), wantsDialogKeys_);
    }
    if (message == Application::ReportMessage()) {
        StopForReport();
        return 0;
    }
    if (backBuffered_) {
        switch (message) {
        case WM_ERASEBKGND:
            return 1; // PaintForm covers everything
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_PRINTCLIENT:
            PaintForm(reinterpret_cast<HDC>(wParam));
            return 0;
        default:
            break;
        }
    }
    const LRESULT result = FormMessage(message, wParam, lParam);
    // A window whose making failed before WM_CREATE gets only WM_NCDESTROY.
    if (message == WM_DESTROY || message == WM_NCDESTROY) {
        Application::FormUnloaded(hwnd());
    }
    return result;
}

} // namespace velmorant
