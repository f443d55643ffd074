/*
 * At program start, finds each package's ".pre" file in the work folder and, when its ".status"
 * still asks for a check and the reboot has happened, rebuilds the devices from the "-scan"
 * sections, takes a current snapshot and compares it with the stored initial hashes. A device seen
 * updated is flagged in its pseudo-enum registry entry and in the package's ".dul" record, which
 * then gets the device's post-reboot dump appended. The ".status" flag is cleared once a package
 * has been checked, and a debug backup follows when any package was.
 */
#include "install/after_reboot_check.h"

#include <exception>

#include "core/debug_backup.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/process_utils.h"
#include "core/text_utils.h"
#include "devices/device_dates.h"
#include "devices/device_properties.h"
#include "install/device_snapshot.h"
#include "install/install_record.h"
#include "install/multi_hash.h"
#include "matching/device_id.h"
#include "matching/package_key.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace tav {

namespace {

constexpr std::string_view kRoutine = "CheckInstallationAfterReboot";

// Only numeric section names of the ".dul" are device records; others such as "Settings" are
// passed over.
bool IsNumber(const std::string& text) {
  int64_t value = 0;
  return TryStrToInt(text, &value);
}

// An empty name is only logged; an empty EnumKey or DeviceIniSection drops the device, since it
// could not be found again or its initial state read.
std::unique_ptr<TDevice> ReadScanDevice(const TMemIniFile& pre, const std::string& s) {
  auto d = std::make_unique<TDevice>();
  d->name = pre.ReadString(s, "DeviceName", "");
  if (d->name.empty())
    XLog::Error(kRoutine, "DeviceName empty", 0, s);
  d->enum_key = pre.ReadString(s, "EnumKey", "");
  if (d->enum_key.empty()) {
    XLog::Error(kRoutine, "EnumKey empty", 0, s);
    return nullptr;
  }
  d->device_section = pre.ReadString(s, "DeviceIniSection", "");
  if (d->device_section.empty()) {
    XLog::Error(kRoutine, "DeviceIniSection empty", 0, s);
    return nullptr;
  }
  d->description = pre.ReadString(s, "Description", "");
  d->installer = pre.ReadString(s, "Installer", "");
  d->hardware_id = pre.ReadString(s, "HardId", "");
  d->hardware_id_raw = pre.ReadString(s, "HardIdRaw", "");
  d->device_id = GenerateDeviceID(d->hardware_id_raw);
  d->driver_key = pre.ReadString(s, "ClassKey", "");
  d->version = pre.ReadString(s, "Version2", "");
  d->date = pre.ReadString(s, "Date2", "");
  d->vendor = pre.ReadString(s, "Vendor", "");
  d->full_hid = pre.ReadBool(s, "FullHID", false);
  // Initial hashes, install time and INF values come from the device section named by
  // DeviceIniSection, not from the scan section s.
  const std::string& n = d->device_section;
  GenerateInitialMultiHashes(pre, n, d.get());
  d->install_initial = StrToFloatAny(pre.ReadString(n, "DevInstallDateRaw", "0"));
  d->inf_section.initial = pre.ReadString(n, "InfSection", "");
  d->inf_path.initial = pre.ReadString(n, "InfPath", "");
  // Missing initial INF values are only logged; the device stays in the list.
  if (d->inf_section.initial.empty() || d->inf_path.initial.empty())
    XLog::Error(kRoutine, "InfPathInitial or InfSectionInitial empty", 0, d->name);
  XLog::Log(kRoutine, "Found device: " + d->name);
  return d;
}

// The reboot has happened: the boot is later than the installation, or
// Windows removed the restart marker.
bool RebootHappened(const TMemIniFile& status, const std::string& restart_path) {
  // The install time is stored as a floating-point date text; a missing value reads as 0, which
  // any boot time is later than.
  const DateTime install_time = StrToFloatAny(status.ReadString("Settings", "InstallTime", "0"));
  const DateTime boot = XProcess::GetBootTime();
  // Either condition is enough; otherwise false leaves CheckAfterRestart set, so the next start
  // tries again.
  if (boot > install_time || !platform::FileExists(restart_path))
    return true;
  XLog::Error(kRoutine, "Start before reboot", 0,
              RawDateText(install_time) + " vs " + RawDateText(boot));
  return false;
}

// One package: true when it was checked.
bool CheckPackage(const std::string& key) {
  // Returns false without writing anything when the ".status" is missing, its CheckAfterRestart is
  // off or the reboot is still pending; past those checks it returns true even when no device
  // could be read.
  const std::string work = GetFolders().core_work;
  const std::string status_path = work + key + ".status";
  if (!platform::FileExists(status_path)) {
    XLog::Error(kRoutine, "no status file", 0, status_path);
    return false;
  }
  TMemIniFile status(status_path);
  if (!status.ReadBool("Settings", "CheckAfterRestart", false))
    return false;
  if (!RebootHappened(status, work + key + ".restart"))
    return false;
  const TMemIniFile pre(work + key + ".pre");
  const std::vector<std::string> sections = pre.ReadSections();
  if (sections.empty())
    XLog::Error(kRoutine, "no sections", 0, key);
  TDeviceList devices;
  for (const std::string& s : sections) {
    // Only sections whose name contains "-scan" describe devices.
    if (s.find("-scan") == std::string::npos)
      continue;
    if (auto d = ReadScanDevice(pre, s))
      devices.push_back(std::move(d));
  }
  if (devices.empty())
    XLog::Error(kRoutine, "No device found", 0, key);
  bool detected = false;
  if (!devices.empty()) {
    // Files are not hashed here and DeviceUpdated below skips the files comparison, so registry
    // and INF values alone decide.
    GetCurrentSnapshot(devices, false, false);
    // The ".dul" is named by the package key of FullFileName; when that is empty, the ".pre" base
    // name is used instead.
    const std::string package = PackageKey(pre.ReadString("Settings", "FullFileName", ""));
    if (package.empty())
      XLog::Error(kRoutine, "Empty filename", 0, key);
    for (const auto& d : devices) {
      // A device the snapshot could not find keeps found false and is not judged.
      if (!d->found) {
        XLog::Error(kRoutine, "Device not found", 0, d->name);
        continue;
      }
      if (!DeviceUpdated(d.get(), false))
        continue;
      detected = true;
      XLog::Log(kRoutine, "Success installed: " + d->name);
      WritePseudoEnumRegistryStringProperty(d->enum_key, "InstalledStatus", "1");
      MarkDulAsInstalled(*d, package.empty() ? key : package);
    }
  }
  if (detected)
    status.WriteString("Settings", "Status", "Installed");
  // Cleared whether or not an update was seen, so a package goes through this check once.
  status.WriteString("Settings", "CheckAfterRestart", "0");
  // One retry after a second; a second failure is logged and the package still counts as checked.
  if (!status.UpdateFile()) {
    platform::Sleep(1000);
    if (!status.UpdateFile())
      XLog::Error(kRoutine, "Ini.UpdateFile fail", 0, status_path);
  }
  return true;
}

}  // namespace

