// State home of the privileges enabled in this process's token:
// process-wide, as a Windows process has one token. Written by
// EnablePrivilege; read by RequestReboot (privileges_linux.cpp).
#pragma once

#include <cstdint>

namespace tav::platform {

class ProcessToken {
 public:
  ProcessToken() = delete;

  // Enables a privilege the token holds; true when it was not enabled yet.
  static bool Enable(int64_t luid);
  static bool IsEnabled(int64_t luid);
};

}  // namespace tav::platform
