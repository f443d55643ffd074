/*
 * Converts between UTF-8 and Windows wide strings through the UTF-16 helpers, copying UTF-16 units
 * straight into wchar_t and back; a null pointer narrows to an empty string.
 */
#include "platform/text.h"
#include "platform/win32/windows_api.h"

namespace tav::platform::win32 {

std::wstring Wide(std::string_view utf8) {
  const std::u16string utf16 = Utf8ToUtf16(utf8);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string Narrow(std::wstring_view wide) {
  return Utf16ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::string Narrow(const wchar_t* wide) {
  return wide ? Narrow(std::wstring_view(wide)) : std::string();
}

}  // namespace tav::platform::win32
