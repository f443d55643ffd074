/*
 * Keeps one TransportState for the process and wraps its system waits and its reset.
 * SetSystemTimeouts stores the waits and passes them on to the system's Internet defaults.
 * ResetTransportState restores every field except those waits.
 */
#include "net/transport_state.h"

#include "platform/internet.h"

namespace tav {

TransportState& Transport() {
  // Never destroyed: a transfer may still run while the process ends.
  static TransportState* state = new TransportState;
  return *state;
}

SystemTimeouts GetSystemTimeouts() {
  // The two fields are loaded separately, so a concurrent set can pair an old connect wait with a
  // new read wait.
  return {Transport().system_connect_ms.load(), Transport().system_read_ms.load()};
}

void SetSystemTimeouts(const SystemTimeouts& timeouts) {
  Transport().system_connect_ms = timeouts.connect_ms;
  Transport().system_read_ms = timeouts.read_ms;
  // The secondary stack's are the system's Internet defaults.
  int32_t error = 0;
  platform::InternetSetOption(nullptr, platform::InternetOption::kConnectTimeout,
                              static_cast<uint32_t>(timeouts.connect_ms), &error);
  platform::InternetSetOption(nullptr, platform::InternetOption::kReceiveTimeout,
                              static_cast<uint32_t>(timeouts.read_ms), &error);
}

void ResetTransportState() {
  TransportState& s = Transport();
  s.indy_enabled = true;
  s.preconfigured_proxy_allowed = true;
  s.indy_success = s.indy_failure = s.indy_timeout = 0;
  s.indy_timeouts_mode = false;
  s.wininet_success = s.wininet_failure = s.wininet_timeout = 0;
  s.wininet_timeouts_mode = false;
  s.request_timeout_ms = 5000;
  s.forced_online = false;
  // Only the address list is guarded by its mutex; reset, it is made again at its next use.
  std::lock_guard<std::mutex> lock(s.local_addresses_mutex);
  s.local_addresses.reset();
}

}  // namespace tav
