// The "process pending messages" step of the main thread's long loops (the
// backup and restore runs, the system file index, the deletion of a folder
// tree): the loops run on the main thread and call it per row, per folder
// entry and per file, so that the window stays painted and its Cancel
// button and clock run in between. Whoever runs the loop passes the step:
// the window one that runs its event loop, the command line one that
// serves the main thread's dispatcher, a test its own.
#pragma once

#include <functional>

namespace tav {

using ProcessMessagesHook = std::function<void()>;

// Runs the main thread's queued calls (MainThread::ProcessPending) without
// waiting.
ProcessMessagesHook DispatcherMessagesHook();

}  // namespace tav
