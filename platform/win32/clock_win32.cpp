/*
 * Wraps the Win32 clock calls. Wall-clock reads in UTC and local time come back as SystemTime
 * values, copied field by field from SYSTEMTIME. File times travel as 64-bit counts, converted
 * through win32::ToFileTime and FromFileTime. The tick counts and Sleep pass straight through.
 */
#include "platform/clock.h"
#include "platform/win32/windows_api.h"

namespace tav::platform {

namespace {

SystemTime FromSystemTime(const SYSTEMTIME& s) {
  return {s.wYear, s.wMonth, s.wDayOfWeek, s.wDay, s.wHour, s.wMinute, s.wSecond, s.wMilliseconds};
}

}  // namespace

SystemTime GetSystemTime() {
  SYSTEMTIME s;
  ::GetSystemTime(&s);
  return FromSystemTime(s);
}

SystemTime GetLocalTime() {
  SYSTEMTIME s;
  ::GetLocalTime(&s);
  return FromSystemTime(s);
}

uint64_t GetSystemTimeAsFileTime() {
  FILETIME t;
  ::GetSystemTimeAsFileTime(&t);
  return win32::FromFileTime(t);
}

bool FileTimeToLocalFileTime(uint64_t utc, uint64_t* local) {
  const FILETIME in = win32::ToFileTime(utc);
  FILETIME out;
  if (!::FileTimeToLocalFileTime(&in, &out))
    return false;
  *local = win32::FromFileTime(out);
  return true;
}

bool LocalFileTimeToFileTime(uint64_t local, uint64_t* utc) {
  const FILETIME in = win32::ToFileTime(local);
  FILETIME out;
  if (!::LocalFileTimeToFileTime(&in, &out))
    return false;
  *utc = win32::FromFileTime(out);
  return true;
}

// Minutes to add to local time to reach UTC. It is the base bias plus the daylight or standard
// bias for the period GetTimeZoneInformation reports; for any other result it is the base bias
// alone.
int32_t TimeZoneBias() {
  TIME_ZONE_INFORMATION zone;
  const DWORD kind = ::GetTimeZoneInformation(&zone);
  int32_t bias = zone.Bias;
  if (kind == TIME_ZONE_ID_DAYLIGHT)
    bias += zone.DaylightBias;
  else if (kind == TIME_ZONE_ID_STANDARD)
    bias += zone.StandardBias;
  return bias;
}

uint32_t GetTickCount() {
  return ::GetTickCount();
}

// GetTickCount64 exists from Vista on; XP counts on with the 32-bit one.
uint64_t GetTickCount64() {
  using Function = ULONGLONG(WINAPI*)();
  // The function is resolved once, in the static, on first call.
  static const Function tick64 = win32::SystemFunction<Function>(L"kernel32.dll", "GetTickCount64");
  // Without GetTick Count64 the 32-bit count is widened instead, and that count wraps after about
  // 49.7 days.
  return tick64 ? tick64() : ::GetTickCount();
}

void Sleep(uint32_t milliseconds) {
  ::Sleep(milliseconds);
}

}  // namespace tav::platform
