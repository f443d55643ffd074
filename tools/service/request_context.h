// State home of the request a server thread is answering: the fault taken
// for it, the body bytes sent so far and the stop of the server answering
// it. Per thread: the server answers one request at a time on each of its
// threads, from before routing to the access-log line. Written by the
// server before routing (Begin, SetFault) and by the body provider
// (CountSentBytes); read by the handlers, the body provider and the access
// log.
#pragma once

#include <cstdint>
#include <optional>

#include "tools/service/faults.h"

namespace tav::service {

class StopSignal;

class RequestContext {
 public:
  RequestContext() = delete;

  // A new request of the server whose stop is given: no bytes sent yet.
  static void Begin(StopSignal* stop);
  // The fault taken for the request (none: all defaults).
  static void SetFault(const std::optional<FaultRule>& rule);
  static const FaultRule& Fault();

  static void CountSentBytes(uint64_t bytes);
  static uint64_t SentBytes();

  // Sleeps up to ms milliseconds, less when the server begins to stop.
  static void SleepUnlessStopping(int ms);
};

}  // namespace tav::service
