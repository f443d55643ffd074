/*
 * Converts device dates to and from two dash-separated texts, month first or year first, using two
 * settings objects built once. It also writes dates as raw numbers in the user's locale and shows
 * stored texts in the user's format.
 */
#include "devices/device_dates.h"

#include "core/format_settings.h"

namespace tav {

namespace {

TFormatSettings MakeDashSettings(bool year_first) {
  TFormatSettings fs;
  fs.short_date_format = year_first ? "yyyy-mm-dd" : "mm-dd-yyyy";
  fs.date_separator = '-';
  return fs;
}

}  // namespace

// Made once: a scan converts thousands of dates.
const TFormatSettings& DateTextSettings(bool year_first) {
  // These function-local statics are built on the first call. C++ makes that first initialization
  // thread-safe.
  static const TFormatSettings year_first_settings = MakeDashSettings(true);
  static const TFormatSettings month_first_settings = MakeDashSettings(false);
  return year_first ? year_first_settings : month_first_settings;
}

std::string DateToText(DateTime value, bool year_first) {
  const TFormatSettings& fs = DateTextSettings(year_first);
  return FormatDateTime(fs.short_date_format, value, fs);
}

DateTime TextToDate(std::string_view text, bool year_first) {
  DateTime value = 0;
  // The value starts at 0 and the ternary returns 0 again on a failed parse, so a parse that fails
  // partway never leaks a value.
  return TryStrToDate(text, DateTextSettings(year_first), &value) ? value : 0;
}

// Only the month-first form is recognized here. A year-first text does not parse and comes back
// unchanged.
std::string LocalizeDateText(std::string_view text) {
  if (text == "Unknown")
    return std::string(text);
  DateTime value = 0;
  if (!TryStrToDate(text, DateTextSettings(false), &value))
    return std::string(text);
  return DateToStr(value, UserFormatSettings());
}

// The user's decimal separator is used when writing the number. ParseRawDate reads it back with
// the same settings.
std::string RawDateText(DateTime value) {
  return FloatToStr(value, UserFormatSettings());
}

DateTime ParseRawDate(std::string_view text) {
  double value = 0;
  // Missing or unreadable text gives 0.
  return TryStrToFloat(text, UserFormatSettings(), &value) ? value : 0;
}

}  // namespace tav
