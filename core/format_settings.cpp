/*
 * Converts Windows locale patterns to the framework's pattern syntax, formats date and time values
 * with such patterns, and parses dates, times and floats back under a TFormatSettings.
 * UserFormatSettings reads the locale on each call and passes its patterns through
 * WindowsDateFormatToPattern. FormatDateTime walks a pattern in runs of one letter found by
 * RunLength, recursing for the composite tokens ddddd, t and c. Parsing goes from TryStrToDate or
 * TryStrToDateTime to ParseDate and ParseTime, with FieldOrder taking the field order from the
 * short date format. FloatToStr and TryStrToFloat swap the settings' decimal separator with a
 * point around snprintf and strtod.
 */
#include "core/format_settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/locale_info.h"
#include "platform/text.h"

namespace tav {

namespace {

// Month and day names are fixed English, not taken from the locale.
constexpr const char* kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kLongMonths[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
constexpr const char* kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kLongDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

std::string Pad(int value, int width) {
  char text[16];
  // Zero-pads to width digits, e.g. Pad(7, 2) is "07"; wider values keep all their digits.
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

// The run ignores case, e.g. "yyyy" gives 4 and "Mm" gives 2.
size_t RunLength(std::string_view s, size_t i) {
  size_t n = 1;
  while (i + n < s.size() && AsciiLower(s[i + n]) == AsciiLower(s[i]))
    ++n;
  return n;
}

bool HasAmPm(std::string_view format) {
  // Any of the three markers anywhere in the pattern switches hours to the 12-hour clock.
  const std::string upper = ToUpperAscii(format);
  return upper.find("AMPM") != std::string::npos || upper.find("AM/PM") != std::string::npos ||
         upper.find("A/P") != std::string::npos;
}

}  // namespace

std::string WindowsDateFormatToPattern(std::string_view w, bool is_time) {
  std::string out;
  for (size_t i = 0; i < w.size();) {
    const char c = w[i];
    // Single-quoted Windows literals become double-quoted; an unclosed quote runs to the end.
    if (c == '\'') {
      const size_t close = w.find('\'', i + 1);
      const size_t end = close == std::string_view::npos ? w.size() : close;
      out += '"';
      out.append(w.substr(i + 1, end - i - 1));
      out += '"';
      i = end + 1;
      continue;
    }
    // Runs are converted whole, e.g. "h:mm:ss tt" as a time becomes "h:nn:ss AMPM", and
    // "dd/MM/yyyy" becomes "dd/mm/yyyy".
    const size_t n = RunLength(w, i);
    // Any run of t becomes a single AMPM marker.
    if (c == 't') {
      out += "AMPM";
    } else if (c == 'H') {
      // H maps to h; whether the clock is 12-hour then depends only on an AMPM marker.
      out.append(std::min<size_t>(n, 2), 'h');
    } else if (c == 'm' && is_time) {
      out.append(std::min<size_t>(n, 2), 'n');
    } else if (c == 'M') {
      out.append(n, 'm');
    } else if (c == 'g') {
      // era: not shown
    } else {
      out.append(w.substr(i, n));
    }
    i += n;
  }
  return out;
}

TFormatSettings UserFormatSettings() {
  const platform::LocaleFormats l = platform::GetUserLocaleFormats();
  TFormatSettings fs;
  fs.short_date_format = WindowsDateFormatToPattern(l.short_date, false);
  fs.long_time_format = WindowsDateFormatToPattern(l.time_format, true);
  // Only the first character of each separator is kept; an empty setting keeps the default.
  fs.date_separator = l.date_separator.empty() ? '/' : l.date_separator[0];
  fs.time_separator = l.time_separator.empty() ? ':' : l.time_separator[0];
  fs.decimal_separator = l.decimal_separator.empty() ? '.' : l.decimal_separator[0];
  fs.time_am_string = l.am;
  fs.time_pm_string = l.pm;
  return fs;
}

TFormatSettings WorkFileFormatSettings() {
  TFormatSettings fs = UserFormatSettings();
  // Work files always use month-day-year with dashes, so their dates read back the same under any
  // user locale.
  fs.short_date_format = "mm-dd-yyyy";
  fs.date_separator = '-';
  return fs;
}

std::string FormatDateTime(std::string_view f, DateTime value, const TFormatSettings& fs) {
  const DateParts p = DecodeDateTime(value);
  // Decided once for the whole pattern, so "hh" in "hh:nn AMPM" prints 01 for 13:00, while in
  // "hh:nn" it prints 13.
  const bool twelve_hour = HasAmPm(f);
  std::string out;
  bool last_was_hour = false;
  for (size_t i = 0; i < f.size();) {
    const char c = f[i];
    const char lc = AsciiLower(c);
    // Quoted text is copied without its quotes; only the same quote character closes it.
    if (c == '"' || c == '\'') {
      const size_t close = f.find(c, i + 1);
      const size_t end = close == std::string_view::npos ? f.size() : close;
      out.append(f.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    if (c == '/') {
      out += fs.date_separator;
      ++i;
      continue;
    }
    if (c == ':') {
      out += fs.time_separator;
      ++i;
      continue;
    }
    // With AM/PM and A/P the letters come from the pattern itself, so "am/pm" prints lowercase;
    // AMPM prints the settings' strings. An a that starts no marker falls through to the switch
    // and is copied.
    if (lc == 'a') {
      const std::string rest = ToUpperAscii(f.substr(i, 5));
      const bool pm = p.hour >= 12;
      if (rest.rfind("AMPM", 0) == 0) {
        out += pm ? fs.time_pm_string : fs.time_am_string;
        i += 4;
        continue;
      }
      if (rest.rfind("AM/PM", 0) == 0) {
        const std::string_view token = f.substr(i, 5);
        out += std::string(pm ? token.substr(3, 2) : token.substr(0, 2));
        i += 5;
        continue;
      }
      if (rest.rfind("A/P", 0) == 0) {
        const std::string_view token = f.substr(i, 3);
        out += pm ? token[2] : token[0];
        i += 3;
        continue;
      }
    }
    const size_t n = RunLength(f, i);
    switch (lc) {
      case 'y':
        // Up to two y print the year modulo 100, e.g. 2007 gives "07"; three or more print four
        // digits.
        out += n <= 2 ? Pad(p.year % 100, 2) : Pad(p.year, 4);
        break;
      case 'm':
        if (last_was_hour && n <= 2) {
          out += Pad(p.minute, n == 1 ? 1 : 2);  // "h:m" means minutes
        } else if (n == 1) {
          out += std::to_string(p.month);
        } else if (n == 2) {
          out += Pad(p.month, 2);
        } else if (n == 3) {
          // Three m give the short English month name; four or more give the long one.
          out += kShortMonths[p.month - 1];
        } else {
          out += kLongMonths[p.month - 1];
        }
        break;
      case 'd':
        if (n == 1) {
          out += std::to_string(p.day);
        } else if (n == 2) {
          out += Pad(p.day, 2);
        } else if (n == 3) {
          out += kShortDays[DayOfWeek(value) - 1];
        } else if (n == 4) {
          out += kLongDays[DayOfWeek(value) - 1];
        } else {
          // Five or more d print the whole short date.
          out += FormatDateTime(fs.short_date_format, value, fs);
        }
        break;
      case 'h': {
        int hour = p.hour;
        if (twelve_hour) {
          // On the 12-hour clock, 0 and 12 become 12, and 13 becomes 1.
          hour %= 12;
          if (hour == 0)
            hour = 12;
        }
        out += n == 1 ? std::to_string(hour) : Pad(hour, 2);
        break;
      }
      case 'n':
        out += n == 1 ? std::to_string(p.minute) : Pad(p.minute, 2);
        break;
      case 's':
        out += n == 1 ? std::to_string(p.second) : Pad(p.second, 2);
        break;
      case 'z':
        // One or two z print milliseconds unpadded; three or more pad to three digits, e.g. 5
        // gives "005".
        out += n < 3 ? std::to_string(p.millisecond) : Pad(p.millisecond, 3);
        break;
      case 't':
        // A single t uses a fixed short time pattern; tt and longer use the long time format.
        out +=
            FormatDateTime(n == 1 ? std::string_view("h:nn AMPM") : fs.long_time_format, value, fs);
        break;
      case 'c':
        out += DateTimeToStr(value, fs);
        break;
      default:
        out.append(f.substr(i, n));
        break;
    }
    // The flag survives spaces, and ':' is handled above without changing it, so the mm in "hh:mm"
    // prints minutes; any other run, such as d, clears it.
    last_was_hour = lc == 'h' || (last_was_hour && (lc == ':' || lc == ' '));
    i += n;
  }
  return out;
}

const std::string& DateTextCache::DateToStr(DateTime value) {
  uint64_t bits = 0;
  // The key is the double's bit pattern, so only exactly equal values share an entry.
  std::memcpy(&bits, &value, sizeof bits);
  const auto found = texts_.find(bits);
  if (found != texts_.end())
    return found->second;
  // The returned reference stays valid while the cache lives, because unordered_map keeps its
  // elements in place when it grows.
  return texts_.emplace(bits, tav::DateToStr(value, fs_)).first->second;
}

std::string DateToStr(DateTime value, const TFormatSettings& fs) {
  return FormatDateTime(fs.short_date_format, value, fs);
}

std::string TimeToStr(DateTime value, const TFormatSettings& fs) {
  return FormatDateTime(fs.long_time_format, value, fs);
}

std::string DateTimeToStr(DateTime value, const TFormatSettings& fs) {
  std::string text = DateToStr(value, fs);
  // The time is left out only when the fraction rounds to 0 ms; e.g. a fraction of .5 is
  // 43,200,000 ms and adds the time.
  const double fraction = std::fabs(value - std::trunc(value));
  if (std::llround(fraction * kMillisecondsPerDay) != 0)
    text += " " + TimeToStr(value, fs);
  return text;
}

namespace {

// The order of day, month and year in a date format: "mdy", "dmy" or "ymd".
std::string FieldOrder(std::string_view format) {
  // Records each of d, m and y at its first appearance, e.g. "dd/MM/yyyy" gives "dmy"; a format
  // lacking any of them falls back to "mdy".
  std::string order;
  for (char c : format) {
    const char lc = AsciiLower(c);
    if ((lc == 'd' || lc == 'm' || lc == 'y') && order.find(lc) == std::string::npos)
      order += lc;
  }
  return order.size() == 3 ? order : "mdy";
}

bool ParseNumber(std::string_view text, size_t* i, int* value, size_t max_digits) {
  size_t start = *i, n = 0;
  int v = 0;
  // At most max_digits digits are read, e.g. "12345" with 4 stops after "1234", and the leftover 5
  // then fails the separator check.
  while (*i < text.size() && n < max_digits && text[*i] >= '0' && text[*i] <= '9') {
    v = v * 10 + (text[*i] - '0');
    ++*i;
    ++n;
  }
  // Without a digit the parse fails and *value is unchanged.
  if (*i == start)
    return false;
  *value = v;
  return true;
}

void SkipBlanks(std::string_view text, size_t* i) {
  while (*i < text.size() && text[*i] == ' ')
    ++*i;
}

bool ParseDate(std::string_view text, size_t* i, const TFormatSettings& fs, DateParts* parts) {
  const std::string order = FieldOrder(fs.short_date_format);
  int fields[3] = {0, 0, 0};
  size_t digits[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    SkipBlanks(text, i);
    const size_t start = *i;
    // Each field may have blanks before it and before its separator; every field takes up to four
    // digits.
    if (!ParseNumber(text, i, &fields[k], 4))
      return false;
    digits[k] = *i - start;
    if (k < 2) {
      SkipBlanks(text, i);
      if (*i >= text.size() || text[*i] != fs.date_separator)
        return false;
      ++*i;
    }
  }
  for (int k = 0; k < 3; ++k) {
    switch (order[static_cast<size_t>(k)]) {
      case 'd':
        parts->day = fields[k];
        break;
      case 'm':
        parts->month = fields[k];
        break;
      case 'y':
        parts->year = fields[k];
        // The digit count decides, not the value: "07" gives 2007, "99" gives 1999, but "0007"
        // stays 7.
        if (digits[k] <= 2)
          parts->year += parts->year < 50 ? 2000 : 1900;
        break;
    }
  }
  return true;
}

bool ParseTime(std::string_view text, size_t* i, const TFormatSettings& fs, DateParts* parts) {
  SkipBlanks(text, i);
  // Hours and minutes are required, at most two digits each; seconds are optional.
  if (!ParseNumber(text, i, &parts->hour, 2))
    return false;
  if (*i >= text.size() || text[*i] != fs.time_separator)
    return false;
  ++*i;
  if (!ParseNumber(text, i, &parts->minute, 2))
    return false;
  if (*i < text.size() && text[*i] == fs.time_separator) {
    ++*i;
    if (!ParseNumber(text, i, &parts->second, 2))
      return false;
  }
  SkipBlanks(text, i);
  const std::string_view rest = text.substr(*i);
  auto take = [&](const std::string& marker) {
    // Markers match case-insensitively; an empty locale marker is skipped, so it cannot match
    // everything.
    if (!marker.empty() && StartsWithIgnoreCase(rest, marker)) {
      *i += marker.size();
      return true;
    }
    return false;
  };
  // The locale's PM is tried before the literal "PM". PM adds 12 only to hours below 12, and AM
  // turns 12 into 0.
  if (take(fs.time_pm_string) || take("PM")) {
    if (parts->hour < 12)
      parts->hour += 12;
  } else if (take(fs.time_am_string) || take("AM")) {
    if (parts->hour == 12)
      parts->hour = 0;
  }
  return true;
}

}  // namespace

bool TryStrToDate(std::string_view text, const TFormatSettings& fs, DateTime* value) {
  size_t i = 0;
  DateParts parts;
  if (!ParseDate(text, &i, fs, &parts))
    return false;
  SkipBlanks(text, &i);
  // Anything after the date other than blanks rejects the text.
  if (i != text.size())
    return false;
  return TryEncodeDateTime(parts, value);
}

bool TryStrToDateTime(std::string_view text, const TFormatSettings& fs, DateTime* value) {
  size_t i = 0;
  DateParts parts;
  if (!ParseDate(text, &i, fs, &parts))
    return false;
  SkipBlanks(text, &i);
  // The time is optional, but whatever follows the date must parse as one.
  if (i < text.size() && !ParseTime(text, &i, fs, &parts))
    return false;
  SkipBlanks(text, &i);
  if (i != text.size())
    return false;
  return TryEncodeDateTime(parts, value);
}

std::string FloatToStr(double value, const TFormatSettings& fs) {
  char text[64];
  // %.15G keeps up to 15 significant digits and switches to exponent form for very large or very
  // small values, e.g. 1e15 prints "1E+15".
  std::snprintf(text, sizeof text, "%.15G", value);
  std::string out = text;
  for (char& c : out) {
    if (c == '.')
      c = fs.decimal_separator;
  }
  // The framework writes exponents without a plus sign and leading zeros ("1E15").
  const size_t e = out.find('E');
  // The exponent loses its plus sign and leading zeros: "1E+15" becomes "1E15", and "1E-05"
  // becomes "1E-5".
  if (e != std::string::npos) {
    std::string mantissa = out.substr(0, e);
    std::string exponent = out.substr(e + 1);
    const bool negative = !exponent.empty() && exponent[0] == '-';
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
      exponent.erase(0, 1);
    while (exponent.size() > 1 && exponent[0] == '0')
      exponent.erase(0, 1);
    out = mantissa + "E" + (negative ? "-" : "") + exponent;
  }
  return out;
}

bool TryStrToFloat(std::string_view text, const TFormatSettings& fs, double* value) {
  std::string s(text);
  while (!s.empty() && s.front() == ' ')
    s.erase(0, 1);
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  if (s.empty())
    return false;
  // The settings' separator becomes a point for strtod, and a point that is not the separator
  // rejects the text, so "1.234" under a comma locale is refused rather than read as 1.234.
  for (char& c : s) {
    if (c == fs.decimal_separator) {
      c = '.';
    } else if (c == '.') {
      return false;  // a point is not the decimal separator here
    }
  }
  // Only digits, point, signs and e/E pass, which keeps out strtod's hexadecimal, infinity and NaN
  // forms.
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
      return false;
    }
  }
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // The whole string must be consumed and the result finite, so "1e999" fails.
  if (!end || *end != '\0' || !std::isfinite(v))
    return false;
  *value = v;
  return true;
}

}  // namespace tav
