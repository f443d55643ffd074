/*
 * Keeps each server thread's current request state in thread_local variables behind static
 * accessors, so handlers and body providers reach it without passing it along.
 */
#include "tools/service/request_context.h"

#include <thread>

#include "tools/service/stop_signal.h"

namespace tav::service {

namespace {

thread_local FaultRule t_fault;
thread_local uint64_t t_sent_bytes = 0;
thread_local StopSignal* t_stop = nullptr;

}  // namespace

void RequestContext::Begin(StopSignal* stop) {
  t_sent_bytes = 0;
  t_stop = stop;
}

void RequestContext::SetFault(const std::optional<FaultRule>& rule) {
  // With no rule a default FaultRule is stored, whose fields turn every fault off.
  t_fault = rule.value_or(FaultRule());
}

const FaultRule& RequestContext::Fault() {
  return t_fault;
}

void RequestContext::CountSentBytes(uint64_t bytes) {
  t_sent_bytes += bytes;
}

uint64_t RequestContext::SentBytes() {
  return t_sent_bytes;
}

void RequestContext::SleepUnlessStopping(int ms) {
  if (t_stop)
    t_stop->SleepUnlessSet(ms);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace tav::service
