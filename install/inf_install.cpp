/*
 * Installs one INF by trying up to five install routes in turn. After each route it calls
 * IsAnyDeviceUpdated on the package's device list, and it stops at the first route after which a
 * change is seen. On WOW64 the hardware-ID and DiInstallDriver routes run inside the 64-bit
 * companion: the command goes on its command line and the result comes back through a named
 * shared-memory record. The routes that run INF sections hold a NativeFileSystem for the length of
 * the call. The flags need_reboot, ran and logo_mismatch are passed through the routes, and only
 * the final log lines read them.
 */
#include "install/inf_install.h"

#include "core/file_utils.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/system_error.h"
#include "core/system_facts.h"
#include "core/text_utils.h"
#include "install/companion_record.h"
#include "install/device_snapshot.h"
#include "install/installer_program.h"
#include "install/installer_wait.h"
#include "platform/driver_setup.h"
#include "platform/file_system.h"
#include "platform/shared_memory.h"
#include "platform/win_errors.h"

namespace tav {

namespace {

constexpr uint32_t kNoCatalogForOemInf = 0xE000022F;
constexpr uint32_t kInWow64 = 0xE0000235;
constexpr uint32_t kLogoMismatch = 0xE0000244;
constexpr int32_t kOldWinVersionHr = static_cast<int32_t>(0x8007047Eu);

// A line whose text starts with "InstallInfDriver: " is its own routine.
void LogInf(const std::string& text) {
  // For example, "InstallInfDriver: Trying RunSetupCommand" is logged whole with an empty text,
  // while "Trying X" is logged under the routine name "InstallInfDriver".
  if (StartsWith(text, "InstallInfDriver: "))
    XLog::Log(text, "");
  else
    XLog::Log("InstallInfDriver", text);
}

std::string Flag(bool value) {
  return value ? "1" : "0";
}

// A driver INF's [DefaultInstall] names the native system folders: run from
// this 32-bit program on 64-bit Windows with file-system redirection on,
// its driver files would land in SysWOW64, where no 64-bit device uses
// them. The section therefore runs with redirection off.
class NativeFileSystem {
 public:
  // Redirection is turned off only under WOW64; on native 32-bit or 64-bit processes the object
  // does nothing.
  NativeFileSystem() {
    if (IsWow64()) {
      saved_ = XFile::DisableWow64Redirection();
      active_ = true;
    }
  }
  // The state saved by the constructor is restored only if this object turned redirection off, so
  // nesting these objects never restores a state it did not save.
  ~NativeFileSystem() {
    if (active_)
      XFile::RevertWow64Redirection(saved_);
  }
  // Copying would revert the same saved state twice, so copies are not allowed.
  NativeFileSystem(const NativeFileSystem&) = delete;
  NativeFileSystem& operator=(const NativeFileSystem&) = delete;

