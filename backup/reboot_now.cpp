/*
 * Asks the system for a reboot after trying to enable the shutdown privilege. Each failure is
 * logged and shown with its error number.
 */
#include "backup/reboot_now.h"

#include <string>

#include "core/log_engine.h"
#include "platform/message_box.h"
#include "platform/privileges.h"

namespace tav {

namespace {

constexpr uint32_t kReasonCode = 1;

void ShowError(int32_t error) {
  XLog::Error("RebootNow", "Error " + std::to_string(error), error);
  platform::MessageBox("Error " + std::to_string(error), "Information",
                       platform::mb::kOk | platform::mb::kIconError);
}

}  // namespace

void RebootNow() {
  int64_t luid = 0;
  int32_t error = 0;
  if (!platform::LookupPrivilege("SeShutdownPrivilege", &luid, &error)) {
    ShowError(error);
  } else {
    uint32_t changed = 0;
    if (!platform::EnablePrivilege(luid, &changed, &error))
      ShowError(error);
  }
  // The reboot is requested even when either privilege step failed.
  if (!platform::RequestReboot(kReasonCode, &error))
    ShowError(error);
}

}  // namespace tav
