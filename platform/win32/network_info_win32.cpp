/*
 * Lists the machine's IPv4 addresses as dotted text from GetIpAddrTable, and asks WinINet whether
 * the machine has an Internet connection.
 */
#include <vector>

#include "platform/network_info.h"
#include "platform/win32/windows_api.h"

namespace tav::platform {

std::vector<std::string> GetIpv4Addresses() {
  ULONG size = 0;
  std::vector<uint8_t> buffer;
  DWORD rc = ERROR_INSUFFICIENT_BUFFER;
  // Starts with room for the header only; each ERROR_INSUFFICIENT_BUFFER leaves the needed size in
  // size, and the loop retries with it, again if the table grew meanwhile.
  while (rc == ERROR_INSUFFICIENT_BUFFER) {
    buffer.resize(size ? size : sizeof(MIB_IPADDRTABLE));
    size = static_cast<ULONG>(buffer.size());
    rc = ::GetIpAddrTable(reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data()), &size, TRUE);
  }
  std::vector<std::string> texts;
  if (rc != NO_ERROR)
    return texts;
  const auto* table = reinterpret_cast<const MIB_IPADDRTABLE*>(buffer.data());
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    // dwAddr is in network byte order, so the bytes in memory order give the dotted form: bytes C0
    // A8 00 01 become 192.168.0.1.
    const auto* b = reinterpret_cast<const uint8_t*>(&table->table[i].dwAddr);
    texts.push_back(std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) +
                    "." + std::to_string(b[3]));
  }
  return texts;
}

bool GetInternetConnectedState() {
  DWORD flags = 0;
  return ::InternetGetConnectedState(&flags, 0) != FALSE;
}

}  // namespace tav::platform
