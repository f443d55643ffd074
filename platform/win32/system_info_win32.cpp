/*
 * Reports facts about the running Windows system: its version through RtlGetVersion, WOW64 status,
 * computer and user names, physical memory, and the BIOS manufacturer and model from the registry.
 * Functions that may be absent are looked up once into function-local statics and treated as
 * unavailable when missing.
 */
#include "platform/registry.h"
#include "platform/system_info.h"
#include "platform/win32/windows_api.h"

namespace tav::platform {

namespace {

std::string BiosValue(std::string_view name) {
  RegistryKey bios;
  RegValue value;
  // Any nonzero result from opening the BIOS key or reading the value yields an empty string.
  if (bios.Open(RegRoot::kLocalMachine, "HARDWARE\\DESCRIPTION\\System\\BIOS", RegAccess::kRead) !=
          0 ||
      bios.QueryValue(name, &value) != 0)
    return {};
  return value.AsString();
}

}  // namespace

// The version as the system is, which is what GetVersionEx reports to a
// program whose manifest names every system up to it: RtlGetVersion.
bool GetVersionInfo(OsVersionInfo* info) {
  using Function = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  // Looked up on first use only; a null result makes every later call return false.
  static const Function rtl_get_version =
      win32::SystemFunction<Function>(L"ntdll.dll", "RtlGetVersion");
  OSVERSIONINFOEXW v{};
  // The extended size lets the call fill the service-pack fields as well.
  v.dwOSVersionInfoSize = sizeof v;
  if (!rtl_get_version || rtl_get_version(&v) != 0)
    return false;
  info->major = v.dwMajorVersion;
  info->minor = v.dwMinorVersion;
  info->build = v.dwBuildNumber;
  info->service_pack_major = v.wServicePackMajor;
  info->csd_version = win32::Narrow(v.szCSDVersion);
  return true;
}

namespace {
using IsWow64Function = BOOL(WINAPI*)(HANDLE, PBOOL);
IsWow64Function IsWow64Call() {
  static const IsWow64Function call =
      win32::SystemFunction<IsWow64Function>(L"kernel32.dll", "IsWow64Process");
  return call;
}
}  // namespace

bool IsWow64ProcessAvailable() {
  return IsWow64Call() != nullptr;
}

bool IsWow64Process(bool* wow64) {
  BOOL result = FALSE;
  // Returns false when the call is missing or fails, leaving *wow64 untouched.
  if (!IsWow64Call() || !IsWow64Call()(::GetCurrentProcess(), &result))
    return false;
  *wow64 = result != FALSE;
  return true;
}

std::string GetComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  // On success, size holds the name's length without the terminator.
  return ::GetComputerNameW(name, &size) ? win32::Narrow(std::wstring_view(name, size))
                                         : std::string();
}

std::string GetUserName() {
  wchar_t name[257];
  DWORD size = 257;
  return ::GetUserNameW(name, &size) ? win32::Narrow(name) : std::string();
}

uint64_t GetTotalPhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  // dwLength must be set before the call; 0 is returned on failure.
  return ::GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

std::string GetSystemManufacturer() {
  return BiosValue("SystemManufacturer");
}

std::string GetSystemModel() {
  return BiosValue("SystemProductName");
}

}  // namespace tav::platform
