#pragma once
// The program's exit guard (ProcessEnd.h): the process ends here and now, without the library
// teardown of an ordinary exit, while a thread may still run that the teardown could pull
// libraries or locks from under: a picture worker's (PictureWorker::AnyWorkerRunning), or, once a
// file dialog has been shown, the shell's threads that can outlive it.

namespace velmorant {

bool ProgramExitGuard();

} // namespace velmorant
