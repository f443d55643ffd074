// The INF reader on any bytes: a driver package's INF comes from the
// service, and every part of it is read (as written on a Western PC).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "inf/inf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const tav::InfFile inf = tav::InfFile::FromBytes(bytes, 1252);
  for (const std::string& section : inf.SectionNames())
    (void)section;
  return 0;
}
