// Saving a work file: INI text in the system's ANSI code page, written in
// one piece.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tav {

// Writes UTF-8 text (converted to the ANSI code page unless it is plain
// ASCII) to a temporary file beside path, then renames it over the old
// file, so that a crash never leaves half a file. False when the file
// cannot be written, with the system's error code in *error.
bool SaveWorkFileText(std::string_view path, std::string_view text, int32_t* error = nullptr);

}  // namespace tav
