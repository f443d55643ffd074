// Making a virtual PC and switching this process to it, for the set-up of
// the tests and the benchmarks (TempMachine, BenchMachine): their one way to
// the simulator, whose headers the program's own layers do not include.
#pragma once

#include <string>
#include <string_view>

namespace tav::testing {

// The bundled default profile (data/machines/win7-x64.json) as JSON text.
std::string_view DefaultProfileText();

// Makes a PC at root (an empty or missing folder) from a profile and makes
// it this process's PC; false with a reason.
bool MakeAndUsePc(const std::string& root, std::string_view profile_json, std::string* error);

}  // namespace tav::testing
