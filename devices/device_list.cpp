/*
 * Enumerates every device on the system and writes one numbered INI section per distinct device,
 * with its status, driver, date, version, vendor and hardware-ID fields. Failed system calls go to
 * an "Errors" section, repeated devices to "Duplicates", and devices without IDs to "Empty".
 * AddDevices drives the enumeration and decides for each device whether it is new, a duplicate or
 * a replacement. WriteDeviceSection fills one section, WriteClassNames adds the sorted class list,
 * and GenerateDevicesList wraps this with header values and the final file write.
 */
#include "devices/device_list.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "core/core_params.h"
#include "core/date_time.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/format_settings.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/system_error.h"
#include "core/system_facts.h"
#include "core/text_utils.h"
#include "devices/description_text.h"
#include "devices/device_dates.h"
#include "devices/device_lookup.h"
#include "devices/hardware_ids.h"
#include "devices/vendor_names.h"
#include "devices/version_text.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/win_errors.h"

namespace tav {

namespace spdrp = platform::spdrp;

namespace {

// The prefix for device instance keys under the local machine root. An instance ID or service name
// is appended to it.
constexpr std::string_view kEnumKey = "SYSTEM\\CurrentControlSet\\Enum\\";

void AddEntry(TMemIniFile* ini, std::string_view section, uint32_t index, std::string_view value) {
  // Two entries within one tick would share a key: the later one moves on.
  std::string key = ErrorEntryKey(index);
  // Each retry reads the tick count again and adds extra. With index 5 and a tick of 1000, the
  // first retry key is "5 1001", and the next retry uses a larger offset, until a key is free.
  for (uint32_t extra = 1; ini->ValueExists(section, key); ++extra) {
    key = std::to_string(index) + " " + std::to_string(platform::GetTickCount() + extra);
  }
  ini->WriteString(section, key, value);
}

// Errors are stored through AddEntry, so two failures for the same device index do not overwrite
// each other.
void AddError(TMemIniFile* ini, uint32_t index, std::string_view call, int32_t code) {
  AddEntry(ini, "Errors", index, ErrorEntryText(call, code));
}

// A multi-string registry property as its characters and length.
bool ReadIdBuffer(const DeviceHandle& device,
                  uint32_t property,
                  std::u16string* buffer,
                  int32_t* error) {
  platform::PropertyValue value;
  if (!device.set->GetDeviceRegistryProperty(device.element, property, &value, error)) {
    return false;
  }
  buffer->clear();
  // Bytes are paired little-endian into UTF-16 units, so bytes 0x41 0x00 give u'A'. A trailing odd
  // byte is dropped.
  for (size_t i = 0; i + 1 < value.data.size(); i += 2) {
    buffer->push_back(static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8)));
  }
  return true;
}

// Any failure returns empty lists. kInvalidData is treated as an absent property and is neither
// logged nor recorded. The seen list is local, so duplicates are merged only within one property.
HardwareIdLists ReadIdList(const DeviceHandle& device,
                           uint32_t property,
                           const char* what,
                           const std::string& friendly_name,
                           uint32_t index,
                           TMemIniFile* ini) {
  std::u16string buffer;
  int32_t error = 0;
  std::vector<std::string> seen;
  if (!ReadIdBuffer(device, property, &buffer, &error)) {
    if (error != win_error::kInvalidData) {
      XLog::Error("AddDevices", "SetupDiGetDeviceRegistryProperty fail", error,
                  std::string(what) + " FriendlyName=" + friendly_name);
      AddError(ini, index,
               "SetupDiGetDeviceRegistryProperty " + std::string(what) + " " + friendly_name,
               error);
    }
    return {};
  }
  return ParseHardwareIdList(buffer, buffer.size(), &seen);
}

std::string RegistryString(const platform::RegistryKey& key, std::string_view name) {
  platform::RegValue value;
  // Only string and expandable-string values count. A missing value or any other type gives an
  // empty string.
  if (key.QueryValue(name, &value) != 0 ||
      (value.type != platform::RegType::kSz && value.type != platform::RegType::kExpandSz)) {
    return {};
  }
  return value.AsString();
}

