/*
 * Emulates WoW64 redirection with the thread's flag in vpc::Wow64State: Disable saves the old flag
 * as a null or non-null pointer, and Revert restores it.
 */
#include "platform/wow64.h"

#include "vpc/processes/wow64_state.h"

namespace tav::platform {

bool DisableWow64FsRedirection(void** old_value) {
  *old_value = reinterpret_cast<void*>(vpc::Wow64State::ThreadRedirectionDisabled() ? 1 : 0);
  vpc::Wow64State::SetThreadRedirectionDisabled(true);
  return true;
}

bool RevertWow64FsRedirection(void* old_value) {
  vpc::Wow64State::SetThreadRedirectionDisabled(old_value != nullptr);
  return true;
}

}  // namespace tav::platform
