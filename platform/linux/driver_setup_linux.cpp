/*
 * Maps driver and INF setup calls onto the virtual PC's setup routines. Each entry point takes the
 * current PC, builds the caller description from Caller() where needed, and runs a vpc routine. It
 * then turns the resulting SetupOutcome into the reboot flag, error code or HRESULT its caller
 * expects. InfHandle keeps only the INF path, so Open must succeed before ActualSectionToInstall
 * can look anything up.
 */
#include "platform/driver_setup.h"

#include "platform/text.h"
#include "platform/win_errors.h"
#include "vpc/current_pc.h"
#include "vpc/processes/wow64_state.h"
#include "vpc/setup/driver_setup.h"
#include "vpc/virtual_pc.h"

namespace tav::platform {

namespace {

// The caller flag is true only for a process that is not native while the current PC reports a
// 64-bit machine.
vpc::SetupCaller Caller() {
  return {!vpc::Wow64State::ProcessIsNative() && vpc::CurrentPc::Get().facts().is_64bit};
}

// Either out-pointer may be null; the call counts as successful only when the outcome's error is
// zero.
bool Answer(const vpc::SetupOutcome& outcome, bool* reboot, int32_t* error) {
  if (reboot)
    *reboot = outcome.reboot;
  if (error)
    *error = static_cast<int32_t>(outcome.error);
  return outcome.error == 0;
}

// The INF path of an advpack command: the text up to the first "," with its
// quotes removed.
std::string InfPathOf(std::string_view command) {
  // With no comma, find gives npos and the whole command is kept; for example "C:\a.inf",Sect
  // yields C:\a.inf once the quotes are dropped.
  std::string path(command.substr(0, command.find(',')));
  std::string unquoted;
  for (char c : path) {
    if (c != '"')
      unquoted += c;
  }
  return unquoted;
}

}  // namespace

struct InfHandle::Impl {
  std::string path;
};

InfHandle::InfHandle() = default;
InfHandle::~InfHandle() = default;

// The error line is always reported as 0.
bool InfHandle::Open(std::string_view inf_path, uint32_t* error_line, int32_t* error) {
  std::string actual;
  uint32_t code = 0;
  *error_line = 0;
  // Probing the Version section checks the file. Only file-not-found and wrong INF style fail the
  // open; any other code still yields a usable handle.
  vpc::ActualSectionToInstall(vpc::CurrentPc::Get(), inf_path, "Version", &actual, &code);
  if (code == vpc::kErrorFileNotFound || code == vpc::kSetupErrorWrongInfStyle) {
    *error = static_cast<int32_t>(code);
    return false;
  }
  impl_ = std::make_unique<Impl>();
  impl_->path = inf_path;
  *error = win_error::kSuccess;
  return true;
}

bool InfHandle::ActualSectionToInstall(std::string_view section,
                                       std::string* actual,
                                       int32_t* error) {
  // Without a successful Open there is no path, so the call fails with an invalid-handle error.
  if (!impl_) {
    *error = win_error::kInvalidHandle;
    return false;
  }
  uint32_t code = 0;
  const bool found =
      vpc::ActualSectionToInstall(vpc::CurrentPc::Get(), impl_->path, section, actual, &code);
  *error = static_cast<int32_t>(code);
  return found;
}

bool UpdateDriverForPlugAndPlayDevices(std::string_view hardware_id,
                                       std::string_view inf_path,
                                       uint32_t,
                                       bool* reboot,
                                       int32_t* error) {
  return Answer(vpc::UpdateDriverForDevices(vpc::CurrentPc::Get(), Caller(), hardware_id, inf_path),
                reboot, error);
}

bool DiInstallDriver(std::string_view inf_path, uint32_t, bool* reboot, int32_t* error) {
  return Answer(vpc::InstallDriverPackage(vpc::CurrentPc::Get(), Caller(), inf_path), reboot,
                error);
}

void InstallHinfSection(std::string_view command_line) {
  // "Section Mode Path": the path is the rest after the second blank.
  const size_t first = command_line.find(' ');
  // Example: "DefaultInstall 128 C:\a.inf" gives section DefaultInstall and path C:\a.inf, and the
  // middle field is ignored. With fewer than two blanks nothing runs.
  const size_t second = first == std::string_view::npos ? first : command_line.find(' ', first + 1);
  if (second == std::string_view::npos)
    return;
  const std::string section(command_line.substr(0, first));
  vpc::RunInfSection(vpc::CurrentPc::Get(), InfPathOf(command_line.substr(second + 1)), section);
}

int32_t LaunchInfSectionEx(std::string_view command) {
  const vpc::SetupOutcome outcome =
      vpc::RunInfSection(vpc::CurrentPc::Get(), InfPathOf(command), "DefaultInstall");
  // Any failure collapses to kEFail, and the reboot flag is dropped.
  return outcome.error == 0 ? 0 : kEFail;
}

int32_t RunSetupCommand(std::string_view command,
                        std::string_view section,
                        std::string_view,
                        uint32_t flags,
                        Process*) {
  // Only INF-mode commands are run; an empty section falls back to DefaultInstall.
  if (command.empty() || (flags & kRunSetupInfFlag) == 0)
    return kEInvalidArg;
  const vpc::SetupOutcome outcome = vpc::RunInfSection(
      vpc::CurrentPc::Get(), InfPathOf(command), section.empty() ? "DefaultInstall" : section);
  // Folds the Win32 code into a failure HRESULT with the Win32 facility, so error 2 becomes
  // 0x80070002.
  if (outcome.error != 0)
    return static_cast<int32_t>((outcome.error & 0xFFFF) | 0x80070000u);
  return outcome.reboot ? kRebootRequiredHr : 0;
}

}  // namespace tav::platform
