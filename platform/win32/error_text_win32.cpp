/*
 * Turns a system error code into its US English message from FormatMessage, narrowed from UTF-16.
 * A code with no message gives an empty string, and the buffer the system allocated is released
 * with LocalFree.
 */
#include "platform/error_text.h"
#include "platform/win32/windows_api.h"

namespace tav::platform {

std::string SystemErrorMessage(int32_t code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length ? win32::Narrow(std::wstring_view(text, length)) : std::string();
  if (text)
    ::LocalFree(text);
  return message;
}

}  // namespace tav::platform
