/*
 * Reads the current user's date, time, number and AM/PM formats and the UI language name through
 * GetLocaleInfoW, narrowing each wide result with win32::Narrow, and converts text between UTF-8
 * and the system ANSI code page by way of UTF-16.
 */
#include "platform/locale_info.h"
#include "platform/text.h"
#include "platform/win32/windows_api.h"

namespace tav::platform {

namespace {

// Fetches one locale string into a 128-character buffer; GetLocaleInfoW returns 0 on any failure,
// including a value longer than the buffer, and that case yields an empty string.
std::string LocaleText(LCTYPE type) {
  wchar_t text[128];
  const int length = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 128);
  return length > 0 ? win32::Narrow(text) : std::string();
}

}  // namespace

LocaleFormats GetUserLocaleFormats() {
  LocaleFormats l;
  l.short_date = LocaleText(LOCALE_SSHORTDATE);
  l.long_date = LocaleText(LOCALE_SLONGDATE);
  l.time_format = LocaleText(LOCALE_STIMEFORMAT);
  l.date_separator = LocaleText(LOCALE_SDATE);
  l.time_separator = LocaleText(LOCALE_STIME);
  l.decimal_separator = LocaleText(LOCALE_SDECIMAL);
  l.thousand_separator = LocaleText(LOCALE_STHOUSAND);
  l.am = LocaleText(LOCALE_S1159);
  l.pm = LocaleText(LOCALE_S2359);
  return l;
}

std::string GetUiLanguageName() {
  wchar_t name[128];
  const LANGID language = ::GetUserDefaultUILanguage();
  // MAKELCID with SORT_DEFAULT turns the UI language ID into a locale ID, so LOCALE_SLANGUAGE
  // gives that language's localized name.
  const int length =
      ::GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_SLANGUAGE, name, 128);
  return length > 0 ? win32::Narrow(name) : std::string();
}

uint32_t GetAnsiCodePage() {
  return ::GetACP();
}

std::string Utf8ToAnsi(std::string_view utf8) {
  // Text that IsAscii accepts is returned as it is, skipping both conversion calls.
  if (IsAscii(utf8))
    return std::string(utf8);
  const std::wstring wide = win32::Wide(utf8);
  // The first call, with no output buffer, returns the byte count needed; because the input length
  // is given explicitly, no terminator is counted and the result string holds none.
  const int size = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), size,
                        nullptr, nullptr);
  return ansi;
}

std::string AnsiToUtf8(std::string_view ansi) {
  if (IsAscii(ansi))
    return std::string(ansi);
  const int size =
      ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), size);
  return win32::Narrow(wide);
}

}  // namespace tav::platform
