// The end of the program, however main ends (a return, exit): what still
// runs is stopped in the order that keeps every object alive while it is
// used. The main thread stops serving calls, so that no worker waits for it;
// the stopping flag is set and every worker asked to stop; the workers are
// waited for (bounded); then the log gets its final flush and its thread
// ends. Only after that are the static objects destroyed.
//
// A worker that does not end within the bound would run on while the static
// objects are destroyed: the process then ends at once, without destroying
// them, with exit code 1 and an error line in the log.
#pragma once

namespace tav {

// Makes the end of the program run before the static objects that exist now
// are destroyed. The log's start and a worker's start call it; calling it
// again is harmless.
void ArmProgramEnd();

// The steps above, at once. When nothing runs it only joins the threads of
// workers that have ended; calling it again is harmless.
void EndProgram();

}  // namespace tav
