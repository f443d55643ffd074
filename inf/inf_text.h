// The small text routines the INF reader needs, kept here so that the reader
// sits below every other library of the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tav::inf_text {

// Blanks and control characters removed at both ends (right end only).
std::string Trim(std::string_view text);
std::string TrimRight(std::string_view text);
std::vector<std::string> Split(std::string_view text, char separator);
// A decimal integer, optionally signed, with nothing else around it.
bool TryParseInt(std::string_view text, int64_t* value);

}  // namespace tav::inf_text
