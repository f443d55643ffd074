// The archive listing and extraction on any bytes, as zip and as 7z, into a
// folder of a virtual PC: whatever the bytes, nothing may land outside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "core/archive.h"
#include "platform/file_system.h"
#include "tests/support/temp_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tav::testing::TempMachine pc;
  static const bool folders =
      tav::platform::CreateDirectory("C:\\In") && tav::platform::CreateDirectory("C:\\Box");
  (void)folders;
  const std::string archive = size > 0 && (data[0] & 1) ? "C:\\In\\a.7z" : "C:\\In\\a.zip";
  pc.WriteFile(archive, std::string(reinterpret_cast<const char*>(data), size));
  try {
    tav::UnZipFile(archive, "C:\\Box\\Out", nullptr, true, 0);
  } catch (const std::exception&) {
  }
  tav::platform::ShellDeleteTree("C:\\Box\\Out");
  std::vector<tav::platform::FindData> found;
  tav::platform::FindFiles("C:\\Box\\*", &found);
  for (const tav::platform::FindData& f : found) {
    if (f.name != "." && f.name != "..")
      std::abort();  // something landed beside the destination
  }
  tav::platform::DeleteFile(archive);
  return 0;
}
