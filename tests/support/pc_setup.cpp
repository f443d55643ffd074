/*
 * Forwards to the simulator: the default profile, and making a PC at root and then switching this
 * process to it, stopping at the first failure.
 */
#include "tests/support/pc_setup.h"

#include "vpc/current_pc.h"
#include "vpc/virtual_pc.h"

namespace tav::testing {

std::string_view DefaultProfileText() {
  return vpc::VirtualPc::DefaultProfile();
}

bool MakeAndUsePc(const std::string& root, std::string_view profile_json, std::string* error) {
  return vpc::VirtualPc::Create(root, profile_json, error) && vpc::CurrentPc::Use(root, error);
}

}  // namespace tav::testing
