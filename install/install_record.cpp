/*
 * Builds the ".dul" installation record as a list of text lines and writes it. The list holds a
 * [Settings] section from the caller's input and the package's ".pre", then each device's lines,
 * the setup-log sections, the tracked log lines, the program's other log lines and the processes.
 * The lines are joined with CRLF and saved through SaveRecordText, which the pipeline also uses
 * for its ".restart" marker. Once saved, the file is read back to compare found-but-not-installed
 * devices' driver values before and after.
 */
#include "install/install_record.h"

#include <exception>

#include "core/file_utils.h"
#include "core/folders.h"
#include "core/format_settings.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/privileges.h"
#include "core/system_error.h"
#include "core/system_facts.h"
#include "core/text_utils.h"
#include "core/work_file_text.h"
#include "devices/device_dates.h"
#include "install/device_snapshot.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace tav {

namespace {

std::string Bit(bool value) {
  return value ? "1" : "0";
}

void Append(std::vector<std::string>* out, const std::vector<std::string>& lines) {
  out->insert(out->end(), lines.begin(), lines.end());
}

std::vector<std::string> SettingsLines(const InstallRecordInput& in, const TMemIniFile& pre) {
  const TFormatSettings fs = UserFormatSettings();
  const std::string os = std::to_string(GetOsCode());
  std::vector<std::string> lines = {
      "[Settings]",
      "Version=11",
      "Subversion=0",
      "Program=Tavrolin",
      "ProgramCreated=" + DateToText(XFile::ExeFileTime(), false),
      "Generated=" + DateToText(Today(), false),
      "GeneratedTime=" + TimeToStr(Now(), fs),
      "Windows=" + os,
      "x64=" + Bit(IsWow64()),
      "AllowUpload=" + Bit(in.allow_upload),
      "AllowUploadNow=" + Bit(in.send_stat),
      "Upload=1",
      "OS=" + os + (IsWow64() ? "_64" : "_32"),
      "Base=" + pre.ReadString("Settings", "Base", ""),
      "SetupTime=" + std::to_string(in.duration_ms),
      "IsLoggingExist=" + Bit(XLog::IsCreated()),
      "IsLogging=" + Bit(XLog::IsRunning()),
      "IsLoggingAlive=" + Bit(XLog::WaitAlive()),
      "IsAdminUser=" + Bit(XSettings::IsAdmin()),
  };
  // The FileName line is written whenever there are devices, even when the ".pre" lacks the name,
  // which is only logged.
  if (!in.devices->empty()) {
    const std::string file = pre.ReadString("Settings", "FullFileName", "");
    if (file.empty())
      XLog::Error("SaveInstallLogs", "ServerFileName not found");
    lines.push_back("FileName=" + file);
  }
  lines.push_back("");
  return lines;
}

std::vector<std::string> DeviceLines(const TDevice& d) {
  // Starts from the device's report lines, which the pipeline's Finalize has already added to.
  std::vector<std::string> lines = d.report_lines;
  lines.push_back("DetectedUpdate=" + d.detected_update);
  lines.push_back("IsInstalled=" + Bit(d.is_installed));
  lines.push_back("DeviceID=" + d.device_id);
  lines.push_back("");
  Append(&lines, d.candidate_lines);
  Append(&lines, d.scan_lines);
  Append(&lines, d.after_lines);
  Append(&lines, d.files_before);
  Append(&lines, d.files_after);
  Append(&lines, DumpDevice(d, "snapshot"));
  return lines;
}

std::vector<std::string> LogLines() {
  std::vector<std::string> track = XLog::StopTrackLogs();
  // With fewer than five tracked lines, the log is flushed and the whole program.log is read from
  // disk instead.
  if (track.size() < 5) {
    XLog::Error("SaveInstallLogs", "Empty log");
    XLog::Flush();
    track = ReadLogFileLines(GetFolders().core_work + "program.log");
  }
  std::vector<std::string> lines = {"", "[Logs]"};
  Append(&lines, track);
  return lines;
}

std::vector<std::string> ProgramLogLines() {
  std::vector<std::string> lines = {"", "[ProgramLogs]"};
  // Two attempts 300 ms apart. After the second failure the section is left with only its header.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      Append(&lines, XLog::GetNonTrackLogs());
      return lines;
    } catch (const std::exception& e) {
      if (attempt == 1)
        XLog::Error("SaveInstallLogs", std::string("NonTrackLogs failed: ") + e.what());
      else
        platform::Sleep(300);
    }
  }
  return lines;
}

