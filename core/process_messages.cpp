/*
 * Builds the dispatcher hook; each call of the returned function serves the main thread's queue
 * once, with a zero wait.
 */
#include "core/process_messages.h"

#include "core/main_thread.h"

namespace tav {

ProcessMessagesHook DispatcherMessagesHook() {
  return [] { MainThread::ProcessPending(0); };
}

}  // namespace tav
