/*
 * Keeps the core start's parameters in a never-destroyed state and resolves the process folders.
 * InitParams stores the name and statistics switch, learns the OS code and the work-file format,
 * then fills the writable folder set: work and drivers folders, system and Windows folders, and
 * the Windows folder in device form. ResetCoreParams restores the three stored values but leaves
 * the folders as they are.
 */
#include "core/core_params.h"

#include <atomic>

#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "core/shell_folder.h"
#include "core/system_facts.h"
#include "core/text_utils.h"
#include "platform/file_system.h"
#include "platform/shell_folders.h"
#include "platform/system_info.h"

namespace tav {

namespace {

struct CoreParams {
  std::string product_name{kProductName};
  // Atomic, so readers on other threads see the switch without a lock.
  std::atomic<bool> send_statistics{false};
  TFormatSettings work_format;
};

// Never destroyed: workers read it while the process ends.
CoreParams& State() {
  static CoreParams* params = new CoreParams;
  return *params;
}

// The core work and drivers folders.
void ResolveCoreFolders(Folders& f,
                        std::string_view product_name,
                        std::string_view work_override,
                        std::string_view drivers_override) {
  // A program folder set earlier is kept.
  if (f.program.empty())
    f.program = ExtractFilePath(platform::GetModuleFileName());
  // The project's main source file beside the program: a developer's layout.
  if (platform::FileExists(f.program + "Kelvorad.cpp")) {
    // In this layout both overrides are ignored.
    f.core_work = f.program + "Bases\\";
    f.core_drivers = f.program + "Drivers\\";
    return;
  }
  if (!work_override.empty()) {
    f.core_work = work_override;
  } else {
    // Only the default work folder is created here; an override is taken as given.
    f.core_work = ShellFolder(platform::csidl::kAppData) + std::string(product_name) + "\\";
    XFile::ForceDirectories(f.core_work);
  }
  f.core_drivers = !drivers_override.empty() ? std::string(drivers_override)
                                             : ShellFolder(platform::csidl::kPersonal) +
                                                   std::string(product_name) + "\\Drivers\\";
}

// The Windows folder with its drive as a device path; only the first
// occurrence of the drive is replaced.
void ResolveWindowsDevice(Folders& f) {
  const std::string drive = f.windows.substr(0, 1) + ":";
  std::string device;
  int32_t error = 0;
  // Example: if "C:" maps to "\Device\HarddiskVolume2", "C:\Windows\" becomes
  // "\Device\HarddiskVolume2\Windows\".
  if (platform::QueryDosDevice(drive, &device, &error)) {
    // Both sides are upper-cased to match regardless of case; ASCII upper-casing keeps lengths, so
    // the position found also fits the original string.
    const size_t at = ToUpperAscii(f.windows).find(ToUpperAscii(drive));
    f.windows_device = f.windows;
    if (at != std::string::npos)
      f.windows_device.replace(at, drive.size(), device);
  } else {
    XLog::Error("InitParams", "QueryDosDevice fail", error, f.windows);
    // An empty device folder records that the lookup failed.
    f.windows_device.clear();
  }
}

}  // namespace

const std::string& ProductName() {
  return State().product_name;
}
bool SendStatistics() {
  return State().send_statistics;
}
const TFormatSettings& WorkFileFormat() {
  return State().work_format;
}

void InitParams(std::string_view product_name,
                std::string_view work_override,
                std::string_view drivers_override,
                bool send_statistics) {
  State().product_name = product_name;
  State().send_statistics = send_statistics;
  LearnOsCode();
  State().work_format = WorkFileFormatSettings();

  Folders& f = WritableFolders();
  ResolveCoreFolders(f, product_name, work_override, drivers_override);
  f.system = IncludeTrailingBackslash(platform::GetSystemDirectory());
  f.windows = IncludeTrailingBackslash(platform::GetWindowsDirectory());
  // Must follow the line above, since it reads the Windows folder.
  ResolveWindowsDevice(f);
}

void ResetCoreParams() {
  State().product_name = kProductName;
  State().send_statistics = false;
  State().work_format = TFormatSettings();
}

}  // namespace tav
