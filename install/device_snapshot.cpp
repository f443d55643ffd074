/*
 * Builds the devices of a package from its ".pre" INI, reads each one's current state from Windows
 * and compares it with the state stored before installation. CollectDevices fills the initial side
 * (FillFromScan, ExtractSnapshot, UpdateFiles) and calls GetCurrentSnapshot, which finds each
 * device by its EnumKey and fills the current side through ReadCurrent, or through
 * ReadFromDriverKey when the device cannot be read. DeviceUpdated compares each initial/current
 * pair and records which differ; DumpDevice turns a device into INI lines for record files.
 * ReadCurrent rewrites the work folder's Temp.ini for each device, so devices are read one after
 * another.
 */
#include "install/device_snapshot.h"

#include <stdexcept>

#include "core/file_utils.h"
#include "core/folders.h"
#include "core/format_settings.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/text_utils.h"
#include "devices/device_dates.h"
#include "devices/device_list.h"
#include "devices/device_lookup.h"
#include "devices/device_properties.h"
#include "devices/version_text.h"
#include "install/multi_hash.h"
#include "install/update_files.h"
#include "matching/device_id.h"
#include "platform/clock.h"
#include "platform/device_manager.h"
#include "platform/registry.h"

namespace tav {

namespace {

// An absent section stays empty with no header, so callers can test for it; otherwise the lines
// get "[section]" before them and a blank line after, ready to paste into a record.
std::vector<std::string> FramedSection(const TMemIniFile& ini, const std::string& section) {
  std::vector<std::string> lines = ini.ReadSectionValues(section);
  if (lines.empty())
    return lines;
  lines.insert(lines.begin(), "[" + section + "]");
  lines.push_back("");
  return lines;
}

std::string TempIniPath() {
  return GetFolders().core_work + "Temp.ini";
}

// Initial value 0 and current value 0 compare as texts of their numbers.
std::string DateText(DateTime value) {
  return RawDateText(value);
}

std::string Bool01(bool value) {
  return value ? "1" : "0";
}

// The hash of the driver key's value joined with the initial hash's
// device part ("|" on), for a device that is gone.
std::string FallbackHash(const std::string& value, const std::string& initial) {
  // Keeps the initial hash from its first "|" on and puts the new value in front: value V with
  // initial "A|B" gives "V|B", so only a change of the value itself reads as an update. Without a
  // "|" the whole initial text is appended.
  const size_t bar = initial.find('|');
  return value + (bar == std::string::npos ? initial : initial.substr(bar));
}

void ReadFromDriverKey(TDevice* d) {
  // found stays false, so the after-reboot check does not judge this device.
  d->found = false;
  // What cannot be read of a device that is gone counts as unchanged: an
  // empty current value would read as an update that never happened.
  for (HashPair* pair : {&d->date_hash, &d->version_hash, &d->provider_hash, &d->manufacturer_hash,
                         &d->inf_section, &d->inf_path, &d->files_hash}) {
    pair->current = pair->initial;
  }
  d->install_current = d->install_initial;
  if (d->driver_key.empty())
    XLog::Error("GetCurrentSnapshot.OnFail", "DriverKey empty", 0, d->name);
  // Only date, version and provider can be read back from the driver key; each replaces its copied
  // initial value only when present, a date of 0 counting as absent.
  const DateTime date = ReadClassKeyDate(d->driver_key, "DriverDateData");
  const std::string version = NormalizeVersion(ReadClassKeyString(d->driver_key, "DriverVersion"));
  const std::string provider = ReadClassKeyString(d->driver_key, "ProviderName");
  if (date != 0)
    d->date_hash.current = FallbackHash(DateText(date), d->date_hash.initial);
  if (!version.empty())
    d->version_hash.current = FallbackHash(version, d->version_hash.initial);
  if (!provider.empty())
    d->provider_hash.current = FallbackHash(provider, d->provider_hash.initial);
  // Logged even when empty, to show what the driver key held.
  XLog::Log("GetCurrentSnapshot", "DriverDateData=" + DateText(date));
  XLog::Log("GetCurrentSnapshot", "DriverVersion=" + version);
  XLog::Log("GetCurrentSnapshot", "ProviderName=" + provider);
}

bool FindWithRetry(const platform::DeviceInfoSet& set, const TDevice& d, FoundDevice* found) {
  // Two attempts one second apart; only the second failure is logged as an error.
  if (FindDevice(set, d.enum_key, found))
    return true;
  XLog::Log("GetCurrentSnapshot",
            "GetCurrentSnapshot.FindDevice fail: " + d.name + " | " + d.enum_key);
  platform::Sleep(1000);
  if (FindDevice(set, d.enum_key, found))
    return true;
  XLog::Error("GetCurrentSnapshot",
              "GetCurrentSnapshot.FindDevice fail: " + d.name + " | " + d.enum_key);
  return false;
}

void ReadCurrent(platform::DeviceInfoSet& set,
                 const FoundDevice& found,
                 TDevice* d,
                 bool with_files,
                 bool quiet) {
  // Cleared for every device: nothing of the old file is read.
  TMemIniFile temp;
  temp.SetFileName(TempIniPath());
  // The current state goes to the "-after" section beside the device's initial section name.
  const std::string section = d->device_section + "-after";
  DeviceSectionInput input;
  input.device = {&set, found.element};
  input.instance_id = d->enum_key;
  input.index = found.index;
  input.section = section;
  DriverParameters p;
  {
    // The device's reads as one burst, as the device list reads each device
    // (devices/device_list.cpp); the files are hashed after it.
    const platform::RegistryReadBatch batch;
    // When the device's details cannot be read, the driver-key fallback fills the current values
    // and found stays false.
    if (!WriteDeviceSection(input, &temp)) {
      XLog::Error("GetCurrentSnapshot", "GetDeviceDetail fail", 0, d->name);
      ReadFromDriverKey(d);
      return;
    }
    // A driver-parameter failure is only logged for a device that is connected and not failed;
    // either way p's values are written below.
    if (!GetDriverParameters(set, d->enum_key, &temp, &p) &&
        temp.ReadBool(section, "IsConnected", false) &&
        !temp.ReadBool(section, "IsFailed", false)) {
      XLog::Error("GetCurrentSnapshot", "GetCurrentSnapshot.GetDriverParameters fail: " + d->name);
    }
  }
  temp.WriteString(section, "DrvProvider", p.provider);
  temp.WriteString(section, "DrvManufacturer", p.manufacturer);
  temp.WriteString(section, "DrvDriverVersion", p.version);
  temp.WriteString(section, "DrvDriverDate", DateText(p.date));
  // The text is saved to Temp.ini and split into after_lines; TrimRight removes the "\r" of CRLF
  // line ends along with trailing blanks.
  temp.UpdateFile();
  d->after_lines = Split(temp.GetText(), '\n');
  for (std::string& line : d->after_lines)
    line = TrimRight(line);
  // Each [Errors] entry except the one keyed "Dump" is logged by its value with the device name.
  for (const std::string& line : temp.ReadSectionValues("Errors")) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos && line.substr(0, eq) != "Dump")
      XLog::Error("GetCurrentSnapshot", line.substr(eq + 1) + ": " + d->name);
  }
  GenerateCurrentMultiHashes(temp, section, d);
  // A missing or zero install date keeps the initial one, so only a readable new date can count as
  // a change.
  const DateTime install = ParseRawDate(temp.ReadString(section, "DevInstallDateRaw", "0"));
  d->install_current = install != 0 ? install : d->install_initial;
  const std::string inf_section = temp.ReadString(section, "InfSection", "");
  const std::string inf_path = temp.ReadString(section, "InfPath", "");
  // Empty INF values likewise fall back to the initial ones, so an unreadable value never reads as
  // an update.
  d->inf_section.current = inf_section.empty() ? d->inf_section.initial : inf_section;
  d->inf_path.current = inf_path.empty() ? d->inf_path.initial : inf_path;
  d->need_restart = temp.ReadBool(section, "NeedRestart", false);
  d->found = true;
  if (!quiet) {
    XLog::Log("GetCurrentSnapshot",
              "Found: " + d->name + " " + d->version_hash.current + " " + d->date_hash.current);
  }
  // The files hash is refreshed only on request; the after-reboot check does without it.
  if (with_files)
    UpdateFiles(d, true, false);
}

