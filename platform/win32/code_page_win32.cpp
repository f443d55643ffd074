/*
 * Converts bytes in a given Windows code page to UTF-8 by way of UTF-16. Each step sizes its
 * buffer with a first call and fills it with a second.
 */
#include "platform/code_page.h"

#include <windows.h>

namespace tav::platform {

std::string CodePageToUtf8(std::string_view bytes, uint32_t code_page) {
  const int size =
      ::MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  // When the measuring call gives zero, for empty input or for input it cannot convert, the bytes
  // come back unchanged.
  if (size == 0)
    return std::string(bytes);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        size);
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

}  // namespace tav::platform
