// The process handle behind platform::Process, shared by the calls that
// start processes (CreateProcess, ShellExecuteEx, RunSetupCommand).
#pragma once

#include "platform/process.h"
#include "platform/win32/windows_api.h"

namespace tav::platform {

struct Process::Impl {
  win32::ScopedHandle handle;
  DWORD id = 0;
};

}  // namespace tav::platform
