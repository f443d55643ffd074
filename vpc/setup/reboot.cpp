/*
 * Runs the boot's work in order, scheduled file moves first and then deferred drivers, and records
 * the current wall-clock time as the new boot time; the report holds both counts.
 */
#include "vpc/setup/reboot.h"

#include <chrono>

#include "vpc/setup/driver_activation.h"
#include "vpc/setup/pending_renames.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

RebootReport RebootPc(VirtualPc& pc) {
  RebootReport report;
  report.moves = CarryOutBootMoves(pc);
  report.drivers = ActivateDeferredDrivers(pc);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  pc.SetBootTimeMs(
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
  return report;
}

}  // namespace tav::vpc
