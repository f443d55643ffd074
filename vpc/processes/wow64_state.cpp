/*
 * Keeps the native flag as a process-wide atomic and the redirection switch as a thread_local, so
 * every new thread starts with redirection on.
 */
#include "vpc/processes/wow64_state.h"

#include <atomic>

namespace tav::vpc {

namespace {

std::atomic<bool> g_process_native{false};
thread_local bool t_redirection_disabled = false;

}  // namespace

bool Wow64State::ProcessIsNative() {
  return g_process_native.load();
}

void Wow64State::DeclareProcessNative() {
  g_process_native = true;
}

bool Wow64State::ThreadRedirectionDisabled() {
  return t_redirection_disabled;
}

void Wow64State::SetThreadRedirectionDisabled(bool disabled) {
  t_redirection_disabled = disabled;
}

}  // namespace tav::vpc
