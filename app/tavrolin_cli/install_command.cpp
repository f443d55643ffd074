// tavrolin-cli install [--all | KEY...] [--yes | --no]: installs downloaded
// driver packages of the result list one at a time, with a live status
// line. The questions of a network adapter (status 1) and of a manual
// success (status 8) are asked on the terminal or answered by --yes/--no;
// Ctrl-C cancels the running installation at its next step.
//
// tavrolin-cli restore-point: makes the manual system restore point.

#include <cstdio>
#include <string>
#include <vector>

#include "app/tavrolin_cli/cli_session.h"
#include "app/tavrolin_cli/commands.h"
#include "app/tavrolin_cli/terminal_dialogs.h"
#include "core/folders.h"
#include "core/install_state.h"
#include "core/language_file.h"
#include "core/main_thread.h"
#include "core/worker_thread.h"
#include "drivers/process_driver_lists.h"
#include "install/install_driver.h"
#include "install/install_status.h"
#include "install/restore_point.h"
#include "install/running_install.h"
#include "platform/file_system.h"
#include "platform/terminal.h"

namespace tav::cli {

namespace {

constexpr const char* kUsage = "usage: tavrolin-cli install [--all | KEY...] [--yes | --no]\n";

struct Options {
  bool all = false;
  Answers answers = Answers::kAsk;
  std::vector<std::string> keys;
};

bool ParseOptions(const Arguments& args, Options* options) {
  for (const std::string& arg : args) {
    if (arg == "--all")
      options->all = true;
    else if (arg == "--yes")
      options->answers = Answers::kYes;
    else if (arg == "--no")
      options->answers = Answers::kNo;
    else if (!arg.empty() && arg[0] != '-')
      options->keys.push_back(arg);
    else
      return false;
  }
  // Exactly one of --all or package keys must be given: both, or neither, makes true != true or
  // false != false, which is false. A later --yes or --no overrides an earlier one.
  return options->all != !options->keys.empty();
}

// "Installing", and while an installer program runs, what its wait
// follows: the tracked processes and whether one of them shows a window.
std::string InstallingText() {
  const InstallerWaitSummary summary = GetInstallerWaitSummary();
  if (summary.tracked.empty())
    return "Installing";
  std::string text = "Installing: ";
  for (size_t i = 0; i < summary.tracked.size(); ++i)
    text += (i ? ", " : "") + summary.tracked[i];
  return text + (summary.window_seen ? " (window shown)" : " (no window)");
}

// One installation as the command line follows it.
struct InstallRun {
  TerminalDialogs* dialogs = nullptr;
  bool terminal = false;
  // Starts as isCancelled, so a run that ends without a final status prints "Cancelled".
  uint8_t final_status = isCancelled;
  uint64_t devices = 0;
  bool done = false;

  std::string shown;

  // A terminal redraws one line; a log gets each new state once.
  void Show(const std::string& text) {
    if (text == shown)
      return;
    shown = text;
    if (terminal)
      std::printf("\r\x1b[K  %s", text.c_str());
    else
      std::printf("  %s\n", text.c_str());
    std::fflush(stdout);
  }

