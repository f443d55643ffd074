/*
 * Runs one package's installation on the install thread as a pipeline that passes one Run record
 * from step to step. First it collects the devices, then runs the optional network and
 * restore-point steps. Next it installs either the downloaded exe/msi itself or each distinct
 * installer of an extracted zip/7z. Finally it checks in rounds whether any device was updated.
 * Every path out of Install, including a cancel or an exception, goes through Finalize,
 * LogOutcome, Upload and ReportFinal in that order, and only then is a caught exception rethrown.
 * Run::Report is the only way statuses reach the caller, and a cancel answer latches run.cancel,
 * which each later step reads.
 */
#include "install/install_pipeline.h"

#include <exception>
#include <set>
#include <vector>

#include "core/archive.h"
#include "core/date_time.h"
#include "core/debug_backup.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/format_settings.h"
#include "core/ini_file.h"
#include "core/install_state.h"
#include "core/log_engine.h"
#include "core/main_window_handle.h"
#include "core/process_utils.h"
#include "core/program_stop.h"
#include "core/system_error.h"
#include "core/text_utils.h"
#include "devices/device_properties.h"
#include "install/device_snapshot.h"
#include "install/inf_install.h"
#include "install/install_record.h"
#include "install/install_status.h"
#include "install/installer_program.h"
#include "install/restore_point.h"
#include "install/running_install.h"
#include "install/setup_logs.h"
#include "matching/package_key.h"
#include "net/install_statistics.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace tav {

namespace {

constexpr std::string_view kRoutine = "InstallDriverLL";

std::string Bit(bool value) {
  return value ? "1" : "0";
}

std::string Stamp() {
  return DateTimeToStr(Now(), UserFormatSettings());
}

// The state of one installation. Each step reads and sets its flags, and those flags decide what
// Finalize writes, whether Upload sends the record and which final status ReportFinal picks.
struct Run {
  std::string package;  // file name
  std::string key;      // the name of its ".pre", ".status", ".dul"
  const InstallReport* report = nullptr;
  TDeviceList devices;
  CollectFlags flags;
  // Latched: no step sets it back to false. A cancel answer, a missing file or device list, a
  // program stop or an exception sets it.
  bool cancel = false;
  bool is_inf_installer = false;
  bool need_reboot = false;
  bool is_manual_success = false;
  // InstallExeOrMsiDriver sets it on each run. Upload allows the record's upload only while it is
  // true.
  bool main_process_closed = true;
  bool not_found_exists = false;
  bool need_restart_exists = false;
  bool check_after_restart = false;
  bool result = false;
  // Written by each InstallExeOrMsiDriver call, so with several installers it holds the last one's
  // time.
  uint32_t duration_ms = 0;
  DateTime start = 0;
  std::string folder;   // extraction folder while it exists
  bool marked = false;  // the ".status" says an installation is under way
  // Taken by PrepareSystemLogs before anything is installed and handed to the record's
  // AddSetupAPIlogs calls.
  SetupLogCounts log_counts;