// The hardware IDs of the devices a service enumerated for this device:
// second-level keys under Enum\<Service> whose names contain the device's
// ParentIdPrefix.
HardwareIdLists ServiceChildIds(const std::string& instance_id,
                                const std::string& friendly_name,
                                uint32_t index,
                                TMemIniFile* ini) {
  HardwareIdLists lists;
  platform::RegistryKey device_key;
  if (device_key.Open(platform::RegRoot::kLocalMachine, std::string(kEnumKey) + instance_id,
                      platform::RegAccess::kRead) != 0) {
    // A missing device key, Service value or ParentIdPrefix returns empty lists with no error
    // entry. Only failures to open keys further down are recorded.
    return lists;
  }
  const std::string service = RegistryString(device_key, "Service");
  const std::string prefix = RegistryString(device_key, "ParentIdPrefix");
  if (service.empty() || prefix.empty())
    return lists;
  const std::string service_path = std::string(kEnumKey) + service;
  platform::RegistryKey service_key;
  if (service_key.Open(platform::RegRoot::kLocalMachine, service_path,
                       platform::RegAccess::kRead) != 0) {
    return lists;
  }
  std::vector<std::string> seen;
  std::vector<std::string> first_level;
  service_key.EnumSubKeys(&first_level);
  // The walk goes two levels deep, Enum\<Service>\<name>\<child>. Children whose name lacks the
  // prefix are skipped before being opened.
  for (const std::string& name : first_level) {
    platform::RegistryKey level1;
    const std::string path1 = service_path + "\\" + name;
    // A key that cannot be opened is logged and recorded for this device index, and the walk
    // continues with the next key.
    if (const int32_t rc = service_key.OpenSubKey(name, platform::RegAccess::kRead, &level1);
        rc != 0) {
      XLog::Error("AddDevices", "OpenKeyReadOnly 2 fail", rc, path1);
      AddError(ini, index, "OpenKeyReadOnly 2 fail " + friendly_name + " " + path1, rc);
      continue;
    }
    std::vector<std::string> second_level;
    level1.EnumSubKeys(&second_level);
    for (const std::string& child : second_level) {
      if (child.find(prefix) == std::string::npos)
        continue;
      platform::RegistryKey level2;
      const std::string path2 = path1 + "\\" + child;
      if (const int32_t rc = level1.OpenSubKey(child, platform::RegAccess::kRead, &level2);
          rc != 0) {
        XLog::Error("AddDevices", "OpenKeyReadOnly 3 fail", rc, path2);
        AddError(ini, index, "OpenKeyReadOnly 3 fail " + friendly_name + " " + path2, rc);
        continue;
      }
      platform::RegValue ids;
      // A child without a readable HardwareID value is skipped silently.
      if (level2.QueryValue("HardwareID", &ids) != 0)
        continue;
      // Raw keeps every non-empty ID in order, repeats included. Reduced keeps each
      // ReduceHardwareId result once, in first-seen order, so two IDs that reduce to the same text
      // add two raw entries but only one reduced entry.
      for (const std::string& id : ids.AsMultiString()) {
        if (id.empty())
          continue;
        if (!lists.raw.empty())
          lists.raw += ',';
        lists.raw += id;
        const std::string reduced = ReduceHardwareId(id);
        if (std::find(seen.begin(), seen.end(), reduced) == seen.end()) {
          seen.push_back(reduced);
          if (!lists.reduced.empty())
            lists.reduced += ',';
          lists.reduced += reduced;
        }
      }
    }
  }
  return lists;
}

bool UsableVersion(const std::string& version) {
  return !version.empty() && version != "Unknown" && version != "0.0.0.0";
}

}  // namespace

