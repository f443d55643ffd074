/*
 * Measures Windows' setup logs before an installation and copies what they gained afterwards.
 * PrepareSystemLogs records a line count for each log, and AddSetupAPIlogs later appends the lines
 * from that count on. Both rely on the same ReadLines splitting, so the counts match.
 */
#include "install/setup_logs.h"

#include <exception>

#include "core/file_bytes.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "core/system_facts.h"
#include "core/text_utils.h"
#include "platform/file_system.h"

namespace tav {

namespace {

// Splits on '\n' and drops one trailing '\r'; a final newline adds no empty line, so "a\r\nb\n"
// gives two lines and an empty file none.
bool ReadLines(std::string_view path, std::vector<std::string>* lines) {
  std::string bytes;
  if (!ReadFileBytes(path, &bytes))
    return false;
  lines->clear();
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos)
      end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines->push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

// A missing log counts 0, so all its later lines are taken. An unreadable one counts
// kUnreadableLog, which suppresses its excerpt unless the log outgrows that count.
int32_t CountLines(std::string_view path, const char* failure) {
  if (!platform::FileExists(path))
    return 0;
  std::vector<std::string> lines;
  if (!ReadLines(path, &lines)) {
    XLog::Error("InstallDriverLL.PrepareSystemLogs", failure, 0, std::string(path));
    return kUnreadableLog;
  }
  return static_cast<int32_t>(lines.size());
}

bool IsXp() {
  return GetOsCode() == 5;
}

}  // namespace

std::string DevSetupLogPath() {
  return GetFolders().windows + (IsXp() ? "setupapi.log" : "Inf\\setupapi.dev.log");
}

std::string AppSetupLogPath() {
  return GetFolders().windows + "Inf\\setupapi.app.log";
}

SetupLogCounts PrepareSystemLogs() {
  SetupLogCounts counts;
  // On XP no app log is counted, and its count stays 0.
  if (!IsXp())
    counts.app = CountLines(AppSetupLogPath(), "setupapi.log fail");
  counts.dev = CountLines(DevSetupLogPath(), "setupapi.log fail");
  counts.intel = CountLines(kIntelChipsetLog, "IntelChipset.log fail");
  return counts;
}

void AddSetupAPIlogs(std::string_view header,
                     std::string_view log_path,
                     int32_t count,
                     std::vector<std::string>* target) {
  try {
    std::vector<std::string> lines;
    if (!platform::FileExists(log_path) || !ReadLines(log_path, &lines))
      return;
    if (static_cast<int64_t>(lines.size()) <= count)
      return;
    target->push_back("");
    target->push_back(std::string(header));
    // From index count: the first line the log gained is the one at count.
    for (size_t i = static_cast<size_t>(std::max(count, 0)); i < lines.size(); ++i) {
      std::string line = ReplaceAll(ReplaceAll(lines[i], "[", "{{"), "]", "}}");
      target->push_back(line.empty() ? "." : line);
    }
  } catch (const std::exception& e) {
    XLog::Error("SaveInstallLogs.AddSetupAPIlogs", "Common error", 0,
                std::string("Exception ") + e.what());
  }
}

}  // namespace tav
