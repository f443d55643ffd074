/*
 * Looks up a privilege's LUID by name, enables it in the current process token, and asks Windows
 * to reboot; the LUID passes between these calls packed into one int64_t.
 */
#include "platform/privileges.h"
#include "platform/win32/windows_api.h"

namespace tav::platform {

// Packs HighPart into the upper 32 bits and LowPart into the lower, so HighPart 0 and LowPart 19
// give 19; EnablePrivilege splits it back the same way.
bool LookupPrivilege(std::string_view name, int64_t* luid, int32_t* error) {
  LUID value;
  if (!win32::Check(::LookupPrivilegeValueW(nullptr, win32::Wide(name).c_str(), &value), error))
    return false;
  *luid = (static_cast<int64_t>(value.HighPart) << 32) | value.LowPart;
  return true;
}

bool EnablePrivilege(int64_t luid, uint32_t* previous_count, int32_t* error) {
  HANDLE raw = nullptr;
  if (!win32::Check(
          ::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw),
          error))
    return false;
  win32::ScopedHandle token(raw);
  TOKEN_PRIVILEGES wanted{};
  wanted.PrivilegeCount = 1;
  wanted.Privileges[0].Luid.LowPart = static_cast<DWORD>(luid);
  wanted.Privileges[0].Luid.HighPart = static_cast<LONG>(luid >> 32);
  wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  TOKEN_PRIVILEGES previous{};
  DWORD size = sizeof previous;
  if (!win32::Check(
          ::AdjustTokenPrivileges(token.get(), FALSE, &wanted, sizeof previous, &previous, &size),
          error))
    return false;
  *previous_count = previous.PrivilegeCount;
  // AdjustTokenPrivileges succeeds even when the token lacks the privilege, setting
  // ERROR_NOT_ALL_ASSIGNED, so the last error is passed on after success; previous_count is 0 when
  // no privilege changed state.
  win32::SetError(error, win32::LastError());
  return true;
}

bool RequestReboot(uint32_t reason, int32_t* error) {
  // ExitWindowsEx fails unless the shutdown privilege is enabled in the token, which
  // EnablePrivilege can do first.
  return win32::Check(::ExitWindowsEx(EWX_REBOOT, reason), error);
}

}  // namespace tav::platform