// Returns false and writes nothing to the device's section when both ID lists are empty. That case
// is counted in *empty_count and listed under "Empty" with the class name. Every other field is
// written even when reading it failed.
bool WriteDeviceSection(const DeviceSectionInput& in, TMemIniFile* ini, int* empty_count) {
  const DeviceHandle& d = in.device;
  std::string description = in.description;
  std::string friendly = in.friendly_name;
  std::string class_guid = in.class_guid;
  // When the caller supplies none of the three texts, they are read from the device itself.
  if (description.empty() && friendly.empty() && class_guid.empty()) {
    description = ReadRegistryStringProperty(d, spdrp::kDeviceDesc);
    friendly = ReadRegistryStringProperty(d, spdrp::kFriendlyName);
    class_guid = ToUpperAscii(d.element.class_guid);
  }
  const std::string& s = in.section;
  const std::string driver_key = ToUpperAscii(ReadRegistryStringProperty(d, spdrp::kDriver));
  // The cache is used when one is given; otherwise the name is looked up directly.
  const std::string class_name =
      in.class_names ? in.class_names->FriendlyName(class_guid) : GetFriendlyClassName(class_guid);

  const HardwareIdLists hardware =
      ReadIdList(d, spdrp::kHardwareId, "SPDRP_HARDWAREID", friendly, in.index, ini);
  const HardwareIdLists compatible =
      ReadIdList(d, spdrp::kCompatibleIds, "SPDRP_COMPATIBLEIDS", friendly, in.index, ini);
  if (hardware.raw.empty() && compatible.raw.empty()) {
    if (empty_count)
      ++*empty_count;
    AddEntry(ini, "Empty", in.index, class_name);
    return false;
  }

  const std::string setup_class = ReadRegistryStringProperty(d, spdrp::kClass);
  uint32_t flags = 0, problem = 0;
  DeviceStatus status;
  const uint32_t cr = QueryDeviceStatus(d.element.dev_inst, &flags, &problem, &status);
  // kNoSuchDevnode is not logged as an error. The NodeStatus fields further down are written only
  // when the query succeeded.
  if (cr != platform::cr::kSuccess && cr != platform::cr::kNoSuchDevnode) {
    XLog::Error("AddDevices", "CM_Get_DevNode_Status fail: " + std::to_string(cr), 0,
                "FriendlyName=" + friendly);
    AddEntry(ini, "Errors", in.index,
             "CM_Get_DevNode_Status: " + std::to_string(cr) + " " + friendly);
  }
  ini->WriteBool(s, "IsConnected", status.connected);
  ini->WriteBool(s, "IsFailed", status.failed);
  ini->WriteBool(s, "NeedRestart", status.needs_restart);

  const std::string bus_description = ReadDeviceStringProperty(d, devpkey::kBusReportedDeviceDesc);
  ini->WriteString(s, "DevBusDesc", bus_description);
  // A device whose setup class is "Unknown" takes its bus-reported description when there is one.
  // Otherwise the friendly name is used, then the plain description. For example, class "Unknown"
  // with bus text "USB Input Device" gives "USB Input Device".
  const std::string chosen = (setup_class == "Unknown" && !bus_description.empty())
                                 ? bus_description
                             : !friendly.empty() ? friendly
                                                 : description;
  // DeviceDesc holds the cleaned text and DeviceDescRaw the chosen text before cleaning.
  ini->WriteString(s, "DeviceDesc", CleanDescription(chosen));
  ini->WriteString(s, "DeviceDescRaw", chosen);
  // A device with no setup class is listed as "Other".
  ini->WriteString(s, "ClassName", setup_class.empty() ? "Other" : setup_class);
  ini->WriteString(s, "Class", class_name);
  ini->WriteString(s, "EnumKey", in.instance_id);
  ini->WriteString(s, "ClassGUID", ToUpperAscii(class_guid));
  ini->WriteString(s, "ClassKey", driver_key);

  const ClassKeyReader class_key(driver_key);
  const DateTime device_date = ReadDeviceDateProperty(d, devpkey::kDriverDate);
  const DateTime registry_date = class_key.Date("DriverDateData");
  // The device property wins over the class-key date. When neither is positive the date is 0.
  const DateTime driver_date = device_date > 0     ? device_date
                               : registry_date > 0 ? registry_date
                                                   : 0;
  ini->WriteString(s, "DriverDate", DateToText(driver_date, false));
  // All three raw numbers are kept, so the source of the chosen date can be seen in the file.
  ini->WriteString(s, "DriverDateRaw", RawDateText(driver_date));
  ini->WriteString(s, "RegDriverDate", RawDateText(registry_date));
  ini->WriteString(s, "DevDriverDate", RawDateText(device_date));

  const std::string device_version = ReadDeviceStringProperty(d, devpkey::kDriverVersion);
  const std::string registry_version = NormalizeVersion(class_key.String("DriverVersion"));
  std::string version = UsableVersion(device_version) ? device_version : registry_version;
  if (version == "Unknown" || version == "0.0.0.0")
    version.clear();
  ini->WriteString(s, "DriverVersion", version);
  ini->WriteString(s, "RegDriverVersion", registry_version);
  ini->WriteString(s, "DevDriverVersion", device_version);
  ini->WriteString(s, "HardwareIDregular", hardware.raw);
  ini->WriteString(s, "HardwareIDcompat", compatible.raw);
  const uint32_t config_flags = ReadRegistryDwordProperty(d, spdrp::kConfigFlags);
  ini->WriteInteger(s, "ConfigFlags", config_flags);

  const std::string device_provider = ReadDeviceStringProperty(d, devpkey::kDriverProvider);
  const std::string registry_provider = class_key.String("ProviderName");
  const std::string device_manufacturer = ReadDeviceStringProperty(d, devpkey::kManufacturer);
  const std::string registry_manufacturer = ReadRegistryStringProperty(d, spdrp::kMfg);
  ini->WriteString(s, "DevProvider", device_provider);
  ini->WriteString(s, "RegProvider", registry_provider);
  ini->WriteString(s, "DevManufacturer", device_manufacturer);
  ini->WriteString(s, "RegManufacturer", registry_manufacturer);
  // For both manufacturer and provider, the device property is preferred and the registry value is
  // used only when it is empty. ChooseVendor gets one of each.
  ini->WriteString(
      s, "Vendor",
      ChooseVendor(device_manufacturer.empty() ? registry_manufacturer : device_manufacturer,
                   device_provider.empty() ? registry_provider : device_provider));

  const DateTime install_date = ReadDeviceDateProperty(d, devpkey::kInstallDate);
  const DateTime first_install_date = ReadDeviceDateProperty(d, devpkey::kFirstInstallDate);
  ini->WriteString(s, "DevInstallDateRaw", RawDateText(install_date));
  ini->WriteString(s, "InfPath", ExtractFileName(class_key.String("InfPath")));
  ini->WriteString(s, "InfSection", class_key.String("InfSection"));
  ini->WriteString(s, "DevInstallDate", DateToText(install_date, false));
  ini->WriteString(s, "DevFirstInstallDate", DateToText(first_install_date, false));
  ini->WriteString(s, "DevFirstInstallDateRaw", RawDateText(first_install_date));
  // cr is kNoSuchDevnode or another failure code when the node status is absent, and these four
  // fields are then left out.
  if (cr == platform::cr::kSuccess) {
    ini->WriteInteger(s, "NodeStatus", flags);
    ini->WriteString(s, "NodeStatusStr", StatusFlagsText(flags));
    ini->WriteInteger(s, "NodeProblemNumber", problem);
    ini->WriteString(s, "NodeProblemStr", ProblemText(problem));
  }
  ini->WriteInteger(s, "DeviceIndex", in.index);
  ini->WriteString(s, "RegDriverDesc", class_key.String("DriverDesc"));
  ini->WriteString(s, "DevDriverDesc", ReadDeviceStringProperty(d, devpkey::kDriverDesc));
  ini->WriteString(s, "DevDetailedDesc",
                   ReadDeviceStringProperty(d, devpkey::kDrvPkgDetailedDescription));
  ini->WriteString(s, "DevWebSite", ReadDeviceStringProperty(d, devpkey::kDrvPkgVendorWebSite));
  ini->WriteString(s, "DevModel", ReadDeviceStringProperty(d, devpkey::kDrvPkgModel));
  ini->WriteString(s, "DevFriendly", ReadDeviceStringProperty(d, devpkey::kFriendlyName));
  ini->WriteString(s, "ConfigFlagsStr", CapabilitiesText(config_flags));
  ini->WriteString(s, "HardwareIDmatch", class_key.String("MatchingDeviceId"));
  ini->WriteString(s, "DevHardwareIDmatch",
                   ReadDeviceStringProperty(d, devpkey::kMatchingDeviceId));
  // IDs of devices that the device's service enumerated, found by walking the registry.
  const HardwareIdLists service = ServiceChildIds(in.instance_id, friendly, in.index, ini);
  ini->WriteString(s, "HardwareIDservice", service.reduced);
  ini->WriteString(s, "HardwareIDserviceRaw", service.raw);
  const uint32_t capabilities = ReadRegistryDwordProperty(d, spdrp::kCapabilities);
  ini->WriteInteger(s, "Capabilities", capabilities);
  ini->WriteString(s, "CapabilitiesStr", CapabilitiesText(capabilities));
  const uint32_t characteristics = ReadRegistryDwordProperty(d, spdrp::kCharacteristics);
  ini->WriteInteger(s, "Characretistics", characteristics);
  ini->WriteString(s, "CharacretisticsStr", CapabilitiesText(characteristics));
  // Install state and physical name are written only for devices that are connected and not
  // failed.
  if (status.connected && !status.failed) {
    const uint32_t install_state = ReadRegistryDwordProperty(d, spdrp::kInstallState);
    ini->WriteInteger(s, "InstallState", install_state);
    ini->WriteString(s, "InstallStateStr", InstallStateText(install_state));
    ini->WriteString(s, "RegPhysicalName",
                     ReadRegistryStringProperty(d, spdrp::kPhysicalDeviceObjectName));
  }
  // The remaining registry properties are written for every device, empty when the read gives
  // nothing.
  ini->WriteString(s, "RegEnumerator", ReadRegistryStringProperty(d, spdrp::kEnumeratorName));
  ini->WriteString(s, "RegLocation", ReadRegistryStringProperty(d, spdrp::kLocationInformation));
  ini->WriteString(s, "RegService", ReadRegistryStringProperty(d, spdrp::kService));
  ini->WriteString(s, "RegUiNumber", ReadRegistryStringProperty(d, spdrp::kUiNumberDescFormat));
  return true;
}

