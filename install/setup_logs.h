// The excerpts of Windows' own setup logs in an installation record: before
// the installation the line count of each log is remembered; the record
// then takes the lines that came after.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

struct SetupLogCounts {
  int32_t app = 0;
  int32_t dev = 0;
  int32_t intel = 0;
};

inline constexpr int32_t kUnreadableLog = 999999;
inline constexpr std::string_view kIntelChipsetLog = "C:\\Intel\\Logs\\IntelChipset.log";

// The setup logs of this Windows generation (Windows folder + name).
std::string DevSetupLogPath();  // "setupapi.log" on XP, else "Inf\setupapi.dev.log"
std::string AppSetupLogPath();  // "Inf\setupapi.app.log"

SetupLogCounts PrepareSystemLogs();

// Appends "" and the header, then the lines from index count on, each with
// "[" as "{{", "]" as "}}" and an empty line as ".". Nothing when the log
// did not grow.
void AddSetupAPIlogs(std::string_view header,
                     std::string_view log_path,
                     int32_t count,
                     std::vector<std::string>* target);

}  // namespace tav
