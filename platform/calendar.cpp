// The calendar of FILETIME and SYSTEMTIME, the same on every platform: the
// proleptic Gregorian calendar counted in 100 ns steps from 1601-01-01.
#include "platform/clock.h"

namespace tav::platform {

namespace {

// Days from civil date (proleptic Gregorian), after H. Hinnant's algorithm.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and the leap
  // day falls at a year's end.
  y -= m <= 2;
  // era is the 400-year cycle, rounded toward negative infinity for years below 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: March 1 gives (153 * 0 + 2) / 5 + 0 = 0, and January 1 (m + 9 =
  // 10) gives 1532 / 5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day count from 0000-03-01 to 1970-01-01, so the result counts days from
  // 1970-01-01.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The year of the era, with the leap days of the 4-, 100- and 400-year cycles taken out.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

unsigned DaysInMonth(unsigned year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Indexes the table with month - 1; SystemTimeToFileTime checks the month before its day check
  // calls this.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

bool FileTimeToSystemTime(uint64_t file_time, SystemTime* out) {
  // Values of 2^63 and above are refused, so the day count fits a signed 64-bit value.
  if (file_time >= 0x8000000000000000ull)
    return false;
  const uint64_t ms_total = file_time / 10000ull;
  const int64_t days = static_cast<int64_t>(ms_total / 86400000ull);
  const uint64_t ms_of_day = ms_total % 86400000ull;
  // FILETIME day 0 is 1601-01-01.
  const int64_t unix_days = days - 134774;
  int64_t y;
  unsigned m, d;
  CivilFromDays(unix_days, &y, &m, &d);
  out->year = static_cast<uint16_t>(y);
  out->month = static_cast<uint16_t>(m);
  out->day = static_cast<uint16_t>(d);
  // unix_days % 7 is negative before 1970, and adding 11 keeps it positive. Unix day 0 gives 4,
  // which is Thursday counting Sunday as 0.
  out->day_of_week = static_cast<uint16_t>(((unix_days % 7) + 11) % 7);  // 1970-01-01 = Thursday
  out->hour = static_cast<uint16_t>(ms_of_day / 3600000ull);
  out->minute = static_cast<uint16_t>((ms_of_day / 60000ull) % 60);
  out->second = static_cast<uint16_t>((ms_of_day / 1000ull) % 60);
  out->milliseconds = static_cast<uint16_t>(ms_of_day % 1000ull);
  return true;
}

bool SystemTimeToFileTime(const SystemTime& t, uint64_t* file_time) {
  // Checks the full range of a calendar date. A day past the month's end is refused, such as
  // February 29 of 1900, a year divisible by 100 but not by 400.
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DaysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59 ||
      t.milliseconds > 999) {
    return false;
  }
  // Turns days from 1970 back into days from 1601.
  const int64_t days = DaysFromCivil(t.year, t.month, t.day) + 134774;
  // Each field multiplies by an unsigned 64-bit constant, so no product overflows 32 bits.
  const uint64_t ms = static_cast<uint64_t>(days) * 86400000ull + t.hour * 3600000ull +
                      t.minute * 60000ull + t.second * 1000ull + t.milliseconds;
  *file_time = ms * 10000ull;
  return true;
}

}  // namespace tav::platform
