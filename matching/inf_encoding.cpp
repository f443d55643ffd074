/*
 * Reads an INF file whole, in 64 KB chunks, decodes it and parses it. Text starting with a
 * UTF-16LE or UTF-8 byte-order mark goes to DecodeInfBytes; any other text is converted from the
 * ANSI code page.
 */
#include "matching/inf_encoding.h"

#include "core/log_engine.h"
#include "inf/inf_encoding.h"
#include "platform/file_system.h"
#include "platform/locale_info.h"
#include "platform/text.h"

namespace tav {

std::string DecodePcInfBytes(std::string_view bytes) {
  const bool marked = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xEF\xBB\xBF");
  return marked ? DecodeInfBytes(bytes, 0) : platform::AnsiToUtf8(bytes);
}

bool LoadInfFile(std::string_view path, InfFile* inf, bool quiet) {
  platform::File file;
  int32_t error = 0;
  // Read and write sharing allow reading a file that another process holds open for writing.
  if (!file.Open(path, platform::File::kRead,
                 platform::File::kShareRead | platform::File::kShareWrite,
                 platform::File::kOpenExisting, &error)) {
    if (!quiet)
      XLog::Error("InfFile.Load", "Open fail", error, std::string(path));
    return false;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    size_t got = 0;
    // A read error drops everything read so far and returns false with *inf unchanged.
    if (!file.Read(buffer, sizeof buffer, &got, &error)) {
      if (!quiet)
        XLog::Error("InfFile.Load", "Read fail", error, std::string(path));
      return false;
    }
    // A read of zero bytes marks the end of the file.
    if (got == 0)
      break;
    bytes.append(buffer, got);
  }
  *inf = InfFile::FromText(DecodePcInfBytes(bytes));
  return true;
}

}  // namespace tav
