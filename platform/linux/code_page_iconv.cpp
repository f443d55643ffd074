/*
 * Converts text in a numbered code page to UTF-8 with iconv, naming the source "CP" plus the
 * number (1252 gives "CP1252"). An unknown name returns the bytes unchanged.
 */
#include "platform/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace tav::platform {

std::string CodePageToUtf8(std::string_view bytes, uint32_t code_page) {
  const std::string name = "CP" + std::to_string(code_page);
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1))
    return std::string(bytes);
  std::string out;
  std::vector<char> buffer(bytes.size() * 4 + 16);
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  while (in_left > 0) {
    char* to = buffer.data();
    size_t to_left = buffer.size();
    const size_t rc = iconv(cd, &in, &in_left, &to, &to_left);
    out.append(buffer.data(), buffer.size() - to_left);
    if (rc != static_cast<size_t>(-1))
      break;
    if (errno == E2BIG)
      continue;
    // A bad or cut-off sequence becomes one '?' and skips one input byte. The converter's state is
    // then reset.
    out += '?';
    ++in;
    --in_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

}  // namespace tav::platform
