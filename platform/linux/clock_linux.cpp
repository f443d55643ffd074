/*
 * Clock calls for Linux. System time is the host wall clock in FILETIME ticks (100 ns since 1601),
 * and local time shifts it by the current virtual PC's time-zone bias. Tick counts are host
 * milliseconds since that PC's boot time.
 */
#include "platform/clock.h"

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "vpc/current_pc.h"
#include "vpc/virtual_pc.h"

namespace tav::platform {

namespace {

constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

uint64_t HostUnixMilliseconds() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

uint64_t GetSystemTimeAsFileTime() {
  // One millisecond is 10000 ticks, so a host time 1000 ms past the Unix epoch becomes
  // kUnixEpochAsFileTime + 10,000,000.
  return HostUnixMilliseconds() * 10000ull + kUnixEpochAsFileTime;
}

SystemTime GetSystemTime() {
  SystemTime st;
  FileTimeToSystemTime(GetSystemTimeAsFileTime(), &st);
  return st;
}

SystemTime GetLocalTime() {
  uint64_t local = 0;
  FileTimeToLocalFileTime(GetSystemTimeAsFileTime(), &local);
  SystemTime st;
  FileTimeToSystemTime(local, &st);
  return st;
}

int32_t TimeZoneBias() {
  return vpc::CurrentPc::Get().facts().time_zone_bias;
}

bool FileTimeToLocalFileTime(uint64_t utc, uint64_t* local) {
  // The bias is in minutes, with UTC = local + bias, so a bias of -60 adds 60 * 60 * 10^7 ticks.
  const int64_t shift = -static_cast<int64_t>(TimeZoneBias()) * 60 * 10000000LL;
  *local = static_cast<uint64_t>(static_cast<int64_t>(utc) + shift);
  return true;
}

bool LocalFileTimeToFileTime(uint64_t local, uint64_t* utc) {
  const int64_t shift = static_cast<int64_t>(TimeZoneBias()) * 60 * 10000000LL;
  *utc = static_cast<uint64_t>(static_cast<int64_t>(local) + shift);
  return true;
}

uint64_t GetTickCount64() {
  const uint64_t boot = vpc::CurrentPc::Get().BootTimeMs();
  const uint64_t now = HostUnixMilliseconds();
  // Clamped to zero when the host clock reads earlier than the PC's boot time, instead of
  // wrapping.
  return now >= boot ? now - boot : 0;
}

uint32_t GetTickCount() {
  return static_cast<uint32_t>(GetTickCount64());
}

void Sleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace tav::platform
