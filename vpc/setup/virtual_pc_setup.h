// Setting up a new virtual PC from its profile: folders of the drives, the
// system programs, the installed product and the first registry contents.
#pragma once

#include <string>

#include "vpc/virtual_pc.h"

namespace tav::vpc {

// Makes the drives' folders, the system programs and the product's files,
// and the registry with the profile's devices and keys.
bool SetUpNewMachine(VirtualPc* pc, std::string* error);

// Writes the system programs that the PC's tool carries out and that its
// folders do not hold yet.
bool WriteSystemPrograms(const VirtualPc& pc, std::string* error);

}  // namespace tav::vpc
