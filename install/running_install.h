// The state of the one installation that runs (its home): its start time,
// the status report of the install thread, the installation's process list
// and the map of adopted process ids to their start times. The install
// pipeline sets it for the length of an installation; the installer waits
// read it. Only the install thread touches it, except the wait summary,
// which the user interface reads while it shows status 4.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "install/install_pipeline.h"

namespace tav {

struct RunningInstall {
  DateTime start = 0;
  const InstallReport* report = nullptr;
  std::vector<std::string> processes;           // CreateProcessList lines
  std::map<uint32_t, DateTime> process_starts;  // adopted id -> its start time
};

RunningInstall& CurrentInstall();

// Makes a fresh installation state for its lifetime (start = now).
class RunningInstallScope {
 public:
  explicit RunningInstallScope(const InstallReport* report);
  ~RunningInstallScope();
  RunningInstallScope(const RunningInstallScope&) = delete;
  RunningInstallScope& operator=(const RunningInstallScope&) = delete;
};

// What the installer wait sees, for the live status line: the tracked
// processes ("name id") and whether one of them shows a window.
struct InstallerWaitSummary {
  std::vector<std::string> tracked;
  bool window_seen = false;
};
InstallerWaitSummary GetInstallerWaitSummary();
void SetInstallerWaitSummary(InstallerWaitSummary summary);

// Status 4 from a wait: true when the answer is cancel (the cancel flag is
// then set). Without a running installation the cancel flag answers.
bool ReportInstalling();

}  // namespace tav
