#pragma once
// The process's one pair of cursor procedures, on the system's ShowCursor.

#include "platform/MouseCursor.h"

namespace velmorant {

MouseCursor& ProgramCursor();
// The process's cursor, hidden and restored on the system's ShowCursor.
void HideProgramCursor();
void RestoreProgramCursor();

// Puts another ShowCursor under the process's cursor procedures while the object lives, so that a
// test can see counter values that would take tens of thousands of real calls to reach.
class ProgramShowCursorScope {
public:
    explicit ProgramShowCursorScope(MouseCursor::ShowCursorFunction showCursor);
    ~ProgramShowCursorScope();
    ProgramShowCursorScope(const ProgramShowCursorScope&) = delete;
    ProgramShowCursorScope& operator=(const ProgramShowCursorScope&) = delete;

private:
    MouseCursor::ShowCursorFunction previous_;
};

} // namespace velmorant
