/*
 * Reports version, WOW64, identity, memory and hardware facts from the current virtual PC's
 * profile rather than from the host.
 */
#include "platform/system_info.h"

#include "vpc/current_pc.h"
#include "vpc/processes/wow64_view.h"
#include "vpc/virtual_pc.h"

namespace tav::platform {

namespace {
const vpc::MachineFacts& Facts() {
  return vpc::CurrentPc::Get().facts();
}
}  // namespace

bool GetVersionInfo(OsVersionInfo* info) {
  const vpc::MachineFacts& f = Facts();
  // When the profile has no version, info is left untouched and the call fails.
  if (!f.version_available)
    return false;
  info->major = f.major;
  info->minor = f.minor;
  info->build = f.build;
  info->service_pack_major = f.service_pack;
  // Service pack 2 gives "Service Pack 2"; zero gives an empty string.
  info->csd_version = f.service_pack ? "Service Pack " + std::to_string(f.service_pack) : "";
  return true;
}

bool IsWow64ProcessAvailable() {
  return Facts().has_wow64_call;
}

bool IsWow64Process(bool* wow64) {
  // Without the WOW64 call in the profile, *wow64 is not written.
  if (!Facts().has_wow64_call)
    return false;
  *wow64 = vpc::ProcessUnderWow64();
  return true;
}

std::string GetComputerName() {
  return Facts().computer_name;
}
std::string GetUserName() {
  return Facts().user_name;
}
uint64_t GetTotalPhysicalMemory() {
  return Facts().total_memory;
}
std::string GetSystemManufacturer() {
  return Facts().manufacturer;
}
std::string GetSystemModel() {
  return Facts().model;
}

}  // namespace tav::platform
