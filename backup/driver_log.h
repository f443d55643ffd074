// "Log.txt", the driver log of a driver folder: text lines (CR LF) in the
// ANSI code page without a byte-order mark. The restore reads the Windows
// version from line 5 and the saved files' source paths from line 7 on, so
// the lines keep their places:
//   0 "[General Info]"       4 "DriverProducer=" + vendor
//   1 "DriverName=" + name   5 "WinVersion=" + OS number
//   2 "DriverDate=" + date   6 "BackupDate=" + mm-dd-yyyy
//   3 "DriverVersion=" + v.  7 "[Files]"
//   8 … one full source path per saved file
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

inline constexpr std::string_view kDriverLogFileName = "Log.txt";
inline constexpr size_t kDriverLogHeaderLines = 8;
inline constexpr size_t kDriverLogVersionLine = 5;
inline constexpr size_t kDriverLogFilesLine = 7;

struct DriverLogHeader {
  std::string driver_name;
  std::string driver_date;
  std::string driver_version;
  std::string driver_producer;
  int win_version = 0;
  std::string backup_date;
};

std::vector<std::string> DriverLogHeaderLines(const DriverLogHeader& header);

// False, with the system's error code, when the file cannot be written.
bool SaveDriverLog(std::string_view path,
                   const std::vector<std::string>& lines,
                   int32_t* error = nullptr);
// The lines of a log (a byte-order mark selects UTF-16 or UTF-8, else the
// ANSI code page); none when the file cannot be read.
std::vector<std::string> ReadDriverLog(std::string_view path);

// Line 5 without everything up to and including its first "=" (the whole
// line when it has none).
std::string DriverLogWinVersion(const std::vector<std::string>& lines);

// The lines of a text, split at CR LF, LF or CR, as a string list loads them.
std::vector<std::string> SplitTextLines(std::string_view text);

}  // namespace tav
