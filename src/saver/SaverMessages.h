#pragma once
// The messages the saver window and its covers answer alike: every key ends the saver (neither the
// key nor the modifier state is examined), closing from outside ends it as a key press would, and
// another start of the screen saver while this one runs changes nothing.

#include <windows.h>

namespace velmorant {

enum class SaverMessage { Other, Key, Close, ScreenSave };

inline SaverMessage SaverMessageOf(UINT message, WPARAM wParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return SaverMessage::Key;
    case WM_CLOSE:
        return SaverMessage::Close;
    case WM_SYSCOMMAND:
        return (wParam & 0xFFF0) == SC_SCREENSAVE ? SaverMessage::ScreenSave : SaverMessage::Other;
    default:
        return SaverMessage::Other;
    }
}

} // namespace velmorant