// One comparison: word is appended to detected_update, logged names it in the log, pair points to
// the HashPair member compared.
struct Comparison {
  const char* word;
  const char* logged;
  HashPair TDevice::*pair;
};

// The order here sets the order of words in detected_update.
const Comparison kHashComparisons[] = {
    {"Date ", "Date", &TDevice::date_hash},
    {"Version ", "Version", &TDevice::version_hash},
    {"Provider ", "Provider", &TDevice::provider_hash},
    {"Manufacturer ", "Manufacturer", &TDevice::manufacturer_hash},
};

// Equal texts are no update; otherwise word is appended, so a device whose date and version both
// changed ends with "Date Version ".
bool Detect(TDevice* d,
            const char* word,
            const char* logged,
            const std::string& a,
            const std::string& b) {
  if (a == b)
    return false;
  d->detected_update += word;
  XLog::Log("IsAnyDeviceUpdated", "IsAnyDeviceUpdated: detected by " + std::string(logged) +
                                      " at " + d->name + ": " + a + " vs " + b);
  return true;
}

// Copies the scan section's identity and initial INF values; the hashes come later from the device
// section in ExtractSnapshot.
void FillFromScan(const TMemIniFile& pre, const std::string& s, TDevice* d) {
  d->description = pre.ReadString(s, "Description", "");
  d->installer = pre.ReadString(s, "Installer", "");
  d->device_section = pre.ReadString(s, "DeviceIniSection", "");
  d->inf_section.initial = pre.ReadString(s, "InfSection", "");
  d->inf_path.initial = pre.ReadString(s, "InfPath", "");
  d->hardware_id = pre.ReadString(s, "HardId", "");
  d->hardware_id_raw = pre.ReadString(s, "HardIdRaw", "");
  d->device_id = GenerateDeviceID(d->hardware_id_raw);
  d->enum_key = pre.ReadString(s, "EnumKey", "");
  d->driver_key = pre.ReadString(s, "ClassKey", "");
  d->version = pre.ReadString(s, "Version2", "");
  d->date = pre.ReadString(s, "Date2", "");
  d->vendor = pre.ReadString(s, "Vendor", "");
  d->driver_hash = pre.ReadString(s, "Md5Hash", "");
  d->base_date = pre.ReadString(s, "BaseDate", "");
  d->full_hid = pre.ReadBool(s, "FullHID", false);
  d->is_connected_initial = pre.ReadBool(s, "IsConnected", false);
}

