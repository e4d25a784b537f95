#pragma once
// The pixel density a window is drawn at. The program is per-monitor DPI aware (see the manifest);
// on systems older than Windows 10 the functions fall back to the system's density.

#include <windows.h>

namespace velmorant {

int DpiForWindow(HWND hwnd);
int DpiForPoint(POINT screenPoint);
int SystemDpi();
// The outer rectangle for a client rectangle, at the given density.
RECT WindowRectForClient(RECT client, DWORD style, DWORD exStyle, int dpi);
// The window system's message font (the default dialog font of current Windows) for a density.
LOGFONTW DefaultDialogFont(int dpi);

} // namespace velmorant