  // Reports; true when the pipeline is to stop (the answer or a stop
  // before) and logs why.
  bool Report(uint8_t code, uint64_t total, uint64_t done, std::string_view cancelled_line) {
    // A cancel that was latched earlier still makes this return true, even when the current answer
    // is false. SetInstallCancelled publishes the latched value to code that reads
    // InstallCancelled().
    if ((*report)(code, total, done))
      cancel = true;
    SetInstallCancelled(cancel);
    if (cancel && !cancelled_line.empty())
      XLog::Log(kRoutine, cancelled_line);
    return cancel;
  }
};

// Clearing the folder makes a second call do nothing, so Finalize can call it after InstallArchive
// already has.
void DeleteExtraction(Run& run) {
  if (run.folder.empty())
    return;
  if (!XFile::DeleteFolder(run.folder))
    XLog::Error(kRoutine, "DeleteFolder fail: " + run.folder);
  run.folder.clear();
}

// A leftover folder is deleted first. When that fails, the tick count is appended to the name
// until the name is free, e.g. "C:\dl\pkg" becomes "C:\dl\pkg8765432".
std::string FreeExtractionFolder(const std::string& package) {
  std::string folder = ExtractionFolder(package);
  if (!platform::DirectoryExists(folder) || XFile::DeleteFolder(folder))
    return folder;
  XLog::Log(kRoutine, "DeleteFolder fail Path=" + folder + " Error: " + SysErrorMessage(0));
  const std::string base = folder;
  while (platform::DirectoryExists(folder))
    folder = base + std::to_string(platform::GetTickCount());
  return folder;
}

// The extraction's progress as status 3, one report per per cent.
ArchiveProgress ExtractionProgress(Run& run) {
  // The counters live in shared pointers so that every copy of the callback updates the same
  // values. The callback holds run by reference, so it is valid only while run is alive.
  auto total = std::make_shared<uint64_t>(0);
  auto last = std::make_shared<uint64_t>(0);
  return [&run, total, last](bool is_total, uint64_t value) {
    if (run.cancel) {
      XLog::Log("CoreInstall.UnzipCallback", "Cancelled");
      return false;
    }
    // The archive's total arrives first and restarts the count from 0.
    if (is_total) {
      *total = value;
      *last = 0;
      run.Report(isExtracting, *total, 0, "");
    } else if (*total > 0 && (value - *last) * 100 / *total >= 1) {
      *last = value;
      run.Report(isExtracting, *total, value, "");
    }
    // Returning false asks the extraction to stop once a report has answered cancel.
    return !run.cancel;
  };
}

// One retry after 1 s. A second failure is only logged, and the pipeline goes on.
void SaveStatus(TMemIniFile& status) {
  if (!status.UpdateFile()) {
    platform::Sleep(1000);
    if (!status.UpdateFile())
      XLog::Error(kRoutine, "Ini.UpdateFile fail", 0, status.FileName());
  }
}

// The restart marker: an empty file that Windows deletes at the next boot.
void CreateRestartMarker(const Run& run) {
  const std::string marker = GetFolders().core_work + run.key + ".restart";
  SaveRecordText(marker, "", kRoutine);
  int32_t error = 0;
  // An empty target schedules the marker's deletion at the next boot. When scheduling fails, the
  // marker is deleted now, because a boot would never remove it.
  if (!platform::MoveFileAtReboot(marker, "", &error)) {
    XLog::Error(kRoutine, "MoveFileEx for restart fail", error, marker);
    XFile::DeleteFile(marker);
  }
}

// Before the first installer runs, the package is recorded as waiting for
// the check after a reboot, so that an installation that never reaches its
// end (the PC restarted, the program killed) is settled by that check.
// Finalizing writes the real outcome over it.
void MarkInstallStarted(Run& run) {
  // Several installers call this, but only the first call writes the ".status" and the marker.
  if (run.marked)
    return;
  TMemIniFile status(GetFolders().core_work + run.key + ".status");
  status.WriteString("Settings", "CheckAfterRestart", "1");
  status.WriteString("Settings", "InstallTime", FloatToStr(Now(), UserFormatSettings()));
  SaveStatus(status);
  CreateRestartMarker(run);
  run.marked = true;
}

// A cancelled installation leaves no mark of having started.
void UnmarkInstallStarted(Run& run) {
  // Does nothing when the run was never marked, e.g. when it was cancelled before any installer
  // started.
  if (!run.marked)
    return;
  TMemIniFile status(GetFolders().core_work + run.key + ".status");
  status.WriteString("Settings", "CheckAfterRestart", "0");
  SaveStatus(status);
  XFile::DeleteFile(GetFolders().core_work + run.key + ".restart");
  run.marked = false;
}

bool IsInf(const std::string& installer) {
  return EqualsIgnoreCase(ExtractFileExt(installer), ".inf");
}

// Every distinct installer of the package; false when cancelled.
bool RunInstallers(Run& run) {
  // The key is the installer path with backslashes, lowercased. For example, "Drv/setup.exe" and
  // "drv\SETUP.EXE" on two devices both become "drv\setup.exe", so that installer runs once. An
  // INF of a full_hid device also carries the hardware id, so the same INF runs once per hardware
  // id.
  std::set<std::string> seen;
  for (const auto& d : run.devices) {
    if (d->installer.empty()) {
      XLog::Error(kRoutine, "empty Installer field");
      continue;
    }
    const std::string installer = ReplaceAll(d->installer, "/", "\\");
    std::string key = ToLowerAscii(installer);
    if (IsInf(installer) && d->full_hid)
      key += d->hardware_id;
    if (!seen.insert(key).second)
      continue;
    // run.folder ends with a backslash, which InstallArchive adds after extracting.
    const std::string path = run.folder + installer;
    // Marked before the cancel check, so a cancel answer here is undone by Finalize through
    // UnmarkInstallStarted.
    MarkInstallStarted(run);
    if (!IsInf(installer)) {
      if (run.Report(isInstalling, 0, 0, "isInstalling exe/msi from zip: Cancelled"))
        return false;
      InstallExeOrMsiDriver(path, run.folder, d.get(), &run.main_process_closed, &run.duration_ms);
      // Picks up a cancel that arrived while the installer was running.
      run.cancel = run.cancel || InstallCancelled();
    } else {
      if (run.Report(isInstalling, 0, 0, "isInstalling inf: Cancelled"))
        return false;
      // Limits Check to two rounds.
      run.is_inf_installer = true;
      if (d->full_hid && d->hardware_id_raw.empty())
        XLog::Error(kRoutine, "empty HardwareIDRaw field");
      // A full_hid device passes its raw hardware id and any other device passes an empty string.
      // InstallInfDriver may set need_reboot.
      InstallInfDriver(d->full_hid ? d->hardware_id_raw : "", path, d.get(), &run.need_reboot,
                       run.devices);
    }
    if (run.cancel)
      return false;
  }
  return true;
}

// Extraction and installers of a zip or 7z package; false when cancelled
// or failed (finalizing follows either way).
bool InstallArchive(Run& run) {
  // Status 3 is sent with total 100 and done 0, both before and after extraction, so the user can
  // cancel at either point.
  if (run.Report(isExtracting, 100, 0, "isExtracting: Cancelled"))
    return false;
  // The folder is named after the key without its last four characters, or gets a fresh name when
  // the old folder cannot be removed.
  run.folder = FreeExtractionFolder(run.key);
  const std::string archive = GetFolders().download + run.key;
  // A failed or stopped extraction deletes the partial folder and leaves cancel false, so it ends
  // as a failure, not a cancel.
  if (!UnZipFile(archive, run.folder, ExtractionProgress(run))) {
    XLog::Error(kRoutine, "UnZipFile fail", 0, archive + " to " + run.folder);
    DeleteExtraction(run);
    return false;
  }
  run.folder = IncludeTrailingBackslash(run.folder);
  XLog::Log(kRoutine, "UnZipFile success");
  if (run.Report(isExtracting, 100, 0, "isExtracting: Cancelled"))
    return false;
  // A stopping program counts as a cancel, so the run is never marked and Finalize writes nothing.
  if (IsStopping()) {
    XLog::Log(kRoutine, "IsProgramTerminated");
    run.cancel = true;
    return false;
  }
  if (!RunInstallers(run))
    return false;
  DeleteExtraction(run);
  return true;
}

// Up to four rounds of checks, two for an INF installer.
bool Check(Run& run) {
  // Each round asks whether any device was updated, then waits four times 500 ms, reporting status
  // 5 at each wait so the user can cancel, and takes a fresh process list. For an INF installer
  // that finds no update: check, 2 s of waits, a second check, then a break. An exe/msi installer
  // gets up to four checks and 8 s of waits. The loop stops early on an update, when Windows ends
  // the session or when the program stops.
  if (run.Report(isChecking, 0, 0, "isChecking: Cancelled"))
    return false;
  CreateProcessList(&CurrentInstall().processes, run.start);
  for (int round = 1; round <= 4; ++round) {
    XLog::Log(kRoutine, "Checking: Round " + std::to_string(round));
    // run.result keeps the last round's answer, and Finalize and ReportFinal read it.
    run.result = IsAnyDeviceUpdated(run.devices);
    if (run.result || ForceStopWaiting() || (run.is_inf_installer && round > 1) || IsStopping()) {
      XLog::Log(kRoutine, "Checking break Result=" + Bit(run.result) +
                              " ForceStopWaiting=" + Bit(ForceStopWaiting()) +
                              " IsInfInstaller=" + Bit(run.is_inf_installer) +
                              " IsProgramTerminated=" + Bit(IsStopping()));
      break;
    }
    for (int wait = 1; wait <= 4 && !ForceStopWaiting(); ++wait) {
      platform::Sleep(500);
      if (run.Report(isChecking, 0, 0, "isChecking: Cancelled: " + std::to_string(wait)))
        return false;
    }
    // No new process list once Windows is ending the session.
    if (!ForceStopWaiting())
      CreateProcessList(&CurrentInstall().processes, run.start);
  }
  return true;
}

// The installation itself, up to finalizing.
void Install(Run& run) {
  const std::string archive = GetFolders().download + run.key;
  if (!platform::FileExists(archive)) {
    XLog::Error(kRoutine, "file not found: " + archive);
    run.cancel = true;
    return;
  }
  // A missing file or an empty device list counts as a cancel, so Finalize leaves the ".status"
  // alone and the final status is cancelled.
  if (run.devices.empty()) {
    XLog::Error(kRoutine, "no devices found: " + run.package);
    run.cancel = true;
    return;
  }
  // The network warning comes only for network devices. A cancel here returns with run.cancel
  // already set by Report.
  if (run.flags.is_network && run.Report(isNetworkDisable, 0, 0, "isNetworkDisable: Cancelled"))
    return;
  if (AllowCreateRestorePoint()) {
    if (run.Report(isRestorePoint, 100, 0, "isRestorePoint: Cancelled"))
      return;
    CreateRestorePoint();
  }
  // Any extension other than zip or 7z means the downloaded file is itself the installer, and it
  // runs from its own place in the downloads folder.
  const std::string ext = ToLowerAscii(ExtractFileExt(run.key));
  if (ext != ".zip" && ext != ".7z") {
    if (run.Report(isInstalling, 0, 0, "isInstalling exe/msi: Cancelled"))
      return;
    MarkInstallStarted(run);
    // Only the first device is passed, for the extra process to watch.
    InstallExeOrMsiDriver(archive, "", run.devices.front().get(), &run.main_process_closed,
                          &run.duration_ms);
    run.cancel = run.cancel || InstallCancelled();
    if (!run.cancel)
      Check(run);
    return;
  }
  // Check runs only after a successful extraction and installation. Otherwise result stays false.
  if (InstallArchive(run))
    Check(run);
}

// Devices without an enum key or a version are logged and skipped. The others get their driver
// hash, run result and base date stored.
void WriteStorage(const Run& run) {
  for (const auto& d : run.devices) {
    if (d->enum_key.empty()) {
      XLog::Error(kRoutine, "empty EnumKey field", 0, d->name);
    } else if (d->version.empty()) {
      XLog::Error(kRoutine, "empty Version field", 0, d->name);
    } else {
      WritePseudoEnumRegistryStringProperty(d->enum_key, "InstalledVersion", d->driver_hash);
      WritePseudoEnumRegistryStringProperty(d->enum_key, "InstalledStatus", run.result ? "1" : "0");
      WritePseudoEnumRegistryStringProperty(d->enum_key, "InstalledBaseDate", d->base_date);
    }
  }
}

void WriteStatus(Run& run) {
  const std::string work = GetFolders().core_work;
  const std::string path = work + run.key + ".status";
  TMemIniFile status(path);
  status.WriteString("Settings", "Status", run.result ? "Installed" : "Pending");
  // Example: a run that was marked, with all three flags false, writes "0" and deletes the
  // ".restart" marker. An unmarked run with a flag set writes "1" and creates the marker.
  const bool check = run.check_after_restart || run.not_found_exists || run.need_restart_exists;
  status.WriteString("Settings", "CheckAfterRestart", check ? "1" : "0");
  if (check && !run.marked)
    CreateRestartMarker(run);
  if (!check && run.marked)
    XFile::DeleteFile(work + run.key + ".restart");
  status.WriteString("Settings", "InstallTime", FloatToStr(Now(), UserFormatSettings()));
  SaveStatus(status);
}

void Finalize(Run& run) {
  DeleteExtraction(run);
  XLog::Log(kRoutine, "Install finalizing");
  // The two flags are rebuilt from the devices. On a cancel they stay false, and Upload reads
  // them.
  run.not_found_exists = false;
  run.need_restart_exists = false;
  if (run.cancel) {
    UnmarkInstallStarted(run);
    return;
  }
  for (const auto& d : run.devices) {
    // Stops looking once both flags are already set.
    if (run.not_found_exists && run.need_restart_exists)
      break;
    if (!d->found)
      run.not_found_exists = true;
    if (d->need_restart && !d->is_installed)
      run.need_restart_exists = true;
    // A device that was connected at the start and no longer is counts as needing a restart.
    if (d->is_connected_initial && !d->is_connected_current) {
      run.need_restart_exists = true;
      XLog::Log(kRoutine, "Was disconnected: reboot");
    }
  }
  // Only a failed run is sent to the check after a reboot. When nothing points to a reboot and
  // Windows is not ending, the user is asked with status 8, and the answer byte is the manual
  // success.
  if (!run.result) {
    run.check_after_restart =
        run.need_reboot || ForceStopWaiting() || run.not_found_exists || run.need_restart_exists;
    if (!run.check_after_restart && !ForceStopWaiting())
      run.is_manual_success = (*run.report)(isManualSuccess, 0, 0);
  }
  // Reached only by a run that was not cancelled, so a cancelled run leaves the ".status" as
  // UnmarkInstallStarted set it.
  WriteStorage(run);
  WriteStatus(run);
  // Appended after the ".status" is written. Upload's record then reads these device lines.
  for (const auto& d : run.devices) {
    d->report_lines.push_back("DetectedUpdate=" + d->detected_update);
    d->report_lines.push_back("IsInstalled=" + Bit(d->is_installed));
  }
}

// Logs one outcome in this order of precedence: cancelled, success, check after reboot, manual
// success, failed.
void LogOutcome(const Run& run) {
  if (ForceStopWaiting())
    XLog::Log(kRoutine, "Restart of Windows detected");
  if (run.check_after_restart)
    XLog::Log(kRoutine, "Check after reboot");
  if (run.cancel)
    XLog::Error(kRoutine, "Install cancelled");
  else if (run.result)
    XLog::Log(kRoutine, "Install success");
  else if (run.check_after_restart || ForceStopWaiting())
    XLog::Error(kRoutine, "Check after reboot");
  else if (run.is_manual_success)
    XLog::Log(kRoutine, "Install manual success");
  else
    XLog::Error(kRoutine, "Install failed");
}

void Upload(Run& run) {
  // The record may be uploaded only when the run was not cancelled, every device stayed connected,
  // nothing changed and the main installer process closed.
  const bool allow = !run.cancel && run.flags.is_all_connected && !run.flags.is_any_changed &&
                     run.main_process_closed;
  // The record is sent now only when it is also allowed and nothing waits for a reboot.
  const bool send = allow && !run.check_after_restart && !run.not_found_exists &&
                    !run.need_restart_exists && !ForceStopWaiting();
  XLog::Log(kRoutine,
            "Upload status: CancelScanning=" + Bit(run.cancel) + ", IsManualSuccess=" +
                Bit(run.is_manual_success) + ", IsAllConnected=" + Bit(run.flags.is_all_connected) +
                ", IsAnyChanged=" + Bit(run.flags.is_any_changed) +
                ", CheckAfterRestart=" + Bit(run.check_after_restart) + ", NeedRestartExists=" +
                Bit(run.need_restart_exists) + ", NotFoundExists=" + Bit(run.not_found_exists) +
                ", ForceStopWaiting=" + Bit(ForceStopWaiting()) + ", Result=" + Bit(run.result) +
                ", MainProcessClosed=" + Bit(run.main_process_closed));
  XLog::Log(kRoutine, allow ? "Allow upload" : "Do not allow upload");
  XLog::Log(kRoutine, "Install finish " + run.package);
  XLog::Log(kRoutine, "-================= " + Stamp() + " ==================-");
  InstallRecordInput record;
  record.package = run.key;
  // The record points into run and the current process list. SaveInstallLogs finishes before this
  // function returns, so the pointers stay valid.
  record.devices = &run.devices;
  record.processes = &CurrentInstall().processes;
  record.send_stat = send;
  record.allow_upload = allow;
  record.duration_ms = run.duration_ms;
  record.log_counts = run.log_counts;
  SaveInstallLogs(record);
  if (send)
    UploadToInstallStat(DulPath(run.key));
}

void ReportFinal(Run& run) {
  // When Windows is ending the session, no final status is sent.
  if (ForceStopWaiting())
    return;
  const uint64_t count = run.devices.size();
  uint8_t code = isFailed;
  // Example: a success with 3 devices, one of them needing a restart, reports 7 with total 3. A
  // cancel always reports total 0.
  if (run.cancel) {
    code = isCancelled;
  } else if (run.result) {
    bool restart = run.need_reboot;
    for (const auto& d : run.devices)
      restart = restart || d->need_restart;
    code = restart ? isSuccessRestart : isSuccess;
  } else if (run.check_after_restart) {
    code = isCheckAfterRestart;
  }
  (*run.report)(code, code == isCancelled ? 0 : count, 0);
}

}  // namespace