  void OnStatus(uint8_t code, uint8_t* answer, uint64_t total, uint64_t done_bytes) {
    // After Ctrl-C every report gets answer 1, the same value a refused network question sets; at
    // isManualSuccess the dialog's answer replaces it.
    if (CliSession::Interrupted())
      *answer = 1;
    switch (code) {
      case isPreparing:
        Show("Preparing");
        break;
      case isNetworkDisable:
        // On a terminal, the newline moves the question off the in-place status line.
        if (terminal)
          std::printf("\n");
        if (!dialogs->AskYesNo("Your internet connection will be temporary closed. Are you sure "
                               "you want to continue installation?"))
          *answer = 1;
        break;
      case isRestorePoint:
        Show("Creating Restore Point");
        break;
      case isExtracting:
        // A total of 0, or exactly 100, shows no percentage; for example, 300 of 1200 shows
        // "Extracting 25%".
        Show(total > 0 && total != 100
                 ? "Extracting " + std::to_string(done_bytes * 100 / total) + "%"
                 : "Extracting");
        break;
      case isInstalling:
        Show(InstallingText());
        break;
      case isChecking:
        Show("Checking");
        break;
      case isManualSuccess:
        // No change was seen: the user may know better.
        if (terminal)
          std::printf("\n");
        *answer = dialogs->AskYesNo("No change was detected. Was the driver installed?") ? 1 : 0;
        return;
      // Any other code is the final status. Its total is kept as the device count, and done ends
      // the wait in InstallOne.
      default:
        final_status = code;
        devices = total;
        this->done = true;
        if (terminal)
          std::printf("\r\x1b[K");
        break;
    }
  }
};

const char* OutcomeText(uint8_t status) {
  switch (status) {
    case isSuccess:
      return "Installed";
    case isSuccessRestart:
      return "Installed, reboot required";
    case isCheckAfterRestart:
      return "Check after reboot";
    case isFailed:
      return "Nothing changed";
    default:
      return "Cancelled";
  }
}

uint8_t InstallOne(const TDriverPackageEntry& package, TerminalDialogs& dialogs) {
  InstallRun run;
  run.dialogs = &dialogs;
  run.terminal = platform::IsStdoutTerminal();
  std::printf("%s\n", package.Key.c_str());
  InstallDriver(
      package.FileName,
      [&run](void*, uint8_t code, uint8_t* answer, uint64_t total, uint64_t done) {
        run.OnStatus(code, answer, total, done);
      },
      nullptr);
  // The loop also ends when no installation is in progress, so an installation that reports no
  // final status does not hang the command.
  MainThread::RunLoop([&] { return run.done || !IsInstallInProgress(); });
  // The install thread ends after its final status.
  WaitForWorkers("TInstallThread", kWorkerStopWaitMs);
  std::printf("  %s\n", OutcomeText(run.final_status));
  return run.final_status;
}

std::vector<const TDriverPackageEntry*> Chosen(const TDriversList& list, const Options& options) {
  std::vector<const TDriverPackageEntry*> chosen;
  // Each key adds every package whose key or file name equals it, in the order named. An unknown
  // key is reported, but the remaining keys are still looked up.
  for (const std::string& key : options.keys) {
    bool found = false;
    for (const auto& package : list) {
      if (package->Key == key || package->FileName == key) {
        chosen.push_back(package.get());
        found = true;
      }
    }
    if (!found)
      std::fprintf(stderr, "tavrolin-cli: no driver package \"%s\" in the result list\n",
                   key.c_str());
  }
  // --all takes only the packages whose file is already in the download folder under their key.
  if (options.all) {
    for (const auto& package : list) {
      if (platform::FileExists(GetFolders().download + package->Key))
        chosen.push_back(package.get());
    }
  }
  return chosen;
}

}  // namespace

int RunInstallCommand(const Arguments& args) {
  Options options;
  if (!ParseOptions(args, &options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  CliSession session;
  LanguageFile language;
  TerminalDialogs dialogs(options.answers, language);
  const TDriversList& list = GetDriverResultList(true, GetFolders().core_work);
  const std::vector<const TDriverPackageEntry*> chosen = Chosen(list, options);
  if (chosen.empty()) {
    std::printf("No downloaded driver packages to install.\n");
    // With --all, having nothing to install counts as success; with named keys it is a failure.
    return options.all ? 0 : 1;
  }
  std::printf("Installing %zu driver package(s) (Ctrl-C cancels).\n", chosen.size());
  size_t installed = 0;
  for (const TDriverPackageEntry* package : chosen) {
    const uint8_t status = InstallOne(*package, dialogs);
    // Only isSuccess and isSuccessRestart count as installed; "check after reboot" does not.
    installed += status == isSuccess || status == isSuccessRestart ? 1 : 0;
    // Ctrl-C stops the loop after the current package, so the rest are never started.
    if (CliSession::Interrupted())
      break;
  }
  std::printf("Installed %zu of %zu package(s).%s\n", installed, chosen.size(),
              RebootSuggested() ? " Please restart your PC to apply changes." : "");
  if (CliSession::Interrupted())
    return 130;
  // Exit code 130 after Ctrl-C; otherwise 0 only when every chosen package was installed.
  return installed == chosen.size() ? 0 : 1;
}

int RunRestorePointCommand(const Arguments& args) {
  if (!args.empty()) {
    std::fputs("usage: tavrolin-cli restore-point\n", stderr);
    return 2;
  }
  CliSession session;
  // Exit code 1 both when restore points are disabled and when creation fails.
  if (RestorePointsDisabled()) {
    std::printf("System restore point function is disabled!\n");
    return 1;
  }
  std::printf("Creating system restore point ...\n");
  if (!CreateManualRestorePoint()) {
    std::printf("System restore point not created!\n");
    return 1;
  }
  std::printf("System restore point successfully created!\n");
  return 0;
}

}  // namespace tav::cli