// Sets *changed only when the texts differ and never clears it, so one difference on any device is
// enough.
void LogChange(const char* what, const std::string& a, const std::string& b, bool* changed) {
  if (a == b)
    return;
  XLog::Log("CollectDevices", std::string(what) + " was changed from " + a + " to " + b);
  *changed = true;
}

}  // namespace

void ExtractSnapshot(const TMemIniFile& pre, TDevice* d) {
  const std::string& n = d->device_section;
  // report_lines hold the device section as a framed block; an absent section is logged and left
  // empty.
  d->report_lines = FramedSection(pre, n);
  if (d->report_lines.empty())
    XLog::Error("ExtractSnapshot", "Empty before section: " + n + " for " + d->name);
  // Candidate sections are numbered from 0: with Count 2 they are n-drv-0 and n-drv-1, appended in
  // that order; a Count of 0 adds none.
  const int64_t count = pre.ReadInteger(n, "Count", 0);
  if (count == 0)
    XLog::Error("ExtractSnapshot", "CandidateAmount empty");
  for (int64_t i = 0; i < count; ++i) {
    const std::string section = n + "-drv-" + std::to_string(i);
    std::vector<std::string> lines = FramedSection(pre, section);
    if (lines.empty())
      XLog::Error("ExtractSnapshot", "Empty section: " + section + " for " + d->name);
    d->candidate_lines.insert(d->candidate_lines.end(), lines.begin(), lines.end());
  }
  // The name from DeviceDescRaw replaces any earlier one, even when empty.
  d->name = pre.ReadString(n, "DeviceDescRaw", "");
  if (d->name.empty())
    XLog::Error("ExtractSnapshot", "DeviceDescRaw empty");
  GenerateInitialMultiHashes(pre, n, d);
  d->install_initial = StrToFloatAny(pre.ReadString(n, "DevInstallDateRaw", "0"));
}

