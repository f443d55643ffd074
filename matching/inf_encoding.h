// The text of an INF file of this PC: UTF-16LE or UTF-8 when a byte-order
// mark says so, else the PC's ANSI code page.
#pragma once

#include <string>
#include <string_view>

#include "inf/inf_file.h"

namespace tav {

std::string DecodePcInfBytes(std::string_view bytes);

// Reads and parses an INF file of the PC; false when it cannot be read
// (logged under "InfFile.Load" unless quiet).
bool LoadInfFile(std::string_view path, InfFile* inf, bool quiet = false);

}  // namespace tav
