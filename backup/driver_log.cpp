/*
 * Writes and reads a driver's Log.txt. The header lines come from a DriverLogHeader in fixed
 * order, the lines are saved with CR LF endings, and they are read back with INF decoding and
 * split the same way, so the Windows version can be taken from its fixed line.
 */
#include "backup/driver_log.h"

#include "core/file_bytes.h"
#include "core/work_file_text.h"
#include "matching/inf_encoding.h"

namespace tav {

std::vector<std::string> DriverLogHeaderLines(const DriverLogHeader& h) {
  // The order here must match kDriverLogVersionLine and kDriverLogFilesLine, because readers find
  // the lines by position.
  return {"[General Info]",
          "DriverName=" + h.driver_name,
          "DriverDate=" + h.driver_date,
          "DriverVersion=" + h.driver_version,
          "DriverProducer=" + h.driver_producer,
          "WinVersion=" + std::to_string(h.win_version),
          "BackupDate=" + h.backup_date,
          "[Files]"};
}

bool SaveDriverLog(std::string_view path, const std::vector<std::string>& lines, int32_t* error) {
  std::string text;
  for (const std::string& line : lines)
    text.append(line).append("\r\n");
  return SaveWorkFileText(path, text, error);
}

// "a\r\nb\rc\n" gives "a", "b" and "c": a CR LF counts as one break, and a final break adds no
// empty line. "a\n\nb" keeps an empty middle line, and empty text gives no lines.
std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n')
      ++start;
  }
  return lines;
}

std::vector<std::string> ReadDriverLog(std::string_view path) {
  std::string bytes;
  if (!ReadFileBytes(path, &bytes))
    return {};
  // The same decoding as an INF's: a mark, else the ANSI code page.
  return SplitTextLines(DecodePcInfBytes(bytes));
}

std::string DriverLogWinVersion(const std::vector<std::string>& lines) {
  // With fewer than six lines there is no version line, so the result is empty.
  if (lines.size() <= kDriverLogVersionLine)
    return {};
  const std::string& line = lines[kDriverLogVersionLine];
  const size_t eq = line.find('=');
  // "WinVersion=6" gives "6".
  return eq == std::string::npos ? line : line.substr(eq + 1);
}

}  // namespace tav
