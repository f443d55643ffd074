// The event handle behind a WaitableEvent, for the waits of process_win32.cpp.
#pragma once

#include "platform/waitable_event.h"
#include "platform/win32/windows_api.h"

namespace tav::platform {

struct WaitableEvent::Impl {
  win32::ScopedHandle handle{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

}  // namespace tav::platform
