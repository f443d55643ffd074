/*
 * Reads and writes host files byte for byte and maps path arguments to host paths. Before each
 * write it asks the PC's drive limits to check the growth, so a write-protected or full drive
 * refuses the whole file.
 */
#include "tools/vpc/host_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file_system.h"
#include "vpc/files/drive_limits.h"

namespace tav::vpc_tool {

// Host-side arguments pass through unchanged; machine-side ones are PC paths that NativePath maps.
std::string HostPathOf(std::string_view argument, FileSide side) {
  if (side == FileSide::kHost)
    return std::string(argument);
  return platform::NativePath(argument);
}

bool HostFileExists(const std::string& host_path) {
  std::error_code ec;
  // Errors such as a missing path give false instead of throwing.
  return std::filesystem::is_regular_file(host_path, ec);
}

bool ReadHostFile(const std::string& host_path, std::string* bytes) {
  std::ifstream in(host_path, std::ios::binary);
  if (!in)
    return false;
  std::stringstream content;
  content << in.rdbuf();
  *bytes = content.str();
  return !in.bad();
}

bool WriteHostFile(const std::string& host_path, std::string_view bytes) {
  // A file on the PC's drives: a write-protected or full drive refuses it.
  std::error_code ec;
  const uint64_t old_size = std::filesystem::is_regular_file(host_path, ec)
                                ? std::filesystem::file_size(host_path, ec)
                                : 0;
  // Only growth counts against the drive: rewriting a 100-byte file with 150 bytes asks about 50,
  // and a shrinking write asks about 0.
  if (vpc::DriveRefusal(host_path, bytes.size() > old_size ? bytes.size() - old_size : 0) != 0)
    return false;
  std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // close flushes the stream, so a failed flush also shows in the state returned here.
  return static_cast<bool>(out);
}

}  // namespace tav::vpc_tool
