#include "platform/file_names.h"

#include <array>

#include "platform/text.h"

namespace tav::platform {

namespace {

// Decodes one UTF-8 sequence at text[*i]; false for a broken or overlong
// one, or a surrogate.
bool NextCodePoint(std::string_view text, size_t* i, char32_t* out) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(*i);
  size_t length = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    *out = lead;
    ++*i;
    return true;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return false;
  }
  if (*i + length > text.size())
    return false;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(*i + k) & 0xC0) != 0x80)
      return false;
    cp = (cp << 6) | (byte(*i + k) & 0x3F);
  }
  static constexpr std::array<char32_t, 5> kLeast = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return false;
  *i += length;
  *out = cp;
  return true;
}

bool IsForbidden(char32_t c) {
  switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '/':
    case '\\':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return false;
  }
}

// Characters that the system's best-fit conversion to an ANSI code page
// turns into a separator, a colon or a dot (so that a name written through
// an ANSI call, or read back from an ANSI work file, names another place),
// and the currency signs that code pages 932 and 949 show for "\".
bool IsLookAlike(char32_t c) {
  switch (c) {
    case 0x00A5:  // yen sign: "\" in code page 932
    case 0x20A9:  // won sign: "\" in code page 949
    case 0x2024:  // one dot leader
    case 0x2025:  // two dot leader
    case 0x2026:  // horizontal ellipsis
    case 0x2044:  // fraction slash
    case 0x2215:  // division slash
    case 0x2216:  // set minus
    case 0x2236:  // ratio
    case 0xFE52:  // small full stop
    case 0xFE55:  // small colon
    case 0xFE68:  // small reverse solidus
    case 0xFF0E:  // fullwidth full stop
    case 0xFF0F:  // fullwidth solidus
    case 0xFF1A:  // fullwidth colon
    case 0xFF3C:  // fullwidth reverse solidus
      return true;
    default:
      return false;
  }
}

// The part of the name that Windows compares with the device names: up to
// the first dot, without trailing blanks ("NUL .txt" is the device too).
bool IsDeviceName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ')
    base.remove_suffix(1);
  const std::string upper = ToUpperAscii(base);
  static constexpr std::string_view kPlain[] = {"CON",    "PRN",     "AUX",   "NUL",
                                                "CONIN$", "CONOUT$", "CLOCK$"};
  for (std::string_view device : kPlain) {
    if (upper == device)
      return true;
  }
  // COM0-9 and LPT0-9, and the superscript digits 1-3 that Windows also
  // reads as a port number.
  if (upper.size() < 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0))
    return false;
  const std::string_view number = std::string_view(upper).substr(3);
  if (number.size() == 1 && number[0] >= '0' && number[0] <= '9')
    return true;
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

NameFault FileNameFault(std::string_view name) {
  if (name.empty())
    return NameFault::kEmpty;
  size_t units = 0;
  for (size_t i = 0; i < name.size();) {
    char32_t c = 0;
    if (!NextCodePoint(name, &i, &c))
      return NameFault::kInvalidUtf8;
    if (c < 0x20)
      return NameFault::kControlCharacter;
    if (IsForbidden(c))
      return NameFault::kForbiddenCharacter;
    if (IsLookAlike(c))
      return NameFault::kLookAlike;
    units += c >= 0x10000 ? 2 : 1;
  }
  if (units > kMaxFileNameUnits)
    return NameFault::kTooLong;
  if (name.back() == '.' || name.back() == ' ')
    return NameFault::kTrailingDotOrBlank;
  if (name.front() == ' ')
    return NameFault::kLeadingBlank;
  if (IsDeviceName(name))
    return NameFault::kDeviceName;
  return NameFault::kSafe;
}

bool IsSafeRelativePath(std::string_view path, size_t max_depth) {
  if (!path.empty() && (path.back() == '\\' || path.back() == '/'))
    path.remove_suffix(1);
  size_t depth = 0;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find_first_of("\\/", start);
    const std::string_view part =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!IsSafeFileName(part))
      return false;
    if (max_depth != 0 && ++depth > max_depth)
      return false;
    if (end == std::string_view::npos)
      return true;
    start = end + 1;
  }
}

const char* NameFaultText(NameFault fault) {
  switch (fault) {
    case NameFault::kSafe:
      return "safe";
    case NameFault::kEmpty:
      return "empty name";
    case NameFault::kTooLong:
      return "name too long";
    case NameFault::kInvalidUtf8:
      return "not valid text";
    case NameFault::kControlCharacter:
      return "control character";
    case NameFault::kForbiddenCharacter:
      return "forbidden character";
    case NameFault::kLookAlike:
      return "character that converts to a separator, colon or dot";
    case NameFault::kTrailingDotOrBlank:
      return "trailing dot or blank";
    case NameFault::kLeadingBlank:
      return "leading blank";
    case NameFault::kDeviceName:
      return "device name";
  }
  return "unknown";
}

}  // namespace tav::platform
