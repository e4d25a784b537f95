#pragma once
// The process's one pair of cursor procedures, on the system's ShowCursor.

#include "startup/MouseCursor.h"

namespace velmorant {

MouseCursor& ProgramCursor();
void HideMouseCursor();
void RestoreMouseCursor();

} // namespace velmorant
