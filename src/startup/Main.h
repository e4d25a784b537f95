#pragma once
// The start-up procedure: the single-instance rule and the choice between saver and setup mode.
// It runs over StartupHost, which the Windows side implements, so that the order of its calls is
// tested without starting windows. Portable.

#include <string>

namespace velmorant {

class StartupHost {
public:
    virtual ~StartupHost() = default;
    virtual bool AnotherCopyRuns() = 0;
    virtual void EndProcessAtOnce() = 0;
    // Read afresh for every test of a switch.
    virtual std::wstring ArgumentText() = 0;
    virtual void HideMouseCursor() = 0;
    // Create the window if needed and show it, modeless and without owner; its load handler runs
    // inside. A failure leaves as an unhandled error.
    virtual void ShowScreenSaver() = 0;
    virtual void ShowSetup() = 0;
};

void Main(StartupHost& host);

} // namespace velmorant
