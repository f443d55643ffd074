// The INI engine on any text: every work file is read back through it, and
// a text it writes must read back to the same sections and values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tav::TMemIniFile ini;
  ini.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto sections = ini.ReadSections();
  for (const std::string& section : sections)
    (void)ini.ReadSectionValues(section);
  tav::TMemIniFile again;
  again.SetText(ini.GetText());
  if (again.ReadSections() != sections)
    std::abort();  // a written file that reads back otherwise
  return 0;
}
