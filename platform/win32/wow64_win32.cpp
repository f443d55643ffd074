#include "platform/win32/windows_api.h"
#include "platform/wow64.h"

namespace tav::platform {

// The calls exist on 64-bit-capable systems only (XP 32-bit lacks them):
// without them there is nothing to redirect.
bool DisableWow64FsRedirection(void** old_value) {
  using Function = BOOL(WINAPI*)(PVOID*);
  static const Function disable =
      win32::SystemFunction<Function>(L"kernel32.dll", "Wow64DisableWow64FsRedirection");
  *old_value = nullptr;
  return disable ? disable(old_value) != 0 : true;
}

bool RevertWow64FsRedirection(void* old_value) {
  using Function = BOOL(WINAPI*)(PVOID);
  static const Function revert =
      win32::SystemFunction<Function>(L"kernel32.dll", "Wow64RevertWow64FsRedirection");
  return revert ? revert(old_value) != 0 : true;
}

}  // namespace tav::platform
