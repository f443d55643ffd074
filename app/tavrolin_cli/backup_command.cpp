// tavrolin-cli backup [--name N] [--folder DIR | --choose-folder] [--zip]
//                     [--yes | --no] [--no-pause] [DEVICE... | --all]
// The backup pages from the command line: step 1 with the named devices
// checked (a device is named by its caption or its instance ID), step 2 with
// the name, folder and type, the run with a progress line (driver n of m,
// files copied, elapsed time), and the result page. Ctrl-C asks, as the
// page's Cancel does. Without devices it lists them.
#include <cstdio>
#include <string>

#include "app/tavrolin_cli/backup_cli.h"
#include "app/tavrolin_cli/cli_session.h"
#include "app/tavrolin_cli/commands.h"
#include "backup/backup_devices_page.h"
#include "backup/backup_options_page.h"
#include "backup/backup_run.h"
#include "backup/backup_texts.h"
#include "core/ini_file.h"
#include "platform/text.h"

namespace tav::cli {

namespace {

constexpr const char* kUsage =
    "usage: tavrolin-cli backup [--name NAME] [--folder DIR | --choose-folder] [--zip]\n"
    "                           [--yes | --no] [--no-pause] [DEVICE... | --all]\n";

// The command line parsed: shared switches, name, folder, type and the devices or --all.
struct BackupChoice {
  BackupCliOptions cli;
  std::string name;
  std::string folder;
  bool choose_folder = false;
  bool zip = false;
  bool all = false;
  std::vector<std::string> devices;
};

// args is taken by copy, so removing the shared switches leaves the caller's list unchanged.
bool ParseChoice(Arguments args, BackupChoice* choice) {
  if (!TakeBackupCliOptions(&args, &choice->cli))
    return false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A --name or --folder without a following value falls through to the failing branch, since it
    // starts with '-'.
    if ((arg == "--name" || arg == "--folder") && i + 1 < args.size()) {
      (arg == "--name" ? choice->name : choice->folder) = args[++i];
    } else if (arg == "--choose-folder") {
      choice->choose_folder = true;
    } else if (arg == "--zip") {
      choice->zip = true;
    } else if (arg == "--all") {
      choice->all = true;
    } else if (!arg.empty() && arg[0] != '-') {
      choice->devices.push_back(arg);
    } else {
      return false;
    }
  }
  // Naming devices together with --all, or giving --folder with --choose-folder, is a usage error.
  return !(choice->all && !choice->devices.empty()) &&
         !(choice->choose_folder && !choice->folder.empty());
}

// Prints each group caption with its rows indented, then the found text and a hint. This runs when
// no device was named.
void ListDevices(BackupDevicesPage& page) {
  for (const DeviceGroup& group : page.groups()) {
    std::printf("%s\n", group.caption.c_str());
    for (size_t i = 0; i < group.rows.size(); ++i)
      std::printf("  %s\n", group.rows[i].caption.c_str());
  }
  std::printf("%s\nName the devices to back up (caption or instance ID), or --all.\n",
              page.found_text().c_str());
}

// Checks the rows of the named devices; false when a name matches none.
bool CheckDevices(BackupPages& pages, BackupDevicesPage& page, const BackupChoice& choice) {
  if (choice.all) {
    page.CheckAll(true);
    return true;
  }
  bool all_found = true;
  for (const std::string& name : choice.devices) {
    bool found = false;
    // Every row whose caption or instance ID matches, ignoring case, is checked, so one name may
    // check several rows. The loop goes on after an unmatched name, so every unknown name is
    // reported.
    for (const RowPosition& row : page.Rows()) {
      const std::string section = page.RowSection(row);
      // A row's instance ID is the EnumKey value of its section in the device list.
      const std::string instance = pages.DeviceList().ReadString(section, "EnumKey", "");
      if (EqualsIgnoreCase(page.row(row).caption, name) || EqualsIgnoreCase(instance, name)) {
        page.SetChecked(row, true);
        found = true;
      }
    }
    if (!found) {
      std::fprintf(stderr, "tavrolin-cli: no device \"%s\" in the device list\n", name.c_str());
      all_found = false;
    }
  }
  return all_found;
}

// Prints the result page's headline and three labelled lines: name, folder and type.
void PrintResult(BackupCli& cli, const BackupOptionsPage& options, bool cancelled) {
  const BackupResultPage result = MakeBackupResultPage(cli.pages(), cancelled, options);
  std::printf("%s\n  %s: %s\n  %s: %s\n  %s: %s\n", result.headline.c_str(),
              cli.pages().Text(backup_text::kBackupResult2).c_str(), result.name.c_str(),
              cli.pages().Text(backup_text::kBackupResult3).c_str(), result.folder.c_str(),
              cli.pages().Text(backup_text::kBackupResult4).c_str(), result.type.c_str());
}

}  // namespace

