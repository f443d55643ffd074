#include "matching/driver_result.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "core/core_params.h"
#include "core/date_time.h"
#include "core/debug_backup.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/format_settings.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/program_stop.h"
#include "core/sectioned_text.h"
#include "core/system_error.h"
#include "core/system_facts.h"
#include "core/text_utils.h"
#include "devices/device_dates.h"
#include "devices/device_lookup.h"
#include "devices/device_properties.h"
#include "devices/vendor_names.h"
#include "matching/candidate_lookup.h"
#include "matching/candidate_ranking.h"
#include "matching/device_facts.h"
#include "matching/driver_database.h"
#include "matching/install_snapshots.h"
#include "matching/lookup_ahead.h"
#include "matching/package_key.h"
#include "matching/package_status_file.h"
#include "matching/snapshot_collector.h"
#include "matching/vendor_acceptance.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/locale_info.h"

namespace tav {

namespace {

constexpr const char* kRoutine = "GenerateDriverResult";

std::string Or(const std::string& path, std::string_view fallback) {
  return path.empty() ? GetFolders().core_work + std::string(fallback) : path;
}

const char* Bool01(bool value) {
  return value ? "1" : "0";
}

std::string DateOrUnknown(DateTime value) {
  return value == 0 ? "Unknown" : DateToText(value, false);
}

std::string VersionOrUnknown(const std::string& version) {
  return version.empty() || version == "0.0.0.0" ? "Unknown" : version;
}

// Devices without candidates whose driver comes from one of these providers
// are not reported to the snapshot as devices with no known driver: the
// virtual adapters of VPN and virtual-machine software, and Windows' own.
constexpr std::string_view kProvidersNotReported[] = {"TAP", "ORACLE", "ELDOS", kMicrosoftVendor};

bool IsReportedProvider(std::string_view provider) {
  return std::find(std::begin(kProvidersNotReported), std::end(kProvidersNotReported), provider) ==
         std::end(kProvidersNotReported);
}

struct Scan {
  TMemIniFile devices;
  TMemIniFile result;
  SectionedText plus;
  SqliteDatabase db;
  std::unique_ptr<LookupAhead> lookups;  // uses db: declared after it, ended before it
  platform::DeviceInfoSet set;
  std::unique_ptr<DeviceSetIndex> set_index;
  DeviceStorageReader storage;
  VendorNameCache vendors;
  VendorCodeCache vendor_codes;
  SnapshotCollector* snapshot = nullptr;
  std::string base_date;
  std::string os_text;
  bool cut = false;
  int found = 0;
  int sections = 0;
  TFormatSettings user;
  std::unique_ptr<DateTextCache> user_dates;  // DateToStr with the user's settings
};

void WriteScanSettings(Scan& scan) {
  TMemIniFile& r = scan.result;
  const DateTime now = Now();
  r.WriteString("Settings", "Program", ProductName());
  r.WriteString("Settings", "ProgramCreated", DateToText(XFile::ExeFileTime(), false));
  r.WriteString("Settings", "Generated", DateToText(now, false));
  r.WriteString("Settings", "GeneratedTime", TimeToStr(now, scan.user));
  r.WriteString("Settings", "GeneratedRaw", FloatToStr(now, scan.user));
  r.WriteInteger("Settings", "Windows", GetOsCode());
  r.WriteBool("Settings", "x64", IsWow64());
  r.WriteInteger("Settings", "Version", 1);
  r.WriteString("Settings", "Base", scan.base_date);
  r.WriteInteger("Errors", "Dump", 0);
}

void WritePlusBlock(Scan& scan,
                    const std::string& n,
                    const DeviceFacts& facts,
                    const TDriverList& candidates,
                    std::string_view status,
                    int winner) {
  SectionedText& out = scan.plus;
  const bool success = status == "Success";
  out.BeginSection(n);
  for (std::string_view line : scan.devices.SectionLineViews(n))
    out.AddKeptLine(line);
  out.AddValue("DeviceVersion", (facts.inbox ? "!" : "") + facts.installed_version);
  out.AddValue("DeviceDate",
               facts.installed_date == 0
                   ? std::string_view("Unknown")
                   : std::string_view(scan.user_dates->DateToStr(facts.installed_date)));
  out.AddValue("Status", status);
  out.AddValue("Count", static_cast<int64_t>(candidates.size()));
  if (success) {
    const TDriverItem& w = candidates[static_cast<size_t>(winner)];
    out.AddValue("WinnerHash", w.Filehash + "_" + w.HID + "_" + w.Vendor);
    out.AddValue("Winner", winner);
  }
  std::string name = n + "-drv-";
  const size_t prefix = name.size();
  for (size_t i = 0; i < candidates.size(); ++i) {
    const TDriverItem& c = candidates[i];
    name.resize(prefix);
    name += std::to_string(i);
    out.BeginSection(name);
    out.AddValue("Winner", Bool01(success && static_cast<int>(i) == winner));
    out.AddValue("IsDecline", Bool01(c.IsDecline));
    out.AddValue("DeclineReason", c.DeclineReason);
    out.AddValue("HID", c.HID);
    out.AddValue("Version", c.Version);
    out.AddValue("Link", c.Link);
    out.AddValue("Installer", c.Installer);
    out.AddValue("Filehash", c.Filehash);
    out.AddValue("FileDescription", c.FileDescription);
    out.AddValue("DeviceDescription", c.DeviceDescription);
    out.AddValue("Vendor", c.Vendor);
    out.AddValue("HidVendor", c.HidVendor);
    out.AddValue("NameVendor", c.NameVendor);
    out.AddValue("HIDindex", c.HIDindex);
    out.AddValue("HIDInfIndex", c.HIDInfIndex);
    out.AddValue("Rank", c.Rank);
    out.AddValue("IsRegularHID", Bool01(c.IsRegularHID));
    out.AddValue("IsFullHID", Bool01(c.IsFullHID));
    out.AddValue("FoundByProvider", Bool01(c.FoundByProvider));
    out.AddValue("FoundByManufacturer", Bool01(c.FoundByManufacturer));
    out.AddValue("FoundByHidVendor", Bool01(c.FoundByHidVendor));
    out.AddValue("FoundByNameVendor", Bool01(c.FoundByNameVendor));
    out.AddValue("FoundByNoneVendor", Bool01(c.FoundByNoneVendor));
    out.AddValue("FoundByVersion", Bool01(c.FoundByVersion));
    out.AddValue("FoundByDate", Bool01(c.FoundByDate));
    out.AddValue("Date", scan.user_dates->DateToStr(c.Date));
  }
}

void AddScanSection(Scan& scan,
                    const std::string& n,
                    const DeviceFacts& facts,
                    const TDriverItem& w,
                    bool pending) {
  TMemIniFile& r = scan.result;
  const TMemIniFile& d = scan.devices;
  const std::string s = std::to_string(++scan.sections);
  const std::string name =
      !facts.device_description.empty() ? facts.device_description : facts.bus_description;
  if (!name.empty())
    r.WriteString(s, "DeviceName", name);
  r.WriteString(s, "FName", w.Link);
  r.WriteString(s, "PackageName", PackageKey(w.Link));
  r.WriteString(s, "AltFName", w.Link);
  r.WriteString(s, "Date1", DateOrUnknown(facts.installed_date));
  r.WriteString(s, "Date1Raw", FloatToStr(facts.installed_date, scan.user));
  r.WriteString(s, "Date2", DateOrUnknown(w.Date));
  r.WriteString(s, "Vendor", w.Vendor);
  r.WriteString(s, "Version1", VersionOrUnknown(facts.installed_version));
  r.WriteString(s, "Version2", VersionOrUnknown(w.Version));
  r.WriteString(s, "Installer", w.Installer);
  r.WriteString(s, "Description", w.FileDescription);
  for (const char* key :
       {"Class", "ClassName", "ClassGUID", "InfPath", "InfSection", "IsConnected"}) {
    r.WriteString(s, key, d.ReadString(n, key, ""));
  }
  r.WriteString(s, "HardId", w.HID);
  r.WriteString(s, "HardIdRaw", w.hid_raw);
  r.WriteString(s, "Md5Hash", w.Filehash);
  r.WriteBool(s, "FullHID", w.IsFullHID);
  r.WriteString(s, "DeviceIniSection", n);
  r.WriteString(s, "EnumKey", Trim(d.ReadString(n, "EnumKey", "")));
  r.WriteString(s, "ClassKey", Trim(d.ReadString(n, "ClassKey", "")));
  r.WriteString(s, "BaseDate", scan.base_date);
  r.WriteBool(s, "IsPending", pending);
  r.WriteBool(s, "IsSystemDriver", facts.inbox);
}

void FetchDriverParameters(Scan& scan, const std::string& n, const std::string& enum_key) {
  TMemIniFile& d = scan.devices;
  if (!d.ReadString(n, "DrvProvider", "").empty() ||
      !d.ReadString(n, "DrvManufacturer", "").empty() ||
      !d.ReadString(n, "DrvDriverVersion", "").empty() ||
      ParseRawDate(d.ReadString(n, "DrvDriverDate", "")) != 0) {
    return;
  }
  DriverParameters p;
  GetDriverParameters(scan.set, enum_key, &scan.result, &p, scan.set_index.get());
  d.WriteString(n, "DrvProvider", p.provider);
  d.WriteString(n, "DrvManufacturer", p.manufacturer);
  d.WriteString(n, "DrvDriverVersion", p.version);
  d.WriteString(n, "DrvDriverDate", FloatToStr(p.date, scan.user));
  if (UsableDriverVersion(p.version))
    d.WriteString(n, "DriverVersion", p.version);
}

// The lookup, decisions and result lines of one device.
// device: the device's place among the walk's devices.
void ScanDevice(Scan& scan, const std::string& n, size_t device, const std::string& enum_key) {
  if (scan.storage.Read(enum_key, "InstalledBaseDate") == scan.base_date &&
      scan.storage.Read(enum_key, "InstalledStatus") == "1") {
    scan.lookups->Skip(device);
    return;  // a package of this database was installed on it successfully
  }
  const std::string regular = Trim(scan.devices.ReadString(n, "HardwareIDregular", ""));
  TDriverList candidates = scan.lookups->Take(device);
  if (!candidates.empty())
    FetchDriverParameters(scan, n, enum_key);
  const DeviceFacts facts = ReadDeviceFacts(scan.devices, n, &scan.vendors);
  if (candidates.empty()) {
    if (facts.class_name == "Unknown" || scan.devices.ReadString(n, "Class", "") == "Unknown" ||
        facts.failed) {
      return;
    }
    const std::string version = scan.devices.ReadString(n, "DevDriverVersion", "").empty()
                                    ? scan.devices.ReadString(n, "RegDriverVersion", "")
                                    : scan.devices.ReadString(n, "DevDriverVersion", "");
    DateTime date = ParseRawDate(scan.devices.ReadString(n, "DevDriverDate", ""));
    if (date == 0)
      date = ParseRawDate(scan.devices.ReadString(n, "RegDriverDate", ""));
    const std::string& provider =
        facts.dev_provider.empty() ? facts.reg_provider : facts.dev_provider;
    if (IsReportedProvider(provider)) {
      scan.snapshot->AddSnapshotItem(nullptr, version, scan.devices.ReadString(n, "Vendor", ""),
                                     regular, facts.class_name, facts.device_description, "unknown",
                                     date);
    }
    return;
  }
  const int accepted =
      AcceptVendors(scan.db, &candidates, facts, &scan.vendors, &scan.vendor_codes);
  scan.snapshot->AddSnapshotItems(candidates, facts.installed_version, facts.installed_provider,
                                  facts.installed_date);
  RankCandidates(&candidates, facts);
  if (accepted == 0) {
    WritePlusBlock(scan, n, facts, candidates, "Vendor", -1);
    return;
  }
  MarkNewerCandidates(&candidates, facts);
  const int winner = ChooseWinner(candidates);
  if (winner < 0) {
    WritePlusBlock(scan, n, facts, candidates, "VerDots", -1);
    return;
  }
  const TDriverItem& w = candidates[static_cast<size_t>(winner)];
  const bool pending = scan.storage.Read(enum_key, "InstalledVersion") == w.Filehash;
  if (pending && scan.storage.Read(enum_key, "InstalledStatus") == "1") {
    WritePlusBlock(scan, n, facts, candidates, "Pending", winner);
    return;
  }
  WritePlusBlock(scan, n, facts, candidates, "Success", winner);
  AddScanSection(scan, n, facts, w, pending);
  if (!pending) {
    ++scan.found;
    ReopenPackageStatus(PackageKey(w.Link), kRoutine);
  }
}

// The IDs of every device the walk goes through, in its order: the sections
// whose names are whole numbers.
std::vector<LookupAhead::DeviceIds> WalkedDeviceIds(const TMemIniFile& devices,
                                                    const std::vector<std::string>& sections) {
  std::vector<LookupAhead::DeviceIds> ids;
  for (const std::string& n : sections) {
    int64_t number = 0;
    if (!TryStrToInt(n, &number))
      continue;
    ids.push_back({Trim(devices.ReadString(n, "HardwareIDregular", "")),
                   Trim(devices.ReadString(n, "HardwareIDcompat", ""))});
  }
  return ids;
}

void DeleteOld(const std::string& path, const char* message) {
  if (platform::FileExists(path) && !XFile::DeleteFile(path))
    XLog::Error(kRoutine, message, 0, path);
}

// A save replaces the old file in one rename, so a scan that is killed
// leaves the previous results whole. A failed save is tried again after
// 1000 ms, the old file deleted first (moved aside when it is locked).
template <typename Save>
void SaveTwice(Save save,
               const char* first,
               const char* second,
               const std::string& path,
               const char* delete_failure) {
  if (save())
    return;
  XLog::Error(kRoutine, first, 0, path);
  platform::Sleep(1000);
  DeleteOld(path, delete_failure);
  if (!save())
    XLog::Error(kRoutine, second, 0, path);
}

// The device list, DevicesPlus.ini, Scan.ini and the snapshot, in that order.
void SaveResultFiles(Scan& scan) {
  SaveTwice([&] { return scan.devices.UpdateFile(); }, "DeviceList.UpdateFile fail",
            "DeviceList.UpdateFile fail 2", scan.devices.FileName(),
            "Cannot delete and rename Devices.ini file");
  if (scan.plus.HasSections()) {
    SaveTwice([&] { return scan.plus.UpdateFile(); }, "SnapshotIni.UpdateFile fail",
              "SnapshotIni.UpdateFile fail 2", scan.plus.FileName(),
              "Cannot delete and rename DevicesPlus.ini file");
  } else {
    // No device reported: the scan leaves no DevicesPlus.ini, and removes
    // the last one only now that the new results take its place.
    DeleteOld(scan.plus.FileName(), "Cannot delete and rename DevicesPlus.ini file");
  }
  SaveTwice([&] { return scan.result.UpdateFile(); }, "ScanList.UpdateFile fail",
            "ScanList.UpdateFile fail 2", scan.result.FileName(),
            "Cannot delete and rename Scan.ini file");
  scan.snapshot->EndSnapshot();
}

// The end of the walk. The result files are saved on a thread of their own
// when there is one, while this thread writes the records of the offered
// packages from the in-memory Scan.ini and DevicesPlus.ini, which need not
// wait for the files; a failure of the saving thread is raised here, as it
// would have been on this thread.
void SaveResults(Scan& scan, uint32_t start, bool beside) {
  scan.plus.Text();  // ends the last section: from here on both threads only read
  scan.result.WriteInteger("Settings", "TimeToGenerate", platform::GetTickCount() - start);
  std::exception_ptr failure;
  std::jthread saver;
  if (beside) {
    try {
      saver = std::jthread([&scan, &failure] {
        try {
          SaveResultFiles(scan);
        } catch (...) {
          failure = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      beside = false;  // no thread to be had: saved on this one
    }
  }
  if (!beside)
    SaveResultFiles(scan);
  scan.set_index.reset();
  scan.set.Destroy();
  CreateInstallSnapshots(scan.result, scan.plus);
  if (saver.joinable())
    saver.join();
  if (failure)
    std::rethrow_exception(failure);
}

}  // namespace

void GenerateDriverResult(int min_seconds,
                          const ScanPaths& paths,
                          std::string_view os_text,
                          SnapshotCollector& snapshot,
                          const ScanCallback& report,
                          const ScanTuning& tuning) {
  const uint32_t start = platform::GetTickCount();
  const std::string database = paths.database.empty() ? DefaultDatabasePath() : paths.database;
  bool ignored_cancel = false;
  if (!platform::FileExists(database)) {
    XLog::Error(kRoutine, "BasePath not found", 0, database);
    report(kScanFailed, "", &ignored_cancel, 0, 0, 0);
    return;
  }
  Scan scan;
  scan.snapshot = &snapshot;
  scan.user = UserFormatSettings();
  scan.user_dates = std::make_unique<DateTextCache>(scan.user);
  scan.os_text = os_text.empty() ? std::to_string(GetOsCode()) : std::string(os_text);
  std::string error;
  // A database whose tables cannot be read would make every lookup fail
  // quietly and the scan report no outdated driver: the scan has failed.
  if (!DatabaseIsReadable(database, kRoutine)) {
    report(kScanFailed, "", &ignored_cancel, 0, 0, 0);
    return;
  }
  if (!scan.db.Open(database, true, &error)) {
    XLog::Error(kRoutine, "Open database fail: " + error, 0, database);
    report(kScanFailed, "", &ignored_cancel, 0, 0, 0);
    return;
  }
  scan.db.BeginRead();
  const std::string devices_path = Or(paths.devices, "Devices.ini");
  const std::string scan_path = Or(paths.scan, "Scan.ini");
  const std::string plus_path = Or(paths.plus, "DevicesPlus.ini");
  scan.devices = TMemIniFile(devices_path);
  scan.result.SetFileName(scan_path);
  scan.plus = SectionedText(plus_path);
  scan.base_date = Trim(ReadDatabaseSetting(scan.db, "date"));
  WriteScanSettings(scan);
  snapshot.BeginSnapshot(scan.base_date);
  scan.cut = ReadDatabaseSetting(scan.db, "cut") == "1";
  // The lookups may start before the walk: they need only the IDs.
  const bool helper = tuning.helper_threads && std::thread::hardware_concurrency() > 1;
  const std::vector<std::string> sections = scan.devices.ReadSections();
  scan.lookups = std::make_unique<LookupAhead>(
      scan.db, database, WalkedDeviceIds(scan.devices, sections), scan.os_text, scan.cut, helper);
  int32_t set_error = 0;
  if (!scan.set.CreateForAllDevices(&set_error)) {
    throw std::runtime_error("SetupDiGetClassDevs: " + SysErrorMessage(set_error));
  }
  scan.set_index = std::make_unique<DeviceSetIndex>(scan.set);
  const uint64_t deadline =
      min_seconds >= 1 ? platform::GetTickCount64() + min_seconds * 1000ull : 0;
  const int64_t unique = scan.devices.ReadInteger("Settings", "UniqueDevices", 0);
  bool cancelled = false, stopped = false;
  int processed = 0;
  for (const std::string& n : sections) {
    if (IsStopping() || IsApplicationTerminated()) {
      stopped = true;
      break;
    }
    int64_t number = 0;
    if (!TryStrToInt(n, &number))
      continue;
    ++processed;
    const std::string description = scan.devices.ReadString(n, "DeviceDescRaw", "");
    const std::string enum_key = Trim(scan.devices.ReadString(n, "EnumKey", ""));
    bool cancel = false;
    report(kScanDevice, description, &cancel, static_cast<int>(unique), scan.found, processed);
    if (cancel) {
      cancelled = true;
      break;
    }
    if (deadline != 0) {
      const uint64_t now = platform::GetTickCount64();
      const int64_t left_devices = unique - number;
      if (now < deadline && left_devices > 0) {
        const uint64_t pause = (deadline - now) / static_cast<uint64_t>(left_devices);
        if (pause > 10)
          platform::Sleep(static_cast<uint32_t>(pause));
      }
    }
    ScanDevice(scan, n, static_cast<size_t>(processed - 1), enum_key);
  }
  scan.lookups->Stop();
  scan.db.EndRead();
  SaveResults(scan, start, helper);
  bool no_cancel = false;
  report(cancelled ? kScanCancelled : kScanEnded, "", &no_cancel, static_cast<int>(unique),
         scan.found, 0);
  if (!cancelled && !stopped)
    CreateDebugBackup("scan");
}

}  // namespace tav
