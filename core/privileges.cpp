/*
 * Enables token privileges by name, logging each failure under a fixed routine name, and asks
 * Windows to restart after enabling the shut-down privilege. Each path looks a privilege up to get
 * its LUID and then enables it; the debug set is walked in table order, and one entry's failure
 * does not stop the next.
 */
#include "core/privileges.h"

#include <cstdint>
#include <string>

#include "core/log_engine.h"
#include "core/system_facts.h"
#include "platform/privileges.h"
#include "platform/registry.h"
#include "platform/win_errors.h"

namespace tav {

namespace {

constexpr const char* kRoutine = "XSettings.GetDebugPrivilege";
// The reason the program has always given: planned maintenance.
constexpr uint32_t kRebootReason = 1;

struct WantedPrivilege {
  const char* name;
  const char* lookup_failure;
  const char* step;  // numbers the AdjustTokenPrivileges lines
};

// Each entry carries its own lookup message and step, so the log tells which of the three failed;
// step "2" logs "AdjustTokenPrivileges 2.1 fail" when enabling fails.
constexpr WantedPrivilege kDebugPrivileges[] = {
    {"SeDebugPrivilege", "LookupPrivilegeValue fail", "1"},
    {"SeIncreaseQuotaPrivilege", "LookupPrivilegeValue 2 fail", "2"},
    {"SeImpersonatePrivilege", "LookupPrivilegeValue 3 fail", "3"},
};

void EnableLogged(const WantedPrivilege& wanted) {
  int64_t luid = 0;
  int32_t error = 0;
  if (!platform::LookupPrivilege(wanted.name, &luid, &error)) {
    XLog::Error(kRoutine, wanted.lookup_failure, error);
    return;
  }
  uint32_t previous_count = 0;
  const std::string step = wanted.step;
  if (!platform::EnablePrivilege(luid, &previous_count, &error)) {
    XLog::Error(kRoutine, "AdjustTokenPrivileges " + step + ".1 fail", error);
  } else if (previous_count == 0) {
    XLog::Error(kRoutine, "AdjustTokenPrivileges " + step + ".2 fail", error);
  }
}

}  // namespace

void XSettings::GetDebugPrivilege() {
  for (const WantedPrivilege& wanted : kDebugPrivileges)
    EnableLogged(wanted);
}

bool XSettings::IsAdmin() {
  return IsAdministrator();
}

bool RebootSystem() {
  int64_t luid = 0;
  int32_t error = 0;
  if (!platform::LookupPrivilege("SeShutdownPrivilege", &luid, &error)) {
    XLog::Error("RebootSystem", "LookupPrivilegeValue fail", error);
    return false;
  }
  uint32_t previous_count = 0;
  // Its result is not checked; only the reboot request decides the return value.
  platform::EnablePrivilege(luid, &previous_count, &error);
  if (!platform::RequestReboot(kRebootReason, &error)) {
    XLog::Error("RebootSystem", "ExitWindowsEx fail", error);
    return false;
  }
  return true;
}

}  // namespace tav
