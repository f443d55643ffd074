#include "net/transport_state.h"

namespace tav {

TransportState& Transport() {
  // Never destroyed: a transfer may still run while the process ends.
  static TransportState* state = new TransportState;
  return *state;
}

SystemTimeouts GetSystemTimeouts() {
  return {Transport().system_connect_ms.load(), Transport().system_read_ms.load()};
}

void SetSystemTimeouts(const SystemTimeouts& timeouts) {
  Transport().system_connect_ms = timeouts.connect_ms;
  Transport().system_read_ms = timeouts.read_ms;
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
  std::lock_guard<std::mutex> lock(s.local_addresses_mutex);
  s.local_addresses.reset();
}

}  // namespace tav
