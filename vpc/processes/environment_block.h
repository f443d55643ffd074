// The environment block of the virtual PC's processes: Windows' own
// variables for the PC's folders, user and architecture (as a 32-bit process
// under WOW64 sees them, or a native one), and the profile's "environment".
#pragma once

#include <map>
#include <string>
#include <utility>

namespace tav::vpc {

class VirtualPc;

// Folded name → the name as written and its value.
using EnvironmentBlock = std::map<std::string, std::pair<std::string, std::string>>;

EnvironmentBlock ProcessEnvironment(const VirtualPc& pc);

}  // namespace tav::vpc
