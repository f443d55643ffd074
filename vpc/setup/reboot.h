// A restart of the virtual PC: a new boot time (the tick count starts from
// 0), the moves scheduled for the boot carried out (so a file scheduled for
// deletion is gone) and the drivers whose installation waited for the boot
// made active.
#pragma once

#include <cstdint>

namespace tav::vpc {

class VirtualPc;

struct RebootReport {
  int moves = 0;
  int drivers = 0;
};

RebootReport RebootPc(VirtualPc& pc);

}  // namespace tav::vpc
