#include "inf/inf_encoding.h"

#include "platform/code_page.h"
#include "platform/text.h"

namespace tav {

namespace {

bool HasPrefix(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

// With a UTF-16LE byte-order mark, the mark is dropped and each following byte pair is read low
// byte first; an odd last byte is ignored.
std::string DecodeInfBytes(std::string_view bytes, uint32_t code_page) {
  if (HasPrefix(bytes, "\xFF\xFE")) {
    std::u16string wide((bytes.size() - 2) / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i) {
      wide[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 + 2 * i]) |
                                      (static_cast<uint8_t>(bytes[3 + 2 * i]) << 8));
    }
    return Utf16ToUtf8(wide);
  }
  if (HasPrefix(bytes, "\xEF\xBB\xBF"))
    return std::string(bytes.substr(3));
  return platform::CodePageToUtf8(bytes, code_page);
}

}  // namespace tav
