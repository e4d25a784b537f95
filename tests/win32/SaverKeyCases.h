#pragma once
// The keys that end the saver, as the system delivers them: every key, modifiers alone included.

#include <windows.h>

namespace velmorant::testing {

struct KeyCase {
    UINT message;
    WPARAM key;
    const char* name;
};

inline constexpr KeyCase kKeysThatEndTheSaver[] = {
    {WM_KEYDOWN, 'A', "letter"},          {WM_KEYDOWN, VK_SPACE, "space"},       {WM_KEYDOWN, VK_ESCAPE, "Esc"},
    {WM_KEYDOWN, VK_SHIFT, "lone Shift"}, {WM_KEYDOWN, VK_CONTROL, "lone Ctrl"}, {WM_KEYDOWN, VK_LWIN, "Windows key"},
    {WM_SYSKEYDOWN, VK_MENU, "lone Alt"}, {WM_SYSKEYDOWN, VK_F10, "F10"},        {WM_SYSKEYDOWN, 'X', "Alt+X"},
    {WM_SYSKEYDOWN, VK_F4, "Alt+F4"},
};

// The lParam of such a message: Alt-combinations arrive as system keys with the context bit set.
inline LPARAM KeyLParam(const KeyCase& c) {
    return c.message == WM_SYSKEYDOWN ? (1 | (1 << 29)) : 1;
}

} // namespace velmorant::testing