void MarkDulAsInstalled(const TDevice& d, std::string_view package) {
  const std::string path = DulPath(package);
  if (!platform::FileExists(path)) {
    XLog::Error("MarkDulAsInstalled", "File not exists", 0, path);
    return;
  }
  XLog::Log("MarkDulAsInstalled", "Update file: " + std::string(package) + " " + d.name);
  TMemIniFile dul(path);
  std::string n;
  for (const std::string& s : dul.ReadSections()) {
    // The first numeric section whose EnumKey equals the device's is its record; without one
    // nothing is written.
    if (IsNumber(s) && dul.ReadString(s, "EnumKey", "") == d.enum_key) {
      n = s;
      break;
    }
  }
  if (n.empty()) {
    XLog::Error("MarkDulAsInstalled", "Device not found", 0, d.enum_key);
    return;
  }
  // after_lines hold the temporary INI's text; only "key=value" lines with a nonempty key and
  // value are copied, so headers and blank lines drop out.
  for (const std::string& line : d.after_lines) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 >= line.size())
      continue;
    dul.WriteString(n + "-after", line.substr(0, eq), line.substr(eq + 1));
  }
  dul.WriteString("Settings", "DetectedAfterRestart", "1");
  dul.WriteString(n, "IsInstalled", "1");
  dul.WriteString(n, "DetectedAfterRestart", "1");
  dul.WriteString(n, "DetectedUpdate", d.detected_update);
  // Saved with one retry after a second; if both attempts fail, the dump below is not appended.
  if (!dul.UpdateFile()) {
    XLog::Error("MarkDulAsInstalled", "Ini.UpdateFile fail 1");
    platform::Sleep(1000);
    if (!dul.UpdateFile()) {
      XLog::Error("MarkDulAsInstalled", "Ini.UpdateFile fail 2");
      return;
    }
  }
  // The file is read again after the save, so the dump follows what was just written to disk.
  std::string text = TMemIniFile(path).GetText();
  text += Join(DumpDevice(d, "snapshot-restart"), "\r\n") + "\r\n";
  SaveRecordText(path, text, "MarkDulAsInstalled");
}

void CheckInstallationAfterReboot() {
  XLog::Log(kRoutine, "begin");
  bool any = false;
  try {
    std::vector<platform::FindData> found;
    platform::FindFiles(GetFolders().core_work + "*.pre", &found);
    for (const platform::FindData& f : found)
      any |= CheckPackage(f.name.substr(0, f.name.size() - 4));
  } catch (const std::exception& e) {
    XLog::Error(kRoutine, std::string("Common error: ") + e.what());
  }
  if (any)
    CreateDebugBackup("restart");
}

}  // namespace tav
