/*
 * Answers the locale questions (date, time and number formats, UI language, ANSI code page) from
 * the facts of the current virtual PC, and converts text between UTF-8 and that code page with the
 * vpc code-page functions. Each call looks the facts up again.
 */
#include "platform/locale_info.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

#include <string>

#include "platform/text.h"
#include "vpc/code_page.h"
#include "vpc/current_pc.h"
#include "vpc/virtual_pc.h"

namespace tav::platform {

namespace {

const vpc::MachineFacts& Facts() {
  return vpc::CurrentPc::Get().facts();
}

}  // namespace

// Fills a fresh LocaleFormats field by field from the facts, so a returned value does not follow
// later changes to them.
LocaleFormats GetUserLocaleFormats() {
  const vpc::MachineFacts& f = Facts();
  LocaleFormats l;
  l.short_date = f.short_date;
  l.long_date = f.long_date;
  l.time_format = f.time_format;
  l.date_separator = f.date_separator;
  l.time_separator = f.time_separator;
  l.decimal_separator = f.decimal_separator;
  l.thousand_separator = f.thousand_separator;
  l.am = f.am;
  l.pm = f.pm;
  return l;
}

std::string GetUiLanguageName() {
  return Facts().ui_language;
}
uint32_t GetAnsiCodePage() {
  return Facts().ansi_code_page;
}

// Every ANSI code page keeps ASCII as it is, and most work files are plain
// ASCII: they need no conversion.
std::string Utf8ToAnsi(std::string_view utf8) {
  if (IsAscii(utf8))
    return std::string(utf8);
  return vpc::Utf8ToCodePage(Facts().ansi_code_page, utf8);
}

std::string AnsiToUtf8(std::string_view ansi) {
  if (IsAscii(ansi))
    return std::string(ansi);
  return vpc::CodePageToUtf8(Facts().ansi_code_page, ansi);
}

}  // namespace tav::platform
