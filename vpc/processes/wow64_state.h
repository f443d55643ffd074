// State home of how this process sees the virtual PC's System32. Whether the
// process is a native 64-bit program is process-wide: written once by the
// PC's tool at its start, read by the WOW64 view (wow64_view.h) for the path
// mapping, the environment and IsWow64Process. Whether redirection is
// switched off is per thread, as on Windows: written by the platform's
// Wow64DisableWow64FsRedirection and Wow64RevertWow64FsRedirection, read by
// the WOW64 view.
#pragma once

namespace tav::vpc {

class Wow64State {
 public:
  Wow64State() = delete;

  static bool ProcessIsNative();
  static void DeclareProcessNative();

  static bool ThreadRedirectionDisabled();
  static void SetThreadRedirectionDisabled(bool disabled);
};

}  // namespace tav::vpc
