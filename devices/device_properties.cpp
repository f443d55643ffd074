/*
 * Reads what the system reports about a device and turns each failure into a log entry plus an
 * empty text, 0, "Unknown" or "ERROR:" answer. The sources are device properties, registry
 * properties, the driver's class key and the per-device storage key. Text properties arrive as
 * UTF-16LE bytes and are converted to UTF-8 and trimmed; data larger than a fixed character budget
 * is treated as kInsufficientBuffer. ClassKeyReader and DeviceStorageReader open their key once
 * for many reads, and the one-off functions build a reader per call. GetDriverParameters locates
 * the device, adjusts its install flags, builds its compatible driver list and reads the first
 * entry; failures go to the log and to an [Errors] section through AddError.
 */
#include "devices/device_properties.h"

#include <cstring>
#include <map>
#include <mutex>

#include "core/date_time.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/system_error.h"
#include "core/system_facts.h"
#include "core/text_utils.h"
#include "devices/device_lookup.h"
#include "devices/version_text.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "platform/win_errors.h"

namespace tav {

using platform::DevPropKey;
using platform::PropertyValue;

namespace devpkey {
const DevPropKey kBusReportedDeviceDesc{"{540B947E-8B40-45BC-A8A2-6A0B894CBDA2}", 4};
const DevPropKey kDriverDate{"{A8B865DD-2E3D-4094-AD97-E593A70C75D6}", 2};
const DevPropKey kDriverVersion{"{A8B865DD-2E3D-4094-AD97-E593A70C75D6}", 3};
const DevPropKey kDriverDesc{"{A8B865DD-2E3D-4094-AD97-E593A70C75D6}", 4};
const DevPropKey kMatchingDeviceId{"{A8B865DD-2E3D-4094-AD97-E593A70C75D6}", 8};
const DevPropKey kDriverProvider{"{A8B865DD-2E3D-4094-AD97-E593A70C75D6}", 9};
const DevPropKey kManufacturer{"{A45C254E-DF1C-4EFD-8020-67D146A850E0}", 13};
const DevPropKey kFriendlyName{"{A45C254E-DF1C-4EFD-8020-67D146A850E0}", 14};
const DevPropKey kInstallDate{"{83DA6326-97A6-4088-9453-A1923F573B29}", 100};
const DevPropKey kFirstInstallDate{"{83DA6326-97A6-4088-9453-A1923F573B29}", 101};
const DevPropKey kDrvPkgModel{"{CF73BB51-3ABF-44A2-85E0-9A3DC7A12132}", 2};
const DevPropKey kDrvPkgVendorWebSite{"{CF73BB51-3ABF-44A2-85E0-9A3DC7A12132}", 3};
const DevPropKey kDrvPkgDetailedDescription{"{CF73BB51-3ABF-44A2-85E0-9A3DC7A12132}", 4};
}  // namespace devpkey

namespace {

// Budgets are in UTF-16 characters, so the byte limit is twice the value: a device property over
// 4048 bytes is rejected.
constexpr size_t kDevicePropertyBuffer = 2024;    // characters
constexpr size_t kRegistryPropertyBuffer = 2057;  // characters
constexpr std::string_view kClassKey = "SYSTEM\\CurrentControlSet\\Control\\Class\\";

bool MissingProperty(int32_t error) {
  return error == win_error::kNotFound || error == win_error::kInvalidData;
}

// A major version of 5 or lower refuses silently. Otherwise availability is checked on every call
// and logged each time it is missing, and a failed version query goes on to that check.
bool PropertyCallUsable() {
  platform::OsVersionInfo version;
  if (platform::GetVersionInfo(&version) && version.major <= 5)
    return false;
  const bool available = DevicePropertyCallAvailable();
  if (!available) {
    XLog::Error("SetupDiGetDeviceProperty", "SetupDiGetDeviceProperty not exists");
  }
  return available;
}

// A device property as the call with its fixed buffer answers it.
bool GetDeviceProperty(const DeviceHandle& device,
                       const DevPropKey& key,
                       PropertyValue* value,
                       int32_t* error) {
  if (!device.set->GetDeviceProperty(device.element, key, value, error))
    return false;
  if (value->data.size() > kDevicePropertyBuffer * 2) {
    *error = win_error::kInsufficientBuffer;
    return false;
  }
  return true;
}

void LogPropertyFailure(std::string_view reader, int32_t error) {
  XLog::Error("SetupDiGetDeviceProperty", "SetupDiGetDevicePropertyVar fail", error);
  XLog::Error(reader, "SetupDiGetDeviceProperty fail", error);
}

// The first 8 bytes are taken as the 64-bit FILETIME count; shorter data gives 0.
uint64_t FileTimeOf(const std::vector<uint8_t>& data) {
  uint64_t ft = 0;
  if (data.size() >= 8)
    std::memcpy(&ft, data.data(), 8);
  return ft;
}

// An empty driver key opens nothing, so every ClassKeyReader read then answers empty or 0.
bool OpenClassKey(std::string_view driver_key, platform::RegistryKey* key) {
  if (driver_key.empty())
    return false;
  return key->Open(platform::RegRoot::kLocalMachine,
                   std::string(kClassKey) + std::string(driver_key),
                   platform::RegAccess::kRead) == 0;
}

}  // namespace

std::string ReadDeviceStringProperty(const DeviceHandle& device, const DevPropKey& key) {
  if (!PropertyCallUsable())
    return {};
  PropertyValue value;
  int32_t error = 0;
  if (GetDeviceProperty(device, key, &value, &error)) {
    return Trim(Utf16leBytesToUtf8(value.data.data(), value.data.size()));
  }
  if (MissingProperty(error))
    return {};
  LogPropertyFailure("ReadDeviceStringProperty", error);
  // Unlike a registry failure, the error text ends with the numeric code after the message.
  return "ERROR: " + SysErrorMessage(error) + " " + std::to_string(error);
}

DateTime ReadDeviceDateProperty(const DeviceHandle& device, const DevPropKey& key) {
  if (!PropertyCallUsable())
    return 0;
  PropertyValue value;
  int32_t error = 0;
  if (GetDeviceProperty(device, key, &value, &error))
    return FileTimeToDateTime(FileTimeOf(value.data));
  if (!MissingProperty(error))
    LogPropertyFailure("ReadDeviceDateProperty", error);
  return 0;
}

std::string ReadRegistryStringProperty(const DeviceHandle& device, uint32_t property) {
  PropertyValue value;
  int32_t error = 0;
  bool ok = device.set->GetDeviceRegistryProperty(device.element, property, &value, &error);
  if (ok && value.data.size() > kRegistryPropertyBuffer * 2) {
    ok = false;
    error = win_error::kInsufficientBuffer;
  }
  if (ok)
    return Trim(Utf16leBytesToUtf8(value.data.data(), value.data.size()));
  // Only kInvalidData is silent here: kNotFound, which device properties treat as missing, is
  // logged and returned as error text.
  if (error == win_error::kInvalidData)
    return {};
  XLog::Error("ReadRegistryStringProperty", "SetupDiGetDeviceRegistryProperty fail", error);
  return "ERROR: " + SysErrorMessage(error);
}

uint32_t ReadRegistryDwordProperty(const DeviceHandle& device, uint32_t property) {
  PropertyValue value;
  int32_t error = 0;
  if (device.set->GetDeviceRegistryProperty(device.element, property, &value, &error)) {
    uint32_t v = 0;
    // Data shorter than 4 bytes reads as 0.
    if (value.data.size() >= 4)
      std::memcpy(&v, value.data.data(), 4);
    return v;
  }
  // Every failure returns 0; all but kInvalidData are logged with the property index.
  if (error != win_error::kInvalidData) {
    XLog::Error("ReadRegistryDwordProperty", "SetupDiGetDeviceRegistryProperty fail", error,
                "PropertyIndex=" + std::to_string(property));
  }
  return 0;
}

ClassKeyReader::ClassKeyReader(std::string_view driver_key) {
  OpenClassKey(driver_key, &key_);
}

std::string ClassKeyReader::String(std::string_view name) const {
  platform::RegValue value;
  // A value of any type other than REG_SZ reads as empty, as does a missing one.
  if (!key_.IsOpen() || key_.QueryValue(name, &value) != 0 ||
      value.type != platform::RegType::kSz) {
    return {};
  }
  return value.AsString();
}

DateTime ClassKeyReader::Date(std::string_view name) const {
  platform::RegValue value;
  if (!key_.IsOpen() || key_.QueryValue(name, &value) != 0 ||
      value.type != platform::RegType::kBinary || value.data.size() < 8) {
    return 0;
  }
  return FileTimeToDateTime(FileTimeOf(value.data));
}

std::string ReadClassKeyString(std::string_view driver_key, std::string_view name) {
  return ClassKeyReader(driver_key).String(name);
}

DateTime ReadClassKeyDate(std::string_view driver_key, std::string_view name) {
  return ClassKeyReader(driver_key).Date(name);
}

DeviceStorageReader::DeviceStorageReader() {
  storage_.Open(platform::RegRoot::kLocalMachine, kDeviceStorageKey, platform::RegAccess::kRead);
}

std::string DeviceStorageReader::Read(std::string_view instance_id, std::string_view name) const {
  platform::RegistryKey key;
  platform::RegValue value;
  // An empty ID answers empty without touching the registry.
  if (instance_id.empty() || !storage_.IsOpen() ||
      storage_.OpenSubKey(instance_id, platform::RegAccess::kRead, &key) != 0 ||
      key.QueryValue(name, &value) != 0 || value.type != platform::RegType::kSz) {
    return {};
  }
  return value.AsString();
}

std::string ReadDeviceStorageString(std::string_view instance_id, std::string_view name) {
  return DeviceStorageReader().Read(instance_id, name);
}

void WritePseudoEnumRegistryStringProperty(std::string_view instance_id,
                                           std::string_view name,
                                           std::string_view text) {
  // An empty ID writes nothing and logs nothing.
  if (instance_id.empty())
    return;
  platform::RegistryKey key;
  const int32_t rc = key.Create(platform::RegRoot::kLocalMachine,
                                std::string(kDeviceStorageKey) + std::string(instance_id));
  // A failure is logged with the instance ID under the label DriverKey, and the value is not
  // written.
  if (rc != 0) {
    XLog::Error("WritePseudoEnumRegistryStringProperty", "OpenKey fail", rc,
                "DriverKey=" + std::string(instance_id));
    return;
  }
  key.SetValue(name, platform::RegValue::String(text));
}

std::string GetFriendlyClassName(std::string_view class_guid) {
  const std::string guid(class_guid);
  std::string name;
  int32_t error = 0;
  // An invalid class answers "Unknown" without logging; any other failure is logged and also
  // answers "Unknown".
  if (!platform::GetClassDescription(guid, &name, &error)) {
    if (error != platform::setup_error::kInvalidClass) {
      XLog::Error("GetFriendlyClassName", "SetupDiGetClassDescription fail", error, "GUID=" + guid);
    }
    name = "Unknown";
  } else if (name.size() > kDevicePropertyBuffer) {
    // Longer descriptions are cut to kDevicePropertyBuffer bytes of the UTF-8 string.
    name.resize(kDevicePropertyBuffer);
  }
  return name;
}

std::string ClassNameCache::FriendlyName(std::string_view class_guid) {
  // Entries are keyed by the exact GUID text, so the same GUID in another letter case is asked of
  // the system again. "Unknown" answers are cached like any other.
  const auto it = names_.find(class_guid);
  if (it != names_.end())
    return it->second;
  return names_.emplace(std::string(class_guid), GetFriendlyClassName(class_guid)).first->second;
}

std::string ErrorEntryKey(uint32_t index) {
  // Element 5 at tick 1000 gives "5 1000".
  return std::to_string(index) + " " + std::to_string(platform::GetTickCount());
}

std::string ErrorEntryText(std::string_view call, int32_t code) {
  return std::string(call) + ": " + SysErrorMessage(code) + " " + std::to_string(code);
}

namespace {

void AddError(TMemIniFile* ini, uint32_t index, std::string_view call, int32_t code) {
  if (!ini)
    return;
  // Two failures within one tick would share a key: the later one moves on.
  std::string key = ErrorEntryKey(index);
  // If "5 1000" is taken, the loop tries "5 1001", "5 1002" and so on, reading the tick count anew
  // for each try.
  for (uint32_t extra = 1; ini->ValueExists("Errors", key); ++extra) {
    key = std::to_string(index) + " " + std::to_string(platform::GetTickCount() + extra);
  }
  ini->WriteString("Errors", key, ErrorEntryText(call, code));
}

}  // namespace

bool GetDriverParameters(platform::DeviceInfoSet& set,
                         std::string_view instance_id,
                         TMemIniFile* errors_ini,
                         DriverParameters* out,
                         DeviceSetIndex* index) {
  *out = DriverParameters();
  const std::string id(instance_id);
  const std::string params = "EnumKey=" + id;
  FoundDevice found;
  // Only the lookup differs between the two paths; both return the first matching element and its
  // index.
  if (!(index ? index->Find(id, &found) : FindDevice(set, id, &found))) {
    XLog::Error("GetDriverParameters", "FindDevice fail", 0, params);
    // A device that is not found is recorded under element index 0 with kNotFound, since no
    // element index exists.
    AddError(errors_ini, 0, "FindDevice " + id, win_error::kNotFound);
    return false;
  }
  auto fail = [&](std::string_view message, int32_t error) {
    XLog::Error("GetDriverParameters", message, error, params);
    // The entry's call name is the message up to its first space plus the ID:
    // "SetupDiGetDeviceInstallParams fail" becomes "SetupDiGetDeviceInstallParams " + the instance
    // ID, keyed by the found element's index.
    AddError(errors_ini, found.index, std::string(message.substr(0, message.find(' '))) + " " + id,
             error);
    return false;
  };
  platform::DeviceInstallParams install;
  int32_t error = 0;
  if (!set.GetDeviceInstallParams(found.element, &install, &error)) {
    return fail("SetupDiGetDeviceInstallParams fail", error);
  }
  // The flags are stored on the element before the list is built, because the build reads them.
  // kInstalledDriver limits the compatible list to the driver currently installed.
  install.flags_ex |=
      platform::di_flags_ex::kInstalledDriver | platform::di_flags_ex::kExcludeOldInetDrivers |
      platform::di_flags_ex::kAllowExcludedDrivers | platform::di_flags_ex::kFilterClasses;
  if (!set.SetDeviceInstallParams(found.element, install, &error)) {
    return fail("SetupDiSetDeviceInstallParams fail", error);
  }
  if (!set.BuildCompatibleDriverList(found.element, &error)) {
    return fail("SetupDiBuildDriverInfoList fail", error);
  }
  platform::DriverInfo driver;
  if (!set.EnumDriverInfo(found.element, 0, &driver, &error)) {
    // An empty driver list is an ordinary log line, not an error, and adds nothing to [Errors].
    if (error == win_error::kNoMoreItems) {
      XLog::Log("GetDriverParameters", "SetupDiEnumDriverInfoW fail, EnumKey=" + id);
      return false;
    }
    return fail("SetupDiEnumDriverInfoW fail", error);
  }
  // Provider and manufacturer are cut to 256 characters.
  out->provider = driver.provider.substr(0, 256);
  out->manufacturer = driver.manufacturer.substr(0, 256);
  // The low 32 bits of the 64-bit driver version are passed first, then the high 32 bits.
  out->version = VersionFrom64(static_cast<uint32_t>(driver.driver_version),
                               static_cast<uint32_t>(driver.driver_version >> 32));
  out->date = FileTimeToDateTime(driver.driver_date);
  return true;
}

uint32_t QueryDeviceStatus(uint32_t dev_inst,
                           uint32_t* flags,
                           uint32_t* problem,
                           DeviceStatus* status) {
  *flags = 0;
  *problem = 0;
  // The outputs are zeroed before the call, so on failure the flags and problem are 0 and the
  // status is default-constructed.
  const uint32_t rc = platform::GetDevNodeStatus(dev_inst, flags, problem);
  *status = rc == platform::cr::kSuccess ? StatusFromNode(*flags, *problem) : DeviceStatus();
  return rc;
}

}  // namespace tav
