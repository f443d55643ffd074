// What the program learns about the system it runs on, once per run: the OS
// code (learnt by InitParams), and the answers it caches on first use:
// whether it runs under WOW64, whether it has administrator rights, when the
// system booted, and whether the optional device property call exists. Read
// by every part; tests that switch PCs within one process forget them.
#pragma once

#include <cstdint>

#include "core/date_time.h"

namespace tav {

// 5, 6, 7, 8, 81 or 10, else the major version; 5 until InitParams has run
// and when the version information is unavailable.
int GetOsCode();
int OsCodeFromVersion(bool available, uint32_t major, uint32_t minor, uint32_t build);
// InitParams: reads the version of the system.
void LearnOsCode();

// The 32-bit program runs on 64-bit Windows (false without IsWow64Process).
bool IsWow64();
// The program may write the machine's software key (it opens, or creates,
// HKEY_LOCAL_MACHINE\software\microsoft with full access).
bool IsAdministrator();
// Local time of the last boot.
DateTime BootTime();
// SetupDiGetDeviceProperty exists (Vista and later).
bool DevicePropertyCallAvailable();

// Nothing learnt yet: the state of a new process.
void ResetSystemFacts();

}  // namespace tav
