/*
 * Builds one setup log section per installation in memory and appends it to the PC's log file when
 * End is called. The constructor stamps the start time, Line adds lines in the style of the PC's
 * Windows version, and End frames those lines with the title and exit status.
 */
#include "vpc/setup/setup_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "vpc/files/path_map.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

namespace {

// The PC's local time as "yyyy/mm/dd hh:mm:ss.mmm".
std::string LocalStamp(const VirtualPc& pc) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // The bias is in minutes, with local time being UTC minus bias: a bias of -60 adds one hour.
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() -
                     int64_t{pc.facts().time_zone_bias} * 60000;
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm tm = {};
  gmtime_r(&seconds, &tm);
  char text[96];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms % 1000));
  return text;
}

std::string StatusText(uint32_t error) {
  if (error == 0)
    return "SUCCESS";
  char text[32];
  // Error 5 gives "FAILURE(0x00000005)".
  std::snprintf(text, sizeof text, "FAILURE(0x%08x)", error);
  return text;
}

}  // namespace

std::string SetupLogPath(const VirtualPc& pc) {
  return pc.facts().windows_dir +
         (pc.facts().major < 6 ? "\\setupapi.log" : "\\Inf\\setupapi.dev.log");
}

SetupLog::SetupLog(VirtualPc& pc, std::string title)
    : pc_(pc), title_(std::move(title)), start_(LocalStamp(pc)) {}

void SetupLog::Line(std::string_view text) {
  const bool xp = pc_.facts().major < 6;
  lines_ += (xp ? "#-000 " : "     ") + std::string(text) + "\r\n";
}

SetupOutcome SetupLog::End(const SetupOutcome& outcome) {
  std::string section;
  if (pc_.facts().major < 6) {
    // The XP header keeps only the first 19 characters of the stamp, which drops the milliseconds.
    section =
        "[" + start_.substr(0, 19) + "]\r\n#-199 " + title_ + "\r\n" + lines_ + "#I121 " +
        (outcome.error == 0 ? "Finished successfully." : "Failed: " + StatusText(outcome.error)) +
        "\r\n\r\n";
  } else {
    section = ">>>  [" + title_ + "]\r\n>>>  Section start " + start_ + "\r\n" + lines_ +
              "<<<  Section end " + LocalStamp(pc_) +
              "\r\n<<<  [Exit status: " + StatusText(outcome.error) + "]\r\n\r\n";
  }
  const std::string native = NativeFromWindows(SetupLogPath(pc_));
  // An unmappable path writes nothing, but the outcome is still returned.
  if (!native.empty())
    std::ofstream(native, std::ios::binary | std::ios::app) << section;
  return outcome;
}

}  // namespace tav::vpc