int RunBackupCommand(const Arguments& args) {
  BackupChoice choice;
  if (!ParseChoice(args, &choice)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The session is built before BackupCli, which reads the program's folders and settings.
  CliSession session;
  BackupCli cli(choice.cli);
  BackupDevicesPage devices(cli.pages());
  devices.Enter();
  // Listing comes after Enter, which fills the page's groups. It exits 2, as a usage error does.
  if (!choice.all && choice.devices.empty()) {
    ListDevices(devices);
    return 2;
  }
  std::printf("%s\n", devices.found_text().c_str());
  if (!CheckDevices(cli.pages(), devices, choice))
    return 1;
  if (!devices.Next())
    return 1;
  BackupOptionsPage options(cli.pages());
  options.Enter(devices.CheckedCount());
  std::printf("%s\n", options.selected_text().c_str());
  if (!choice.name.empty())
    options.SetName(choice.name);
  if (choice.zip)
    options.SetType(BackupType::kZipArchives);
  // The folder from --folder goes to the dialogs before ChooseFolder runs. With only
  // --choose-folder, no answer is set.
  if (!choice.folder.empty())
    cli.dialogs().SetFolderAnswer(choice.folder);
  if (!choice.folder.empty() || choice.choose_folder)
    options.ChooseFolder();
  if (!options.CreateBackup())
    return 1;

  std::printf("Backing up into %s%s (%s); Ctrl-C stops.\n", options.folder().c_str(),
              options.name().c_str(), options.TypeText().c_str());
  BackupRun run(cli.pages(), devices, options);
  // Counts the rows already printed, so each row is printed once, whether by the pending-messages
  // step or by EndRun.
  size_t printed = 0;
  const std::string files_copied = cli.pages().Text(backup_text::kFilesCopied);
  const auto rows = [&] {
    for (; printed < run.rows().size(); ++printed) {
      const BackupRun::Row& row = run.rows()[printed];
      cli.PrintLine("  " + row.status + "  " + row.driver + "  (" + row.driver_date + ")");
    }
  };
  // Builds e.g. "Driver 2 of 5  <files copied>: 14  <clock>  <current driver>".
  const auto progress = [&] {
    return "Driver " + std::to_string(run.checked_reached()) + " of " +
           std::to_string(run.checked_total()) + "  " + files_copied + ": " +
           std::to_string(run.files_copied()) + "  " + run.ClockText() + "  " +
           run.current_driver();
  };
  // The RunView fields in order: the clock second, Ctrl-C, the rows and the progress text.
  cli.BeginRun({[&] { run.OnTimer(); },
                [&] {
                  // Ctrl-C does nothing once the run has stopped running. A yes to the stop
                  // question clears the pages' busy state.
                  if (run.running() &&
                      cli.dialogs().AskStop(cli.pages().Text(backup_text::kStopBackup))) {
                    cli.pages().SetBusy(false);
                  }
                },
                rows, progress});
  const BackupRun::Outcome outcome = run.Run();
  // EndRun prints the last rows and clears the progress line before the result is printed.
  cli.EndRun();
  if (outcome == BackupRun::Outcome::kFailed)
    return 1;
  const bool cancelled = outcome == BackupRun::Outcome::kCancelled;
  PrintResult(cli, options, cancelled);
  std::printf("%s: %d  (%s)\n", files_copied.c_str(), run.files_copied(), run.ClockText().c_str());
  // Exit codes: 0 done, 130 cancelled, 1 failed or stopped at a page, 2 usage or device list.
  return cancelled ? 130 : 0;
}

}  // namespace tav::cli
