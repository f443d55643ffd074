// The "process pending messages" step of the backup pages' loops in the
// window: the wx event loop handles what is waiting (paints, the clock's
// timer, a click on Cancel, the dispatcher's calls) and returns at once. A
// step started from inside another (the clock's tick processes messages
// too) does nothing. The pages ignore their own input while the window is
// busy, so no click starts a second run.
#pragma once

#include <cstdint>

#include "core/process_messages.h"

namespace tav {

ProcessMessagesHook WxPendingMessagesHook();

// A fixed wait of the runs that keeps the window served: the event loop
// runs until the time is up.
void WaitServingWindow(uint32_t milliseconds);

}  // namespace tav
