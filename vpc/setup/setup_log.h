// The setup log a driver installation appends to, as Windows writes it:
// "Inf\setupapi.dev.log" with ">>>  [title]" / "<<<  [Exit status: ...]"
// sections on Vista and later, "setupapi.log" with "[date time]" sections
// on Windows XP.
#pragma once

#include <string>
#include <string_view>

#include "vpc/setup/driver_setup.h"

namespace tav::vpc {

class VirtualPc;

class SetupLog {
 public:
  SetupLog(VirtualPc& pc, std::string title);
  void Line(std::string_view text);
  // Writes the section with its exit status; returns the outcome.
  SetupOutcome End(const SetupOutcome& outcome);

 private:
  VirtualPc& pc_;
  std::string title_;
  std::string start_;
  std::string lines_;
};

// The log's Windows path on this PC.
std::string SetupLogPath(const VirtualPc& pc);

}  // namespace tav::vpc
