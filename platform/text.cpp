/*
 * Converts text between UTF-8, UTF-16 and UTF-16LE byte buffers, and compares text without regard
 * to case. A private decoder and encoder handle single UTF-8 code points, and every conversion
 * passes through std::u16string. Malformed UTF-8 and unpaired surrogates come out as U+FFFD. Case
 * folding upper-cases ASCII letters and, in non-ASCII text, the Latin-1 small letters as well.
 * EqualsFolded builds folded copies only after it meets a byte at or above 0x80.
 */
#include "platform/text.h"

#include <cstring>

namespace tav {

namespace {

// Decodes one code point; invalid bytes decode as U+FFFD and advance by one.
char32_t DecodeUtf8(std::string_view s, size_t* i) {
  const auto b0 = static_cast<unsigned char>(s[*i]);
  // Returns the six payload bits of the byte k places after the lead byte. It returns -1 when that
  // byte lies past the end or is not of the form 10xxxxxx.
  auto cont = [&](size_t k) -> int {
    if (*i + k >= s.size())
      return -1;
    const auto b = static_cast<unsigned char>(s[*i + k]);
    return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
  };
  if (b0 < 0x80) {
    *i += 1;
    return b0;
  }
  if ((b0 & 0xE0) == 0xC0) {
    const int c1 = cont(1);
    // Lead bytes C0 and C1 would give overlong forms below 0x80 (C1 BF would decode as 0x7F), so
    // they are rejected.
    if (c1 >= 0 && b0 >= 0xC2) {
      *i += 2;
      return static_cast<char32_t>(((b0 & 0x1F) << 6) | c1);
    }
  } else if ((b0 & 0xF0) == 0xE0) {
    const int c1 = cont(1), c2 = cont(2);
    if (c1 >= 0 && c2 >= 0) {
      const char32_t cp = ((b0 & 0x0F) << 12) | (c1 << 6) | c2;
      // Rejects overlong forms below 0x800 and directly encoded surrogates; ED A0 80 (0xD800)
      // yields U+FFFD.
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
        *i += 3;
        return cp;
      }
    }
  } else if ((b0 & 0xF8) == 0xF0) {
    const int c1 = cont(1), c2 = cont(2), c3 = cont(3);
    if (c1 >= 0 && c2 >= 0 && c3 >= 0) {
      const char32_t cp = ((b0 & 0x07) << 18) | (c1 << 12) | (c2 << 6) | c3;
      // Lead bytes F5 to F7 decode above 0x10FFFF and are rejected here.
      if (cp >= 0x10000 && cp <= 0x10FFFF) {
        *i += 4;
        return cp;
      }
    }
  }
  *i += 1;
  return 0xFFFD;
}

// Expects a code point of at most 0x10FFFF. The callers pass only decoder output or combined
// surrogate pairs, both of which stay within that.
void EncodeUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Each UTF-8 byte yields at most one UTF-16 unit, since a four-byte sequence becomes two units.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const char32_t cp = DecodeUtf8(utf8, &i);
    // Splits into a surrogate pair. For U+1F600, v is 0xF600, giving D800+0x3D = D83D and
    // DC00+0x200 = DE00.
    if (cp >= 0x10000) {
      const char32_t v = cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    // Joins a high surrogate only when a low surrogate follows it. D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    EncodeUtf8(cp, &out);
  }
  return out;
}

std::vector<uint8_t> Utf8ToUtf16leBytes(std::string_view utf8, bool with_nul) {
  const std::u16string wide = Utf8ToUtf16(utf8);
  std::vector<uint8_t> out;
  // The extra 2 bytes leave room for the optional NUL pair.
  out.reserve(wide.size() * 2 + 2);
  for (char16_t c : wide) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (with_nul) {
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

std::string Utf16leBytesToUtf8(const uint8_t* data, size_t size) {
  std::u16string wide;
  wide.reserve(size / 2);
  // Stops at the first NUL unit, so a REG_SZ's terminator is never part of the text. An odd last
  // byte is dropped.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0)
      break;
    wide.push_back(c);
  }
  return Utf16ToUtf8(wide);
}

char AsciiUpper(char c) {
  // Only 'a' to 'z' change; bytes of multi-byte UTF-8 sequences pass through untouched.
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = AsciiUpper(c);
  return out;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = AsciiLower(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
      return false;
  }
  return true;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool IsAscii(std::string_view text) {
  // Eight bytes at a time: work files of megabytes are tested before saving.
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  size_t i = 0;
  // memcpy loads eight bytes without an alignment requirement; any set top bit marks a non-ASCII
  // byte.
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & kHighBits)
      return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80)
      return false;
  }
  return true;
}

bool EqualsFolded(std::string_view a, std::string_view b) {
  // One pass over the ASCII prefix: folding maps every ASCII byte to one
  // ASCII byte, so a difference there, or a different length of two ASCII
  // texts, decides at once. Only text beyond ASCII needs the folded copies.
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Once either side has a non-ASCII byte, the whole strings are compared folded, including the
    // prefix already checked.
    if ((x | y) >= 0x80)
      return FoldCase(a) == FoldCase(b);
    if (x != y && AsciiUpper(static_cast<char>(x)) != AsciiUpper(static_cast<char>(y)))
      return false;
  }
  // The shorter one is plain ASCII and folds to its own length; the longer
  // one folds to more.
  return a.size() == b.size();
}

std::string FoldCase(std::string_view text) {
  // ASCII text folds byte for byte, so the result keeps the input's length.
  if (IsAscii(text))
    return ToUpperAscii(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // Invalid bytes fold to U+FFFD, so two different malformed sequences fold to the same text.
    char32_t cp = DecodeUtf8(text, &i);
    if (cp >= 'a' && cp <= 'z') {
      cp -= 32;
    } else if ((cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)) {
      cp -= 32;  // Latin-1 small letters
    }
    EncodeUtf8(cp, &out);
  }
  return out;
}

}  // namespace tav
