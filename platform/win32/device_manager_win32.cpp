// The device manager over SetupAPI and the Configuration Manager.

#include <map>
#include <memory>
#include <vector>

#include "platform/device_manager.h"
#include "platform/win32/windows_api.h"
#include "platform/win_errors.h"

namespace tav::platform {

namespace {

// Copies the thread's last Win32 error into *error and returns false, so callers can write return
// Fail(error) right after a failing call. It must run before anything else changes the last error.
bool Fail(int32_t* error) {
  win32::SetError(error, win32::LastError());
  return false;
}

// The 40-character buffer holds the 38-character braced form plus its terminator; a failed format
// gives an empty string.
std::string GuidText(const GUID& guid) {
  wchar_t text[40];
  return ::StringFromGUID2(guid, text, 40) ? win32::Narrow(text) : std::string();
}

// Reverse of GuidText. Any result other than NOERROR counts as failure.
bool ParseGuid(std::string_view text, GUID* guid) {
  std::wstring wide = win32::Wide(text);
  return ::CLSIDFromString(wide.data(), guid) == NOERROR;
}

}  // namespace

// Owns the SetupAPI list and a copy of each enumerated element record, keyed by DevInst. This lets
// a caller's DeviceInfoData be mapped back to the record SetupAPI expects.
struct DeviceInfoSet::Impl {
  HDEVINFO set = INVALID_HANDLE_VALUE;
  // SetupAPI wants its own element record back, reserved field included.
  std::map<uint32_t, SP_DEVINFO_DATA> elements;
  // The list is destroyed only if creation succeeded; a fresh Impl holds INVALID_HANDLE_VALUE.
  ~Impl() {
    if (set != INVALID_HANDLE_VALUE)
      ::SetupDiDestroyDeviceInfoList(set);
  }
  // Finds the record saved by EnumDeviceInfo. An element never enumerated through this set puts
  // the no-such-devinst setup error in the last error, so Fail reports it like a SetupAPI failure.
  SP_DEVINFO_DATA* Find(const DeviceInfoData& element) {
    const auto it = elements.find(element.dev_inst);
    if (it == elements.end()) {
      ::SetLastError(static_cast<DWORD>(setup_error::kNoSuchDevinst));
      return nullptr;
    }
    return &it->second;
  }
};

DeviceInfoSet::DeviceInfoSet() = default;
DeviceInfoSet::~DeviceInfoSet() = default;
DeviceInfoSet::DeviceInfoSet(DeviceInfoSet&&) noexcept = default;
DeviceInfoSet& DeviceInfoSet::operator=(DeviceInfoSet&&) noexcept = default;

// Lists devices of all setup classes. The new Impl replaces impl_ only after the list exists, so
// on failure an earlier set stays as it was.
bool DeviceInfoSet::CreateForAllDevices(int32_t* error) {
  auto impl = std::make_unique<Impl>();
  impl->set = ::SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  if (impl->set == INVALID_HANDLE_VALUE)
    return Fail(error);
  impl_ = std::move(impl);
  return true;
}

bool DeviceInfoSet::IsValid() const {
  return impl_ != nullptr;
}

// Releases the list and every saved record. A second call fails with the invalid-handle error.
bool DeviceInfoSet::Destroy(int32_t* error) {
  if (!impl_) {
    win32::SetError(error, win_error::kInvalidHandle);
    return false;
  }
  impl_.reset();
  return true;
}

// Enumerates by index, and SetupDiEnumDeviceInfo fails past the last device, which ends a caller's
// loop. Each success records the element so the per-element calls below can find it.
bool DeviceInfoSet::EnumDeviceInfo(uint32_t index, DeviceInfoData* element, int32_t* error) const {
  if (!impl_) {
    win32::SetError(error, win_error::kInvalidHandle);
    return false;
  }
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  if (!::SetupDiEnumDeviceInfo(impl_->set, index, &data))
    return Fail(error);
  // Enumerating the same device again overwrites its entry, since the key is DevInst.
  impl_->elements[data.DevInst] = data;
  // A device of no class has the null GUID: no class text, as its registry
  // has no ClassGUID value.
  element->class_guid = data.ClassGuid == GUID_NULL ? std::string() : GuidText(data.ClassGuid);
  element->dev_inst = data.DevInst;
  return true;
}

bool DeviceInfoSet::GetDeviceInstanceId(const DeviceInfoData& element,
                                        std::string* id,
                                        int32_t* error) const {
  SP_DEVINFO_DATA* data = impl_ ? impl_->Find(element) : nullptr;
  // MAX_DEVICE_ID_LEN characters plus one for the terminator.
  wchar_t buffer[MAX_DEVICE_ID_LEN + 1];
  // For an element that was not found, Find has already set the setup error, so Fail reports that
  // code.
  if (!data ||
      !::SetupDiGetDeviceInstanceIdW(impl_->set, data, buffer, MAX_DEVICE_ID_LEN + 1, nullptr))
    return Fail(error);
  *id = win32::Narrow(buffer);
  return true;
}

bool DeviceInfoSet::GetDeviceRegistryProperty(const DeviceInfoData& element,
                                              uint32_t property,
                                              PropertyValue* value,
                                              int32_t* error) const {
  SP_DEVINFO_DATA* data = impl_ ? impl_->Find(element) : nullptr;
  if (!data)
    return Fail(error);
  // The first call, with no buffer, is a size probe that is expected to fail with
  // ERROR_INSUFFICIENT_BUFFER and set size. Any other last error after it, such as for a property
  // the device lacks, ends the call as a failure.
  DWORD type = 0, size = 0;
  ::SetupDiGetDeviceRegistryPropertyW(impl_->set, data, property, &type, nullptr, 0, &size);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return Fail(error);
  value->data.resize(size);
  if (!::SetupDiGetDeviceRegistryPropertyW(impl_->set, data, property, &type, value->data.data(),
                                           size, &size))
    return Fail(error);
  // The second call may report fewer bytes than the probe, so the vector is trimmed to that count.
  value->data.resize(size);
  value->type = type;
  return true;
}

// SetupDiGetDeviceProperty exists from Vista on.
namespace {
using GetDevicePropertyFunction = BOOL(WINAPI*)(HDEVINFO,
                                                PSP_DEVINFO_DATA,
                                                const DEVPROPKEY*,
                                                DEVPROPTYPE*,
                                                PBYTE,
                                                DWORD,
                                                PDWORD,
                                                DWORD);
// Resolved once, on first use. A null pointer marks a system without the function, which
// DevicePropertyCallAvailable lets callers test ahead of time.
GetDevicePropertyFunction GetDevicePropertyCall() {
  static const GetDevicePropertyFunction call = win32::SystemFunction<GetDevicePropertyFunction>(
      L"setupapi.dll", "SetupDiGetDevicePropertyW");
  return call;
}
}  // namespace

bool DevicePropertyCallAvailable() {
  return GetDevicePropertyCall() != nullptr;
}

bool DeviceInfoSet::GetDeviceProperty(const DeviceInfoData& element,
                                      const DevPropKey& key,
                                      PropertyValue* value,
                                      int32_t* error) const {
  SP_DEVINFO_DATA* data = impl_ ? impl_->Find(element) : nullptr;
  if (!data)
    return Fail(error);
  const GetDevicePropertyFunction call = GetDevicePropertyCall();
  DEVPROPKEY property{};
  property.pid = key.pid;
  // Two failures share this branch. Without the function the error is not-supported; otherwise the
  // fmtid text did not parse and the error is invalid-parameter.
  if (!call || !ParseGuid(key.fmtid, &property.fmtid)) {
    win32::SetError(error, call ? win_error::kInvalidParameter : win_error::kNotSupported);
    return false;
  }
  DEVPROPTYPE type = 0;
  DWORD size = 0;
  // Same size probe as for registry properties; the last argument is the flags word, passed as
  // zero.
  call(impl_->set, data, &property, &type, nullptr, 0, &size, 0);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return Fail(error);
  value->data.resize(size);
  if (!call(impl_->set, data, &property, &type, value->data.data(), size, &size, 0))
    return Fail(error);
  value->data.resize(size);
  value->type = type;
  return true;
}

bool DeviceInfoSet::GetDeviceInstallParams(const DeviceInfoData& element,
                                           DeviceInstallParams* params,
                                           int32_t* error) const {
  SP_DEVINFO_DATA* data = impl_ ? impl_->Find(element) : nullptr;
  SP_DEVINSTALL_PARAMS_W install{};
  install.cbSize = sizeof install;
  // cbSize must be set before the call, or SetupAPI rejects the struct. Only Flags and FlagsEx are
  // copied out.
  if (!data || !::SetupDiGetDeviceInstallParamsW(impl_->set, data, &install))
    return Fail(error);
  params->flags = install.Flags;
  params->flags_ex = install.FlagsEx;
  return true;
}

bool DeviceInfoSet::SetDeviceInstallParams(const DeviceInfoData& element,
                                           const DeviceInstallParams& params,
                                           int32_t* error) {
  SP_DEVINFO_DATA* data = impl_ ? impl_->Find(element) : nullptr;
  SP_DEVINSTALL_PARAMS_W install{};
  install.cbSize = sizeof install;
  // Reads, changes, then writes back, so fields other than the two flag words keep their current
  // values.
  if (!data || !::SetupDiGetDeviceInstallParamsW(impl_->set, data, &install))
    return Fail(error);
  install.Flags = params.flags;
  install.FlagsEx = params.flags_ex;
  // The || runs Fail only when the set call returns FALSE, and Fail's false becomes the result.
  return ::SetupDiSetDeviceInstallParamsW(impl_->set, data, &install) || Fail(error);
}

// Builds the compatible-driver list for the element inside the set. EnumDriverInfo walks that
// list, so this call has to come first.
bool DeviceInfoSet::BuildCompatibleDriverList(const DeviceInfoData& element, int32_t* error) {
  SP_DEVINFO_DATA* data = impl_ ? impl_->Find(element) : nullptr;
  return (data && ::SetupDiBuildDriverInfoList(impl_->set, data, SPDIT_COMPATDRIVER)) ||
         Fail(error);
}

bool DeviceInfoSet::EnumDriverInfo(const DeviceInfoData& element,
                                   uint32_t index,
                                   DriverInfo* driver,
                                   int32_t* error) const {
  SP_DEVINFO_DATA* data = impl_ ? impl_->Find(element) : nullptr;
  SP_DRVINFO_DATA_W info{};
  info.cbSize = sizeof info;
  // An index past the end of the driver list fails here, which ends a caller's loop.
  if (!data || !::SetupDiEnumDriverInfoW(impl_->set, data, SPDIT_COMPATDRIVER, index, &info))
    return Fail(error);
  driver->description = win32::Narrow(info.Description);
  driver->manufacturer = win32::Narrow(info.MfgName);
  driver->provider = win32::Narrow(info.ProviderName);
  driver->driver_date = win32::FromFileTime(info.DriverDate);
  driver->driver_version = info.DriverVersion;
  // The detail record has a variable tail (the hardware IDs).
  std::vector<uint8_t> buffer(sizeof(SP_DRVINFO_DETAIL_DATA_W) + 4096);
  auto* detail = reinterpret_cast<SP_DRVINFO_DETAIL_DATA_W*>(buffer.data());
  detail->cbSize = sizeof(SP_DRVINFO_DETAIL_DATA_W);
  DWORD size = 0;
  // A too-small buffer is not treated as a failure here; only other errors end the call.
  if (!::SetupDiGetDriverInfoDetailW(impl_->set, data, &info, detail,
                                     static_cast<DWORD>(buffer.size()), &size) &&
      ::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return Fail(error);
  driver->inf_file = win32::Narrow(detail->InfFileName);
  driver->section = win32::Narrow(detail->SectionName);
  // Narrow reads up to the first terminator, so only the first ID of the tail list is kept.
  driver->hardware_id = win32::Narrow(detail->HardwareID);
  return true;
}

// Returns the raw CONFIGRET. Status and problem are written only on CR_SUCCESS, so callers check
// the result before reading them.
uint32_t GetDevNodeStatus(uint32_t dev_inst, uint32_t* status, uint32_t* problem) {
  ULONG s = 0, p = 0;
  const CONFIGRET rc = ::CM_Get_DevNode_Status(&s, &p, dev_inst, 0);
  if (rc == CR_SUCCESS) {
    *status = s;
    *problem = p;
  }
  return rc;
}

bool GetClassDescription(std::string_view class_guid, std::string* description, int32_t* error) {
  GUID guid;
  // Text that does not parse as a GUID fails with the invalid-class setup error, without calling
  // SetupAPI.
  if (!ParseGuid(class_guid, &guid)) {
    win32::SetError(error, setup_error::kInvalidClass);
    return false;
  }
  wchar_t text[LINE_LEN];
  if (!::SetupDiGetClassDescriptionW(&guid, text, LINE_LEN, nullptr))
    return Fail(error);
  *description = win32::Narrow(text);
  return true;
}

bool GetClassImageIndex(std::string_view class_guid, int* index, int32_t* error) {
  GUID guid;
  if (!ParseGuid(class_guid, &guid)) {
    win32::SetError(error, setup_error::kInvalidClass);
    return false;
  }
  SP_CLASSIMAGELIST_DATA images{};
  images.cbSize = sizeof images;
  if (!::SetupDiGetClassImageList(&images))
    return Fail(error);
  // The image list is built for this one lookup and destroyed on both outcomes. Fail runs before
  // the destroy, so the recorded error is the lookup's own.
  const bool ok = ::SetupDiGetClassImageIndex(&images, &guid, index);
  if (!ok)
    Fail(error);
  ::SetupDiDestroyClassImageList(&images);
  return ok;
}

bool GetClassGuids(std::vector<std::string>* guids, int32_t* error) {
  guids->clear();
  DWORD count = 0;
  ::SetupDiBuildClassInfoList(0, nullptr, 0, &count);
  std::vector<GUID> list(count);
  if (count && !::SetupDiBuildClassInfoList(0, list.data(), count, &count))
    return Fail(error);
  for (DWORD i = 0; i < count; ++i)
    guids->push_back(GuidText(list[i]));
  return true;
}

}  // namespace tav::platform
