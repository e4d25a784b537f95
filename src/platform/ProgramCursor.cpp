/*
 * Keeps one cursor object for the process and, behind it, one replaceable ShowCursor function that
 * hiding and restoring end in.
 */
#include "platform/ProgramCursor.h"

#include <windows.h>

#include <utility>

namespace velmorant {
namespace {

MouseCursor::ShowCursorFunction& CurrentShowCursor() {
    static MouseCursor::ShowCursorFunction showCursor = [](bool show) { return ShowCursor(show ? TRUE : FALSE); };
    return showCursor;
}

} // namespace

MouseCursor& ProgramCursor() {
    // The function is looked up on each call, so a replacement made after the cursor was built
    // still takes effect.
    static MouseCursor cursor([](bool show) { return CurrentShowCursor()(show); });
    return cursor;
}

void HideProgramCursor() {
    ProgramCursor().Hide();
}
void RestoreProgramCursor() {
    ProgramCursor().Restore();
}

ProgramShowCursorScope::ProgramShowCursorScope(MouseCursor::ShowCursorFunction showCursor)
    : previous_(std::exchange(CurrentShowCursor(), std::move(showCursor))) {}

ProgramShowCursorScope::~ProgramShowCursorScope() {
    CurrentShowCursor() = std::move(previous_);
}

} // namespace velmorant