namespace {

// Total counts every enumerated element, sections counts written device sections, and the other
// three count the skipped cases. These feed the summary in "Settings".
struct Counters {
  int total = 0;
  int sections = 0;
  int duplicates = 0;
  int empty = 0;
  int ignored = 0;
};

// Returns false when enumeration stopped on an error other than running out of devices. Throws
// when the device set cannot be created, even after one retry a second later.
bool AddDevices(TMemIniFile* ini, Counters* c) {
  platform::DeviceInfoSet set;
  int32_t error = 0;
  if (!set.CreateForAllDevices(&error)) {
    platform::Sleep(1000);
    if (!set.CreateForAllDevices(&error)) {
      throw std::runtime_error("SetupDiGetClassDevs: " + SysErrorMessage(error) + " (" +
                               std::to_string(error) + ")");
    }
  }
  // Maps a device's identity key to its section name, so repeated instances find the section
  // already written.
  std::map<std::string, std::string> sections_by_key;
  ClassNameCache class_names;
  std::string last_guid;
  bool completed = true;
  // The loop normally ends when EnumDeviceInfo reports kNoMoreItems. Any other failure is recorded
  // and marks the list incomplete.
  for (uint32_t index = 0;; ++index) {
    platform::DeviceInfoData element;
    if (!set.EnumDeviceInfo(index, &element, &error)) {
      if (error != win_error::kNoMoreItems) {
        XLog::Error("AddDevices", "SetupDiEnumDeviceInfo fail", error, "GUID=" + last_guid);
        AddError(ini, index, "SetupDiEnumDeviceInfo " + last_guid, error);
        completed = false;
      }
      break;
    }
    ++c->total;
    last_guid = ToUpperAscii(element.class_guid);
    // Devices of the legacy driver class are counted as ignored and get no section.
    if (EqualsIgnoreCase(element.class_guid, kLegacyDriverClass)) {
      ++c->ignored;
      continue;
    }
    DeviceHandle device{&set, element};
    // Each device's reads as one burst: the virtual PC then takes its
    // database's locks once for the device and answers its registry and
    // device properties from one read each, where one by one they made the
    // list cost four times the bare reads. Windows reads live either way.
    const platform::RegistryReadBatch batch;
    const std::string friendly = ReadRegistryStringProperty(device, spdrp::kFriendlyName);
    std::string instance_id;
    // Without an instance ID, the key is built from the name alone, and EnumKey is written empty.
    if (!set.GetDeviceInstanceId(element, &instance_id, &error)) {
      XLog::Error("AddDevices", "SetupDiGetDeviceInstanceId fail", error,
                  "FriendlyName=" + friendly);
      AddError(ini, index, "SetupDiGetDeviceInstanceId " + friendly, error);
      instance_id.clear();
    }
    const std::string description = ReadRegistryStringProperty(device, spdrp::kDeviceDesc);
    // Instances whose IDs differ only in the last part and that share a name get one key, so only
    // the first becomes a section.
    const std::string key = std::string(InstanceIdWithoutLastPart(instance_id)) +
                            (friendly.empty() ? description : friendly);
    DeviceSectionInput input{device,    instance_id, description, friendly,
                             last_guid, index,       "",          &class_names};
    const auto known = sections_by_key.find(key);
    if (known == sections_by_key.end()) {
      // Sections are named by the number written so far. The count advances only when the section
      // was actually written, so section numbers stay gapless.
      input.section = std::to_string(c->sections);
      sections_by_key.emplace(key, input.section);
      if (WriteDeviceSection(input, ini, &c->empty))
        ++c->sections;
      continue;
    }
    // A connected instance takes the place of a disconnected one.
    input.section = known->second;
    // A missing IsConnected reads as "1", so only a section known to be disconnected is cleared
    // and rewritten with this instance. Either way, the instance is recorded and counted as a
    // duplicate.
    if (ini->ReadString(input.section, "IsConnected", "1") == "0") {
      ini->ClearSection(input.section);
      WriteDeviceSection(input, ini, &c->empty);
    }
    AddEntry(ini, "Duplicates", index, key + " | " + last_guid);
    ++c->duplicates;
  }
  // A failure to free the set is only logged; the result stands.
  if (!set.Destroy(&error))
    XLog::Error("AddDevices", "SetupDiDestroyDeviceInfoList fail", error);
  // Worked example: 120 total, 10 duplicates, 2 ignored and 3 empty give Found 105.
  const int found = c->total - c->duplicates - c->ignored - c->empty;
  XLog::Log("AddDevices", "TotalDevices: " + std::to_string(c->total) +
                              " Duplicates: " + std::to_string(c->duplicates) + " Empty: " +
                              std::to_string(c->empty) + " Ignore: " + std::to_string(c->ignored) +
                              " Found: " + std::to_string(found) + "?");
  ini->WriteInteger("Settings", "TotalDevices", c->total);
  ini->WriteInteger("Settings", "UniqueDevices", c->sections);
  ini->WriteInteger("Settings", "DuplicateDevices", c->duplicates);
  ini->WriteInteger("Settings", "EmptyDevices", c->empty);
  ini->WriteInteger("Settings", "IgnoreDevices", c->ignored);
  ini->WriteInteger("Settings", "ShouldFoundDevices", found);
  return completed;
}

// Names holding these words come first, in this order of groups; a name
// with several belongs to the group of the last one in the list.
constexpr std::string_view kClassGroups[] = {"VIDEO",   "AUDIO", "MEDIA", "PRINTER",
                                             "DISPLAY", "IMAGE", "GAME",  "OTHER"};

// Returns the index of the last group word in the list that the upper-cased name contains, or 8
// when none matches. For example, "Audio Video" contains both VIDEO (0) and AUDIO (1) and lands in
// group 1.
int ClassGroup(const std::string& name) {
  const std::string upper = ToUpperAscii(name);
  int group = static_cast<int>(std::size(kClassGroups));
  for (size_t g = 0; g < std::size(kClassGroups); ++g) {
    if (Contains(upper, kClassGroups[g]))
      group = static_cast<int>(g);
  }
  return group;
}

void WriteClassNames(TMemIniFile* ini) {
  std::vector<std::string> names;
  // Only sections whose names parse as integers are device sections. Each class name is taken
  // once, compared without case, and the first spelling seen is kept.
  for (const std::string& section : ini->ReadSections()) {
    int64_t number = 0;
    if (!TryStrToInt(section, &number))
      continue;
    const std::string name = ini->ReadString(section, "ClassName", "");
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& n) { return EqualsIgnoreCase(n, name); })) {
      names.push_back(name);
    }
  }
  // Names are ordered by group, then by folded case. The stable sort keeps discovery order for
  // names that compare equal.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int ga = ClassGroup(a), gb = ClassGroup(b);
    if (ga != gb)
      return ga < gb;
    return FoldCase(a) < FoldCase(b);
  });
  // Class names are stored as keys with empty values, in sorted order.
  for (const std::string& name : names)
    ini->WriteString("ClassNames", name, "");
}

}  // namespace

