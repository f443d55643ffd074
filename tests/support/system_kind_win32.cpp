#include <windows.h>

#include "tests/support/system_kind.h"

namespace tav::testing {

bool OnVirtualPc() {
  return false;
}

// Wine's ntdll says what it is.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace tav::testing
