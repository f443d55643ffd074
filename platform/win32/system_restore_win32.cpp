#include "platform/system_restore.h"
#include "platform/win32/windows_api.h"
#include "platform/win_errors.h"

namespace tav::platform {

namespace {

// srrestoreptapi.h's structures, ANSI form (SRSetRestorePointA).
#pragma pack(push, 1)
struct RestorePointInfoA {
  DWORD event_type;
  DWORD restore_point_type;
  INT64 sequence_number;
  char description[64];
};
struct StateMgrStatus {
  DWORD status;
  INT64 sequence_number;
};
#pragma pack(pop)

using SetRestorePointA = BOOL(WINAPI*)(RestorePointInfoA*, StateMgrStatus*);

}  // namespace

// SRSetRestorePoint lives in srclient.dll, which systems without System
// Restore lack: then the call is not supported.
bool SetRestorePoint(const RestorePointRequest& request,
                     RestorePointStatus* status,
                     int32_t* error) {
  static const auto set_point =
      win32::SystemFunction<SetRestorePointA>(L"srclient.dll", "SRSetRestorePointA");
  if (!set_point) {
    win32::SetError(error, win_error::kNotSupported);
    return false;
  }
  RestorePointInfoA info{};
  info.event_type = request.event_type;
  info.restore_point_type = request.point_type;
  info.sequence_number = static_cast<INT64>(request.sequence);
  request.description.copy(info.description, sizeof info.description - 1);
  StateMgrStatus result{};
  const bool ok = set_point(&info, &result) != FALSE;
  status->status = result.status;
  status->sequence = static_cast<uint64_t>(result.sequence_number);
  if (!ok)
    win32::SetError(error, static_cast<int32_t>(result.status));
  return ok;
}

// The WMI query needs COM's IWbemLocator, which this build does not carry
// yet: it answers "not supported", and the restore-point age check then
// treats the list as unknown.
bool QueryWmi(std::string_view,
              std::string_view,
              std::vector<WmiInstance>* instances,
              std::string* error_text) {
  instances->clear();
  *error_text = "WMI queries are not supported in this build";
  return false;
}

}  // namespace tav::platform