// Writes the list to the core work folder under file_name and returns whether enumeration
// completed. An incomplete list is still saved, but without class names. An exception from
// AddDevices leaves the old file untouched.
bool GenerateDevicesList(std::string_view file_name,
                         const std::function<void()>& prepare_database) {
  const std::string path = GetFolders().core_work + std::string(file_name);
  // The log is set up before the first log line of this run.
  XLog::Init(GetFolders().core_work);
  XLog::Log("GenerateDevicesList", "begin");
  // The optional callback runs before any device is read.
  if (prepare_database)
    prepare_database();
  // The old list stays until the new one replaces it in one rename: a
  // program killed while it enumerates leaves the last list whole.
  TMemIniFile ini;
  ini.SetFileName(path);
  ini.WriteString("Settings", "Program", ProductName());
  ini.WriteString("Settings", "ProgramCreated", DateToText(XFile::ExeFileTime(), false));
  const DateTime now = Now();
  ini.WriteString("Settings", "Generated", DateToText(now, false));
  ini.WriteString("Settings", "GeneratedTime", TimeToStr(now, UserFormatSettings()));
  ini.WriteInteger("Settings", "Windows", GetOsCode());
  ini.WriteBool("Settings", "x64", IsWow64());
  ini.WriteInteger("Settings", "Version", 2);
  // The zero "Dump" entries create these three sections, so they exist even when nothing is
  // recorded in them.
  ini.WriteInteger("Errors", "Dump", 0);
  ini.WriteInteger("Duplicates", "Dump", 0);
  ini.WriteInteger("Empty", "Dump", 0);
  Counters counters;
  const uint32_t start = platform::GetTickCount();
  const bool completed = AddDevices(&ini, &counters);
  if (completed)
    WriteClassNames(&ini);
  ini.WriteInteger("Settings", "TimeToGenerate", platform::GetTickCount() - start);
  // After the old file has been deleted, a second UpdateFile is tried. If it also fails, that is
  // only logged, and the return value still reflects enumeration alone.
  if (!ini.UpdateFile()) {
    // A locked old file cannot be replaced: moved aside, it can.
    if (platform::FileExists(path) && !XFile::DeleteFile(path))
      XLog::Error("GenerateDevicesList", "Cannot delete and rename initial file");
    if (!ini.UpdateFile())
      XLog::Error("GenerateDevicesList", "UpdateFile fail", 0, path);
  }
  XLog::Log("GenerateDevicesList", "finish: " + std::to_string(counters.sections));
  return completed;
}

}  // namespace tav
