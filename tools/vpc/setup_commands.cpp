// tavrolin-vpc install-driver HWID INF | restore-points | reboot: the PC's
// driver installation, restore points and restart by hand.
#include <cstdio>
#include <string>

#include "tools/vpc/commands.h"
#include "tools/vpc/console.h"
#include "vpc/current_pc.h"
#include "vpc/setup/driver_setup.h"
#include "vpc/setup/reboot.h"
#include "vpc/setup/restore_points.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc_tool {

namespace {

std::string Hex8(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

}  // namespace

int RunInstallDriver(const Args& args) {
  if (args.size() != 2)
    return UsageError("install-driver needs a hardware ID and an INF path");
  // The tool is a native program: SetupAPI does not refuse it as it refuses
  // a 32-bit program on 64-bit Windows.
  const vpc::SetupOutcome outcome =
      vpc::UpdateDriverForDevices(vpc::CurrentPc::Get(), {}, args[0], args[1]);
  if (outcome.error != 0) {
    PrintErrorLine("tavrolin-vpc: install-driver failed: " + Hex8(outcome.error));
    return 1;
  }
  PrintLine(outcome.reboot ? "Installed; a restart is needed to finish." : "Installed.");
  return 0;
}

int RunRestorePoints(const Args& args) {
  if (!args.empty())
    return UsageError("restore-points takes no arguments");
  PrintLine("Sequence  Type  CreationTime               Description");
  for (const vpc::RestorePoint& p : vpc::ListRestorePoints(vpc::CurrentPc::Get())) {
    char line[512];
    std::snprintf(line, sizeof line, "%-8llu  %-4u  %-25s  %s",
                  static_cast<unsigned long long>(p.sequence), p.type,
                  vpc::WmiDateTime(p.creation_time).c_str(), p.description.c_str());
    PrintLine(line);
  }
  return 0;
}

int RunReboot(const Args& args) {
  if (!args.empty())
    return UsageError("reboot takes no arguments");
  const vpc::RebootReport report = vpc::RebootPc(vpc::CurrentPc::Get());
  PrintLine("Restarted: " + std::to_string(report.moves) + " file move(s) carried out, " +
            std::to_string(report.drivers) + " driver(s) activated.");
  return 0;
}

}  // namespace tav::vpc_tool
