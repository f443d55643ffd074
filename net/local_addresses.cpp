/*
 * Builds the log text of local IPv4 addresses once, caches it in the shared transport state under
 * its mutex, and clears the cache so the next call rebuilds it.
 */
#include "net/local_addresses.h"

#include <mutex>

#include "core/text_utils.h"
#include "net/transport_state.h"
#include "platform/network_info.h"

namespace tav {

std::string FormatLocalAddressList(const std::vector<std::string>& addresses) {
  std::string text;
  for (const std::string& address : addresses) {
    if (address == "127.0.0.1" || address == "0.0.0.0" || StartsWith(address, "192."))
      continue;
    text += address + " ";
  }
  return text;
}

std::string LocalAddressList() {
  TransportState& transport = Transport();
  std::lock_guard<std::mutex> lock(transport.local_addresses_mutex);
  // The lock covers both check and fill, so concurrent first callers query the platform only once.
  if (!transport.local_addresses)
    transport.local_addresses = FormatLocalAddressList(platform::GetIpv4Addresses());
  return *transport.local_addresses;
}

void ForgetLocalAddressList() {
  TransportState& transport = Transport();
  std::lock_guard<std::mutex> lock(transport.local_addresses_mutex);
  transport.local_addresses.reset();
}

}  // namespace tav
