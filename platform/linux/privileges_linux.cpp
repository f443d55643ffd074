// The token of the program on the virtual PC: an administrator's token holds
// the privileges below (disabled until enabled); an ordinary user's token
// holds only the shut-down and change-notify privileges.
#include "platform/privileges.h"

#include "platform/linux/process_token.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "vpc/current_pc.h"
#include "vpc/virtual_pc.h"

namespace tav::platform {

namespace {

// Index i holds the privilege whose LUID is i + 2, for example SeShutdownPrivilege at index 17 has
// LUID 19. LookupPrivilege, EnablePrivilege and TokenHolds all rely on this, so entries must not
// be reordered or removed.
constexpr std::string_view kKnown[] = {"SeCreateTokenPrivilege",
                                       "SeAssignPrimaryTokenPrivilege",
                                       "SeLockMemoryPrivilege",
                                       "SeIncreaseQuotaPrivilege",
                                       "SeMachineAccountPrivilege",
                                       "SeTcbPrivilege",
                                       "SeSecurityPrivilege",
                                       "SeTakeOwnershipPrivilege",
                                       "SeLoadDriverPrivilege",
                                       "SeSystemProfilePrivilege",
                                       "SeSystemtimePrivilege",
                                       "SeProfileSingleProcessPrivilege",
                                       "SeIncreaseBasePriorityPrivilege",
                                       "SeCreatePagefilePrivilege",
                                       "SeCreatePermanentPrivilege",
                                       "SeBackupPrivilege",
                                       "SeRestorePrivilege",
                                       "SeShutdownPrivilege",
                                       "SeDebugPrivilege",
                                       "SeAuditPrivilege",
                                       "SeSystemEnvironmentPrivilege",
                                       "SeChangeNotifyPrivilege",
                                       "SeRemoteShutdownPrivilege",
                                       "SeUndockPrivilege",
                                       "SeSyncAgentPrivilege",
                                       "SeEnableDelegationPrivilege",
                                       "SeManageVolumePrivilege",
                                       "SeImpersonatePrivilege",
                                       "SeCreateGlobalPrivilege"};

// Expects a LUID that EnablePrivilege has already range-checked, since it indexes the table
// directly. An administrator holds every listed privilege; anyone else holds only shut-down,
// change-notify and undock.
bool TokenHolds(int64_t luid) {
  if (vpc::CurrentPc::Get().facts().is_admin)
    return true;
  const std::string_view name = kKnown[luid - 2];
  return name == "SeShutdownPrivilege" || name == "SeChangeNotifyPrivilege" ||
         name == "SeUndockPrivilege";
}

}  // namespace

bool LookupPrivilege(std::string_view name, int64_t* luid, int32_t* error) {
  for (size_t i = 0; i < std::size(kKnown); ++i) {
    // Names match without regard to letter case, so "seshutdownprivilege" also yields LUID 19.
    if (EqualsIgnoreCase(kKnown[i], name)) {
      *luid = static_cast<int64_t>(i) + 2;  // LUIDs of privileges start at 2
      return true;
    }
  }
  // The error pointer may be null, and *luid is left untouched when no name matches.
  if (error)
    *error = win_error::kNoSuchPrivilege;
  return false;
}

// A LUID outside the table fails. A LUID the token does not hold still returns true, but with
// kNotAllAssigned, as AdjustTokenPrivileges does on Windows; callers must check the error to learn
// whether the privilege took effect.
bool EnablePrivilege(int64_t luid, uint32_t* previous_count, int32_t* error) {
  *previous_count = 0;
  if (luid < 2 || luid >= static_cast<int64_t>(std::size(kKnown)) + 2) {
    if (error)
      *error = win_error::kNoSuchPrivilege;
    return false;
  }
  if (!TokenHolds(luid)) {
    if (error)
      *error = win_error::kNotAllAssigned;
    return true;
  }
  // previous_count becomes 1 only when ProcessToken::Enable returns true; otherwise it stays 0.
  if (ProcessToken::Enable(luid))
    *previous_count = 1;
  if (error)
    *error = win_error::kSuccess;
  return true;
}

bool RequestReboot(uint32_t reason, int32_t* error) {
  int64_t luid = 0;
  LookupPrivilege("SeShutdownPrivilege", &luid);
  // Holding the shut-down privilege is not enough: it must already be enabled in the process
  // token, for example through EnablePrivilege.
  if (!ProcessToken::IsEnabled(luid)) {
    if (error)
      *error = win_error::kPrivilegeNotHeld;
    return false;
  }
  // The PC reboots when its tool says so ("tavrolin-vpc reboot"); the
  // request is kept until then.
  vpc::CurrentPc::Get().SetState("reboot_requested", std::to_string(reason));
  return true;
}

}  // namespace tav::platform
