/*
 * Keeps the running installation's state and the installer wait summary in two heap objects made
 * on first use and never freed. RunningInstallScope resets the installation on entry, stamping its
 * start and report, and again on exit, clearing the summary both times. Only the summary is
 * guarded by a mutex, and it is copied whole in and out.
 */
#include "install/running_install.h"

#include "core/install_state.h"
#include "install/install_status.h"

namespace tav {

namespace {

struct SummaryHome {
  std::mutex mutex;
  InstallerWaitSummary summary;
};

SummaryHome& Summary() {
  static SummaryHome* home = new SummaryHome;
  return *home;
}

}  // namespace

RunningInstall& CurrentInstall() {
  static RunningInstall* install = new RunningInstall;
  return *install;
}

RunningInstallScope::RunningInstallScope(const InstallReport* report) {
  CurrentInstall() = RunningInstall{};
  CurrentInstall().start = Now();
  CurrentInstall().report = report;
  SetInstallerWaitSummary({});
}

RunningInstallScope::~RunningInstallScope() {
  CurrentInstall() = RunningInstall{};
  SetInstallerWaitSummary({});
}

InstallerWaitSummary GetInstallerWaitSummary() {
  std::lock_guard<std::mutex> lock(Summary().mutex);
  return Summary().summary;
}

void SetInstallerWaitSummary(InstallerWaitSummary summary) {
  std::lock_guard<std::mutex> lock(Summary().mutex);
  Summary().summary = std::move(summary);
}

bool ReportInstalling() {
  const InstallReport* report = CurrentInstall().report;
  if (!report)
    return InstallCancelled();
  // A true answer from the report sets the cancel flag; the flag's value is returned either way.
  if ((*report)(isInstalling, 0, 0))
    SetInstallCancelled(true);
  return InstallCancelled();
}

}  // namespace tav
