/*
 * Routes both free functions to one MouseCursor, built on first use, so hiding and restoring share
 * its state.
 */
#include "startup/ProgramCursor.h"

#include <windows.h>

namespace velmorant {

MouseCursor& ProgramCursor() {
    static MouseCursor cursor([](bool show) { return ShowCursor(show ? TRUE : FALSE); });
    return cursor;
}

void HideMouseCursor() { ProgramCursor().HideMouseCursor(); }
void RestoreMouseCursor() { ProgramCursor().RestoreMouseCursor(); }

} // namespace velmorant
