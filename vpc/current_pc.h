// State home of the virtual PC this process works on. It is process-wide,
// as the machine a Windows program runs on is: every platform call of the
// Linux implementation reads it. Written by CurrentPc::Use (tests, tools and
// benchmarks switching machines) and by the first CurrentPc::Get (the PC
// that TAVROLIN_MACHINE names, else the default one); read by everyone else.
#pragma once

#include <string>

namespace tav::vpc {

class VirtualPc;

class CurrentPc {
 public:
  CurrentPc() = delete;

  // The PC of this process, opened on first use as UseOrMake opens it: the
  // folder TAVROLIN_MACHINE names, else the default PC. Ends the process
  // with status 1 and a message when it cannot be had: nothing works
  // without it.
  static VirtualPc& Get();
  // Switches this process to the PC at root. False with a reason when it is
  // not a virtual PC; the current one then stays.
  static bool Use(const std::string& root, std::string* error);
  // The rule for a folder that names a PC, the same for every program: a
  // missing or empty folder is made into a PC from the bundled profile
  // first; a folder that holds other files but no machine.json is refused.
  static bool UseOrMake(const std::string& root, std::string* error);
};

}  // namespace tav::vpc