 private:
  void* saved_ = nullptr;
  bool active_ = false;
};

// Runs the companion with a command and reads its record. False when the
// companion could not be run.
bool RunCompanion(const std::string& parameters, CompanionRecord* record, bool* mapped) {
  // The block is created before the companion starts so that the companion can fill the record. If
  // the mapping fails, the companion still runs, but *record is left untouched.
  platform::SharedMemory block;
  int step = 0;
  int32_t error = 0;
  *mapped = block.Create(kCompanionRecordName, kCompanionRecordSize, &step, &error);
  if (!*mapped)
    XLog::Error("InstallInfDriver", step == 1 ? "CreateFileMapping fail" : "MapViewOfFile fail",
                error);
  bool closed = true;
  // The record is read only after this call returns, so the companion has finished writing by the
  // time it is read.
  const bool ran = CreateProcessAndWait(GetFolders().program + "stub64.exe", parameters, false,
                                        &closed, false, "", "");
  if (*mapped)
    *record = ReadCompanionRecord(block.data());
  // The return value reflects only the launch, not the companion's own code. Callers check
  // record.code separately.
  return ran;
}

// On the companion path neither *ran nor *need_reboot is set, so the caller judges that path only
// by comparing devices.
void Method1(std::string_view hwid, std::string_view inf, bool* need_reboot, bool* ran) {
  if (IsWow64()) {
    XLog::Log("InstallInfDriver", "Trying UpdateDriverForPlugAndPlayDevices x64");
    CompanionRecord record;
    bool mapped = false;
    if (!RunCompanion(CompanionInstallCommand(hwid, inf), &record, &mapped))
      XLog::Error("InstallInfDriver", "UpdateDriverForPlugAndPlayDevices x64 fail", 0,
                  std::string(inf));
    if (mapped && record.code != 0) {
      XLog::Error("InstallInfDriver", "UpdateDriverForPlugAndPlayDevices x64 fail",
                  static_cast<int32_t>(record.code), "Stub64 error");
    }
    if (mapped && !record.message.empty())
      XLog::Log("InstallInfDriver",
                "UpdateDriverForPlugAndPlayDevices x64 message: " + record.message);
    return;
  }
  XLog::Log("InstallInfDriver", "Trying UpdateDriverForPlugAndPlayDevices x86");
  bool reboot = false;
  int32_t error = 0;
  // A successful local call is the only case in which this route reports *ran and the reboot flag.
  if (platform::UpdateDriverForPlugAndPlayDevices(hwid, inf, platform::kInstallFlagForce, &reboot,
                                                  &error)) {
    *ran = true;
    *need_reboot = reboot;
    XLog::Log("InstallInfDriver", "UpdateDriverForPlugAndPlayDevices x86 success");
    return;
  }
  // kNotSupported is logged as the entry point being absent ("=nil"), without the error name.
  if (error == win_error::kNotSupported) {
    XLog::Error("InstallInfDriver", "@UpdateDriverForPlugAndPlayDevices=nil");
    return;
  }
  XLog::Error("InstallInfDriver", "UpdateDriverForPlugAndPlayDevices fail", error,
              InfErrorName(static_cast<uint32_t>(error)) + " for " + std::string(inf));
}

// Works the same way as Method1, with one addition: *logo_mismatch is set from the companion's
// code, or from the local error, when it equals kLogoMismatch.
void Method3(std::string_view inf, bool* need_reboot, bool* ran, bool* logo_mismatch) {
  if (IsWow64()) {
    XLog::Log("InstallInfDriver", "Trying DiInstallDriver x64");
    CompanionRecord record;
    bool mapped = false;
    if (!RunCompanion(CompanionDiInstallCommand(inf), &record, &mapped))
      XLog::Error("InstallInfDriver", "DiInstallDriver x64 fail", 0, std::string(inf));
    if (mapped && record.code != 0) {
      XLog::Error("InstallInfDriver", "DiInstallDriver x64 fail", static_cast<int32_t>(record.code),
                  "Stub64 error");
      *logo_mismatch = record.code == kLogoMismatch;
    }
    if (mapped && !record.message.empty())
      XLog::Log("InstallInfDriver", "DiInstallDriver x64 message: " + record.message);
    return;
  }
  LogInf("InstallInfDriver: Trying DiInstallDriver x86");
  bool reboot = false;
  int32_t error = 0;
  if (platform::DiInstallDriver(inf, platform::kDiInstallFlagForce, &reboot, &error)) {
    *ran = true;
    *need_reboot = reboot;
    XLog::Log("InstallInfDriver", "DiInstallDriver x86 success");
    return;
  }
  if (error == win_error::kNotSupported) {
    XLog::Error("InstallInfDriver", "@DiInstallDriver=nil");
    return;
  }
  XLog::Error("InstallInfDriver", "DiInstallDriver fail", error, std::string(inf));
  *logo_mismatch = static_cast<uint32_t>(error) == kLogoMismatch;
}

// DefaultInstall through InstallHinfSection; true when it was run.
bool Method2(std::string_view inf) {
  // Opening the INF and resolving DefaultInstall act as the precondition. If either fails, false
  // is returned and the section is never run.
  platform::InfHandle handle;
  uint32_t line = 0;
  int32_t error = 0;
  if (!handle.Open(inf, &line, &error)) {
    XLog::Error("InstallInfDriver", "SetupOpenInfFile fail", error,
                std::string(inf) + " ErrCode=" + std::to_string(line));
    return false;
  }
  std::string actual;
  if (!handle.ActualSectionToInstall("DefaultInstall", &actual, &error)) {
    XLog::Error("InstallInfDriver", "SetupDiGetActualSectionToInstall fail", error,
                std::string(inf));
    return false;
  }
  {
    const NativeFileSystem native;
    platform::InstallHinfSection("DefaultInstall 128 \"" + std::string(inf) + "\"");
  }
  // The section gives back no result here, so true means only that it was run.
  return true;
}

int32_t LaunchDefaultInstall(std::string_view inf) {
  const NativeFileSystem native;
  // The returned code is passed through unchanged. The caller treats only kEFail as a failure.
  return platform::LaunchInfSectionEx("\"" + std::string(inf) + "\",,,16");
}

void Method5(std::string_view inf, bool* ran) {
  LogInf("InstallInfDriver: Trying RunSetupCommand");
  platform::Process process;
  const std::string folder = ExtractFilePath(inf);
  int32_t result = 0;
  {
    // Redirection is off only during RunSetupCommand. The later wait for an asynchronous process
    // runs with redirection restored.
    const NativeFileSystem native;
    result = platform::RunSetupCommand(inf, "", folder, platform::kRunSetupInfFlag, &process);
  }
  const std::string for_path = " for " + std::string(inf);
  // For example, a result of 2 becomes 0x80070002. This value is used only in the default branch's
  // text.
  const int32_t last = static_cast<int32_t>(Win32ToHresult(static_cast<uint32_t>(result)));
  // Only results 0, kRebootRequiredHr and kSAsynchronous set *ran. Every listed failure and every
  // unknown code leaves it as it was.
  switch (result) {
    case 0:
      LogInf("InstallInfDriver: RunSetupCommand success, RebootRequired=0");
      *ran = true;
      return;
    case platform::kRebootRequiredHr:
      LogInf("InstallInfDriver: RunSetupCommand success, RebootRequired=1");
      *ran = true;
      return;
    case platform::kSAsynchronous: {
      LogInf("InstallInfDriver: RunSetupCommand success, S_ASYNCHRONOUS");
      bool closed = true;
      if (!process.IsValid()) {
        XLog::Error("InstallInfDriver", "RunSetupCommand GetProcessId fail", 0,
                    "0 " + InfErrorName(static_cast<uint32_t>(result)) + for_path);
      } else if (!WaitForProcess(process, process.Id(), false, &closed, false, "", "")) {
        XLog::Error("InstallInfDriver: RunSetupCommand WaitForProcess fail", "");
      }
      *ran = true;
      return;
    }
    case platform::kEInvalidArg:
      XLog::Error("InstallInfDriver", "RunSetupCommand E_INVALIDARG fail", 0,
                  InfErrorName(static_cast<uint32_t>(result)) + for_path);
      return;
    case kOldWinVersionHr:
      XLog::Error("InstallInfDriver", "RunSetupCommand ERROR_OLD_WIN_VERSION fail", 0,
                  InfErrorName(static_cast<uint32_t>(result)) + for_path);
      return;
    case platform::kEUnexpected:
      XLog::Error("InstallInfDriver", "RunSetupCommand E_UNEXPECTED fail", 0,
                  InfErrorName(static_cast<uint32_t>(result)) + for_path);
      return;
    default:
      XLog::Error("InstallInfDriver", "RunSetupCommand UNKNOWN fail", result,
                  InfErrorName(static_cast<uint32_t>(last)) + " (" + std::to_string(last) + ") " +
                      SysErrorMessage(result) + " (" + std::to_string(result) + ")" + for_path);
  }
}

}  // namespace

uint32_t Win32ToHresult(uint32_t code) {
  // Only the low 16 bits are kept under the 0x8007 facility prefix. For example, 5 becomes
  // 0x80070005, and 0x80070005 maps to itself.
  return code == 0 ? 0 : (code & 0xFFFF) | 0x80070000u;
}

std::string InfErrorName(uint32_t code) {
  switch (code) {
    case kNoCatalogForOemInf:
      return "ERROR_NO_CATALOG_FOR_OEM_INF driver unsigned";
    case kInWow64:
      return "ERROR_IN_WOW64";
    case 2:
      return "ERROR_FILE_NOT_FOUND";
    default:
      // Any code other than the two named INF codes and 2 gets the system's message text.
      return SysErrorMessage(static_cast<int32_t>(code));
  }
}

std::string CompanionInstallCommand(std::string_view hardware_id, std::string_view inf_path) {
  // For example, hardware ID "PCI\X" and path C:\a.inf give: install "PCI\X" C:\a.inf.
  return "install \"" + std::string(hardware_id) + "\" " + std::string(inf_path);
}

std::string CompanionDiInstallCommand(std::string_view inf_path) {
  return "diinstall \"" + std::string(inf_path) + "\"";
}

void InstallInfDriver(std::string_view hardware_id,
                      std::string_view inf_path,
                      const TDevice*,
                      bool* need_reboot,
                      TDeviceList& devices) {
  LogInf("InstallInfDriver: begin: FName=" + std::string(inf_path) +
         ", HardwareId=" + std::string(hardware_id));
  *need_reboot = false;
  bool ran = false;
  bool logo_mismatch = false;
  if (!platform::FileExists(inf_path)) {
    XLog::Error("InstallInfDriver: File not found: " + std::string(inf_path), "");
    return;
  }
  // The hardware-ID route is tried only when the device has a full hardware ID.
  if (!hardware_id.empty()) {
    Method1(hardware_id, inf_path, need_reboot, &ran);
    // Each comparison calls GetCurrentSnapshot. That call can throw std::runtime_error, which ends
    // this function without trying the later routes.
    if (IsAnyDeviceUpdated(devices)) {
      XLog::Log("InstallInfDriver",
                "UpdateDriverForPlugAndPlayDevices success, RebootRequired=" + Flag(*need_reboot));
      return;
    }
    XLog::Log("InstallInfDriver", "UpdateDriverForPlugAndPlayDevices nothing changed");
  }
  if (Method2(inf_path)) {
    if (IsAnyDeviceUpdated(devices)) {
      XLog::Log("InstallInfDriver", "InstallHinfSection success");
      return;
    }
    XLog::Log("InstallInfDriver", "InstallHinfSection nothing changed");
  }
  // DiInstallDriver is tried only when GetOsCode returns 6 or more and the INF has a
  // [Manufacturer] section.
  if (GetOsCode() >= 6 && TMemIniFile(std::string(inf_path)).SectionExists("Manufacturer")) {
    Method3(inf_path, need_reboot, &ran, &logo_mismatch);
    if (IsAnyDeviceUpdated(devices)) {
      XLog::Log("InstallInfDriver",
                "DiInstallDriver success, RebootRequired=" + Flag(*need_reboot));
      return;
    }
    XLog::Log("InstallInfDriver", "DiInstallDriver nothing changed");
  }
  LogInf("InstallInfDriver: Trying LaunchINFSectionEx");
  // A kEFail result skips the comparison. Every other result is followed by one.
  if (LaunchDefaultInstall(inf_path) == platform::kEFail) {
    XLog::Error("InstallInfDriver", "LaunchINFSectionEx fail", 0, std::string(inf_path));
  } else if (IsAnyDeviceUpdated(devices)) {
    LogInf("InstallInfDriver: LaunchINFSectionEx success, for " + std::string(inf_path));
    return;
  } else {
    LogInf("InstallInfDriver: LaunchINFSectionEx success but nothing changed, for " +
           std::string(inf_path));
  }
  // ran may already be true from an earlier local x86 success, so the comparison below can run
  // even when RunSetupCommand itself did not set the flag.
  Method5(inf_path, &ran);
  if (ran) {
    if (IsAnyDeviceUpdated(devices)) {
      XLog::Log("InstallInfDriver", "RunSetupCommand success, for " + std::string(inf_path));
      return;
    }
    XLog::Error("InstallInfDriver",
                "RunSetupCommand success but nothing changed, for " + std::string(inf_path));
  }
  // This line is reached only when no route produced a change. It is logged only if a
  // DiInstallDriver attempt reported kLogoMismatch.
  if (logo_mismatch)
    XLog::Log("InstallInfDriver", "IncompatibleWindowsLogoError");
}

}  // namespace tav
