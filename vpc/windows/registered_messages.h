// The window messages registered by name on a virtual PC
// (RegisterWindowMessage): one number per name, the same for every program
// on the PC, names compared without regard to letter case.
#pragma once

#include <cstdint>
#include <string_view>

namespace tav::vpc {

class VirtualPc;

// The message number of a name, from 0xC000 up; 0 for an empty name or when
// the range is used up.
uint32_t RegisterMessageName(VirtualPc& pc, std::string_view name);

}  // namespace tav::vpc
