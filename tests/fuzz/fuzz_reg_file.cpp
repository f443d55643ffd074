// The ".reg" reader on any bytes, applied to a virtual PC's registry as a
// restore applies a backup's registry file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/temp_machine.h"
#include "vpc/registry/reg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tav::testing::TempMachine pc;
  const std::string text =
      tav::vpc::DecodeRegFile(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string error;
  tav::vpc::ImportRegText(text, &error);
  return 0;
}