std::string ExtractionFolder(std::string_view package) {
  const std::string name(package);
  // Example: "pkg.zip" gives downloads folder + "pkg". A name shorter than four characters gives
  // the downloads folder itself.
  return GetFolders().download + name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
}

bool InstallDriverLL(std::string_view package, const InstallReport& report) {
  Run run;
  run.package = ExtractFileName(package);
  run.key = PackageKey(run.package);
  run.report = &report;
  // Lives until the function returns, so every step below, the final report included, runs inside
  // it.
  const RunningInstallScope running(&report);
  run.start = CurrentInstall().start;
  // Clears flags left over from the previous installation.
  SetForceStopWaiting(false);
  SetInstallCancelled(false);
  XLog::Init(GetFolders().core_work);
  // Lines logged from here on are collected, and the record takes them back through StopTrackLogs.
  XLog::StartTrackLogs();
  XLog::Log(kRoutine, "+================= " + Stamp() + " ==================+");
  XLog::Log(kRoutine, "begin: " + run.package);
  std::exception_ptr failure;
  // Any exception is caught and counted as a cancel, so finalizing, the record and the final
  // report still run. It is rethrown at the end.
  try {
    run.log_counts = PrepareSystemLogs();
    run.devices = CollectDevices(run.key, &run.flags);
    Install(run);
  } catch (...) {
    failure = std::current_exception();
    run.cancel = true;
  }
  Finalize(run);
  LogOutcome(run);
  Upload(run);
  ReportFinal(run);
  CreateDebugBackup("install");
  // Windows is ending the session: the window closes with the program.
  if (ForceStopWaiting())
    PostMainWindowClose();
  if (failure)
    std::rethrow_exception(failure);
  // True for an updated device or a user-declared manual success.
  return run.result || run.is_manual_success;
}

}  // namespace tav