TDeviceList CollectDevices(std::string_view package_name, CollectFlags* flags) {
  *flags = CollectFlags();
  TDeviceList devices;
  const TMemIniFile pre(GetFolders().core_work + std::string(package_name) + ".pre");
  const std::vector<std::string> sections = pre.ReadSections();
  if (sections.empty())
    XLog::Error("CollectDevices", "CollectDevices: no sections");
  for (const std::string& s : sections) {
    // A device needs "-scan" in its section name and a PackageName equal to package_name, letter
    // case ignored.
    if (s.find("-scan") == std::string::npos ||
        !EqualsIgnoreCase(pre.ReadString(s, "PackageName", ""), package_name)) {
      continue;
    }
    auto d = std::make_unique<TDevice>();
    // A network class marks the package even if the device is then skipped for a missing EnumKey.
    if (EqualsIgnoreCase(pre.ReadString(s, "ClassName", ""), "Net"))
      flags->is_network = true;
    if (pre.ReadString(s, "EnumKey", "").empty()) {
      XLog::Error("CollectDevices", "EnumKey empty", 0, s);
      continue;
    }
    FillFromScan(pre, s, d.get());
    if (!d->is_connected_initial)
      flags->is_all_connected = false;
    d->scan_lines = FramedSection(pre, s);
    if (d->scan_lines.empty())
      XLog::Error("CollectDevices", "Device.Scan empty");
    ExtractSnapshot(pre, d.get());
    UpdateFiles(d.get(), false, false);
    devices.push_back(std::move(d));
  }
  if (devices.empty()) {
    XLog::Error("CollectDevices", "Nothing found");
    return devices;
  }
  // Current values are read quietly with files hashed; the loop below only logs differences and
  // sets is_any_changed, it marks no device installed.
  GetCurrentSnapshot(devices, true, true);
  for (const auto& d : devices) {
    XLog::Log("CollectDevices", "Found device: " + d->name);
    bool& changed = flags->is_any_changed;
    LogChange("VersionHash", d->version_hash.initial, d->version_hash.current, &changed);
    LogChange("DateHash", d->date_hash.initial, d->date_hash.current, &changed);
    LogChange("ProviderHash", d->provider_hash.initial, d->provider_hash.current, &changed);
    LogChange("ManufacturerHash", d->manufacturer_hash.initial, d->manufacturer_hash.current,
              &changed);
    LogChange("InfSectionHash", d->inf_section.initial, d->inf_section.current, &changed);
    LogChange("InfPathHash", d->inf_path.initial, d->inf_path.current, &changed);
    LogChange("FilesHash", d->files_hash.initial, d->files_hash.current, &changed);
    LogChange("InstallHash", DateText(d->install_initial), DateText(d->install_current), &changed);
  }
  XLog::Log("CollectDevices",
            "CollectDevices: Found " + std::to_string(devices.size()) + " devices");
  return devices;
}

bool GetCurrentSnapshot(TDeviceList& devices, bool with_files, bool quiet) {
  // One set of all devices serves every lookup; failing to create it throws, otherwise the result
  // is always true.
  platform::DeviceInfoSet set;
  int32_t error = 0;
  if (!set.CreateForAllDevices(&error))
    throw std::runtime_error("SetupDiGetClassDevs fail: " + std::to_string(error));
  for (const auto& d : devices) {
    // A device without EnumKey cannot be looked up, so its current values come from the driver
    // key.
    if (d->enum_key.empty()) {
      XLog::Error("GetCurrentSnapshot", "EnumKey empty", 0, d->name);
      ReadFromDriverKey(d.get());
      continue;
    }
    FoundDevice found;
    if (!FindWithRetry(set, *d, &found)) {
      ReadFromDriverKey(d.get());
      continue;
    }
    ReadCurrent(set, found, d.get(), with_files, quiet);
  }
  set.Destroy();
  return true;
}

