#pragma once
// The one way out of the process: the end of the event loop, a second copy ending at once and the
// report of an unhandled error all end here. Before the ordinary exit it asks the exit guard
// whether work is in flight that the library teardown would wait on: a worker thread that has not
// ended (reading a file's stamp, decoding, freeing a picture, leaving its COM apartment) may hold
// the decoder's, the file system's or the heap's locks. Then the process ends here and now instead.

#include <windows.h>

namespace velmorant {

// True while ending must not wait for the teardown. The process sets one at its start.
using ExitGuard = bool (*)();
void SetExitGuard(ExitGuard guard);

// Ends the process with this exit code: TerminateProcess while the guard says so, ExitProcess
// otherwise. Never returns.
[[noreturn]] void EndProcess(UINT exitCode);

} // namespace velmorant