// A device that is Found but not IsInstalled whose values differ anyway.
void CrossCheck(const std::string& path, const TDeviceList& devices) {
  // Reads the saved record back as an ini. Each device's values sit in its section and the
  // "-after" copy of that section.
  const TMemIniFile dul(path);
  for (const auto& d : devices) {
    if (!d->found || d->is_installed)
      continue;
    const std::string& n = d->device_section;
    for (const char* key : {"DriverVersion", "DriverDate"}) {
      const std::string before = dul.ReadString(n, key, "");
      const std::string after = dul.ReadString(n + "-after", key, "");
      // Example: DriverVersion "1.0" before and "1.1" after on a found, uninstalled device logs
      // "... incorrect because of version".
      if (before != after) {
        XLog::Error("SaveInstallLogs",
                    d->name + " IsInstalled incorrect because of " +
                        (std::string(key) == "DriverVersion" ? "version" : "date"),
                    0, before + " " + after);
      }
    }
  }
}

}  // namespace

std::string DulPath(std::string_view package_name) {
  return GetFolders().core_work + std::string(package_name) + ".dul";
}

bool SaveRecordText(const std::string& path, const std::string& text, std::string_view routine) {
  // A failed deletion is only logged, and the save is still attempted.
  if (platform::FileExists(path) && !XFile::DeleteFile(path))
    XLog::Error(routine, "DeleteFile fail", 0, path);
  int32_t error = 0;
  if (SaveWorkFileText(path, text, &error))
    return true;
  platform::Sleep(1000);
  if (SaveWorkFileText(path, text, &error))
    return true;
  XLog::Error(routine, "List.SaveToFile failed: " + SysErrorMessage(error), error, path);
  return false;
}

bool SaveInstallLogs(const InstallRecordInput& in) {
  const std::string work = GetFolders().core_work;
  // A missing work folder, ".pre" or device list is only logged. The record is still built, with
  // empty values read from the ".pre".
  if (!platform::DirectoryExists(work))
    XLog::Error("SaveInstallLogs", "BaseDir not exists");
  const std::string pre_path = work + in.package + ".pre";
  if (!platform::FileExists(pre_path))
    XLog::Error("SaveInstallLogs", "Pre file not exists");
  const TMemIniFile pre(pre_path);
  if (in.devices->empty())
    XLog::Error("SaveInstallLogs", "Devices.Count = 0");
  std::vector<std::string> lines = SettingsLines(in, pre);
  for (const auto& d : *in.devices)
    Append(&lines, DeviceLines(*d));
  // When GetOsCode() is 5, only [DevLogs] is added. Otherwise [AppLogs] comes before [DevLogs].
  if (GetOsCode() == 5) {
    AddSetupAPIlogs("[DevLogs]", DevSetupLogPath(), in.log_counts.dev, &lines);
  } else {
    AddSetupAPIlogs("[AppLogs]", AppSetupLogPath(), in.log_counts.app, &lines);
    AddSetupAPIlogs("[DevLogs]", DevSetupLogPath(), in.log_counts.dev, &lines);
  }
  AddSetupAPIlogs("[IntelLogs]", kIntelChipsetLog, in.log_counts.intel, &lines);
  Append(&lines, LogLines());
  Append(&lines, ProgramLogLines());
  if (in.processes && !in.processes->empty()) {
    lines.push_back("");
    lines.push_back("[Processes]");
    Append(&lines, *in.processes);
  }
  const std::string path = DulPath(in.package);
  XLog::Log("SaveInstallLogs", "Save DUL file to " + path);
  // Every line, the last one included, ends in CRLF.
  if (!SaveRecordText(path, Join(lines, "\r\n") + "\r\n", "SaveInstallLogs"))
    return false;
  // The file is checked on disk after a save that reported success.
  if (!platform::FileExists(path)) {
    XLog::Error("SaveInstallLogs", "DUL file not exists");
    return false;
  }
  CrossCheck(path, *in.devices);
  return true;
}

}  // namespace tav