bool DeviceUpdated(TDevice* d, bool with_files) {
  bool any = false;
  // Every Detect call runs, since |= does not short-circuit, so each difference is logged and
  // recorded, not only the first.
  for (const Comparison& c : kHashComparisons)
    any |= Detect(d, c.word, c.logged, (d->*c.pair).initial, (d->*c.pair).current);
  any |=
      Detect(d, "Install ", "Install", DateText(d->install_initial), DateText(d->install_current));
  any |= Detect(d, "InfPath ", "InfPath", d->inf_path.initial, d->inf_path.current);
  any |= Detect(d, "InfSection ", "InfSection", d->inf_section.initial, d->inf_section.current);
  if (with_files)
    any |= Detect(d, "Files ", "FilesHash", d->files_hash.initial, d->files_hash.current);
  // is_installed is only ever set here, never cleared.
  if (any)
    d->is_installed = true;
  return any;
}

bool IsAnyDeviceUpdated(TDeviceList& devices) {
  // A fresh snapshot with files hashed and logging on, then every device compared, files included.
  GetCurrentSnapshot(devices, true, false);
  bool any = false;
  for (const auto& d : devices)
    any |= DeviceUpdated(d.get(), true);
  if (!any)
    XLog::Log("IsAnyDeviceUpdated", "IsAnyDeviceUpdated: nothing found");
  return any;
}

std::vector<std::string> DumpDevice(const TDevice& d, std::string_view suffix) {
  // Install times use the user's format settings; a time of 0 writes an empty value.
  const TFormatSettings fs = UserFormatSettings();
  // The header joins the device section and suffix with "-": section "dev" and suffix
  // "snapshot-restart" give "[dev-snapshot-restart]".
  std::vector<std::string> lines = {"[" + d.device_section + "-" + std::string(suffix) + "]"};
  auto add = [&](const char* key, const std::string& value) {
    lines.push_back(key + ("=" + value));
  };
  add("Name", d.name);
  add("DriverHash", d.driver_hash);
  add("BaseDate", d.base_date);
  add("FileDescription", d.description);
  add("HardwareIDRaw", d.hardware_id_raw);
  add("DeviceID", d.device_id);
  add("EnumKey", d.enum_key);
  add("Vendor", d.vendor);
  add("Version", d.version);
  add("Date", d.date);
  add("Installer", d.installer);
  add("RegDriverDate", d.reg_date);
  add("DrvDriverDate", d.drv_date);
  add("DevDriverDate", d.dev_date);
  add("RegDriverVersion", d.reg_version);
  add("DrvDriverVersion", d.drv_version);
  add("DevDriverVersion", d.dev_version);
  add("RegProvider", d.reg_provider);
  add("DrvProvider", d.drv_provider);
  add("DevProvider", d.dev_provider);
  add("RegManufacturer", d.reg_manufacturer);
  add("DrvManufacturer", d.drv_manufacturer);
  add("DevManufacturer", d.dev_manufacturer);
  add("DateHashInitial", d.date_hash.initial);
  add("DateHashCurrent", d.date_hash.current);
  add("VersionHashInitial", d.version_hash.initial);
  add("VersionHashCurrent", d.version_hash.current);
  add("ProviderHashInitial", d.provider_hash.initial);
  add("ProviderHashCurrent", d.provider_hash.current);
  add("ManufacturerHashInitial", d.manufacturer_hash.initial);
  add("ManufacturerHashCurrent", d.manufacturer_hash.current);
  add("InfSectionInitial", d.inf_section.initial);
  add("InfSectionCurrent", d.inf_section.current);
  add("InfPathInitial", d.inf_path.initial);
  add("InfPathCurrent", d.inf_path.current);
  add("FilesHashInitial", d.files_hash.initial);
  add("FilesHashCurrent", d.files_hash.current);
  add("InstallInitial", d.install_initial != 0 ? DateTimeToStr(d.install_initial, fs) : "");
  add("InstallCurrent", d.install_current != 0 ? DateTimeToStr(d.install_current, fs) : "");
  add("DetectedUpdate", d.detected_update);
  add("FullHID", Bool01(d.full_hid));
  add("DriverKey", d.driver_key);
  add("NeedRestart", Bool01(d.need_restart));
  add("IsConnectedInitial", Bool01(d.is_connected_initial));
  add("IsConnectedCurrent", Bool01(d.is_connected_current));
  add("IsInstalled", Bool01(d.is_installed));
  add("Found", Bool01(d.found));
  // The closing blank line separates this block from whatever is appended after it.
  lines.push_back("");
  return lines;
}

}  // namespace tav
